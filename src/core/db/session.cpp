/*
 * Defines the session globals; the login flag starts false and the three texts start null.
 */
#include "core/db/session.h"

namespace qv {
bool LoginSucceeded = false;
QString CurrentUserName;
QString CurrentUserLevel;
QString AttachmentFolder;
}  // namespace qv
