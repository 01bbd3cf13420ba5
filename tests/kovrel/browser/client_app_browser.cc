#include "tests/kovrel/browser/client_app_browser.h"

#include "tests/kovrel/browser/client_browser_delegate.h"
#include "tests/kovrel/browser/main_message_loop_external_pump.h"

namespace client {

namespace {

const char kOffScreenRenderingEnabled[] = "off-screen-rendering-enabled";
const char kSharedTextureEnabled[] = "shared-texture-enabled";
const char kEnableGpu[] = "enable-gpu";
const char kDisableGpu[] = "disable-gpu";
const char kDisableGpuCompositing[] = "disable-gpu-compositing";
const char kUseViews[] = "use-views";
const char kTopChromeMd[] = "top-chrome-md";
const char kCachePath[] = "cache-path";
const char kDisableGpuShaderDiskCache[] = "disable-gpu-shader-disk-cache";

}  // namespace

ClientAppBrowser::ClientAppBrowser() {
  CreateDelegates(delegates_);
}

// static
void ClientAppBrowser::CreateDelegates(DelegateSet& delegates) {
  delegates.push_back(new ClientBrowserDelegate());
}

void ClientAppBrowser::OnBeforeCommandLineProcessing(
    const CefString& process_type,
    CefRefPtr<CefCommandLine> command_line) {
  // Only the browser process itself gets an empty type.
  if (!process_type.empty())
    return;

  // Without shared textures, off-screen frames are read back through the
  // CPU, so the GPU is only a cost unless explicitly asked for.
  if (command_line->HasSwitch(kOffScreenRenderingEnabled) &&
      !command_line->HasSwitch(kSharedTextureEnabled) &&
      !command_line->HasSwitch(kEnableGpu)) {
    command_line->AppendSwitch(kDisableGpu);
    command_line->AppendSwitch(kDisableGpuCompositing);
  }

  if (command_line->HasSwitch(kUseViews) &&
      !command_line->HasSwitch(kTopChromeMd)) {
    command_line->AppendSwitchWithValue(kTopChromeMd, "non-material");
  }

  // With no cache directory the shader cache would have nowhere to live.
  if (!command_line->HasSwitch(kCachePath) &&
      !command_line->HasSwitch(kDisableGpuShaderDiskCache)) {
    command_line->AppendSwitch(kDisableGpuShaderDiskCache);
  }

  for (auto& delegate : delegates_)
    delegate->OnBeforeCommandLineProcessing(this, command_line);
}

void ClientAppBrowser::OnContextInitialized() {
  // No print handler on this platform; the framework prints by itself.
  print_handler_ = nullptr;

  for (auto& delegate : delegates_)
    delegate->OnContextInitialized(this);
}

void ClientAppBrowser::OnBeforeChildProcessLaunch(
    CefRefPtr<CefCommandLine> command_line) {
  for (auto& delegate : delegates_)
    delegate->OnBeforeChildProcessLaunch(this, command_line);
}

void ClientAppBrowser::OnScheduleMessagePumpWork(int64 delay) {
  // Only the external pump wants these; any thread may call this.
  MainMessageLoopExternalPump* message_pump =
      MainMessageLoopExternalPump::Get();
  if (message_pump)
    message_pump->OnScheduleMessagePumpWork(delay);
}

}  // namespace client
