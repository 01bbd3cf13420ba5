#include "tests/kovrel/browser/main_context_impl.h"

#include <cctype>
#include <climits>

#include "include/base/cef_logging.h"
#include "include/cef_web_plugin.h"
#include "tests/kovrel/browser/folder_analysis_handler_rules.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/root_window_manager.h"

namespace client {

namespace {

const char kDefaultUrl[] = "kovrel://index.html";
const char kDraggableUrl[] = "http://tests/draggable";
// Where a folder given on the command line is shown.
const char kStartupFolderUrl[] = "kovrel://TreeSize.html";

const int kDefaultWindowlessFrameRate = 30;
const int kDefaultSharedTextureFrameRate = 60;

const char kUrl[] = "url";
const char kMultiThreadedMessageLoop[] = "multi-threaded-message-loop";
const char kExternalMessagePump[] = "external-message-pump";
const char kCachePath[] = "cache-path";
const char kOffScreenRenderingEnabled[] = "off-screen-rendering-enabled";
const char kOffScreenFrameRate[] = "off-screen-frame-rate";
const char kTransparentPaintingEnabled[] = "transparent-painting-enabled";
const char kShowUpdateRect[] = "show-update-rect";
const char kSharedTextureEnabled[] = "shared-texture-enabled";
const char kExternalBeginFrameEnabled[] = "external-begin-frame-enabled";
const char kUseViews[] = "use-views";
const char kHideFrame[] = "hide-frame";
const char kBackgroundColor[] = "background-color";
const char kWidevineCdmPath[] = "widevine-cdm-path";
const char kTouchEvents[] = "touch-events";

}  // namespace

cef_color_t ParseColor(const std::string& color) {
  std::string colorToLower;
  colorToLower.reserve(color.size());
  for (char c : color)
    colorToLower +=
        static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  if (colorToLower == "black")
    return CefColorSetARGB(255, 0, 0, 0);
  if (colorToLower == "blue")
    return CefColorSetARGB(255, 0, 0, 255);
  if (colorToLower == "green")
    return CefColorSetARGB(255, 0, 255, 0);
  if (colorToLower == "red")
    return CefColorSetARGB(255, 255, 0, 0);
  if (colorToLower == "white")
    return CefColorSetARGB(255, 255, 255, 255);

  // Unrecognised colour names fall back to "not chosen".
  return 0;
}

int ParseLeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stop growing once past the int range; the sign is applied below.
    if (value > static_cast<long long>(INT_MAX) + 1)
      value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative)
    value = -value;
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

MainContextImpl::MainContextImpl(CefRefPtr<CefCommandLine> command_line,
                                 bool terminate_when_all_windows_closed)
    : command_line_(command_line),
      terminate_when_all_windows_closed_(terminate_when_all_windows_closed) {
  DCHECK(command_line_.get());

  // An empty "url" value is as good as none.
  if (command_line_->HasSwitch(kUrl))
    main_url_ = command_line_->GetSwitchValue(kUrl).ToString();
  if (main_url_.empty())
    main_url_ = kDefaultUrl;

  // A folder given as the first argument is analysed straight away, unless
  // a first page was asked for explicitly.
  const std::string startup_folder =
      folder_analysis::StartupFolder(command_line_);
  if (!startup_folder.empty()) {
    selected_folder = startup_folder;
    if (!command_line_->HasSwitch(kUrl))
      main_url_ = kStartupFolderUrl;
  }

  use_windowless_rendering_ =
      command_line_->HasSwitch(kOffScreenRenderingEnabled);

  if (use_windowless_rendering_ &&
      command_line_->HasSwitch(kOffScreenFrameRate)) {
    windowless_frame_rate_ = ParseLeadingInt(
        command_line_->GetSwitchValue(kOffScreenFrameRate).ToString());
  }

  // Only decides the browser background colour below.
  const bool transparent_painting =
      use_windowless_rendering_ &&
      command_line_->HasSwitch(kTransparentPaintingEnabled);

  shared_texture_enabled_ = use_windowless_rendering_ &&
                            command_line_->HasSwitch(kSharedTextureEnabled);

  external_begin_frame_enabled_ =
      use_windowless_rendering_ &&
      command_line_->HasSwitch(kExternalBeginFrameEnabled);

  if (windowless_frame_rate_ <= 0) {
    windowless_frame_rate_ = shared_texture_enabled_
                                 ? kDefaultSharedTextureFrameRate
                                 : kDefaultWindowlessFrameRate;
  }

  use_views_ = command_line_->HasSwitch(kUseViews);

  if (use_windowless_rendering_ && use_views_) {
    LOG(ERROR)
        << "Windowless rendering is not supported by the Views framework.";
    use_views_ = false;
  }

  if (use_views_ && command_line_->HasSwitch(kHideFrame) &&
      !command_line_->HasSwitch(kUrl)) {
    // A frameless window needs a page the user can drag it by.
    main_url_ = kDraggableUrl;
  }

  if (command_line_->HasSwitch(kBackgroundColor)) {
    background_color_ =
        ParseColor(command_line_->GetSwitchValue(kBackgroundColor).ToString());
  }

  if (background_color_ == 0 && !use_views_) {
    // Native windows need some colour to paint before the browser does.
    background_color_ = CefColorSetARGB(255, 255, 255, 255);
  }

  // With transparent painting the browser colour stays 0 so that off-screen
  // browsers paint on a transparent background.
  if (!transparent_painting)
    browser_background_color_ = background_color_;

  const std::string cdm_path =
      command_line_->GetSwitchValue(kWidevineCdmPath).ToString();
  if (!cdm_path.empty()) {
    // Must happen before the framework is initialised.
    CefRegisterWidevineCdm(cdm_path, nullptr);
  }
}

