#ifndef KOVREL_BROWSER_MAIN_MESSAGE_LOOP_EXTERNAL_PUMP_H_
#define KOVREL_BROWSER_MAIN_MESSAGE_LOOP_EXTERNAL_PUMP_H_

#include <memory>

#include "tests/kovrel/browser/main_message_loop_std.h"

namespace client {

// Main loop for when the application's own message loop is the only one on
// the main thread: framework work is done in slices, scheduled by the
// framework's requests and by a fallback timer.
class MainMessageLoopExternalPump : public MainMessageLoopStd {
 public:
  // Longest wait between two slices.
  static const int64 kMaxTimerDelay = 1000 / 30;  // 33 ms
  // A request that names no particular time and only keeps the pump alive.
  static const int64 kTimerDelayPlaceholder = 2147483647;

  // Creates the platform's pump.
  static std::unique_ptr<MainMessageLoopExternalPump> Create();

  // The process-wide pump, or null when the process uses another loop.
  static MainMessageLoopExternalPump* Get();

  ~MainMessageLoopExternalPump() override;

  // Called by the framework on any thread when it wants a slice after
  // |delay_ms|; arranges for OnScheduleWork(|delay_ms|) on the main thread.
  virtual void OnScheduleMessagePumpWork(int64 delay_ms) = 0;

 protected:
  MainMessageLoopExternalPump();

  // Main thread only.
  virtual void SetTimer(int64 delay_ms) = 0;
  virtual void KillTimer() = 0;
  virtual bool IsTimerPending() = 0;

  // Runs one slice of framework work. A seam so the scheduling can be
  // exercised without a running framework.
  virtual void DoMessageLoopWork();

  // Main thread only: handle a scheduling request and a timer expiry.
  void OnScheduleWork(int64 delay_ms);
  void OnTimerTimeout();

 private:
  void DoWork();

  // Runs one slice unless one is already running. Returns true when the
  // framework called back into the pump during the slice.
  bool PerformMessageLoopWork();

  bool is_active_ = false;
  bool reentrancy_detected_ = false;

  DISALLOW_COPY_AND_ASSIGN(MainMessageLoopExternalPump);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_MESSAGE_LOOP_EXTERNAL_PUMP_H_
