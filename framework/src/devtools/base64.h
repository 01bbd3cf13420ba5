// Base64 as the protocol uses it for binary bodies and pictures.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_BASE64_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_BASE64_H_

#include <string>

namespace devtools {

std::string Base64Encode(const std::string& bytes);

// False for text that is not padded base64 of the standard alphabet.
bool Base64Decode(const std::string& text, std::string* bytes);

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_BASE64_H_
