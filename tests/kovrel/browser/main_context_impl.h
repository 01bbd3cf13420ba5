#ifndef KOVREL_BROWSER_MAIN_CONTEXT_IMPL_H_
#define KOVREL_BROWSER_MAIN_CONTEXT_IMPL_H_

#include <memory>
#include <string>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "tests/kovrel/browser/main_context.h"

namespace client {

// Turns a colour name ("red", "White", ...) into an opaque colour; any other
// text gives 0.
cef_color_t ParseColor(const std::string& color);

// Reads a decimal integer the way atoi does: optional blanks and sign, then
// leading digits only; no digits give 0. Out-of-range values saturate
// instead of being undefined.
int ParseLeadingInt(const std::string& text);

class MainContextImpl : public MainContext {
 public:
  // Reads every switch the context answers for, once.
  MainContextImpl(CefRefPtr<CefCommandLine> command_line,
                  bool terminate_when_all_windows_closed);
  ~MainContextImpl() override;

  // MainContext members.
  std::string GetConsoleLogPath() override;
  std::string GetDownloadPath(const std::string& file_name) override;
  std::string GetAppWorkingDirectory() override;
  std::string GetMainURL() override;
  cef_color_t GetBackgroundColor() override;
  bool UseViews() override;
  bool UseWindowlessRendering() override;
  bool TouchEventsEnabled() override;
  void PopulateSettings(CefSettings* settings) override;
  void PopulateBrowserSettings(CefBrowserSettings* settings) override;
  void PopulateOsrSettings(OsrRendererSettings* settings) override;
  RootWindowManager* GetRootWindowManager() override;

  // Initialises the framework and then creates the root window manager.
  // Returns false, changing nothing, when the framework does not start.
  bool Initialize(const CefMainArgs& args,
                  const CefSettings& settings,
                  CefRefPtr<CefApp> application,
                  void* windows_sandbox_info);

  // Destroys the root window manager, then shuts the framework down.
  void Shutdown();

 private:
  CefRefPtr<CefCommandLine> command_line_;
  const bool terminate_when_all_windows_closed_;

  bool initialized_ = false;
  bool shutdown_ = false;

  std::string main_url_;
  // Colour of windows; 0 means none was chosen.
  cef_color_t background_color_ = 0;
  // Colour given to the framework and browsers; 0 keeps the framework's
  // default (and, off screen, transparency).
  cef_color_t browser_background_color_ = 0;
  bool use_windowless_rendering_ = false;
  int windowless_frame_rate_ = 0;
  bool use_views_ = false;

  std::unique_ptr<RootWindowManager> root_window_manager_;

  bool shared_texture_enabled_ = false;
  bool external_begin_frame_enabled_ = false;

  DISALLOW_COPY_AND_ASSIGN(MainContextImpl);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_CONTEXT_IMPL_H_
