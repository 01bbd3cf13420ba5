// Browser domain: the browser process's own downloads and windows, and
// the browser itself.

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

struct DownloadWillBegin {
  static constexpr const char kMethod[] = "Browser.downloadWillBegin";
  std::string frame_id;
  std::string guid;
  std::string url;
  std::string suggested_filename;
};
struct DownloadProgress {
  static constexpr const char kMethod[] = "Browser.downloadProgress";
  std::string guid;
  double total_bytes = 0;
  double received_bytes = 0;
  std::string state;  // "inProgress", "completed" or "canceled"
};

struct WindowForTarget {
  int window_id = 0;
};
// Fails to decode when the answer names no window.
struct GetWindowForTarget {
  static constexpr const char kMethod[] = "Browser.getWindowForTarget";
  using Result = WindowForTarget;
  std::string target_id;
};

struct SetWindowBounds {
  static constexpr const char kMethod[] = "Browser.setWindowBounds";
  using Result = Empty;
  int window_id = 0;
  std::string window_state;  // "normal", "minimized", "maximized", "fullscreen"
};

// Ends the browser process, after it has closed its pages.
struct Close {
  static constexpr const char kMethod[] = "Browser.close";
  using Result = Empty;
};

Json ToJson(const SetDownloadBehavior& command);
Json ToJson(const GetWindowForTarget& command);
Json ToJson(const SetWindowBounds& command);
Json ToJson(const Close& command);
bool FromJson(const Json& json, WindowForTarget* result);
bool FromJson(const Json& json, DownloadWillBegin* event);
bool FromJson(const Json& json, DownloadProgress* event);
Json ToJson(const CancelDownload& command);

}  // namespace browser
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_BROWSER_H_
