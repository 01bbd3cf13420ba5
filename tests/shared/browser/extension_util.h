#ifndef KOVREL_SHARED_BROWSER_EXTENSION_UTIL_H_
#define KOVREL_SHARED_BROWSER_EXTENSION_UTIL_H_

#include <string>

#include "include/base/cef_callback.h"
#include "include/cef_extension.h"
#include "include/cef_values.h"

class CefExtensionHandler;
class CefRequestContext;
class CefResourceManager;

namespace client {
namespace extension_util {

// |path| relative to the framework's resources directory, with forward
// slashes. Paths outside that directory come back whole (slashes turned).
std::string RelativeToResourcesDir(const std::string& path);
// The same against a given resources directory (with its trailing "\"; empty
// when there is none).
std::string RelativeToResourcesDir(const std::string& path,
                                   const std::string& resources_dir);

// Whether |extension_path| names an extension shipped inside the application
// rather than one on disk.
bool IsBuiltInExtension(const std::string& extension_path);

// The name under which a built-in extension's file is found among the
// application's resources.
std::string BuiltInResourcePath(const std::string& extension_path);

// "chrome-extension://<identifier>/".
std::string ExtensionOrigin(const std::string& extension_id);

// The page an extension window shows, or empty when the extension has none
// (its manifest names no "browser_action" "default_popup").
std::string ExtensionPopupUrl(CefRefPtr<CefExtension> extension);

// The toolbar icon of an extension, or empty; |internal| tells whether it is
// one of the application's resources.
std::string ExtensionIconPath(CefRefPtr<CefExtension> extension,
                              bool* internal);

// Joins two path parts with exactly one backslash between them.
std::string JoinPath(const std::string& first, const std::string& second);

// Loads the extension at |extension_path| into |request_context|; the result
// goes to |handler|. Hops to the framework UI thread.
void LoadExtensionFromPath(CefRefPtr<CefRequestContext> request_context,
                           const std::string& extension_path,
                           CefRefPtr<CefExtensionHandler> handler);

// Reads a built-in extension's manifest on the file thread and delivers it,
// or null on failure, on the UI thread.
typedef base::Callback<void(CefRefPtr<CefDictionaryValue> /*manifest*/)>
    ManifestCallback;
void LoadBuiltInManifest(const std::string& extension_path,
                         const ManifestCallback& callback);

// The manifest dictionary in |contents|, or null (with an error naming
// |manifest_name| and the parser's reason logged) when the text is not JSON or
// not a non-empty dictionary.
CefRefPtr<CefDictionaryValue> ParseManifest(const std::string& contents,
                                            const std::string& manifest_name);

// Lets |resource_manager| answer the files of a built-in extension. Hops to
// the framework IO thread.
void AddBuiltInExtensionResources(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefResourceManager> resource_manager);

}  // namespace extension_util
}  // namespace client

#endif  // KOVREL_SHARED_BROWSER_EXTENSION_UTIL_H_
