/*
 * Maps menu command ids and toolbar view ids to the action a Views window takes for them.
 */
#include "tests/kovrel/browser/views_ids.h"

namespace client {

ViewsCommandAction ClassifyViewsCommand(int command_id) {
  if (command_id == kViewsExitCommand)
    return ViewsCommandAction::kExit;
  // The test range is inclusive at both ends; any id outside it that is not the exit command gives
  // kNone.
  if (command_id >= ID_FIRST_TEST_COMMAND && command_id <= ID_LAST_TEST_COMMAND)
    return ViewsCommandAction::kTestCommand;
  return ViewsCommandAction::kNone;
}

ViewsButtonAction ClassifyViewsButton(int view_id) {
  // Only the four navigation buttons map to an action; the address field, the menu button and
  // extension buttons give kNone.
  switch (view_id) {
    case kViewsBackButtonId:
      return ViewsButtonAction::kGoBack;
    case kViewsForwardButtonId:
      return ViewsButtonAction::kGoForward;
    case kViewsStopButtonId:
      return ViewsButtonAction::kStopLoad;
    case kViewsReloadButtonId:
      return ViewsButtonAction::kReload;
    default:
      return ViewsButtonAction::kNone;
  }
}

}  // namespace client
