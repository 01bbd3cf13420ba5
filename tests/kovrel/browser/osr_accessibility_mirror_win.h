#ifndef KOVREL_BROWSER_OSR_ACCESSIBILITY_MIRROR_WIN_H_
#define KOVREL_BROWSER_OSR_ACCESSIBILITY_MIRROR_WIN_H_

#include "include/base/cef_macros.h"

namespace client {

// The copy of an off-screen page's accessibility tree that assistive
// software reads through WM_GETOBJECT. Not built yet: the window never
// creates one, and answers WM_GETOBJECT with the system's default.
class OsrAccessibilityMirrorWin {
 public:
  OsrAccessibilityMirrorWin() {}

 private:
  DISALLOW_COPY_AND_ASSIGN(OsrAccessibilityMirrorWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_ACCESSIBILITY_MIRROR_WIN_H_
