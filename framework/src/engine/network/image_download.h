// CefBrowserHost::DownloadImage: the image is fetched the way the page
// would fetch it (its cookies and cache), or, when the page may not read
// it (another origin without CORS), by the browser on the page's behalf;
// then decoded with WIC.

#ifndef KOVREL_FRAMEWORK_ENGINE_IMAGE_DOWNLOAD_H_
#define KOVREL_FRAMEWORK_ENGINE_IMAGE_DOWNLOAD_H_

#include <string>

#include "engine/browser/page_host.h"
#include "include/cef_download_image_callback.h"
#include "include/cef_image.h"

namespace engine {

// |page| is kept alive by the download until it has finished.
void DownloadImage(PageHost* page,
                   const std::string& image_url,
                   bool is_favicon,
                   uint32 max_image_size,
                   bool bypass_cache,
                   CefRefPtr<CefDownloadImageCallback> callback);

// Decodes |bytes| (any format WIC reads). Of an image with several frames
// (an icon file) a favicon takes the one nearest |max_image_size| (the
// largest when it is 0), anything else the first. An image larger than
// |max_image_size| (when not 0) is scaled down to fit, keeping its shape.
// Null when the bytes are not an image.
CefRefPtr<CefImage> DecodeImage(const std::string& bytes,
                                bool is_favicon,
                                uint32 max_image_size);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_IMAGE_DOWNLOAD_H_
