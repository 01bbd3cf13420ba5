// Browser views hosting real pages: the browser made in the view, found
// from the browser, popups in browser views of their own windows, and the
// close that waits for the page.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "views_test_util.h"

namespace viewstest {

namespace {
bool g_framework = false;
}  // namespace

bool EnsureFramework() {
  if (g_framework)
    return true;
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.log_severity = LOGSEVERITY_WARNING;
  g_framework = CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              settings, nullptr, nullptr);
  return g_framework;
}

void StopFramework() {
  if (!g_framework)
    return;
  CefShutdown();
  g_framework = false;
}

}  // namespace viewstest

namespace {

using viewstest::Pump;
using viewstest::PumpUntil;

class PlainClient : public CefClient {
  IMPLEMENT_REFCOUNTING(PlainClient);
};

// One window holding one browser view; popups of its page get windows of
// the same kind.
class PageWindow : public CefWindowDelegate, public CefBrowserViewDelegate {
 public:
  std::vector<std::string> events;
  std::vector<std::string> keys;
  CefRefPtr<CefBrowserView> view;
  CefRefPtr<CefWindow> window;
  CefRefPtr<PageWindow> popup;
  bool destroyed = false;

  void OnWindowCreated(CefRefPtr<CefWindow> w) override {
    window = w;
    w->AddChildView(view);
    w->SetBounds(CefRect(30, 30, 640, 400));
    w->Show();
    view->RequestFocus();
  }
  void OnWindowDestroyed(CefRefPtr<CefWindow> w) override {
    events.push_back("OnWindowDestroyed");
    destroyed = true;
    window = nullptr;
  }
  bool OnKeyEvent(CefRefPtr<CefWindow> w, const CefKeyEvent& event) override {
    if (event.type == KEYEVENT_RAWKEYDOWN &&
        event.windows_key_code == VK_ESCAPE)
      keys.push_back("Escape");
    return false;
  }
  bool CanClose(CefRefPtr<CefWindow> w) override {
    CefRefPtr<CefBrowser> browser = view ? view->GetBrowser() : nullptr;
    const bool may = !browser || browser->GetHost()->TryCloseBrowser();
    events.push_back(std::string("CanClose ") + (may ? "yes" : "no"));
    return may;
  }
  void OnBrowserCreated(CefRefPtr<CefBrowserView> browser_view,
                        CefRefPtr<CefBrowser> browser) override {
    events.push_back("OnBrowserCreated");
  }
  CefRefPtr<CefBrowserViewDelegate> GetDelegateForPopupBrowserView(
      CefRefPtr<CefBrowserView> browser_view,
      const CefBrowserSettings& settings,
      CefRefPtr<CefClient> client,
      bool is_devtools) override {
    events.push_back("GetDelegateForPopupBrowserView");
    popup = new PageWindow();
    return popup;
  }
  bool OnPopupBrowserViewCreated(CefRefPtr<CefBrowserView> browser_view,
                                 CefRefPtr<CefBrowserView> popup_view,
                                 bool is_devtools) override {
    events.push_back("OnPopupBrowserViewCreated");
    popup->view = popup_view;
    CefWindow::CreateTopLevelWindow(popup);
    return true;
  }

  bool Heard(const std::string& event) const {
    for (const std::string& e : events) {
      if (e == event)
        return true;
    }
    return false;
  }

  IMPLEMENT_REFCOUNTING(PageWindow);
};

std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& e : events)
    text += e + "; ";
  return text;
}

// The close box of a popup's window, both while its page is still being
// made and once it shows: its page is asked first, the window goes once the
// browser agreed, and the opener stays.
TEST(BrowserView, APopupsWindowClosesTheNormalWay) {
  ASSERT_TRUE(viewstest::EnsureFramework());
  CefRefPtr<PageWindow> page = new PageWindow();
  page->view = CefBrowserView::CreateBrowserView(
      new PlainClient(), "data:text/html,<title>opener</title>opener",
      CefBrowserSettings(), nullptr, nullptr, page);
  CefWindow::CreateTopLevelWindow(page);
  ASSERT_TRUE(
      PumpUntil([&] { return page->Heard("OnBrowserCreated"); }, 60000));
  CefRefPtr<CefBrowser> browser = page->view->GetBrowser();
  ASSERT_TRUE(browser);
  ASSERT_TRUE(PumpUntil(
      [&] { return browser->GetMainFrame() && !browser->IsLoading(); }, 30000));

  for (bool once_shown : {false, true}) {
    SCOPED_TRACE(once_shown ? "closed once shown" : "closed at once");
    page->popup = nullptr;
    browser->GetMainFrame()->ExecuteJavaScript(
        "window.open('about:blank', 'p', 'width=300,height=200')", "", 0);
    ASSERT_TRUE(PumpUntil(
        [&] { return page->popup && page->popup->Heard("OnBrowserCreated"); },
        60000));
    CefRefPtr<CefBrowser> popup = page->popup->view->GetBrowser();
    ASSERT_TRUE(popup);
    if (once_shown) {
      ASSERT_TRUE(PumpUntil(
          [&] {
            return popup->GetHost()->GetWindowHandle() && !popup->IsLoading();
          },
          30000));
    }

    page->popup->window->Close();
    ASSERT_TRUE(PumpUntil([&] { return page->popup->destroyed; }, 60000))
        << "popup: " << Joined(page->popup->events);
    const std::vector<std::string>& events = page->popup->events;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ("CanClose no", events[1]);
    EXPECT_EQ("CanClose yes", events[events.size() - 2]);
    EXPECT_EQ("OnWindowDestroyed", events.back());
    EXPECT_FALSE(page->destroyed);
  }

  page->window->Close();
  EXPECT_TRUE(PumpUntil([&] { return page->destroyed; }, 60000))
      << "opener: " << Joined(page->events);
}

