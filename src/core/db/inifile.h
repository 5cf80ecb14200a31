#pragma once
// A small INI file of one section: UTF-8, keys found case-insensitively, comments, blank
// lines and key order kept on rewrite, values stored and returned whole.
#include <QString>
#include <QStringList>

namespace qv {

class IniFile {
public:
    IniFile(QString path, QString section);
    QString value(const QString& key) const;          // empty when missing
    bool contains(const QString& key) const;
    bool setValue(const QString& key, const QString& value);   // false when the file cannot be written

private:
    QStringList readLines() const;
    QString path_;
    QString section_;
};

}  // namespace qv
