/*
 * Holds one function-local static set of handlers; setSessionHandlers replaces it wholesale and
 * sessionHandlers hands back a reference to it.
 */
#include "core/db/sessionhandlers.h"

namespace qv {

namespace {
SessionHandlers& installed()
{
    static SessionHandlers handlers;
    return handlers;
}
}  // namespace

void setSessionHandlers(SessionHandlers handlers) { installed() = std::move(handlers); }
const SessionHandlers& sessionHandlers() { return installed(); }

}  // namespace qv
