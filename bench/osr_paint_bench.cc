// How fast the off-screen window puts the framework's frames on the screen
// through OpenGL, against a GDI blit of the same frames to a window of the
// same size (how a window shows a decoded bitmap), measured in the same run.
//
//   osr_paint_bench.exe [width height [frames]]
//
// Figures: whole-view frames per second (texture replaced, drawn, buffers
// swapped), small-change frames per second (one 2x20 dirty rect, as a
// blinking caret gives), and the GDI reference; each with its ratio to the
// reference.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench/paint_timing_win.h"
#include "core/context.h"
#include "include/cef_app.h"
#include "tests/kovrel/browser/osr_gl_render_handler_win.h"

using paint_bench::FramesPerSecond;
using paint_bench::Pump;

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 1600;
  const int height = argc > 2 ? std::atoi(argv[2]) : 940;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 200;

  cef_core::SetEngineHooksForTesting(nullptr);
  if (!CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), CefSettings(),
                     nullptr, nullptr)) {
    std::fprintf(stderr, "framework did not start\n");
    return 1;
  }

  WNDCLASSW wc = {};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"OsrPaintBench";
  RegisterClassW(&wc);
  auto make_window = [&] {
    return CreateWindowExW(0, L"OsrPaintBench", L"", WS_POPUP | WS_VISIBLE, 0,
                           0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  };

  const paint_bench::AlternatingFrames frame(width, height);

  HWND gl_window = make_window();
  client::OsrRendererSettings settings;
  settings.background_color = 0xFFFFFFFF;
  settings.begin_frame_rate = 60;
  double gl_full = 0;
  double gl_caret = 0;
  {
    client::OsrGlRenderHandler renderer(settings, gl_window);
    const CefRenderHandler::RectList whole = {CefRect(0, 0, width, height)};
    gl_full = FramesPerSecond(frames, [&](int i) {
      renderer.OnPaint(nullptr, PET_VIEW, whole, frame(i), width, height);
      Pump(gl_window);
    });
    const CefRenderHandler::RectList caret = {CefRect(40, 40, 2, 20)};
    gl_caret = FramesPerSecond(frames, [&](int i) {
      renderer.OnPaint(nullptr, PET_VIEW, caret, frame(i), width, height);
      Pump(gl_window);
    });
    if (!renderer.has_context()) {
      std::fprintf(stderr, "no OpenGL context: no figures\n");
      return 1;
    }
  }
  DestroyWindow(gl_window);

  HWND gdi_window = make_window();
  HDC dc = GetDC(gdi_window);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first, as the buffers are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const double gdi_full = FramesPerSecond(frames, [&](int i) {
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, frame(i), &info,
                      DIB_RGB_COLORS);
    Pump(gdi_window);
  });
  ReleaseDC(gdi_window, dc);
  DestroyWindow(gdi_window);

  std::printf("view %dx%d, %d frames each\n", width, height, frames);
  std::printf("GDI blit of the whole view (reference): %8.1f frames/s\n",
              gdi_full);
  std::printf(
      "OpenGL, whole view:                     %8.1f frames/s  (%.2fx)\n",
      gl_full, gl_full / gdi_full);
  std::printf(
      "OpenGL, one 2x20 dirty rect:            %8.1f frames/s  (%.2fx)\n",
      gl_caret, gl_caret / gdi_full);

  CefShutdown();
  return 0;
}