TEST(BrowserView, HostsAPageAndPutsItsPopupsInViewsOfTheirOwn) {
  ASSERT_TRUE(viewstest::EnsureFramework());
  CefRefPtr<PageWindow> page = new PageWindow();
  page->view = CefBrowserView::CreateBrowserView(
      new PlainClient(), "data:text/html,<title>opener</title>opener",
      CefBrowserSettings(), nullptr, nullptr, page);
  // No window yet, so no browser yet.
  EXPECT_FALSE(page->view->GetBrowser());
  CefWindow::CreateTopLevelWindow(page);
  ASSERT_TRUE(
      PumpUntil([&] { return page->Heard("OnBrowserCreated"); }, 60000));

  CefRefPtr<CefBrowser> browser = page->view->GetBrowser();
  ASSERT_TRUE(browser);
  EXPECT_TRUE(CefBrowserView::GetForBrowser(browser)->IsSame(page->view));
  // The page's window lies inside the Views window, as large as the view.
  HWND page_hwnd = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] { return (page_hwnd = browser->GetHost()->GetWindowHandle()); },
      30000));
  EXPECT_TRUE(::IsChild(page->window->GetWindowHandle(), page_hwnd));
  Pump(200);
  RECT r;
  ::GetClientRect(page_hwnd, &r);
  EXPECT_EQ(page->view->GetBounds().width, r.right);
  EXPECT_EQ(page->view->GetBounds().height, r.bottom);
  // and follows it when the window changes size.
  page->window->SetBounds(CefRect(30, 30, 700, 450));
  Pump(200);
  ::GetClientRect(page_hwnd, &r);
  EXPECT_EQ(page->view->GetBounds().width, r.right);
  EXPECT_EQ(page->view->GetBounds().height, r.bottom);
  EXPECT_GT(r.right, 640 - 40);

  // A key the page does not take reaches the window after the page.
  // (The page reports declined keys once its scripts run: the key is
  // pressed again until it is heard.)
  ASSERT_TRUE(PumpUntil([&] { return !browser->IsLoading(); }, 30000));
  bool heard = false;
  for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
    viewstest::PostKey(page_hwnd, VK_ESCAPE);
    heard = PumpUntil([&] { return !page->keys.empty(); }, 2000);
  }
  EXPECT_TRUE(heard);

  browser->GetMainFrame()->ExecuteJavaScript(
      "window.open('about:blank', 'p', 'width=300,height=200')", "", 0);
  ASSERT_TRUE(PumpUntil(
      [&] { return page->popup && page->popup->Heard("OnBrowserCreated"); },
      60000));
  EXPECT_EQ((std::vector<std::string>{"OnBrowserCreated",
                                      "GetDelegateForPopupBrowserView",
                                      "OnPopupBrowserViewCreated"}),
            page->events);
  CefRefPtr<CefBrowser> popup = page->popup->view->GetBrowser();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_TRUE(CefBrowserView::GetForBrowser(popup)->IsSame(page->popup->view));
  EXPECT_NE(page->popup->window->GetWindowHandle(),
            page->window->GetWindowHandle());

  // Closing waits for the page: the first ask is refused, the window goes
  // once the browser has closed.
  page->window->Close();
  PumpUntil([&] { return page->destroyed; }, 60000);
  // A forced close of the popup's browser takes its window with it.
  popup->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(PumpUntil(
      [&] { return page->destroyed && page->popup->destroyed; }, 60000))
      << "opener: " << Joined(page->events)
      << " popup: " << Joined(page->popup->events);
  ASSERT_GE(page->events.size(), 6u);
  EXPECT_EQ("CanClose no", page->events[3]);
  EXPECT_EQ("OnWindowDestroyed", page->events.back());
  EXPECT_EQ("CanClose yes", page->events[page->events.size() - 2]);
}

}  // namespace
