// What the framework's own menu code needs of a menu model beyond its
// public interface.

#ifndef KOVREL_FRAMEWORK_FEATURES_MENU_MODEL_INTERNAL_H_
#define KOVREL_FRAMEWORK_FEATURES_MENU_MODEL_INTERNAL_H_

#include "include/cef_menu_model.h"

namespace features {

// The delegate |model| was made with (submenus share their parent's); null
// for models the framework did not make.
CefRefPtr<CefMenuModelDelegate> MenuModelDelegateOf(
    CefRefPtr<CefMenuModel> model);

}  // namespace features

#endif  // KOVREL_FRAMEWORK_FEATURES_MENU_MODEL_INTERNAL_H_
