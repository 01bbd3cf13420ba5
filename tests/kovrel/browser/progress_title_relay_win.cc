#include "tests/kovrel/browser/progress_title_relay_win.h"

#include <utility>
#include <vector>

namespace client {

namespace {

const wchar_t kPresenterClass[] = L"KovrelProgressTitles";
// Posted to the presenter when a title waits; also the id of its timer.
constexpr UINT kDeliverMessage = WM_APP + 1;
constexpr UINT_PTR kDeliverTimer = 1;

void RegisterPresenterClass(WNDPROC procedure) {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kPresenterClass;
  RegisterClassW(&window_class);  // fails harmlessly when already registered
}

}  // namespace

ProgressTitleRelay::ProgressTitleRelay() = default;

ProgressTitleRelay::~ProgressTitleRelay() {
  HWND presenter;
  {
    std::lock_guard<std::mutex> guard(lock_);
    presenter = presenter_;
    presenter_ = nullptr;
  }
  if (!presenter)
    return;
  // A message still on its way must not reach a relay that is gone.
  SetWindowLongPtrW(presenter, GWLP_USERDATA, 0);
  DestroyWindow(presenter);  // fails harmlessly on another thread
}

ProgressTitleRelay* ProgressTitleRelay::Process() {
  // Never destroyed: walks may still run while the process ends.
  static ProgressTitleRelay* relay = new ProgressTitleRelay();
  return relay;
}

uint64_t ProgressTitleRelay::NewGeneration() {
  std::lock_guard<std::mutex> guard(lock_);
  uint64_t generation = next_generation_++;
  live_.insert(generation);
  return generation;
}

void ProgressTitleRelay::EndGeneration(uint64_t generation) {
  std::lock_guard<std::mutex> guard(lock_);
  live_.erase(generation);
}

void ProgressTitleRelay::Retire(uint64_t generation) {
  if (generation == 0)
    return;
  std::lock_guard<std::mutex> guard(lock_);
  live_.erase(generation);
  if (has_pending_ && pending_generation_ == generation) {
    has_pending_ = false;
    pending_title_.clear();
  }
  bool restore = false;
  for (const auto& [window, shown] : shown_) {
    if (shown.progress_generation == generation) {
      restores_[window] = generation;
      restore = true;
    }
  }
  if (restore)
    ArmLocked();
}

bool ProgressTitleRelay::IsLiveLocked(uint64_t generation) const {
  return generation == 0 || live_.count(generation) != 0;
}

void ProgressTitleRelay::Offer(HWND window,
                               uint64_t generation,
                               std::wstring title) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!IsLiveLocked(generation))
    return;
  has_pending_ = true;
  pending_window_ = window;
  pending_generation_ = generation;
  pending_title_ = std::move(title);
  ArmLocked();
}

void ProgressTitleRelay::ArmLocked() {
  if (armed_ || !presenter_)
    return;
  // Posting never waits for the presenter's thread. If it fails (the
  // thread is gone), the next offer tries again.
  armed_ = PostMessageW(presenter_, kDeliverMessage, 0, 0) != FALSE;
}

void ProgressTitleRelay::OnPageTitle(HWND window, const std::wstring& title) {
  HWND presenter;
  {
    std::lock_guard<std::mutex> guard(lock_);
    Shown& shown = shown_[window];
    shown.page_title = title;
    shown.progress_generation = 0;
    restores_.erase(window);
    if (has_pending_ && pending_window_ == window) {
      has_pending_ = false;
      pending_title_.clear();
    }
    presenter = presenter_;
  }
  if (presenter && IsWindow(presenter) &&
      GetWindowThreadProcessId(presenter, nullptr) == GetCurrentThreadId()) {
    return;
  }

  // First title on this thread: deliveries move here.
  RegisterPresenterClass(&PresenterProc);
  HWND created =
      CreateWindowExW(0, kPresenterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!created)
    return;
  SetWindowLongPtrW(created, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  std::lock_guard<std::mutex> guard(lock_);
  if (presenter_)
    SetWindowLongPtrW(presenter_, GWLP_USERDATA, 0);
  presenter_ = created;
  armed_ = false;
  if (has_pending_ || !restores_.empty())
    ArmLocked();
}

LRESULT CALLBACK ProgressTitleRelay::PresenterProc(HWND window,
                                                   UINT message,
                                                   WPARAM wparam,
                                                   LPARAM lparam) {
  auto* relay = reinterpret_cast<ProgressTitleRelay*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  if (relay && (message == kDeliverMessage ||
                (message == WM_TIMER && wparam == kDeliverTimer))) {
    relay->Deliver();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void ProgressTitleRelay::Deliver() {
  const DWORD now = GetTickCount();
  HWND presenter;
  bool waiting = false;
  bool show = false;
  HWND window = nullptr;
  std::wstring title;
  std::vector<std::pair<HWND, std::wstring>> restored;
  {
    std::lock_guard<std::mutex> guard(lock_);
    presenter = presenter_;
    for (const auto& [target, generation] : restores_) {
      Shown& shown = shown_[target];
      // A newer walk may have taken the window over meanwhile.
      if (shown.progress_generation != generation)
        continue;
      shown.progress_generation = 0;
      restored.emplace_back(target, shown.page_title);
    }
    restores_.clear();

    const DWORD since = now - last_shown_;
    if (has_pending_ && shown_once_ && since < kDisplayIntervalMs) {
      // Too soon after the last one: the newest title at the next frame.
      SetTimer(presenter, kDeliverTimer, kDisplayIntervalMs - since, nullptr);
      waiting = true;
    } else {
      armed_ = false;
      if (has_pending_) {
        show = true;
        window = pending_window_;
        title.swap(pending_title_);
        has_pending_ = false;
        shown_[window].progress_generation = pending_generation_;
      }
    }
  }
  // Outside the lock: a window procedure may take its time, and walks
  // must not wait for it.
  for (const auto& [target, page_title] : restored)
    SetWindowTextW(target, page_title.c_str());
  if (waiting)
    return;
  KillTimer(presenter, kDeliverTimer);
  if (!show)
    return;
  last_shown_ = now;
  shown_once_ = true;
  SetWindowTextW(window, title.c_str());
}

}  // namespace client
