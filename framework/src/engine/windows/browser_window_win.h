// The framework's own child window of a windowed browser: it lives inside
// the parent the application named, shows the page's frames, passes mouse,
// wheel, keyboard and focus to the page, and tells the page its size.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_WINDOW_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_WINDOW_WIN_H_

#include <ole2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/accessibility/ax_window_state_win.h"
#include "engine/windows/frame_decoder_win.h"
#include "include/internal/cef_types_win.h"

namespace engine {

class DropTarget;
class InputDispatcher;
class PageHost;
class ScreenFrames;
class ViewMetrics;

// What the window works with: the page's host (the browser the client's
// handlers are told of), where input goes, what lays the page out at the
// window's size, and what makes a picture of a still page. All outlive the
// window.
struct BrowserWindowParts {
  PageHost* host;
  InputDispatcher* input;
  ViewMetrics* metrics;
  ScreenFrames* screen;
};

class BrowserWindow {
 public:
  // Creates the window on the calling (UI) thread; null when Windows
  // refuses.
  static std::unique_ptr<BrowserWindow> Create(const BrowserWindowParts& parts,
                                               const CefWindowInfo& info);
  ~BrowserWindow();

  HWND hwnd() const { return hwnd_; }
  // Takes what other applications drag in; null when OLE is unavailable.
  IDropTarget* drop_target();
  // Distinct frames painted so far (for measurements).
  int painted_frames() const { return painted_frames_; }

  // A new frame of the page; the window owns its bitmap from now on. UI
  // thread.
  void OnFrame(const DecodedFrame& frame);
  // The picture asked for once the frames had stopped; UI thread.
  void OnSettledFrame(const DecodedFrame& frame);
  // The page is about to show something new (frames were just asked for, or
  // a load ended): unless frames keep coming, it is asked for a picture
  // shortly. The page's stream of frames sometimes never starts, which would
  // leave the window blank; UI thread.
  void ExpectPicture();

  // Screen readers asking the window for its page are answered from
  // |state|, which the window names itself in and empties when it goes;
  // until a reading exists, |enable| is asked to switch accessibility on.
  // UI thread.
  void SetAccessibility(std::shared_ptr<AxWindowState> state,
                        std::function<void()> enable);

 private:
  explicit BrowserWindow(const BrowserWindowParts& parts);
  static LRESULT CALLBACK WindowProc(HWND hwnd,
                                     UINT message,
                                     WPARAM w,
                                     LPARAM l);
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);
  LRESULT OnGetObject(WPARAM w, LPARAM l);
  void Paint();
  void ShowFrame(const DecodedFrame& frame);
  void OnMouse(UINT message, WPARAM w, LPARAM l);
  void OnKey(UINT message, WPARAM w, LPARAM l);

  const BrowserWindowParts parts_;
  HWND hwnd_ = nullptr;
  DropTarget* drop_target_ = nullptr;
  std::mutex mutex_;
  HBITMAP frame_ = nullptr;  // the latest decoded frame
  int frame_width_ = 0;
  int frame_height_ = 0;
  int frame_serial_ = 0;    // frames received
  int painted_serial_ = 0;  // the last frame painted
  std::atomic<int> painted_frames_{0};
  // Frames since the page was last asked for a settled picture; that request
  // itself makes the page send one.
  int frames_since_settle_request_ = 0;
  // A picture was expected and no frame has come since.
  bool picture_expected_ = false;
  int click_count_ = 0;
  bool mouse_tracking_ = false;
  std::shared_ptr<AxWindowState> accessibility_;
  std::function<void()> enable_accessibility_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_WINDOW_WIN_H_
