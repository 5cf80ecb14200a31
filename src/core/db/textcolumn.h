#pragma once
// The texts of one result column, kept in one UTF-8 buffer with an offset per text: a list of
// hundreds of thousands of numbers (a pick list) costs a few bytes per entry and two allocations,
// not an object per entry. Texts become QStrings only when read.
#include <QString>
#include <string>
#include <vector>

namespace qv {

class TextColumn {
public:
    int size() const { return int(offsets_.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    QString at(int i) const;
    // -1 when absent; compares the exact text.
    int indexOf(const QString& text) const;

    void append(const char* utf8, qsizetype length);
    void append(const QString& text);
    void insert(int i, const QString& text);
    void replace(int i, const QString& text);
    void remove(int i, int count = 1);
    void clear();

private:
    std::string bytes_;
    std::vector<quint32> offsets_{0};   // text i is bytes_[offsets_[i], offsets_[i + 1])
};

}  // namespace qv
