// Must not compile: the data layer including the prompt service.
#include "core/prompt.h"
