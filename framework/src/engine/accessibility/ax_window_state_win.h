// What the accessible objects of a windowed browser read: its window and
// the latest reading of its page's tree. The objects may outlive both (a
// screen reader holds them as long as it likes), so they share this state
// and find it emptied once the window is gone. UI thread only.

#ifndef KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_WINDOW_STATE_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_WINDOW_STATE_WIN_H_

#include <windows.h>

#include <functional>
#include <memory>

#include "engine/accessibility/ax_page.h"

namespace engine {

struct AxWindowState {
  HWND hwnd = nullptr;  // null once the window is gone
  std::shared_ptr<const AxPage> page;
  // A left click at a point of the view (a node's default action).
  std::function<void(int x, int y)> click;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_WINDOW_STATE_WIN_H_
