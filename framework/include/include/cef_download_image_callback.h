// Answer of CefBrowserHost::DownloadImage.

#ifndef CEF_INCLUDE_CEF_DOWNLOAD_IMAGE_CALLBACK_H_
#define CEF_INCLUDE_CEF_DOWNLOAD_IMAGE_CALLBACK_H_

#include "include/cef_base.h"
#include "include/cef_image.h"

// Called on the UI thread once the download has ended. |image| is null
// when it failed; |http_status_code| is 0 when no response arrived.
class CefDownloadImageCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnDownloadImageFinished(const CefString& image_url,
                                       int http_status_code,
                                       CefRefPtr<CefImage> image) = 0;
};

#endif  // CEF_INCLUDE_CEF_DOWNLOAD_IMAGE_CALLBACK_H_
