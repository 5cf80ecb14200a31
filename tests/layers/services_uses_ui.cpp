// Must not compile: a service including a UI header of the record patterns.
#include "core/queryscreen.h"
