// What tests of the off-screen window stand on: the framework running on the
// test's thread without a browser engine, a visible parent window, and the
// window's parts (settings, a scripted browser and its host, the client
// handler) ready to be put together.

#ifndef TESTS_UNITTESTS_KOVREL_OSR_WINDOW_TEST_FIXTURE_WIN_H_
#define TESTS_UNITTESTS_KOVREL_OSR_WINDOW_TEST_FIXTURE_WIN_H_

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "osr_input_test_fakes.h"
#include "tests/kovrel/browser/osr_client_handler.h"
#include "tests/kovrel/browser/osr_window_win.h"

namespace client {
namespace fakes {

// Remembers every native window it is told of.
class RecordingOwner : public OsrWindowOwner {
 public:
  void OnNativeWindowCreated(HWND hwnd) override { created.push_back(hwnd); }
  std::vector<HWND> created;
};

class NullClientDelegate : public ClientHandler::Delegate {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosing(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosed(CefRefPtr<CefBrowser>) override {}
  void OnSetAddress(const std::string&) override {}
  void OnSetTitle(const std::string&) override {}
  void OnSetFavicon(CefRefPtr<CefImage>) override {}
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool, bool, bool) override {}
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}
  void OnTakeFocus(bool) override {}
  void OnBeforeContextMenu(CefRefPtr<CefMenuModel>) override {}
};

class OsrWindowFixture : public testing::Test {
 protected:
  // The framework, the parent window, settings_ (white, 30 frames a second),
  // browser_ and host_; no window yet, so that a test may change settings_.
  void SetUp() override;
  // Closes the window if it has a native one, then ends the framework.
  void TearDown() override;

  // Runs the framework's pending work, as the message loop would.
  static void Pump();

  // window_ with settings_ and owner_, and handler_ for it, which host_
  // hands its browser's callbacks to.
  void MakeWindow();

  HWND parent_ = nullptr;
  OsrRendererSettings settings_;
  RecordingOwner owner_;
  NullClientDelegate client_delegate_;
  scoped_refptr<OsrWindowWin> window_;
  CefRefPtr<OsrClientHandler> handler_;
  CefRefPtr<FakeBrowser> browser_;
  CefRefPtr<RecordingHost> host_;
};

}  // namespace fakes
}  // namespace client

#endif  // TESTS_UNITTESTS_KOVREL_OSR_WINDOW_TEST_FIXTURE_WIN_H_
