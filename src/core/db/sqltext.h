#pragma once
// Texts made ready for bound parameters of search criteria; no windows, so the services share them
// with the query screens.
#include <QString>

namespace qv {

class Dialect;

// The text as typed, never a null string (a null string would bind as SQL NULL and match nothing).
QString typedText(const QString& text);
// Blanks (U+0020) removed at both ends, as the building and floor criteria want.
QString trimBlanks(const QString& text);
// The text with the engine's wildcards and the escape character '\' escaped, for "like ? escape '\'".
QString likeLiteral(const QString& text, const Dialect& dialect);

}  // namespace qv
