// Its own helpers, in its own folder.
#include "devtools/json_fields.h"
#include <nlohmann/json.hpp>
