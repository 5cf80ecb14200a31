#pragma once
// A value typed by the user that cannot be converted (not a number, out of range, not a date). Kept
// apart from DbError, which only the database raises; handlers show both by describe().
#include <QString>
#include <stdexcept>

namespace qv {

class InputError : public std::runtime_error {
public:
    explicit InputError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

}  // namespace qv
