/*
 * Reads and rewrites one section of an INI file, leaving every other line as it was. Each call
 * rereads the whole file through readLines, so nothing is cached and the results always reflect
 * the current file. value and contains find the section header, then the first key line in it.
 * setValue edits the line list and writes all of it back through QSaveFile.
 */
#include "core/db/inifile.h"
#include <QFile>
#include <QSaveFile>

namespace qv {

namespace {
bool isSectionHeader(const QString& trimmed) { return trimmed.startsWith('[') && trimmed.endsWith(']'); }
bool isComment(const QString& trimmed) { return trimmed.startsWith(';') || trimmed.startsWith('#'); }
// Index of '=' when the line holds the key, else -1.
int keyLine(const QString& line, const QString& key)
{
    int eq = line.indexOf('=');
    if (eq < 0) return -1;
    // Only the text before the first '=' is the key, so a value may itself contain '='. "PgHost =
    // x" matches the key "pghost".
    return line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0 ? eq : -1;
}
}  // namespace

IniFile::IniFile(QString path, QString section) : path_(std::move(path)), section_(std::move(section)) {}

QStringList IniFile::readLines() const
{
    QFile f(path_);
    // A missing or unreadable file reads as no lines. value then returns empty, and setValue
    // creates the file with the section.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    // A UTF-8 byte order mark is dropped so that a header on the first line still matches.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    // Drops the empty piece after a final newline, so each rewrite does not add one more blank
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString IniFile::value(const QString& key) const
{
    bool inSection = false;
    for (const QString& line : readLines()) {
        QString t = line.trimmed();
        if (isSectionHeader(t)) {
            // A later header with the same name reopens the section here, but setValue stops at
            // the end of the first one.
            inSection = t.mid(1, t.size() - 2).trimmed().compare(section_, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || isComment(t)) continue;
        int eq = keyLine(line, key);
        if (eq >= 0) return line.mid(eq + 1).trimmed();
    }
    return {};
}

bool IniFile::contains(const QString& key) const
{
    bool inSection = false;
    for (const QString& line : readLines()) {
        QString t = line.trimmed();
        if (isSectionHeader(t)) {
            inSection = t.mid(1, t.size() - 2).trimmed().compare(section_, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && !isComment(t) && keyLine(line, key) >= 0) return true;
    }
    return false;
}

bool IniFile::setValue(const QString& key, const QString& value)
{
    QStringList lines = readLines();
    int sectionStart = -1, sectionEnd = lines.size(), found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString t = lines[i].trimmed();
        if (isSectionHeader(t)) {
            // The section ends at the next header. Without a break, sectionEnd stays at the end of
            // the file.
            if (sectionStart >= 0) { sectionEnd = i; break; }
            if (t.mid(1, t.size() - 2).trimmed().compare(section_, Qt::CaseInsensitive) == 0) sectionStart = i;
            continue;
        }
        if (sectionStart >= 0 && found < 0 && !isComment(t) && keyLine(lines[i], key) >= 0) found = i;
    }
    // Values are one line; a line break typed into a value would start a new key.
    QString clean = value;
    clean.replace('\r', ' ').replace('\n', ' ');
    const QString entry = key + "=" + clean;
    if (found >= 0) {
        lines[found] = entry;
    } else if (sectionStart >= 0) {
        int at = sectionEnd;
        while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty()) --at;   // keep blank separators after
        lines.insert(at, entry);
    } else {
        lines << "[" + section_ + "]" << entry;
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Written with CRLF endings. commit replaces the file only when the whole write succeeded.
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
    return f.commit();
}

}  // namespace qv
