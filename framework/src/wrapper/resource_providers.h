// The ready-made providers of the resource manager.

#ifndef CEF_SRC_WRAPPER_RESOURCE_PROVIDERS_H_
#define CEF_SRC_WRAPPER_RESOURCE_PROVIDERS_H_

#include <memory>
#include <string>

#include "include/wrapper/cef_resource_manager.h"

namespace cef_wrapper {

std::unique_ptr<CefResourceManager::Provider> CreateContentProvider(
    const std::string& url,
    const std::string& content,
    const std::string& mime_type);

std::unique_ptr<CefResourceManager::Provider> CreateDirectoryProvider(
    const std::string& url_path,
    const std::string& directory_path);

// Logs that archives are not supported; passes every request on.
std::unique_ptr<CefResourceManager::Provider> CreateArchiveProvider(
    const std::string& url_path,
    const std::string& archive_path);

}  // namespace cef_wrapper

#endif  // CEF_SRC_WRAPPER_RESOURCE_PROVIDERS_H_
