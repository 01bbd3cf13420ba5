#ifndef CEF_INCLUDE_CEF_RESOURCE_BUNDLE_HANDLER_H_
#define CEF_INCLUDE_CEF_RESOURCE_BUNDLE_HANDLER_H_

#include "include/cef_base.h"

// Lets the application supply the engine's localized strings and data
// resources. May be called on any thread.
class CefResourceBundleHandler : public virtual CefBaseRefCounted {
 public:
  // Return true after filling |string| for |string_id|; false keeps the
  // engine's own text.
  virtual bool GetLocalizedString(int string_id, CefString& string) {
    return false;
  }
  // Return true after pointing |data| at memory that stays valid for the
  // life of the process.
  virtual bool GetDataResource(int resource_id,
                               void*& data,
                               size_t& data_size) {
    return false;
  }
  virtual bool GetDataResourceForScale(int resource_id,
                                       int scale_factor,
                                       void*& data,
                                       size_t& data_size) {
    return false;
  }
};

#endif  // CEF_INCLUDE_CEF_RESOURCE_BUNDLE_HANDLER_H_
