#pragma once
// Work that starts once a user has logged in and the main window is up (the daily backup). The
// application registers it, so the login window needs to know nothing of it.
#include <functional>

namespace qv {

void setAfterLogin(std::function<void()> work);
// Runs the registered work, if any; called by the login window after a successful login.
void runAfterLogin();

}  // namespace qv
