// Extensions domain: unpacked extensions loaded into the browser process
// and removed again.

#ifndef KOVREL_FRAMEWORK_CDP_EXTENSIONS_H_
#define KOVREL_FRAMEWORK_CDP_EXTENSIONS_H_

#include <string>

#include "cdp/response.h"

namespace cdp {
namespace extensions {

struct LoadUnpackedResult {
  std::string id;
};
// Fails to decode when the answer names no extension.
struct LoadUnpacked {
  static constexpr const char kMethod[] = "Extensions.loadUnpacked";
  using Result = LoadUnpackedResult;
  std::string path;  // a folder of the browser process's own file system
};

struct Uninstall {
  static constexpr const char kMethod[] = "Extensions.uninstall";
  using Result = Empty;
  std::string id;
};

Json ToJson(const LoadUnpacked& command);
Json ToJson(const Uninstall& command);
bool FromJson(const Json& json, LoadUnpackedResult* result);

}  // namespace extensions
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_EXTENSIONS_H_
