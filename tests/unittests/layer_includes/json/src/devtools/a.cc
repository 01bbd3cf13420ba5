// A folder that may read and write JSON.
#include <nlohmann/json.hpp>
#include "devtools/json_fields.h"
