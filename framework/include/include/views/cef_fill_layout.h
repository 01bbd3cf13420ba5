// Every visible child takes the whole of the panel's area (inside its
// insets). The panel's preferred size is the largest preferred size among
// its children.

#ifndef CEF_INCLUDE_VIEWS_CEF_FILL_LAYOUT_H_
#define CEF_INCLUDE_VIEWS_CEF_FILL_LAYOUT_H_

#include "include/views/cef_layout.h"

class CefFillLayout : public CefLayout {};

#endif  // CEF_INCLUDE_VIEWS_CEF_FILL_LAYOUT_H_
