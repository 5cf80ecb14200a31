#pragma once
class QCoreApplication;
namespace qv {
// Qt's own texts (the buttons of input and message boxes, file and print dialogs, the menu of a text
// box) in Simplified Chinese, from the translations installed with Qt. Installed once, before any
// window; returns false when they are not installed (the texts then stay as Qt has them).
bool installQtTranslations(QCoreApplication& app);
}  // namespace qv
