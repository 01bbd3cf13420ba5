#ifndef KOVREL_BROWSER_MAIN_MESSAGE_LOOP_STD_H_
#define KOVREL_BROWSER_MAIN_MESSAGE_LOOP_STD_H_

#include "tests/kovrel/browser/main_message_loop.h"

namespace client {

// The default loop: the framework's own message loop is the application's
// loop, so the main thread and the framework's UI thread are one thread.
class MainMessageLoopStd : public MainMessageLoop {
 public:
  MainMessageLoopStd();

  // MainMessageLoop methods.
  int Run() override;
  void Quit() override;
  void PostTask(CefRefPtr<CefTask> task) override;
  bool RunsTasksOnCurrentThread() const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(MainMessageLoopStd);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_MESSAGE_LOOP_STD_H_
