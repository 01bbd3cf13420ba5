/*
 * Checks three things: the base main loop registers itself as the process-wide loop only for its
 * lifetime, PostClosure wraps a bound callback in a task handed to PostTask rather than running
 * it, and the standard loop's Quit raises the global quit flag. QueueLoop is the smallest loop
 * that can show this: it only stores posted tasks and runs all of them on Run.
 */
#include "tests/kovrel/browser/main_message_loop.h"

#include <vector>

#include "gtest/gtest.h"
#include "include/base/cef_bind.h"
#include "tests/kovrel/browser/main_message_loop_std.h"

namespace client {
namespace {

class QueueLoop : public MainMessageLoop {
 public:
  int Run() override {
    // Tasks run in the order they were posted, and the list is then cleared, so a second Run would
    // execute none of them again.
    for (auto& task : tasks)
      task->Execute();
    tasks.clear();
    return 0;
  }
  void Quit() override {}
  void PostTask(CefRefPtr<CefTask> task) override { tasks.push_back(task); }
  bool RunsTasksOnCurrentThread() const override { return true; }

  std::vector<CefRefPtr<CefTask>> tasks;
};

void Append(std::vector<int>* values, int value) {
  values->push_back(value);
}

TEST(MainMessageLoopTest, IsTheProcessWideLoopWhileItExists) {
  EXPECT_EQ(nullptr, MainMessageLoop::Get());
  {
    QueueLoop loop;
    EXPECT_EQ(&loop, MainMessageLoop::Get());
  }
  EXPECT_EQ(nullptr, MainMessageLoop::Get());
}

TEST(MainMessageLoopTest, PostClosureRunsTheBoundCallbackAsATask) {
  QueueLoop loop;
  std::vector<int> values;
  loop.PostClosure(base::Bind(&Append, &values, 1));
  loop.PostClosure(base::Bind(&Append, &values, 2));
  // Posted, not run.
  EXPECT_TRUE(values.empty());
  ASSERT_EQ(2u, loop.tasks.size());
  loop.Run();
  EXPECT_EQ((std::vector<int>{1, 2}), values);
}

TEST(MainMessageLoopStdTest, QuitRaisesTheQuitFlag) {
  quit_requested = false;
  MainMessageLoopStd loop;
  loop.Quit();
  EXPECT_TRUE(quit_requested);
}

}  // namespace
}  // namespace client
