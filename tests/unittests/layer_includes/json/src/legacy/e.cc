// On the list of folders that may still speak JSON.
#include "devtools/json_fields.h"
#include <nlohmann/json.hpp>
