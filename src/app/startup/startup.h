#pragma once
class QApplication;
namespace qv {
// Splash, login, main window; returns the program's exit code.
int startProgram(QApplication& app);
}  // namespace qv
