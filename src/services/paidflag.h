#pragma once
#include <QString>

namespace qv {

// A plan row's paid flag counts as paid when, without the blanks around it (spaces, tabs, line breaks,
// the full-width space), it is "是". The board and the overdue list decide by this one rule.
bool isPaidText(const QString& paid);

}  // namespace qv
