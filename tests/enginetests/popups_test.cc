// New windows opened by a page: the application's OnBeforePopup and
// OnOpenURLFromTab decide, and accepted popups become browsers of their own.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/popups_manager.h"
#include "engine/ui_task.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// Records what the two new-window hooks were asked in a mutex-guarded list the test thread can
// wait on. It steers OnBeforePopup through public members that the test sets before it triggers a
// popup.
class PopupClient : public RecordingClient {
 public:
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     const CefString& target_url,
                     const CefString& target_frame_name,
                     cef_window_open_disposition_t disposition,
                     bool user_gesture,
                     const CefPopupFeatures& features,
                     CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override {
    Note("OnBeforePopup " + target_url.ToString() + " " +
         target_frame_name.ToString() + " " + std::to_string(disposition) +
         " " + std::to_string(features.width) + "x" +
         std::to_string(features.height) +
         (CefCurrentlyOn(TID_UI) ? " ui" : " not-ui"));
    // Returning true cancels the popup, so popup_client_ is never handed over and records no
    // OnAfterCreated.
    if (refuse_)
      return true;
    // The window lacks WS_VISIBLE and so stays hidden, and it belongs to the thread running this
    // hook. That is why TearDown posts its destruction to the UI thread.
    if (hidden_parent_) {
      // A temporary parent, as an application does before it knows the
      // popup's real window.
      parent_ = CreateWindowExW(0, L"STATIC", L"temporary parent",
                                WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
      RECT rect = {0, 0, 320, 240};
      window_info.SetAsChild(parent_, rect);
    }
    // Each accepted popup gets whatever popup_client_ is at that moment. Replacing that member
    // between popups gives the next popup its own recorder.
    client = popup_client_;
    return false;
  }
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        const CefString& target_url,
                        cef_window_open_disposition_t disposition,
                        bool user_gesture) override {
    Note("OnOpenURLFromTab " + target_url.ToString() + " " +
         std::to_string(disposition) + (user_gesture ? " gesture" : ""));
    // Returning true cancels the navigation, so nothing opens from here.
    return true;
  }

  // Returns the first note starting with |prefix|, or "" after |timeout_ms|. Notes recorded before
  // the call count too, since the predicate rescans the whole list on every wake-up.
  std::string WaitForNote(const std::string& prefix, int timeout_ms = 15000) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::string found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (const std::string& line : notes_) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
          found = line;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // Tests replace this between popups; TearDown closes only the one current then.
  CefRefPtr<RecordingClient> popup_client_ = new RecordingClient();
  bool refuse_ = false;
  bool hidden_parent_ = false;
  HWND parent_ = nullptr;

 private:
  // Notifying while the lock is held guarantees a waiter rescanning the list sees the new line.
  void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    notes_.push_back(line);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> notes_;
};

// The popup loads on its own schedule.
std::string TitleOnceLoaded(CefRefPtr<CefBrowser> popup) {
  std::string title;
  // Up to 50 tries 100 ms apart, about five seconds. The last title seen is returned so a failure
  // shows what the page had instead.
  for (int i = 0; i < 50 && title != "Popup page"; ++i) {
    title = Evaluate(popup, "document.title");
    if (title != "Popup page")
      Sleep(100);
  }
  return title;
}

class PopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/opener.html", "text/html",
                "<html><body style=\"margin:0\">"
                "<a id=\"link\" href=\"popup.html\" style=\"display:block;"
                "width:300px;height:60px\">report</a></body></html>");
    SetTestPage("/popup.html", "text/html",
                "<html><head><title>Popup page</title></head>"
                "<body>popup</body></html>");
    client_ = new PopupClient();
    browser_ = CreateTestBrowser(client_, "kovrel://test.page/opener.html");
    ASSERT_TRUE(browser_);
    ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  }
  void TearDown() override {
    // The popup's browser is closed before its opener's.
    CloseTestBrowser(client_->popup_client_);
    CloseTestBrowser(client_);
    if (client_->parent_) {
      HWND parent = client_->parent_;
      // Windows are destroyed by the thread that made them.
      engine::PostTo(TID_UI, [parent] { DestroyWindow(parent); });
    }
  }

  CefRefPtr<PopupClient> client_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(PopupsTest, WindowOpenBecomesAPopupBrowserWithTheClientItWasGiven) {
  browser_->GetMainFrame()->ExecuteJavaScript(
      "window.__popup = window.open('popup.html', 'report', "
      "'width=320,height=240')",
      "", 0);
  // Both width and height were given, which makes the disposition WOD_NEW_POPUP. The trailing "ui"
  // requires the hook to run on the UI thread.
  EXPECT_EQ("OnBeforePopup kovrel://test.page/popup.html report " +
                std::to_string(WOD_NEW_POPUP) + " 320x240 ui",
            client_->WaitForNote("OnBeforePopup"));
  ASSERT_NE("", client_->popup_client_->WaitFor("OnAfterCreated"));
  CefRefPtr<CefBrowser> popup = client_->popup_client_->browser();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_FALSE(browser_->IsPopup());
  EXPECT_FALSE(popup->IsSame(browser_));
  EXPECT_EQ("Popup page", TitleOnceLoaded(popup));
  EXPECT_EQ("kovrel://test.page/popup.html",
            popup->GetMainFrame()->GetURL().ToString());
  // The opener keeps its handle on the new window.
  EXPECT_EQ("false", Evaluate(browser_, "window.__popup.closed"));
}

