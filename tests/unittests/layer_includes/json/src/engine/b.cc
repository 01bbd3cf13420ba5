// Above the protocol layer, yet reads JSON itself: refused.
#include "devtools/a.h"
#  include <nlohmann/json.hpp>
