/*
 * Exercises RootWindowManager's bookkeeping without real windows or browsers. A factory hook makes
 * FakeRootWindow objects, which call back into the manager as their delegate when a test calls
 * Activate, BrowserArrives or Destroy. RecordingLoop stands in for the main loop, holding posted
 * tasks until RunPostedTasks and counting Quit calls. The tests follow which browser is active,
 * which window owns a browser, when the application quits, how close requests reach windows from
 * the main thread or another one, and how extensions are announced and given one hidden window
 * each.
 */
#include "tests/kovrel/browser/root_window_manager.h"

#include <atomic>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_extension.h"
#include "include/cef_values.h"

namespace client {
namespace {

// Stands in for the main loop: keeps posted tasks until asked to run them,
// and knows which thread is "main".
class RecordingLoop : public MainMessageLoop {
 public:
  // The thread that builds the loop counts as main. In the fixture that is the test's own thread,
  // so a std::thread worker is off the main thread.
  RecordingLoop() : main_thread_(std::this_thread::get_id()) {}

  int Run() override { return 0; }
  void Quit() override { ++quits; }
  void PostTask(CefRefPtr<CefTask> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(task);
  }
  bool RunsTasksOnCurrentThread() const override {
    return std::this_thread::get_id() == main_thread_;
  }

  size_t PendingTasks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
  }
  // Takes the queue under the lock and runs it outside, so a task may post more without deadlock;
  // those wait for the next call.
  void RunPostedTasks() {
    std::vector<CefRefPtr<CefTask>> to_run;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      to_run.swap(tasks_);
    }
    for (auto& task : to_run)
      task->Execute();
  }

  // Counted rather than acted on, so a test can tell whether the manager ended the application.
  int quits = 0;

 private:
  const std::thread::id main_thread_;
  std::mutex mutex_;
  std::vector<CefRefPtr<CefTask>> tasks_;
};

// Only what the manager asks of a browser.
class FakeBrowser : public CefBrowser {
 public:
  // IsSame compares identifiers only, so two FakeBrowser objects with one id count as the same
  // browser.
  explicit FakeBrowser(int id) : id_(id) {}

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    return that && that->GetIdentifier() == id_;
  }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override {
    return nullptr;
  }
  size_t GetFrameCount() override { return 0; }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override {}
  void GetFrameNames(std::vector<CefString>& names) override {}

 private:
  const int id_;
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

class FakeExtension : public CefExtension {
 public:
  // The manifest gets browser_action.default_popup only for a non-empty popup, so an empty string
  // models an extension with no popup page.
  FakeExtension(const std::string& id, const std::string& popup)
      : id_(id), manifest_(CefDictionaryValue::Create()) {
    if (!popup.empty()) {
      CefRefPtr<CefDictionaryValue> action = CefDictionaryValue::Create();
      action->SetString("default_popup", popup);
      manifest_->SetDictionary("browser_action", action);
    }
  }

  CefString GetIdentifier() override { return id_; }
  // Path built from the id, e.g. abc gives C:\extensions\abc.
  CefString GetPath() override { return "C:\\extensions\\" + id_; }
  CefRefPtr<CefDictionaryValue> GetManifest() override { return manifest_; }
  bool IsSame(CefRefPtr<CefExtension> that) override {
    // Sameness is by id, so two separate objects with id abc count as the same extension.
    return that && that->GetIdentifier().ToString() == id_;
  }
  CefRefPtr<CefRequestContext> GetLoaderContext() override { return nullptr; }
  bool IsLoaded() override { return true; }
  void Unload() override {}

 private:
  const std::string id_;
  CefRefPtr<CefDictionaryValue> manifest_;
  IMPLEMENT_REFCOUNTING(FakeExtension);
};

