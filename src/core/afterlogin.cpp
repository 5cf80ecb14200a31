/*
 * Holds one callback in a static; setting it again replaces it, and running with none set does
 * nothing.
 */
#include "core/afterlogin.h"

namespace qv {

namespace {
std::function<void()>& registered()
{
    static std::function<void()> work;
    return work;
}
}  // namespace

void setAfterLogin(std::function<void()> work) { registered() = std::move(work); }

void runAfterLogin()
{
    if (registered()) registered()();
}

}  // namespace qv