TEST_F(PopupsTest, ReusingANamedWindowDoesNotConfuseTheNextPopup) {
  browser_->GetMainFrame()->ExecuteJavaScript(
      "window.__first = window.open('popup.html', 'report')", "", 0);
  ASSERT_NE("", client_->popup_client_->WaitFor("OnAfterCreated"));
  // Opens no new page: the window named "report" exists already.
  browser_->GetMainFrame()->ExecuteJavaScript(
      "window.open('popup.html?again', 'report')", "", 0);
  // Gives the reused-name open time to reach OnBeforePopup, had it wrongly done so, before the
  // recorder is swapped. Otherwise a late popup would land on the new recorder and confuse the
  // check below.
  Sleep(3500);
  // Kept so it can be closed at the end, because TearDown closes only the current popup_client_.
  CefRefPtr<RecordingClient> first_popup = client_->popup_client_;
  client_->popup_client_ = new RecordingClient();
  browser_->GetMainFrame()->ExecuteJavaScript(
      "window.open('popup.html?second', 'other')", "", 0);
  ASSERT_NE("", client_->popup_client_->WaitFor("OnAfterCreated"));
  // Short timeout: the popup already exists, so its note must already be there.
  EXPECT_NE("", client_->WaitForNote(
                    "OnBeforePopup kovrel://test.page/popup.html?second other",
                    1000));
  EXPECT_EQ("kovrel://test.page/popup.html?second",
            client_->popup_client_->browser()
                ->GetMainFrame()
                ->GetURL()
                .ToString()
                .substr(0, 36));
  CloseTestBrowser(first_popup);
}

TEST_F(PopupsTest, ARefusedPopupIsClosed) {
  client_->refuse_ = true;
  browser_->GetMainFrame()->ExecuteJavaScript(
      "window.__popup = window.open('popup.html')", "", 0);
  EXPECT_NE("", client_->WaitForNote("OnBeforePopup"));
  std::string closed;
  // Polled up to 50 times 100 ms apart, because the refused window reads as closed only some time
  // after the hook returned.
  for (int i = 0; i < 50 && closed != "true"; ++i) {
    Sleep(100);
    closed = Evaluate(browser_, "window.__popup.closed");
  }
  EXPECT_EQ("true", closed);
  // Has checks what was recorded so far without waiting.
  EXPECT_FALSE(client_->popup_client_->Has("OnAfterCreated"));
}

TEST_F(PopupsTest, APopupAppearsInTheHiddenParentItNames) {
  client_->hidden_parent_ = true;
  browser_->GetMainFrame()->ExecuteJavaScript(
      "window.open('popup.html', 'report', 'width=320,height=240')", "", 0);
  ASSERT_NE("", client_->popup_client_->WaitFor("OnAfterCreated"));
  CefRefPtr<CefBrowser> popup = client_->popup_client_->browser();
  HWND window = popup->GetHost()->GetWindowHandle();
  ASSERT_TRUE(window);
  // The popup's window must be a child of the parent given through SetAsChild, and that parent
  // stays invisible.
  EXPECT_EQ(client_->parent_, GetParent(window));
  EXPECT_FALSE(IsWindowVisible(client_->parent_));
  EXPECT_EQ("Popup page", TitleOnceLoaded(popup));
}

TEST_F(PopupsTest, AMiddleClickOnALinkAsksOnOpenURLFromTab) {
  // With the body margin at 0, the point (20, 20) lies inside the 300x60 link at the page's top
  // left.
  CefMouseEvent event;
  event.x = 20;
  event.y = 20;
  CefRefPtr<CefBrowserHost> host = browser_->GetHost();
  host->SendMouseMoveEvent(event, false);
  host->SendMouseClickEvent(event, MBT_MIDDLE, false, 1);
  host->SendMouseClickEvent(event, MBT_MIDDLE, true, 1);
  // A middle click on a link asks for a background tab, and the click counts as a user gesture.
  EXPECT_EQ("OnOpenURLFromTab kovrel://test.page/popup.html " +
                std::to_string(WOD_NEW_BACKGROUND_TAB) + " gesture",
            client_->WaitForNote("OnOpenURLFromTab"));
  // Cancelled there: no popup is offered and the page stays.
  EXPECT_EQ("", client_->WaitForNote("OnBeforePopup", 1000));
  EXPECT_EQ("kovrel://test.page/opener.html",
            browser_->GetMainFrame()->GetURL().ToString());
}

}  // namespace
}  // namespace enginetest
