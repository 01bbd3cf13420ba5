// Page domain: navigation, frames, dialogs, screencast and screenshots.

#ifndef KOVREL_FRAMEWORK_CDP_PAGE_H_
#define KOVREL_FRAMEWORK_CDP_PAGE_H_

#include <optional>
#include <string>
#include <vector>

#include "cdp/response.h"

namespace cdp {
namespace page {

struct Enable {
  static constexpr const char kMethod[] = "Page.enable";
  using Result = Empty;
};

struct SetLifecycleEventsEnabled {
  static constexpr const char kMethod[] = "Page.setLifecycleEventsEnabled";
  using Result = Empty;
  bool enabled = false;
};

struct AddScriptToEvaluateOnNewDocumentResult {
  std::string identifier;
};
struct AddScriptToEvaluateOnNewDocument {
  static constexpr const char kMethod[] =
      "Page.addScriptToEvaluateOnNewDocument";
  using Result = AddScriptToEvaluateOnNewDocumentResult;
  std::string source;
  // Also runs it in the documents the page has now.
  bool run_immediately = false;
};

struct RemoveScriptToEvaluateOnNewDocument {
  static constexpr const char kMethod[] =
      "Page.removeScriptToEvaluateOnNewDocument";
  using Result = Empty;
  std::string identifier;
};

// Default sizes of proportional (standard) and monospace (fixed) text, in
// CSS pixels.
struct SetFontSizes {
  static constexpr const char kMethod[] = "Page.setFontSizes";
  using Result = Empty;
  int standard = 16;
  int fixed = 13;
};

struct NavigateResult {
  std::string frame_id;
  std::string loader_id;
  std::string error_text;  // set when the navigation failed at once
};
struct Navigate {
  static constexpr const char kMethod[] = "Page.navigate";
  using Result = NavigateResult;
  std::string url;
  std::string frame_id;  // empty: the main frame
  std::string referrer;  // empty: none
};

struct Reload {
  static constexpr const char kMethod[] = "Page.reload";
  using Result = Empty;
  bool ignore_cache = false;
};

struct StopLoading {
  static constexpr const char kMethod[] = "Page.stopLoading";
  using Result = Empty;
};

// Runs the page's unload handlers, which may refuse.
struct Close {
  static constexpr const char kMethod[] = "Page.close";
  using Result = Empty;
};

struct NavigationHistory {
  int current_index = 0;
  int entry_count = 0;
  std::string first_url;  // of the oldest entry
};
struct GetNavigationHistory {
  static constexpr const char kMethod[] = "Page.getNavigationHistory";
  using Result = NavigationHistory;
};
// Drops every entry but the current one.
struct ResetNavigationHistory {
  static constexpr const char kMethod[] = "Page.resetNavigationHistory";
  using Result = Empty;
};

struct HandleJavaScriptDialog {
  static constexpr const char kMethod[] = "Page.handleJavaScriptDialog";
  using Result = Empty;
  bool accept = false;
  std::string prompt_text;  // sent only when not empty
};

struct StartScreencast {
  static constexpr const char kMethod[] = "Page.startScreencast";
  using Result = Empty;
  std::string format = "jpeg";
  int quality = 90;
  // The largest frame wanted; 0: the browser's choice.
  int max_width = 0;
  int max_height = 0;
};

struct StopScreencast {
  static constexpr const char kMethod[] = "Page.stopScreencast";
  using Result = Empty;
};

struct ScreencastFrameAck {
  static constexpr const char kMethod[] = "Page.screencastFrameAck";
  using Result = Empty;
  int session_id = 0;  // the frame's own number, not a protocol session
};

struct CaptureScreenshotResult {
  std::string data;  // base64 of the encoded picture
};
struct CaptureScreenshot {
  static constexpr const char kMethod[] = "Page.captureScreenshot";
  using Result = CaptureScreenshotResult;
  std::string format = "jpeg";
  int quality = 90;
};

struct PrintToPdfResult {
  std::string data;  // base64 of the document
};
// Sizes are in inches; margins and scale go out only when set, the
// templates only when not empty.
struct PrintToPdf {
  static constexpr const char kMethod[] = "Page.printToPDF";
  using Result = PrintToPdfResult;
  bool landscape = false;
  bool print_background = false;
  bool display_header_footer = false;
  std::string transfer_mode = "ReturnAsBase64";
  double paper_width = 0;
  double paper_height = 0;
  std::optional<double> scale;
  std::optional<double> margin_top;
  std::optional<double> margin_right;
  std::optional<double> margin_bottom;
  std::optional<double> margin_left;
  std::string header_template;
  std::string footer_template;
};

// A frame as the page describes it.
struct Frame {
  std::string id;
  std::string parent_id;
  std::string url;
  std::string url_fragment;
  std::string unreachable_url;  // set for error pages
  std::string name;
};

struct ScreencastFrame {
  static constexpr const char kMethod[] = "Page.screencastFrame";
  std::string data;  // base64
  int session_id = 0;
};
struct FrameStartedLoading {
  static constexpr const char kMethod[] = "Page.frameStartedLoading";
  std::string frame_id;
};
struct FrameStoppedLoading {
  static constexpr const char kMethod[] = "Page.frameStoppedLoading";
  std::string frame_id;
};
struct FrameAttached {
  static constexpr const char kMethod[] = "Page.frameAttached";
  std::string frame_id;
  std::string parent_frame_id;
};
struct FrameDetached {
  static constexpr const char kMethod[] = "Page.frameDetached";
  std::string frame_id;
};
struct FrameNavigated {
  static constexpr const char kMethod[] = "Page.frameNavigated";
  Frame frame;
};
struct NavigatedWithinDocument {
  static constexpr const char kMethod[] = "Page.navigatedWithinDocument";
  std::string frame_id;
  std::string url;
};
struct LoadEventFired {
  static constexpr const char kMethod[] = "Page.loadEventFired";
};
struct FrameRequestedNavigation {
  static constexpr const char kMethod[] = "Page.frameRequestedNavigation";
  std::string frame_id;
  std::string url;
};
// A page asked for a new window (window.open, a link with a target).
struct WindowOpen {
  static constexpr const char kMethod[] = "Page.windowOpen";
  std::string url;
  std::string window_name;
  std::vector<std::string> window_features;  // "width=300", "popup", …
  bool user_gesture = false;
};

struct JavascriptDialogOpening {
  static constexpr const char kMethod[] = "Page.javascriptDialogOpening";
  std::string type;  // "alert", "confirm", "prompt", "beforeunload"
  std::string message;
  std::string default_prompt;
  std::string url;
};

Json ToJson(const Enable&);
Json ToJson(const SetLifecycleEventsEnabled& command);
Json ToJson(const AddScriptToEvaluateOnNewDocument& command);
Json ToJson(const RemoveScriptToEvaluateOnNewDocument& command);
Json ToJson(const SetFontSizes& command);
Json ToJson(const Navigate& command);
Json ToJson(const Reload& command);
Json ToJson(const StopLoading&);
Json ToJson(const Close&);
Json ToJson(const GetNavigationHistory&);
Json ToJson(const ResetNavigationHistory&);
Json ToJson(const HandleJavaScriptDialog& command);
Json ToJson(const StartScreencast& command);
Json ToJson(const StopScreencast& command);
Json ToJson(const ScreencastFrameAck& command);
Json ToJson(const CaptureScreenshot& command);
Json ToJson(const PrintToPdf& command);

bool FromJson(const Json& json, AddScriptToEvaluateOnNewDocumentResult* r);
bool FromJson(const Json& json, NavigateResult* result);
bool FromJson(const Json& json, NavigationHistory* result);
bool FromJson(const Json& json, CaptureScreenshotResult* result);
bool FromJson(const Json& json, PrintToPdfResult* result);
bool FromJson(const Json& json, Frame* frame);
bool FromJson(const Json& json, ScreencastFrame* event);
bool FromJson(const Json& json, FrameStartedLoading* event);
bool FromJson(const Json& json, FrameStoppedLoading* event);
bool FromJson(const Json& json, FrameAttached* event);
bool FromJson(const Json& json, FrameDetached* event);
bool FromJson(const Json& json, FrameNavigated* event);
bool FromJson(const Json& json, NavigatedWithinDocument* event);
bool FromJson(const Json& json, LoadEventFired* event);
bool FromJson(const Json& json, FrameRequestedNavigation* event);
bool FromJson(const Json& json, WindowOpen* event);
bool FromJson(const Json& json, JavascriptDialogOpening* event);

}  // namespace page
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_PAGE_H_
