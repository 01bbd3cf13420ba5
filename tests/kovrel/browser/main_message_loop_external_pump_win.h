#ifndef KOVREL_BROWSER_MAIN_MESSAGE_LOOP_EXTERNAL_PUMP_WIN_H_
#define KOVREL_BROWSER_MAIN_MESSAGE_LOOP_EXTERNAL_PUMP_WIN_H_

#include <windows.h>

#include "tests/kovrel/browser/main_message_loop_external_pump.h"

namespace client {

// The Windows pump: scheduling requests and the fallback timer arrive as
// messages to a hidden window on the main thread.
class MainMessageLoopExternalPumpWin : public MainMessageLoopExternalPump {
 public:
  MainMessageLoopExternalPumpWin();
  ~MainMessageLoopExternalPumpWin() override;

  // MainMessageLoopStd methods.
  int Run() override;
  void Quit() override;

  // MainMessageLoopExternalPump methods.
  void OnScheduleMessagePumpWork(int64 delay_ms) override;

 protected:
  // MainMessageLoopExternalPump methods.
  void SetTimer(int64 delay_ms) override;
  void KillTimer() override;
  bool IsTimerPending() override { return timer_pending_; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd,
                                  UINT msg,
                                  WPARAM wparam,
                                  LPARAM lparam);

  HWND main_thread_target_ = nullptr;
  bool timer_pending_ = false;

  DISALLOW_COPY_AND_ASSIGN(MainMessageLoopExternalPumpWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_MESSAGE_LOOP_EXTERNAL_PUMP_WIN_H_
