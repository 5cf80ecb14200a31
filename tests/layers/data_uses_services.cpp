// Must not compile: the data layer including a service (a higher layer).
#include "services/overdue.h"
