/*
 * Builds the params for the IO domain's stream commands and reads the result of reading a stream.
 */
#include "cdp/io.h"

namespace cdp {
namespace io {

Json ToJson(const Read& command) {
  Json params = {{"handle", command.handle}};
  // A size of 0 or less leaves the field out of the params entirely.
  if (command.size > 0)
    params["size"] = command.size;
  return params;
}

Json ToJson(const Close& command) {
  return {{"handle", command.handle}};
}

bool FromJson(const Json& json, ReadResult* result) {
  result->data = StringOf(json, "data");
  result->base64_encoded = BoolOf(json, "base64Encoded");
  // The third argument makes true the value used for eof.
  result->eof = BoolOf(json, "eof", true);
  return true;
}

}  // namespace io
}  // namespace cdp
