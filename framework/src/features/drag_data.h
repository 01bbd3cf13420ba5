// Drag data the framework hands to the application.

#ifndef KOVREL_FRAMEWORK_FEATURES_DRAG_DATA_H_
#define KOVREL_FRAMEWORK_FEATURES_DRAG_DATA_H_

#include "include/cef_drag_data.h"

namespace features {

// A read-only copy of |data| (made with CefDragData::Create).
CefRefPtr<CefDragData> FreezeDragData(CefRefPtr<CefDragData> data);

}  // namespace features

#endif  // KOVREL_FRAMEWORK_FEATURES_DRAG_DATA_H_
