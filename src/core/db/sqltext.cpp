/*
 * Prepares search texts for binding; every result passes through typedText, so a null input comes
 * back as an empty, non-null text.
 */
#include "core/db/sqltext.h"
#include "core/db/dialect.h"

namespace qv {

QString typedText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

QString trimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' ')) ++b;
    while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
    return typedText(text.mid(b, e - b));
}

QString likeLiteral(const QString& text, const Dialect& d)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const QString s(ch);
        // A backslash, or a character equal to either of the dialect's wildcards, gets a backslash
        // before it.
        if (ch == QLatin1Char('\\') || s == d.likeAnyRun() || s == d.likeOneChar()) out += QLatin1Char('\\');
        out += ch;
    }
    return typedText(out);
}

}  // namespace qv
