// Refused: the JSON field helpers.
# include "devtools/json_fields.h"
