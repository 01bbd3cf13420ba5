#ifndef KOVREL_BROWSER_OSR_INPUT_WIN_H_
#define KOVREL_BROWSER_OSR_INPUT_WIN_H_

#include <windows.h>

#include "include/cef_browser.h"
#include "tests/kovrel/browser/osr_input_platform_win.h"

namespace client {

class OsrRenderHandlerWin;

// Modifier flags of a key message and of a mouse message (wParam's MK_*
// bits, the rest from the keyboard state).
uint32 KeyboardModifiers(const OsrInputPlatform& platform,
                         WPARAM wParam,
                         LPARAM lParam);
uint32 MouseModifiers(const OsrInputPlatform& platform, WPARAM wParam);

// Turns the off-screen window's mouse, keyboard and touch messages into
// the framework's input events: counts clicks, keeps capture and leave
// tracking, runs the Shift+drag that tilts the view, and moves points
// that fall on a popup shifted to fit the view. A null |host| (no browser
// yet, or no longer) sends nothing but keeps the bookkeeping; a null
// |renderer| has no popup and no tilt. Framework UI thread.
class OsrInputTranslator {
 public:
  explicit OsrInputTranslator(OsrInputPlatform* platform);

  void set_device_scale_factor(float scale) { device_scale_factor_ = scale; }

  // WM_MOUSEMOVE, WM_[LRM]BUTTONDOWN/UP, WM_MOUSEWHEEL, WM_MOUSELEAVE.
  void OnMouseEvent(UINT message,
                    WPARAM wParam,
                    LPARAM lParam,
                    CefBrowserHost* host,
                    OsrRenderHandlerWin* renderer);
  // WM_KEYDOWN/UP, WM_CHAR and their WM_SYS* forms.
  void OnKeyEvent(UINT message,
                  WPARAM wParam,
                  LPARAM lParam,
                  CefBrowserHost* host);
  // WM_TOUCH. False leaves the message (and its handle) to the default
  // processing.
  bool OnTouchEvent(WPARAM wParam, LPARAM lParam, CefBrowserHost* host);

  // A Shift+drag is under way: capture loss does not end it.
  bool IsMouseRotating() const { return mouse_rotation_; }

  int last_click_count() const { return last_click_count_; }
  POINT last_click_position() const { return {last_click_x_, last_click_y_}; }

 private:
  CefMouseEvent BuildMouseEvent(int x,
                                int y,
                                WPARAM wParam,
                                OsrRenderHandlerWin* renderer) const;

  OsrInputPlatform* const platform_;
  float device_scale_factor_ = 1.0f;

  POINT last_mouse_pos_ = {};
  POINT current_mouse_pos_ = {};
  bool mouse_rotation_ = false;
  bool mouse_tracking_ = false;
  int last_click_x_ = 0;
  int last_click_y_ = 0;
  CefBrowserHost::MouseButtonType last_click_button_ = MBT_LEFT;
  int last_click_count_ = 1;
  double last_click_time_ = 0;
  bool last_mouse_down_on_view_ = false;

  DISALLOW_COPY_AND_ASSIGN(OsrInputTranslator);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_INPUT_WIN_H_
