#include "tests/kovrel/browser/main_message_loop_multithreaded_win.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace client {
namespace {

// Runs a function and reports its own release, so tests can tell executed,
// pending and leaked tasks apart.
class FunctionTask : public CefTask {
 public:
  FunctionTask(std::function<void()> fn, bool* released = nullptr)
      : fn_(std::move(fn)), released_(released) {}
  ~FunctionTask() override {
    if (released_)
      *released_ = true;
  }
  void Execute() override { fn_(); }

 private:
  std::function<void()> fn_;
  bool* released_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

class MultithreadedLoopTest : public testing::Test {
 protected:
  void Post(std::function<void()> fn) {
    loop_->PostTask(new FunctionTask(std::move(fn)));
  }
  void Record(int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    order_.push_back(value);
  }
  std::vector<int> order() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_;
  }

  std::unique_ptr<MainMessageLoopMultithreadedWin> loop_ =
      std::make_unique<MainMessageLoopMultithreadedWin>();
  std::mutex mutex_;
  std::vector<int> order_;
};

TEST_F(MultithreadedLoopTest, TasksPostedBeforeRunGoFirstAndInOrder) {
  // Posted from another thread, as the framework UI thread would, before
  // the loop has its window.
  std::thread poster([this] {
    for (int i = 1; i <= 3; ++i)
      Post([this, i] { Record(i); });
  });
  poster.join();

  // Queued behind the early tasks once Run starts.
  Post([this] {
    Record(4);
    Post([this] { Record(5); });
    loop_->Quit();
  });

  EXPECT_EQ(0, loop_->Run());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), order());
}

TEST_F(MultithreadedLoopTest, QuitRunsAfterTasksAlreadyPosted) {
  Post([this] {
    // From another thread, while the loop runs: tasks first, then the quit.
    std::thread worker([this] {
      for (int i = 1; i <= 20; ++i)
        Post([this, i] { Record(i); });
      loop_->Quit();
    });
    worker.join();
  });

  EXPECT_EQ(0, loop_->Run());
  std::vector<int> expected;
  for (int i = 1; i <= 20; ++i)
    expected.push_back(i);
  EXPECT_EQ(expected, order());
}

TEST_F(MultithreadedLoopTest, TasksRunOnTheMainThreadOnly) {
  const DWORD main_thread = GetCurrentThreadId();
  EXPECT_TRUE(loop_->RunsTasksOnCurrentThread());

  bool on_other_thread = true;
  std::thread([&] {
    on_other_thread = loop_->RunsTasksOnCurrentThread();
  }).join();
  EXPECT_FALSE(on_other_thread);

  DWORD ran_on = 0;
  std::thread([&] {
    Post([&] {
      ran_on = GetCurrentThreadId();
      loop_->Quit();
    });
  }).join();
  loop_->Run();
  EXPECT_EQ(main_thread, ran_on);
}

TEST_F(MultithreadedLoopTest, TaskIsReleasedOnceItHasRun) {
  bool executed = false;
  bool released = false;
  loop_->PostTask(new FunctionTask([&] { executed = true; }, &released));
  Post([this] { loop_->Quit(); });
  loop_->Run();
  EXPECT_TRUE(executed);
  EXPECT_TRUE(released);
}

TEST_F(MultithreadedLoopTest, TaskPostedAfterRunIsReleasedUnexecuted) {
  Post([this] { loop_->Quit(); });
  loop_->Run();

  bool executed = false;
  bool released = false;
  loop_->PostTask(new FunctionTask([&] { executed = true; }, &released));
  EXPECT_FALSE(released);
  loop_.reset();
  EXPECT_FALSE(executed);
  EXPECT_TRUE(released);
}

TEST_F(MultithreadedLoopTest, TaskStillQueuedWhenTheLoopEndsIsNotLeaked) {
  bool executed = false;
  bool released = false;
  Post([&] {
    // A quit message from elsewhere overtakes a task queued behind it.
    PostMessageW(nullptr, WM_QUIT, 0, 0);
    loop_->PostTask(new FunctionTask([&] { executed = true; }, &released));
  });
  EXPECT_EQ(0, loop_->Run());
  EXPECT_FALSE(executed);
  EXPECT_FALSE(released);
  loop_.reset();
  EXPECT_FALSE(executed);
  EXPECT_TRUE(released);
}

TEST_F(MultithreadedLoopTest, CanRunAgainAfterQuitting) {
  // The window class outlives the first loop; the second must still work.
  Post([this] { loop_->Quit(); });
  loop_->Run();
  loop_.reset();
  loop_ = std::make_unique<MainMessageLoopMultithreadedWin>();
  Post([this] {
    Record(1);
    loop_->Quit();
  });
  EXPECT_EQ(0, loop_->Run());
  EXPECT_EQ(std::vector<int>{1}, order());
}

TEST_F(MultithreadedLoopTest, DoesNotRaiseTheQuitFlag) {
  quit_requested = false;
  Post([this] { loop_->Quit(); });
  loop_->Run();
  EXPECT_FALSE(quit_requested);
}

}  // namespace
}  // namespace client
