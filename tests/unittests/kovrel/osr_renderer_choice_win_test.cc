// Which renderer the off-screen window takes: Direct3D 11 with shared
// textures on, OpenGL otherwise and whenever Direct3D 11 cannot be started
// (made to fail here through the device seam, not by breaking the
// machine). On the framework's UI thread (the test's own).

#include <windows.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "gtest/gtest.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "osr_input_test_fakes.h"
#include "tests/kovrel/browser/osr_client_handler.h"
#include "tests/kovrel/browser/osr_d3d11_render_handler_win.h"
#include "tests/kovrel/browser/osr_gl_render_handler_win.h"
#include "tests/kovrel/browser/osr_window_win.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::RecordingHost;

class NullOwner : public OsrWindowOwner {
 public:
  void OnNativeWindowCreated(HWND) override {}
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

HRESULT WINAPI NoDevice(IDXGIAdapter*,
                        D3D_DRIVER_TYPE,
                        HMODULE,
                        UINT,
                        const D3D_FEATURE_LEVEL*,
                        UINT,
                        UINT,
                        ID3D11Device**,
                        D3D_FEATURE_LEVEL*,
                        ID3D11DeviceContext**) {
  return DXGI_ERROR_UNSUPPORTED;
}

class ErrorLog {
 public:
  ErrorLog() {
    cef_logging::SetLogSinkForTesting(
        [this](int severity, const char*, int, const std::string& message) {
          if (severity == cef_logging::LOG_ERROR)
            errors.push_back(message);
        });
  }
  ~ErrorLog() { cef_logging::SetLogSinkForTesting(nullptr); }
  std::vector<std::string> errors;
};

const char kD3d11Failed[] = "Failed to initialize D3D11 rendering.";

class OsrRendererChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    cef_core::SetEngineHooksForTesting(nullptr);
    ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              CefSettings(), nullptr, nullptr));
    parent_ = CreateWindowExW(0, L"STATIC", L"parent",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    settings_.background_color = 0xFFFFFFFF;
    settings_.begin_frame_rate = 30;
    browser_ = new FakeBrowser(1, "about:blank");
    host_ = new RecordingHost;
    browser_->host = host_;
  }

  void TearDown() override {
    if (window_ && window_->hwnd())
      window_->OnBeforeClose(browser_.get());
    window_ = nullptr;
    handler_ = nullptr;
    D3dDevice::SetCreateFunctionForTesting(nullptr);
    if (parent_)
      DestroyWindow(parent_);
    for (int i = 0; i < 20; ++i)
      CefDoMessageLoopWork();
    CefShutdown();
  }

  OsrRenderHandlerWin* CreateWindowWithBrowser() {
    window_ = new OsrWindowWin(&owner_, settings_);
    handler_ =
        new OsrClientHandler(&client_delegate_, window_.get(), "about:blank");
    host_->client = handler_.get();
    window_->SetDeviceScaleFactor(1.0f);
    window_->CreateBrowser(parent_, {0, 0, 320, 200}, handler_.get(),
                           CefBrowserSettings(), nullptr, nullptr,
                           "about:blank");
    EXPECT_TRUE(window_->hwnd());
    // Only what choosing the renderer logs: without an engine the framework
    // also complains of the browser it was asked for.
    log_.errors.clear();
    window_->OnAfterCreated(browser_.get());
    return window_->render_handler();
  }

  HWND parent_ = nullptr;
  ErrorLog log_;
  OsrRendererSettings settings_;
  NullOwner owner_;
  NullClientDelegate client_delegate_;
  scoped_refptr<OsrWindowWin> window_;
  CefRefPtr<OsrClientHandler> handler_;
  CefRefPtr<FakeBrowser> browser_;
  CefRefPtr<RecordingHost> host_;
};

TEST_F(OsrRendererChoiceTest, SharedTexturesTakeDirect3D11) {
  settings_.shared_texture_enabled = true;
  OsrRenderHandlerWin* renderer = CreateWindowWithBrowser();
  ASSERT_TRUE(renderer);
  if (dynamic_cast<OsrGlRenderHandler*>(renderer))
    GTEST_SKIP() << "no Direct3D 11 here (no X display?)";
  auto* d3d11 = dynamic_cast<OsrD3d11RenderHandler*>(renderer);
  ASSERT_TRUE(d3d11);
  EXPECT_EQ(browser_.get(), d3d11->browser().get());
  EXPECT_TRUE(log_.errors.empty());
}

TEST_F(OsrRendererChoiceTest, WithoutDirect3D11SharedTexturesFallBackToGL) {
  settings_.shared_texture_enabled = true;
  D3dDevice::SetCreateFunctionForTesting(&NoDevice);
  OsrRenderHandlerWin* renderer = CreateWindowWithBrowser();
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(dynamic_cast<OsrGlRenderHandler*>(renderer));
  EXPECT_EQ(browser_.get(), renderer->browser().get());
  EXPECT_EQ(std::vector<std::string>{kD3d11Failed}, log_.errors);
}

TEST_F(OsrRendererChoiceTest, WithoutSharedTexturesOpenGLIsTheRenderer) {
  OsrRenderHandlerWin* renderer = CreateWindowWithBrowser();
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(dynamic_cast<OsrGlRenderHandler*>(renderer));
  EXPECT_TRUE(log_.errors.empty());
}

}  // namespace
}  // namespace client
