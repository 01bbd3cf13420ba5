// Loading an extension into a request context.
#include "tests/shared/browser/extension_util.h"

#include "include/base/cef_bind.h"
#include "include/cef_extension_handler.h"
#include "include/cef_request_context.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace client {
namespace extension_util {

namespace {

// Bound as the ManifestCallback for built-in extensions, with its first three arguments fixed.
// Whatever manifest LoadBuiltInManifest delivers, null included, is passed to LoadExtension
// unchanged.
void LoadExtensionWithManifest(CefRefPtr<CefRequestContext> request_context,
                               const std::string& extension_path,
                               CefRefPtr<CefExtensionHandler> handler,
                               CefRefPtr<CefDictionaryValue> manifest) {
  CEF_REQUIRE_UI_THREAD();
  request_context->LoadExtension(extension_path, manifest, handler);
}

}  // namespace

void LoadExtensionFromPath(CefRefPtr<CefRequestContext> request_context,
                           const std::string& extension_path,
                           CefRefPtr<CefExtensionHandler> handler) {
  // This may be called on any thread. Off the UI thread, the call reposts itself with the same
  // arguments and returns, so the rest always runs on the UI thread.
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&LoadExtensionFromPath, request_context,
                                   extension_path, handler));
    return;
  }

  // A built-in extension's manifest lives among the application's resources, so it is read first
  // and the load finishes later in LoadExtensionWithManifest.
  if (IsBuiltInExtension(extension_path)) {
    LoadBuiltInManifest(extension_path,
                        base::Bind(&LoadExtensionWithManifest, request_context,
                                   extension_path, handler));
  } else {
    // The framework reads the manifest from disk.
    request_context->LoadExtension(extension_path, nullptr, handler);
  }
}

}  // namespace extension_util
}  // namespace client
