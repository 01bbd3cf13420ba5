// What every typed command is answered with: its decoded result, or why
// there is none.

#ifndef KOVREL_FRAMEWORK_CDP_RESPONSE_H_
#define KOVREL_FRAMEWORK_CDP_RESPONSE_H_

#include <string>

#include "devtools/devtools_connection.h"

namespace cdp {

using devtools::Json;

template <class T>
struct Response {
  bool ok = false;
  T result;  // meaningful when ok
  // When not ok: the browser's error, or one of the connection's own codes
  // (devtools::CommandResult::kConnectionLost, …).
  int error_code = 0;
  std::string error_message;
};

// The result of commands that answer with nothing worth reading.
struct Empty {};
inline bool FromJson(const Json&, Empty*) {
  return true;
}

// Peers omit fields freely, so decoding is lenient: a missing or mistyped
// field reads as its default, and only a result that is not an object fails
// (then the response is reported as malformed).
template <class T>
Response<T> DecodeResponse(const devtools::CommandResult& raw) {
  Response<T> response;
  response.error_code = raw.error_code;
  response.error_message = raw.error_message;
  if (!raw.ok)
    return response;
  if (!raw.result.is_object() || !FromJson(raw.result, &response.result)) {
    response.error_code = devtools::CommandResult::kMalformed;
    response.error_message = "the answer could not be read";
    return response;
  }
  response.ok = true;
  return response;
}

// Lenient field readers shared by the domain decoders.
std::string StringOf(const Json& object, const char* key);
int IntOf(const Json& object, const char* key, int fallback = 0);
double NumberOf(const Json& object, const char* key, double fallback = 0);
bool BoolOf(const Json& object, const char* key, bool fallback = false);
// The member |key| when it is an object; an empty object otherwise.
const Json& ObjectOf(const Json& object, const char* key);
// The member |key| when it is an array; an empty array otherwise.
const Json& ArrayOf(const Json& object, const char* key);

}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_RESPONSE_H_
