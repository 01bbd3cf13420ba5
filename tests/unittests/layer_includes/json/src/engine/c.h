// Reaches for the connection's field readers instead of a typed value:
// refused.
#include "devtools/json_fields.h"
