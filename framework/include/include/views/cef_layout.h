// How a panel places its children. A panel owns one layout at a time; a
// layout replaced by another is no longer valid.

#ifndef CEF_INCLUDE_VIEWS_CEF_LAYOUT_H_
#define CEF_INCLUDE_VIEWS_CEF_LAYOUT_H_

#include "include/cef_base.h"

class CefBoxLayout;
class CefFillLayout;

class CefLayout : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBoxLayout> AsBoxLayout() = 0;
  virtual CefRefPtr<CefFillLayout> AsFillLayout() = 0;
  virtual bool IsValid() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_LAYOUT_H_
