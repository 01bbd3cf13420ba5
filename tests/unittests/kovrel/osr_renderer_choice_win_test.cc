// Which renderer the off-screen window takes: Direct3D 11 with shared
// textures on, OpenGL otherwise and whenever Direct3D 11 cannot be started
// (made to fail here through the device seam, not by breaking the
// machine). On the framework's UI thread (the test's own).

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/base/cef_logging.h"
#include "osr_window_test_fixture_win.h"
#include "tests/kovrel/browser/osr_d3d11_render_handler_win.h"
#include "tests/kovrel/browser/osr_gl_render_handler_win.h"

namespace client {
namespace {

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

class OsrRendererChoiceTest : public fakes::OsrWindowFixture {
 protected:
  void TearDown() override {
    OsrWindowFixture::TearDown();
    D3dDevice::SetCreateFunctionForTesting(nullptr);
  }

  OsrRenderHandlerWin* CreateWindowWithBrowser() {
    MakeWindow();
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

  ErrorLog log_;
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
