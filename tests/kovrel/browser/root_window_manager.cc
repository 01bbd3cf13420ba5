#include "tests/kovrel/browser/root_window_manager.h"

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"

namespace client {

namespace {

void QuitMainMessageLoop() {
  if (MainMessageLoop* loop = MainMessageLoop::Get())
    loop->Quit();
}

}  // namespace

RootWindowManager::RootWindowManager(bool terminate_when_all_windows_closed)
    : terminate_when_all_windows_closed_(terminate_when_all_windows_closed) {}

RootWindowManager::~RootWindowManager() {}

CefRefPtr<RootWindow> RootWindowManager::CreateRootWindow(
    std::unique_ptr<RootWindowConfig> config) {
  // No kind of top-level window is built into the application yet. Rather
  // than leave the process running with nothing on screen, treat the
  // request as a window that closed at once.
  LOG(INFO) << "No window shell yet: nothing to show for " << config->url;
  QuitIfNoWindows();
  return nullptr;
}

void RootWindowManager::QuitIfNoWindows() {
  if (!terminate_when_all_windows_closed_)
    return;
  // Posted, so that the caller finishes first and the loop is running when
  // the quit arrives.
  if (MainMessageLoop* loop = MainMessageLoop::Get())
    loop->PostClosure(base::Bind(&QuitMainMessageLoop));
}

}  // namespace client