// A root window that only records what the manager does with it.
class FakeRootWindow : public RootWindow {
 public:
  void Init(Delegate* delegate,
            std::unique_ptr<RootWindowConfig> config,
            const CefBrowserSettings& settings) override {
    // Keeps only the delegate and three config fields; the settings are ignored.
    delegate_ = delegate;
    with_extension = config->with_extension;
    url = config->url;
    initially_hidden = config->initially_hidden;
  }
  void InitAsPopup(Delegate* delegate,
                   bool with_controls,
                   bool with_osr,
                   const CefPopupFeatures& popup_features,
                   CefWindowInfo& window_info,
                   CefRefPtr<CefClient>& client,
                   CefBrowserSettings& settings) override {
    delegate_ = delegate;
  }
  void Show(ShowMode mode) override {}
  void Hide() override {}
  void SetBounds(int x, int y, size_t width, size_t height) override {}
  // Logs every close request with its force flag. A forced close goes straight to Destroy, so
  // CloseAllWindows(true) sees windows leave while it walks them.
  void Close(bool force) override {
    closes.push_back(force);
    if (force)
      Destroy();
  }
  void SetDeviceScaleFactor(float device_scale_factor) override {}
  float GetDeviceScaleFactor() const override { return 1.0f; }
  CefRefPtr<CefBrowser> GetBrowser() const override { return browser; }
  HWND GetWindowHandle() const override { return nullptr; }
  bool WithWindowlessRendering() const override { return false; }
  bool WithExtension() const override { return with_extension; }
  void OnExtensionsChanged(const ExtensionSet& extensions) override {
    extension_notifications.push_back(extensions.size());
    RootWindow::OnExtensionsChanged(extensions);
  }

  // What the native window does once both halves are gone.
  void Destroy() {
    // Reports at most once, so a later forced close or Destroy call never tells the manager twice.
    if (!destroyed) {
      destroyed = true;
      delegate_->OnRootWindowDestroyed(this);
    }
  }
  void Activate() { delegate_->OnRootWindowActivated(this); }
  // Each call makes a new FakeBrowser and reports it, so one window can gain several browsers in
  // turn, as the activation test does with ids 1 and 3.
  void BrowserArrives(int id) {
    browser = new FakeBrowser(id);
    delegate_->OnBrowserCreated(this, browser);
  }

  CefRefPtr<CefBrowser> browser;
  bool with_extension = false;
  bool initially_hidden = false;
  bool destroyed = false;
  std::string url;
  std::vector<bool> closes;
  std::vector<size_t> extension_notifications;
};

class RootWindowManagerBookkeepingTest : public testing::Test {
 protected:
  // The true flag makes the manager end the application when its last window goes;
  // RootWindowManagerLifetimeTest shows that false keeps it up.
  RootWindowManagerBookkeepingTest() : manager_(true) {
    // Every window the manager asks for is kept in created_, which holds a reference for the whole
    // test; use_views is ignored.
    manager_.SetRootWindowFactoryForTesting([this](bool use_views) {
      CefRefPtr<FakeRootWindow> window = new FakeRootWindow();
      created_.push_back(window);
      return CefRefPtr<RootWindow>(window.get());
    });
  }

  FakeRootWindow* NewWindow(bool with_extension = false) {
    auto config = std::make_unique<RootWindowConfig>();
    config->url = "kovrel://index.html";
    config->with_extension = with_extension;
    manager_.CreateRootWindow(std::move(config));
    // The raw pointer stays valid for the fixture's life because created_ keeps the window alive.
    return created_.back().get();
  }

  // Declared before manager_, so it is built first and destroyed last. The manager is never handed
  // the loop, yet the tests see its posted tasks and quits land here.
  RecordingLoop loop_;
  RootWindowManager manager_;
  std::vector<CefRefPtr<FakeRootWindow>> created_;
};

TEST_F(RootWindowManagerBookkeepingTest,
       FirstWindowIsActiveBeforeTheSystemSaysSo) {
  // The first window's browser becomes active on arrival although Activate was never called.
  FakeRootWindow* window = NewWindow();
  EXPECT_FALSE(manager_.GetActiveBrowser());
  window->BrowserArrives(7);
  ASSERT_TRUE(manager_.GetActiveBrowser());
  EXPECT_EQ(7, manager_.GetActiveBrowser()->GetIdentifier());
}

TEST_F(RootWindowManagerBookkeepingTest, ActivationMovesTheActiveBrowser) {
  FakeRootWindow* first = NewWindow();
  FakeRootWindow* second = NewWindow();
  first->BrowserArrives(1);
  second->BrowserArrives(2);
  // Only the first window was activated so far.
  EXPECT_EQ(1, manager_.GetActiveBrowser()->GetIdentifier());

  second->Activate();
  EXPECT_EQ(2, manager_.GetActiveBrowser()->GetIdentifier());

  // A browser of a window that is not active changes nothing.
  first->Activate();
  // With first active again, its new browser 3 takes over on arrival, while 4 from the inactive
  // second window does not.
  first->BrowserArrives(3);
  EXPECT_EQ(3, manager_.GetActiveBrowser()->GetIdentifier());
  second->BrowserArrives(4);
  EXPECT_EQ(3, manager_.GetActiveBrowser()->GetIdentifier());
}

