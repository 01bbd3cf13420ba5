// Browser domain: the browser process's own downloads.

#ifndef KOVREL_FRAMEWORK_CDP_BROWSER_H_
#define KOVREL_FRAMEWORK_CDP_BROWSER_H_

#include <string>

#include "cdp/response.h"

namespace cdp {
namespace browser {

struct SetDownloadBehavior {
  static constexpr const char kMethod[] = "Browser.setDownloadBehavior";
  using Result = Empty;
  std::string behavior;       // "deny", "allow", "allowAndName", "default"
  std::string download_path;  // sent only when not empty
  bool events_enabled = false;
  std::string browser_context_id;  // empty: the default context
};

struct CancelDownload {
  static constexpr const char kMethod[] = "Browser.cancelDownload";
  using Result = Empty;
  std::string guid;
  std::string browser_context_id;  // empty: the default context
};

Json ToJson(const SetDownloadBehavior& command);
Json ToJson(const CancelDownload& command);

}  // namespace browser
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_BROWSER_H_
