// Allowed: a lower layer, a library whose name starts alike, and a
// comment that names <nlohmann/json.hpp>.
#include "devtools/a.h"
#include <nlohmann_other.h>
