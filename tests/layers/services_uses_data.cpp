// Compiles: a service may use the data layer and other services.
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "model/values.h"
#include "services/overdue.h"
