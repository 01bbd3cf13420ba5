// How fast the off-screen window puts the framework's frames on the screen
// through Direct3D 11, against the OpenGL renderer painting the same frames
// to a window of the same size, measured in the same run.
//
//   osr_d3d11_bench.exe [width height [frames]]
//
// Figures: whole-view frames per second (a new frame everywhere: uploaded,
// composed, read back and copied to the window), small-change frames per
// second (one 2x20 dirty rect, as a blinking caret gives), each with its
// ratio to OpenGL; and what compiling the two shaders at run time costs.
// Needs an X display (tools/with-display.sh).

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/paint_timing_win.h"
#include "core/context.h"
#include "include/cef_app.h"
#include "tests/kovrel/browser/osr_d3d11_render_handler_win.h"
#include "tests/kovrel/browser/osr_gl_render_handler_win.h"

namespace {

using paint_bench::Clock;
using paint_bench::FramesPerSecond;
using paint_bench::Pump;

struct Figures {
  double full = 0;
  double caret = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 1600;
  const int height = argc > 2 ? std::atoi(argv[2]) : 940;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 100;

  cef_core::SetEngineHooksForTesting(nullptr);
  if (!CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), CefSettings(),
                     nullptr, nullptr)) {
    std::fprintf(stderr, "framework did not start\n");
    return 1;
  }

  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"OsrD3d11Bench";
  RegisterClassW(&wc);
  auto make_window = [&] {
    return CreateWindowExW(0, L"OsrD3d11Bench", L"", WS_POPUP | WS_VISIBLE, 0,
                           0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  };

  const paint_bench::AlternatingFrames frame(width, height);
  const CefRenderHandler::RectList whole = {CefRect(0, 0, width, height)};
  const CefRenderHandler::RectList caret = {CefRect(40, 40, 2, 20)};

  client::OsrRendererSettings settings;
  settings.background_color = 0xFFFFFFFF;
  settings.begin_frame_rate = 60;
  settings.shared_texture_enabled = true;

  auto measure = [&](client::OsrRenderHandlerWin* renderer, HWND window) {
    Figures f;
    f.full = FramesPerSecond(frames, [&](int i) {
      renderer->OnPaint(nullptr, PET_VIEW, whole, frame(i), width, height);
      Pump(window);
    });
    f.caret = FramesPerSecond(frames, [&](int i) {
      renderer->OnPaint(nullptr, PET_VIEW, caret, frame(i), width, height);
      Pump(window);
    });
    return f;
  };

  HWND d3d_window = make_window();
  Figures d3d;
  double compile_ms = 0;
  {
    client::OsrD3d11RenderHandler renderer(settings, d3d_window);
    if (!renderer.Initialize(nullptr, width, height)) {
      std::fprintf(stderr, "no Direct3D 11 device or swap chain: no figures\n");
      return 1;
    }
    const auto start = Clock::now();
    const int kCompiles = 10;
    for (int i = 0; i < kCompiles; ++i) {
      if (!renderer.device()->CreateDefaultEffect()) {
        std::fprintf(stderr, "the shaders did not compile\n");
        return 1;
      }
    }
    compile_ms = std::chrono::duration<double, std::milli>(Clock::now() - start)
                     .count() /
                 kCompiles;
    d3d = measure(&renderer, d3d_window);
  }
  DestroyWindow(d3d_window);

  HWND gl_window = make_window();
  Figures gl;
  {
    client::OsrGlRenderHandler renderer(settings, gl_window);
    gl = measure(&renderer, gl_window);
    if (!renderer.has_context()) {
      std::fprintf(stderr, "no OpenGL context: no reference\n");
      return 1;
    }
  }
  DestroyWindow(gl_window);

  std::printf("view %dx%d, %d frames each\n", width, height, frames);
  std::printf("OpenGL, whole view (reference):      %8.1f frames/s\n", gl.full);
  std::printf("Direct3D 11, whole view:             %8.1f frames/s  (%.2fx)\n",
              d3d.full, d3d.full / gl.full);
  std::printf("OpenGL, one 2x20 dirty rect (ref.):  %8.1f frames/s\n",
              gl.caret);
  std::printf("Direct3D 11, one 2x20 dirty rect:    %8.1f frames/s  (%.2fx)\n",
              d3d.caret, d3d.caret / gl.caret);
  std::printf("D3DCompile of both shaders + effect: %8.2f ms\n", compile_ms);

  CefShutdown();
  return 0;
}
