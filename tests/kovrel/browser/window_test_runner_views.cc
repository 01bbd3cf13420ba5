/*
 * Carries out the window test page's requests on the Views window that holds a browser's view,
 * directly on the UI thread. Each operation first finds that window through the browser's view and
 * silently does nothing when the browser, its view or the window is missing.
 */
#include "tests/kovrel/browser/window_test_runner_views.h"

#include "include/views/cef_browser_view.h"
#include "include/views/cef_display.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/folder_analysis_handler_rules.h"

namespace client {

namespace {

CefRefPtr<CefWindow> WindowOf(CefRefPtr<CefBrowser> browser) {
  if (!browser)
    return nullptr;
  // A browser not hosted in a Views view yields no view here, and so no window.
  CefRefPtr<CefBrowserView> browser_view =
      CefBrowserView::GetForBrowser(browser);
  return browser_view ? browser_view->GetWindow() : nullptr;
}

}  // namespace

void WindowTestRunnerViews::SetPos(CefRefPtr<CefBrowser> browser,
                                   int x,
                                   int y,
                                   int width,
                                   int height) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefWindow> window = WindowOf(browser);
  if (!window)
    return;
  CefRefPtr<CefDisplay> display = window->GetDisplay();
  if (!display)
    return;
  // The requested rectangle is taken relative to the display's work area and fitted into it before
  // it becomes the window's bounds.
  window->SetBounds(folder_analysis::FitToWorkArea(
      display->GetWorkArea(), CefRect(x, y, width, height)));
}

void WindowTestRunnerViews::Minimize(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  if (CefRefPtr<CefWindow> window = WindowOf(browser))
    window->Minimize();
}

void WindowTestRunnerViews::Maximize(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  if (CefRefPtr<CefWindow> window = WindowOf(browser))
    window->Maximize();
}

void WindowTestRunnerViews::Restore(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  if (CefRefPtr<CefWindow> window = WindowOf(browser))
    window->Restore();
}

}  // namespace client
