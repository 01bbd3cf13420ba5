#ifndef KOVREL_BROWSER_MAIN_CONTEXT_H_
#define KOVREL_BROWSER_MAIN_CONTEXT_H_

#include <string>

#include "include/cef_base.h"

namespace client {

class RootWindowManager;

// What the off-screen renderers are told about painting.
struct OsrRendererSettings {
  // Outline every painted update rectangle.
  bool show_update_rect = false;
  // Alpha 0 means transparent painting.
  cef_color_t background_color = 0;
  // Paint through shared textures (Direct3D 11 only).
  bool shared_texture_enabled = false;
  // The client sends begin-frames itself, at |begin_frame_rate| per second.
  bool external_begin_frame_enabled = false;
  int begin_frame_rate = 0;
};

// The browser process's single source of configuration, derived from the
// command line once at start-up. Exactly one exists in the browser process;
// Get() returns it.
class MainContext {
 public:
  // The process-wide context, or null when none exists.
  static MainContext* Get();

  // Full path of the file the console log is written to.
  virtual std::string GetConsoleLogPath() = 0;

  // Full path a download named |file_name| is proposed to be saved under, or
  // empty when there is no place for it.
  virtual std::string GetDownloadPath(const std::string& file_name) = 0;

  // The current directory with a trailing separator, or empty on failure.
  virtual std::string GetAppWorkingDirectory() = 0;

  // The URL the first window loads.
  virtual std::string GetMainURL() = 0;

  // Colour of windows; 0 when none was chosen.
  virtual cef_color_t GetBackgroundColor() = 0;

  virtual bool UseViews() = 0;
  virtual bool UseWindowlessRendering() = 0;
  virtual bool TouchEventsEnabled() = 0;

  // Fill in what the command line decides; other fields are left alone.
  virtual void PopulateSettings(CefSettings* settings) = 0;
  virtual void PopulateBrowserSettings(CefBrowserSettings* settings) = 0;
  virtual void PopulateOsrSettings(OsrRendererSettings* settings) = 0;

  // Null before the framework is initialised and after it is shut down.
  virtual RootWindowManager* GetRootWindowManager() = 0;

 protected:
  MainContext();
  virtual ~MainContext();

 private:
  DISALLOW_COPY_AND_ASSIGN(MainContext);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_CONTEXT_H_
