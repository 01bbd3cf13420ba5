/*
 * Brings the framework up on the test's thread with engine hooks cleared, makes a visible 400 by
 * 300 parent window and a scripted browser whose calls go to a recording host, and takes it all
 * down again after each test. The window and its handler are joined to that host later by
 * MakeWindow, so a test can still change settings_ first.
 */
#include "osr_window_test_fixture_win.h"

#include "core/context.h"
#include "include/cef_app.h"

namespace client {
namespace fakes {

void OsrWindowFixture::SetUp() {
  cef_core::SetEngineHooksForTesting(nullptr);
  ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                            CefSettings(), nullptr, nullptr));
  parent_ =
      CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent_);
  settings_.background_color = 0xFFFFFFFF;
  settings_.begin_frame_rate = 30;
  browser_ = new FakeBrowser(1, "about:blank");
  host_ = new RecordingHost;
  // Every call the browser makes on its host lands in host_, which records it for the tests to
  // check.
  browser_->host = host_;
}

void OsrWindowFixture::TearDown() {
  // OnBeforeClose runs only while a native window exists, so a window that was never created, or
  // is already gone, is skipped.
  if (window_ && window_->hwnd())
    window_->OnBeforeClose(browser_.get());
  window_ = nullptr;
  handler_ = nullptr;
  if (parent_)
    DestroyWindow(parent_);
  // Lets work posted during the close run before CefShutdown.
  Pump();
  CefShutdown();
}

void OsrWindowFixture::Pump() {
  // Runs a fixed twenty rounds rather than waiting for an empty queue, so work that posts more
  // than twenty steps deep would still be pending.
  for (int i = 0; i < 20; ++i)
    CefDoMessageLoopWork();
}

void OsrWindowFixture::MakeWindow() {
  window_ = new OsrWindowWin(&owner_, settings_);
  handler_ =
      new OsrClientHandler(&client_delegate_, window_.get(), "about:blank");
  // host_ passes the browser's callbacks to handler_, so until MakeWindow runs the host has no
  // client.
  host_->client = handler_.get();
}

}  // namespace fakes
}  // namespace client
