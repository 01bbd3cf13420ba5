#ifndef KOVREL_BROWSER_VIEWS_IDS_H_
#define KOVREL_BROWSER_VIEWS_IDS_H_

#include "tests/kovrel/resources/resource.h"

namespace client {

// View ids of a Views window. They are how callbacks that only get a view
// tell the controls apart, so every control that reports back has one.
enum ViewsViewId {
  kViewsWindowId = 1,
  kViewsBrowserViewId = 2,
  kViewsBackButtonId = 3,
  kViewsForwardButtonId = 4,
  kViewsStopButtonId = 5,
  kViewsReloadButtonId = 6,
  kViewsAddressFieldId = 7,
  kViewsMenuButtonId = 8,
  // The menu bar numbers its buttons from here up.
  kViewsMenuBarFirstId = 9,
  // One button per extension; extensions beyond the last id get none.
  kViewsExtensionFirstId = 20,
  kViewsExtensionLastId = 30,
};

// Menu commands of Views windows beside the test runner's range.
enum ViewsCommandId {
  kViewsExitCommand = 32500,
};

// What a menu command or an accelerator of a Views window asks for.
enum class ViewsCommandAction {
  kNone,
  kExit,
  // One of the test runner's commands (ID_FIRST_TEST_COMMAND..LAST).
  kTestCommand,
};

ViewsCommandAction ClassifyViewsCommand(int command_id);

// What pressing one of the toolbar's buttons does to the browser.
enum class ViewsButtonAction {
  kNone,
  kGoBack,
  kGoForward,
  kStopLoad,
  kReload,
};

ViewsButtonAction ClassifyViewsButton(int view_id);

inline bool IsExtensionButtonId(int view_id) {
  return view_id >= kViewsExtensionFirstId && view_id <= kViewsExtensionLastId;
}

}  // namespace client

#endif  // KOVREL_BROWSER_VIEWS_IDS_H_
