// Right clicks in a windowed browser: the context menu handler is asked,
// and either runs the menu itself or lets the framework show a popup menu
// whose choice is carried out.

#include <windows.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_context_menu_params.h"
#include "include/cef_menu_model.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// Test client that writes each context menu call as a line in the RecordingClient log, which the
// tests then wait for. The public flags decide how a menu is run: with run_it_myself_ set,
// RunContextMenu keeps the callback so the test can answer it; without it, the framework shows its
// own popup menu.
class MenuClient : public RecordingClient, public CefContextMenuHandler {
 public:
  // Returning this makes the client object itself the handler. The fixture's CefRefPtr keeps it
  // alive for as long as the browser is open.
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override {
    return this;
  }

  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    // The items string holds command ids separated by commas, with "-" for each separator. For
    // example, two items, a separator and one more item give "100,101,-,102".
    std::string items;
    for (int i = 0; i < model->GetCount(); ++i) {
      // The comma goes before every entry except the first, so the string has no leading or
      // trailing comma.
      items += i ? "," : "";
      items += model->GetTypeAt(i) == MENUITEMTYPE_SEPARATOR
                   ? "-"
                   : std::to_string(model->GetCommandIdAt(i));
    }
    // The own item is added after items has been built, so the recorded list shows only the
    // default entries the framework offered.
    if (add_own_item_)
      model->AddItem(MENU_ID_USER_FIRST, "Own item");
    Record("OnBeforeContextMenu " + std::to_string(params->GetXCoord()) + "," +
           std::to_string(params->GetYCoord()) +
           " flags=" + std::to_string(params->GetTypeFlags()) +
           " link=" + params->GetLinkUrl().ToString() + " selection=" +
           params->GetSelectionText().ToString() + " items=" + items);
  }
  // Records whether a popup menu window is already visible at this point, so the first test can
  // check that nothing was shown. The callback is stored under the mutex because the test thread
  // reads it through callback().
  bool RunContextMenu(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefContextMenuParams> params,
                      CefRefPtr<CefMenuModel> model,
                      CefRefPtr<CefRunContextMenuCallback> callback) override {
    // A menu of the framework would be open by now if one were shown.
    HWND menu = FindWindowW(L"#32768", nullptr);
    Record(std::string("RunContextMenu ") +
           (run_it_myself_ ? "mine" : "framework's") +
           (menu && IsWindowVisible(menu) ? " menu-visible" : ""));
    // Returning true means the handler owns the menu and must later answer the stored callback.
    // Returning false leaves the framework to show its own popup menu.
    if (run_it_myself_) {
      std::lock_guard<std::mutex> lock(mutex_);
      callback_ = callback;
    }
    return run_it_myself_;
  }
  // Ids at or above MENU_ID_USER_FIRST count as handled here. Lower ids return false, so the
  // framework carries them out itself, as with the reload in the last test.
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params,
                            int command_id,
                            int event_flags) override {
    Record("OnContextMenuCommand " + std::to_string(command_id));
    return command_id >= MENU_ID_USER_FIRST;
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefFrame> frame) override {
    Record("OnContextMenuDismissed");
  }

  // Takes the lock so that the test thread sees the callback stored by RunContextMenu.
  CefRefPtr<CefRunContextMenuCallback> callback() {
    std::lock_guard<std::mutex> lock(mutex_);
    return callback_;
  }

  // Both flags are set by a test before Open() and only read inside the handler calls.
  bool run_it_myself_ = true;
  bool add_own_item_ = false;

 private:
  std::mutex mutex_;
  CefRefPtr<CefRunContextMenuCallback> callback_;
};

// The page uses absolute positions so that right-click points land on known targets: the link
// covers x 10..110, y 10..40; the self-handled div covers y 60..90; the field covers y 110..140;
// plain text starts at y 160. The script counts loads in sessionStorage, so a reload shows up as
// "2".
const char kPage[] =
    "<html><body style='margin:0'>"
    "<a id=link href='kovrel://test.page/elsewhere.html' "
    "style='position:absolute;left:10px;top:10px;width:100px;height:30px;"
    "display:block'>a link</a>"
    "<div id=own style='position:absolute;left:10px;top:60px;width:100px;"
    "height:30px' oncontextmenu='event.preventDefault(); "
    "document.title=\"page menu\"'>page's own menu</div>"
    "<input id=field value='some text' style='position:absolute;left:10px;"
    "top:110px;width:200px;height:30px'>"
    "<div style='position:absolute;left:10px;top:160px'>plain text</div>"
    "<script>sessionStorage.loads = Number(sessionStorage.loads || 0) + 1;"
    "</script></body></html>";

class ContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/menu.html", "text/html", kPage);
    parent_ = CreateParentWindow(500, 400);
    ASSERT_TRUE(parent_);
    client_ = new MenuClient();
  }
  // Closes the browser before its parent window is destroyed. parent_ is copied into a local so
  // the lambda does not capture this.
  void TearDown() override {
    CloseTestBrowser(client_);
    HWND parent = parent_;
    OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
  }

  // The browser is a 400x300 child of parent_. The method waits for the load to finish before
  // returning, so clicks hit a laid-out page. A null browser returns at once, without waiting.
  CefRefPtr<CefBrowser> Open() {
    CefWindowInfo info;
    info.SetAsChild(parent_, RECT{0, 0, 400, 300});
    CefRefPtr<CefBrowser> browser =
        CreateTestBrowser(client_, "kovrel://test.page/menu.html", &info);
    if (browser)
      client_->WaitFor("OnLoadingStateChange done");
    return browser;
  }

  // The coordinates are client coordinates of the browser's own window. PostMessageW returns at
  // once, so callers wait for the recorded handler lines instead.
  void RightClick(CefRefPtr<CefBrowser> browser, int x, int y) {
    HWND child = browser->GetHost()->GetWindowHandle();
    PostMessageW(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    PostMessageW(child, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  }

  HWND parent_ = nullptr;
  CefRefPtr<MenuClient> client_;
};

// The point 50,25 lies inside the link, which gives both the page and link type flags.
TEST_F(ContextMenuTest, ARightClickAsksTheHandlerAndShowsNothingWhenItRuns) {
  CefRefPtr<CefBrowser> browser = Open();
  ASSERT_TRUE(browser);
  RightClick(browser, 50, 25);
  EXPECT_EQ("OnBeforeContextMenu 50,25 flags=" +
                std::to_string(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK) +
                " link=kovrel://test.page/elsewhere.html selection= "
                "items=100,101,-,102",
            client_->WaitFor("OnBeforeContextMenu"));
  EXPECT_EQ("RunContextMenu mine", client_->WaitFor("RunContextMenu"));
  // Gives any popup time to appear before checking that none did.
  Sleep(300);
  HWND menu = FindWindowW(L"#32768", nullptr);
  EXPECT_FALSE(menu && IsWindowVisible(menu));

  // The application's own choice reaches OnContextMenuCommand, which
  // handles it; the menu is then over.
  CefRefPtr<CefRunContextMenuCallback> callback = client_->callback();
  ASSERT_TRUE(callback);
  // Answering with the own item's id reaches OnContextMenuCommand, which returns true for it.
  callback->Continue(MENU_ID_USER_FIRST, 0);
  EXPECT_NE("", client_->WaitFor("OnContextMenuDismissed"));
  // Has does not wait. The command line must already be in the log by the time the dismissal was
  // seen.
  EXPECT_TRUE(client_->Has("OnContextMenuCommand 26500"));
}

TEST_F(ContextMenuTest, WhatIsUnderThePointerShapesTheMenu) {
  CefRefPtr<CefBrowser> browser = Open();
  ASSERT_TRUE(browser);
  // A page that shows its own menu cancels the event: no call for it.
  RightClick(browser, 50, 75);
  // Waiting for the title change ensures the next click is sent only after this one has been
  // handled.
  ASSERT_NE("", client_->WaitFor("OnTitleChange page menu"));
  // The point 50,125 lies inside the input, so the editable flag is set.
  RightClick(browser, 50, 125);  // the text field
  std::string field = client_->WaitFor("OnBeforeContextMenu");
  EXPECT_EQ("OnBeforeContextMenu 50,125 flags=" +
                std::to_string(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE) +
                " link= selection= items=110,111,-,112,113,114,115,-,116",
            field);
}

TEST_F(ContextMenuTest, TheFrameworksMenuCarriesOutTheChosenCommand) {
  // Set before Open so that RunContextMenu returns false and the framework shows its popup.
  client_->run_it_myself_ = false;
  CefRefPtr<CefBrowser> browser = Open();
  ASSERT_TRUE(browser);
  EXPECT_EQ("1", Evaluate(browser, "sessionStorage.loads"));
  HWND child = browser->GetHost()->GetWindowHandle();
  // The point 50,170 is on plain text, away from the link and the field.
  RightClick(browser, 50, 170);
  ASSERT_NE("", client_->WaitFor("RunContextMenu framework's"));
  // The popup menu is modal on the UI thread; choose its last item
  // (Reload) with the keyboard, as a user would.
  HWND menu = nullptr;
  // Polls up to 100 times at 50 ms, about five seconds, for the popup menu window to be visible.
  for (int i = 0; i < 100 && !(menu && IsWindowVisible(menu)); ++i) {
    Sleep(50);
    menu = FindWindowW(L"#32768", nullptr);
  }
  ASSERT_TRUE(menu && IsWindowVisible(menu)) << "no popup menu was shown";
  // Lets a person (or a screenshot) look at the menu.
  if (const char* pause = getenv("KOVREL_ENGINETEST_PAUSE_MS"))
    Sleep(atoi(pause));
  PostMessageW(child, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(child, WM_KEYDOWN, VK_RETURN, 0);
  // The id 102 is below MENU_ID_USER_FIRST, so OnContextMenuCommand returns false and the
  // framework runs the command.
  EXPECT_NE("", client_->WaitFor("OnContextMenuCommand 102"));
  EXPECT_NE("", client_->WaitFor("OnContextMenuDismissed"));
  // The command was left to the framework, which reloaded the page.
  std::string loads;
  // Polls up to 50 times at 100 ms. sessionStorage keeps its counter across the reload, so the
  // value goes from 1 to 2.
  for (int i = 0; i < 50 && loads != "2"; ++i) {
    Sleep(100);
    loads = Evaluate(browser, "sessionStorage.loads");
  }
  EXPECT_EQ("2", loads);
}

}  // namespace
}  // namespace enginetest
