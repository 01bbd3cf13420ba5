// IO domain: reading the streams other domains hand out.

#ifndef KOVREL_FRAMEWORK_CDP_IO_H_
#define KOVREL_FRAMEWORK_CDP_IO_H_

#include <string>

#include "cdp/response.h"

namespace cdp {
namespace io {

struct ReadResult {
  std::string data;  // base64 when base64_encoded
  bool base64_encoded = false;
  // A stream that does not say it has more is taken as finished, so a
  // reader never loops on an answer it cannot read.
  bool eof = true;
};
struct Read {
  static constexpr const char kMethod[] = "IO.read";
  using Result = ReadResult;
  std::string handle;
  int size = 0;  // 0: the browser's own chunk size
};

struct Close {
  static constexpr const char kMethod[] = "IO.close";
  using Result = Empty;
  std::string handle;
};

Json ToJson(const Read& command);
Json ToJson(const Close& command);
bool FromJson(const Json& json, ReadResult* result);

}  // namespace io
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_IO_H_