TEST_F(RootWindowManagerBookkeepingTest, ExtensionWindowsNeverBecomeActive) {
  FakeRootWindow* window = NewWindow();
  window->BrowserArrives(1);
  FakeRootWindow* extension_window = NewWindow(true);
  extension_window->Activate();
  extension_window->BrowserArrives(2);
  EXPECT_EQ(1, manager_.GetActiveBrowser()->GetIdentifier());

  // Not even as the only window.
  window->Destroy();
  EXPECT_FALSE(manager_.GetActiveBrowser());
  extension_window->Activate();
  EXPECT_FALSE(manager_.GetActiveBrowser());
}

TEST_F(RootWindowManagerBookkeepingTest,
       DestroyingTheActiveWindowClearsTheActiveBrowser) {
  FakeRootWindow* first = NewWindow();
  NewWindow();
  first->BrowserArrives(1);
  first->Destroy();
  EXPECT_FALSE(manager_.GetActiveBrowser());
}

TEST_F(RootWindowManagerBookkeepingTest,
       OnlyTheLastWindowGoingEndsTheApplication) {
  FakeRootWindow* first = NewWindow();
  FakeRootWindow* second = NewWindow();
  // Quits are checked only after posted tasks run. Destroying the first of two windows leads to
  // none, and the last one going leads to exactly one.
  first->Destroy();
  loop_.RunPostedTasks();
  EXPECT_EQ(0, loop_.quits);
  second->Destroy();
  loop_.RunPostedTasks();
  EXPECT_EQ(1, loop_.quits);
}

TEST(RootWindowManagerLifetimeTest, StaysUpWhenNotMeantToEndWithItsWindows) {
  RecordingLoop loop;
  RootWindowManager manager(false);
  CefRefPtr<FakeRootWindow> window = new FakeRootWindow();
  manager.SetRootWindowFactoryForTesting(
      [&window](bool) { return CefRefPtr<RootWindow>(window.get()); });
  manager.CreateRootWindow(std::make_unique<RootWindowConfig>());
  window->Destroy();
  loop.RunPostedTasks();
  // With the flag false, destroying the only window leads to no Quit.
  EXPECT_EQ(0, loop.quits);
}

TEST_F(RootWindowManagerBookkeepingTest, WindowFoundByItsBrowser) {
  FakeRootWindow* first = NewWindow();
  FakeRootWindow* second = NewWindow();
  first->BrowserArrives(10);
  second->BrowserArrives(20);
  EXPECT_EQ(second, manager_.GetWindowForBrowser(20).get());
  EXPECT_EQ(first, manager_.GetWindowForBrowser(10).get());
  EXPECT_FALSE(manager_.GetWindowForBrowser(30));
  // Once its window is destroyed, the browser is no longer found.
  second->Destroy();
  EXPECT_FALSE(manager_.GetWindowForBrowser(20));
}

TEST_F(RootWindowManagerBookkeepingTest, ExitAsksEveryWindowToCloseNormally) {
  FakeRootWindow* first = NewWindow();
  FakeRootWindow* second = NewWindow();
  RootWindow::Delegate* delegate = &manager_;
  // OnExit from one window asks both windows to close, each once and without force.
  delegate->OnExit(first);
  EXPECT_EQ(std::vector<bool>{false}, first->closes);
  EXPECT_EQ(std::vector<bool>{false}, second->closes);
}

TEST_F(RootWindowManagerBookkeepingTest,
       ForcedCloseOfAllWindowsToleratesWindowsLeaving) {
  FakeRootWindow* first = NewWindow();
  FakeRootWindow* second = NewWindow();
  // Each forced close removes its window from the set during the loop.
  manager_.CloseAllWindows(true);
  EXPECT_TRUE(first->destroyed);
  EXPECT_TRUE(second->destroyed);
  loop_.RunPostedTasks();
  // Emptying the set during the forced close ends the application exactly once.
  EXPECT_EQ(1, loop_.quits);
}

