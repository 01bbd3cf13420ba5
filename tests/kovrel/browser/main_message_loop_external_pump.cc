#include "tests/kovrel/browser/main_message_loop_external_pump.h"

#include <algorithm>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"

namespace client {

namespace {

MainMessageLoopExternalPump* g_external_message_pump = nullptr;

}  // namespace

const int64 MainMessageLoopExternalPump::kMaxTimerDelay;
const int64 MainMessageLoopExternalPump::kTimerDelayPlaceholder;

MainMessageLoopExternalPump::MainMessageLoopExternalPump() {
  DCHECK(!g_external_message_pump);
  g_external_message_pump = this;
}

MainMessageLoopExternalPump::~MainMessageLoopExternalPump() {
  g_external_message_pump = nullptr;
}

// static
MainMessageLoopExternalPump* MainMessageLoopExternalPump::Get() {
  return g_external_message_pump;
}

void MainMessageLoopExternalPump::OnScheduleWork(int64 delay_ms) {
  // A placeholder only asks that some slice happens; a pending timer already
  // guarantees that.
  if (delay_ms == kTimerDelayPlaceholder && IsTimerPending())
    return;

  KillTimer();

  if (delay_ms <= 0) {
    DoWork();
  } else {
    SetTimer(std::min(delay_ms, kMaxTimerDelay));
  }
}

void MainMessageLoopExternalPump::OnTimerTimeout() {
  KillTimer();
  DoWork();
}

void MainMessageLoopExternalPump::DoMessageLoopWork() {
  CefDoMessageLoopWork();
}

void MainMessageLoopExternalPump::DoWork() {
  const bool was_reentrant = PerformMessageLoopWork();
  if (was_reentrant) {
    // Work was skipped while the slice ran; get to it straight away.
    OnScheduleMessagePumpWork(0);
  } else if (!IsTimerPending()) {
    // Keep the framework getting a slice at least every kMaxTimerDelay.
    OnScheduleMessagePumpWork(kTimerDelayPlaceholder);
  }
}

bool MainMessageLoopExternalPump::PerformMessageLoopWork() {
  if (is_active_) {
    // The framework called back into the pump from inside its slice. Nesting
    // a slice is not allowed; remember it and run again afterwards.
    reentrancy_detected_ = true;
    return false;
  }

  reentrancy_detected_ = false;

  is_active_ = true;
  DoMessageLoopWork();
  is_active_ = false;

  return reentrancy_detected_;
}

}  // namespace client
