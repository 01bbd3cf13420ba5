// Refused: the JSON library itself.
#include <nlohmann/json.hpp>
