// The connection's JSON field readers: for its own layer only.
#include <nlohmann/json.hpp>
