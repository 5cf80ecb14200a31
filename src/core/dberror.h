#pragma once
// The failure every handler catches and shows by its description.
#include <QString>
#include <stdexcept>

namespace qv {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

// The description of any failure caught by a handler.
QString describe(const std::exception& e);

}  // namespace qv