MainContextImpl::~MainContextImpl() {
  // Normally Shutdown() has already destroyed it; this covers an early exit.
  root_window_manager_.reset();
}

std::string MainContextImpl::GetConsoleLogPath() {
  return GetAppWorkingDirectory() + "console.log";
}

std::string MainContextImpl::GetMainURL() {
  return main_url_;
}

cef_color_t MainContextImpl::GetBackgroundColor() {
  return background_color_;
}

bool MainContextImpl::UseViews() {
  return use_views_;
}

bool MainContextImpl::UseWindowlessRendering() {
  return use_windowless_rendering_;
}

bool MainContextImpl::TouchEventsEnabled() {
  return command_line_->GetSwitchValue(kTouchEvents).ToString() == "enabled";
}

void MainContextImpl::PopulateSettings(CefSettings* settings) {
  settings->multi_threaded_message_loop =
      command_line_->HasSwitch(kMultiThreadedMessageLoop);
  // The multi-threaded loop wins; the two modes cannot be combined.
  if (!settings->multi_threaded_message_loop) {
    settings->external_message_pump =
        command_line_->HasSwitch(kExternalMessagePump);
  }

  settings->cache_path = command_line_->GetSwitchValue(kCachePath);

  if (use_windowless_rendering_)
    settings->windowless_rendering_enabled = 1;

  if (browser_background_color_ != 0)
    settings->background_color = browser_background_color_;
}

void MainContextImpl::PopulateBrowserSettings(CefBrowserSettings* settings) {
  // Set for windowed browsers too; they ignore it.
  settings->windowless_frame_rate = windowless_frame_rate_;

  if (browser_background_color_ != 0)
    settings->background_color = browser_background_color_;
}

void MainContextImpl::PopulateOsrSettings(OsrRendererSettings* settings) {
  settings->show_update_rect = command_line_->HasSwitch(kShowUpdateRect);

  settings->shared_texture_enabled = shared_texture_enabled_;
  settings->external_begin_frame_enabled = external_begin_frame_enabled_;
  settings->begin_frame_rate = windowless_frame_rate_;

  if (browser_background_color_ != 0)
    settings->background_color = browser_background_color_;
}

RootWindowManager* MainContextImpl::GetRootWindowManager() {
  return root_window_manager_.get();
}

bool MainContextImpl::Initialize(const CefMainArgs& args,
                                 const CefSettings& settings,
                                 CefRefPtr<CefApp> application,
                                 void* windows_sandbox_info) {
  DCHECK(!initialized_);
  DCHECK(!shutdown_);

  if (!CefInitialize(args, settings, application, windows_sandbox_info))
    return false;

  // The manager talks to the framework from its constructor on, so it comes
  // after the framework.
  root_window_manager_ =
      std::make_unique<RootWindowManager>(terminate_when_all_windows_closed_);

  initialized_ = true;

  return true;
}

void MainContextImpl::Shutdown() {
  DCHECK(initialized_);
  DCHECK(!shutdown_);

  root_window_manager_.reset();

  CefShutdown();

  shutdown_ = true;
}

}  // namespace client