TEST_F(RootWindowManagerBookkeepingTest,
       CloseAllFromAnotherThreadRunsLaterOnTheMainThread) {
  FakeRootWindow* first = NewWindow();
  // From a non-main thread nothing closes at once; the request waits in the loop.
  std::thread worker([this] { manager_.CloseAllWindows(false); });
  worker.join();
  EXPECT_TRUE(first->closes.empty());

  // Closes what exists when it runs, not what existed when it was asked.
  FakeRootWindow* second = NewWindow();
  loop_.RunPostedTasks();
  EXPECT_EQ(std::vector<bool>{false}, first->closes);
  EXPECT_EQ(std::vector<bool>{false}, second->closes);
}

TEST_F(RootWindowManagerBookkeepingTest, CloseAllWithNoWindowsDoesNothing) {
  // With no window, there is no last window to go, and so no Quit.
  manager_.CloseAllWindows(false);
  loop_.RunPostedTasks();
  EXPECT_EQ(0, loop_.quits);
}

TEST_F(RootWindowManagerBookkeepingTest,
       WindowCreatedOffTheMainThreadIsTrackedLater) {
  // The window is made on the worker and its browser can already report, but the manager finds it
  // only after the posted task runs on the main thread.
  std::thread worker([this] { NewWindow(); });
  worker.join();
  FakeRootWindow* window = created_.back().get();
  window->BrowserArrives(5);
  EXPECT_FALSE(manager_.GetWindowForBrowser(5));
  loop_.RunPostedTasks();
  EXPECT_EQ(window, manager_.GetWindowForBrowser(5).get());
}

TEST_F(RootWindowManagerBookkeepingTest,
       AnExtensionOpensOneHiddenWindowOnItsPopupPage) {
  FakeRootWindow* window = NewWindow();
  CefRefPtr<CefExtension> extension = new FakeExtension("abc", "popup.html");

  // A second object with the same id follows; it must change nothing. The 0 in the expected
  // notices below comes from the window's creation, before any extension was known.
  manager_.AddExtension(extension);
  manager_.AddExtension(new FakeExtension("abc", "popup.html"));

  // Told once, with one extension; one extension window exists.
  EXPECT_EQ((std::vector<size_t>{0, 1}), window->extension_notifications);
  ASSERT_EQ(2u, created_.size());
  FakeRootWindow* extension_window = created_.back().get();
  EXPECT_TRUE(extension_window->with_extension);
  EXPECT_TRUE(extension_window->initially_hidden);
  // The url is built from the extension id and its default_popup.
  EXPECT_EQ("chrome-extension://abc/popup.html", extension_window->url);
}

TEST_F(RootWindowManagerBookkeepingTest,
       TwoWindowsStillOpenOneWindowPerExtension) {
  FakeRootWindow* first = NewWindow();
  FakeRootWindow* second = NewWindow();
  manager_.AddExtension(new FakeExtension("abc", "popup.html"));
  // Both were told, and the second request found the first window's
  // extension window although its browser does not exist yet.
  EXPECT_EQ(2u, first->extension_notifications.size());
  EXPECT_EQ(2u, second->extension_notifications.size());
  // Two ordinary windows plus a single extension window.
  EXPECT_EQ(3u, created_.size());
}

TEST_F(RootWindowManagerBookkeepingTest,
       ExtensionWithoutPopupIsNeitherTrackedNorShown) {
  FakeRootWindow* window = NewWindow();
  manager_.AddExtension(new FakeExtension("abc", ""));
  EXPECT_EQ(std::vector<size_t>{0}, window->extension_notifications);
  EXPECT_EQ(1u, created_.size());
  // Asked directly for an extension with no popup, the manager declines and makes no window.
  EXPECT_FALSE(manager_.CreateRootWindowAsExtension(
      new FakeExtension("abc", ""), CefRect(), nullptr, base::Closure(), false,
      false));
}

TEST_F(RootWindowManagerBookkeepingTest,
       WindowsOpenedLaterAreToldAboutKnownExtensions) {
  NewWindow();
  manager_.AddExtension(new FakeExtension("abc", "popup.html"));
  FakeRootWindow* later = NewWindow();
  // A window opened after the extension is told once, at creation, with the one extension.
  EXPECT_EQ(std::vector<size_t>{1}, later->extension_notifications);
  // Still just the one extension window.
  EXPECT_EQ(3u, created_.size());
}

}  // namespace
}  // namespace client
