#pragma once
// Session values, set once by a successful login (the attachment folder by LocateDatabase).
#include <QString>

namespace qv {
extern bool LoginSucceeded;
extern QString CurrentUserName;
extern QString CurrentUserLevel;
extern QString AttachmentFolder;
}  // namespace qv
