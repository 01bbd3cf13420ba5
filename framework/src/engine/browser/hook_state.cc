/*
 * Compares each page report with the last one kept for the browser under one mutex, and answers
 * whether the client should hear of it. Auto-resize also tracks the measuring script as none,
 * pending or added. That way enabling, the add's completion and disabling can interleave without
 * adding the script twice.
 */
#include "engine/browser/hook_state.h"

namespace engine {

bool HookState::ChangeFullscreen(bool fullscreen) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fullscreen_ == fullscreen)
    return false;
  fullscreen_ = fullscreen;
  return true;
}

bool HookState::ChangeDraggableRegions(const std::string& regions) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (regions_ == regions)
    return false;
  regions_ = regions;
  return true;
}

bool HookState::EnableAutoResize(const CefSize& min, const CefSize& max) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto_resize_ = true;
  min_ = min;
  max_ = max;
  // The limits update even when a script is pending or added; only the first enable since the last
  // disable asks for the script.
  if (script_ != Script::kNone)
    return false;
  // Marked at once, so that a second call does not add the script twice.
  script_ = Script::kPending;
  return true;
}

std::string HookState::DisableAutoResize() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto_resize_ = false;
  has_size_ = false;
  // A pending script has no identifier yet; its later OnAutoResizeScriptAdded finds auto-resize
  // off and returns false.
  std::string remove = script_ == Script::kAdded ? script_id_ : std::string();
  script_ = Script::kNone;
  script_id_.clear();
  return remove;
}

bool HookState::OnAutoResizeScriptAdded(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!auto_resize_)
    return false;
  script_ = Script::kAdded;
  script_id_ = identifier;
  return true;
}

bool HookState::AutoResizeLimits(CefSize* min, CefSize* max) {
  std::lock_guard<std::mutex> lock(mutex_);
  *min = min_;
  *max = max_;
  return auto_resize_;
}

bool HookState::ChangeAutoResizeSize(const CefSize& size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first size after each enable is always reported, because has_size_ starts false and
  // DisableAutoResize clears it.
  if (has_size_ && size_.width == size.width && size_.height == size.height)
    return false;
  has_size_ = true;
  size_ = size;
  return true;
}

}  // namespace engine
