// The field helpers: JSON in a folder that encodes messages.
#include <nlohmann/json.hpp>
