#ifndef KOVREL_BROWSER_OSR_INPUT_PLATFORM_WIN_H_
#define KOVREL_BROWSER_OSR_INPUT_PLATFORM_WIN_H_

#include <windows.h>

namespace client {

// The system state that input translation reads and the window operations
// it asks for, behind one interface so that the translation can be checked
// against a scripted system.
class OsrInputPlatform {
 public:
  virtual ~OsrInputPlatform() {}

  // As GetKeyState: high bit down, low bit toggled.
  virtual SHORT GetKeyState(int virtual_key) const = 0;
  // Of the message being handled.
  virtual LONG GetMessageTime() const = 0;
  virtual LPARAM GetMessageExtraInfo() const = 0;
  virtual UINT GetDoubleClickTime() const = 0;
  // SM_CXDOUBLECLK, SM_CYDOUBLECLK.
  virtual SIZE GetDoubleClickSize() const = 0;

  virtual void SetCapture() = 0;
  virtual bool HasCapture() const = 0;
  virtual void ReleaseCapture() = 0;
  virtual void SetFocus() = 0;
  // Asks for one WM_MOUSELEAVE.
  virtual void TrackMouseLeave() = 0;

  // The cursor in client coordinates of the window.
  virtual POINT GetCursorClientPos() const = 0;
  // Whether the window is the one under |screen_point|.
  virtual bool IsWindowAtScreenPoint(POINT screen_point) const = 0;
  virtual POINT ScreenToClient(POINT screen_point) const = 0;

  // Whether typing |character| takes Ctrl+Alt (AltGr) in the current
  // keyboard layout.
  virtual bool CharacterNeedsAltGr(wchar_t character) const = 0;

  virtual bool GetTouchInputs(LPARAM touch_handle,
                              UINT count,
                              TOUCHINPUT* inputs) = 0;
  virtual void CloseTouchInputHandle(LPARAM touch_handle) = 0;
  // Windows before 8 deliver touch on the frame too; those points are
  // hit-tested first.
  virtual bool TouchNeedsHitTest() const = 0;
  virtual bool IsClientHit(POINT screen_point) = 0;
};

// The real thing, for |hwnd|.
class Win32OsrInputPlatform : public OsrInputPlatform {
 public:
  explicit Win32OsrInputPlatform(HWND hwnd);

  SHORT GetKeyState(int virtual_key) const override;
  LONG GetMessageTime() const override;
  LPARAM GetMessageExtraInfo() const override;
  UINT GetDoubleClickTime() const override;
  SIZE GetDoubleClickSize() const override;
  void SetCapture() override;
  bool HasCapture() const override;
  void ReleaseCapture() override;
  void SetFocus() override;
  void TrackMouseLeave() override;
  POINT GetCursorClientPos() const override;
  bool IsWindowAtScreenPoint(POINT screen_point) const override;
  POINT ScreenToClient(POINT screen_point) const override;
  bool CharacterNeedsAltGr(wchar_t character) const override;
  bool GetTouchInputs(LPARAM touch_handle,
                      UINT count,
                      TOUCHINPUT* inputs) override;
  void CloseTouchInputHandle(LPARAM touch_handle) override;
  bool TouchNeedsHitTest() const override;
  bool IsClientHit(POINT screen_point) override;

 private:
  const HWND hwnd_;
  const bool touch_needs_hit_test_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_INPUT_PLATFORM_WIN_H_
