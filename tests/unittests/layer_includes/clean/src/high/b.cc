// A higher layer may include a lower one and outside libraries.
#include <nlohmann/json.hpp>
#include "high/b.h"
#include "low/a.h"
