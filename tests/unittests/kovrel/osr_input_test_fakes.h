/*
 * Test doubles for the Windows off-screen input code. FakeInputPlatform answers every system query
 * from public fields the test sets, and counts the side effects it is asked for. RecordingHost
 * stores each input event, invalidation and visibility, focus or geometry call in arrival order.
 * FakeRenderer stands in for the renderer with a popup rectangle and a tilt the test can read
 * back. A test fills the platform fields, hands the platform to the translator, feeds it messages
 * along with the host and renderer, and then inspects events, calls, spin_x, spin_y and the
 * counters.
 */
#ifndef TESTS_UNITTESTS_KOVREL_OSR_INPUT_TEST_FAKES_H_
#define TESTS_UNITTESTS_KOVREL_OSR_INPUT_TEST_FAKES_H_

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "client_handler_test_fakes.h"
#include "tests/kovrel/browser/osr_input_platform_win.h"
#include "tests/kovrel/browser/osr_render_handler_win.h"

namespace client {
namespace fakes {

// A system whose keyboard, clock, metrics and windows the test sets.
class FakeInputPlatform : public OsrInputPlatform {
 public:
  // Keyed by virtual-key code; a key that is missing reads as 0, that is, neither held nor
  // toggled.
  std::map<int, SHORT> key_state;
  // Default time of the next message in milliseconds; tests that count clicks set it for each
  // message.
  LONG message_time = 1000;
  LPARAM extra_info = 0;
  UINT double_click_time = 500;
  SIZE double_click_size = {4, 4};
  bool has_capture = false;
  int capture_calls = 0;
  int release_calls = 0;
  int focus_calls = 0;
  int track_calls = 0;
  POINT cursor = {0, 0};
  bool window_at_point = true;
  // Client = screen - origin.
  POINT client_origin = {0, 0};
  // Characters for which CharacterNeedsAltGr reports true; every other character reports false.
  std::set<wchar_t> altgr_characters;
  std::vector<TOUCHINPUT> touch_inputs;
  bool touch_read_fails = false;
  std::vector<LPARAM> closed_touch_handles;
  bool touch_needs_hit_test = false;
  bool client_hit = true;

  // Press assigns the held (high) bit and wipes any toggle bit, so a key that must be both held
  // and toggled needs Press before Toggle.
  void Press(int virtual_key) { key_state[virtual_key] = SHORT(0x8000); }
  // Toggle ORs in the low bit and keeps a held bit that is already set; on an unset key,
  // operator[] first inserts 0.
  void Toggle(int virtual_key) {
    key_state[virtual_key] = SHORT(key_state[virtual_key] | 1);
  }

  SHORT GetKeyState(int virtual_key) const override {
    auto it = key_state.find(virtual_key);
    return it == key_state.end() ? 0 : it->second;
  }
  LONG GetMessageTime() const override { return message_time; }
  LPARAM GetMessageExtraInfo() const override { return extra_info; }
  UINT GetDoubleClickTime() const override { return double_click_time; }
  SIZE GetDoubleClickSize() const override { return double_click_size; }
  void SetCapture() override {
    has_capture = true;
    ++capture_calls;
  }
  bool HasCapture() const override { return has_capture; }
  void ReleaseCapture() override {
    has_capture = false;
    ++release_calls;
  }
  void SetFocus() override { ++focus_calls; }
  void TrackMouseLeave() override { ++track_calls; }
  POINT GetCursorClientPos() const override { return cursor; }
  bool IsWindowAtScreenPoint(POINT) const override { return window_at_point; }
  POINT ScreenToClient(POINT point) const override {
    return {point.x - client_origin.x, point.y - client_origin.y};
  }
  bool CharacterNeedsAltGr(wchar_t character) const override {
    return altgr_characters.count(character) != 0;
  }
  // Fails and copies nothing when touch_read_fails is set or more points are asked for than
  // touch_inputs holds; otherwise it copies the first count entries in order.
  bool GetTouchInputs(LPARAM, UINT count, TOUCHINPUT* inputs) override {
    if (touch_read_fails || count > touch_inputs.size())
      return false;
    for (UINT i = 0; i < count; ++i)
      inputs[i] = touch_inputs[i];
    return true;
  }
  // Records every handle closed, in order, so a test can tell whether a touch message was finished
  // here or left for default processing.
  void CloseTouchInputHandle(LPARAM handle) override {
    closed_touch_handles.push_back(handle);
  }
  bool TouchNeedsHitTest() const override { return touch_needs_hit_test; }
  bool IsClientHit(POINT) override { return client_hit; }
};

// One input event as the framework received it.
struct SentEvent {
  // RecordingHost fills only the fields that match kind; the rest keep their defaults.
  enum Kind { kClick, kMove, kWheel, kKey, kTouch } kind;
  CefMouseEvent mouse;
  cef_mouse_button_type_t button = MBT_LEFT;
  bool mouse_up = false;
  int click_count = 0;
  bool mouse_leave = false;
  int delta_x = 0;
  int delta_y = 0;
  CefKeyEvent key;
  CefTouchEvent touch;
};

// Browser host fake that appends to events, invalidations and calls instead of acting; the
// HostCalls object handed to the base is private and separate from the public calls list.
class RecordingHost : public FakeBrowserHost {
 public:
  RecordingHost() : FakeBrowserHost(&calls_) {}

  std::vector<SentEvent> events;
  // Paint element types in the order they were invalidated; duplicates are kept.
  std::vector<PaintElementType> invalidations;
  int external_begin_frames = 0;
  // Visibility, focus and geometry calls in order, as "WasHidden(true)",
  // "SendFocusEvent(false)", "WasResized", "NotifyScreenInfoChanged",
  // "SendCaptureLostEvent", "CloseBrowser(true)".
  std::vector<std::string> calls;

  void WasResized() override { calls.push_back("WasResized"); }
  void WasHidden(bool hidden) override {
    calls.push_back(hidden ? "WasHidden(true)" : "WasHidden(false)");
  }
  void NotifyScreenInfoChanged() override {
    calls.push_back("NotifyScreenInfoChanged");
  }
  void SendFocusEvent(bool focus) override {
    calls.push_back(focus ? "SendFocusEvent(true)" : "SendFocusEvent(false)");
  }
  void SendCaptureLostEvent() override {
    calls.push_back("SendCaptureLostEvent");
  }
  void CloseBrowser(bool force) override {
    calls.push_back(force ? "CloseBrowser(true)" : "CloseBrowser(false)");
  }

  void SendMouseClickEvent(const CefMouseEvent& event,
                           MouseButtonType type,
                           bool mouseUp,
                           int clickCount) override {
    // Brace initialization sets only kind; every other member keeps its default until the fields
    // below are copied in.
    SentEvent sent{SentEvent::kClick};
    sent.mouse = event;
    sent.button = type;
    sent.mouse_up = mouseUp;
    sent.click_count = clickCount;
    events.push_back(sent);
  }
  void SendMouseMoveEvent(const CefMouseEvent& event,
                          bool mouseLeave) override {
    SentEvent sent{SentEvent::kMove};
    sent.mouse = event;
    sent.mouse_leave = mouseLeave;
    events.push_back(sent);
  }
  void SendMouseWheelEvent(const CefMouseEvent& event,
                           int deltaX,
                           int deltaY) override {
    SentEvent sent{SentEvent::kWheel};
    sent.mouse = event;
    sent.delta_x = deltaX;
    sent.delta_y = deltaY;
    events.push_back(sent);
  }
  void SendKeyEvent(const CefKeyEvent& event) override {
    SentEvent sent{SentEvent::kKey};
    sent.key = event;
    events.push_back(sent);
  }
  void SendTouchEvent(const CefTouchEvent& event) override {
    SentEvent sent{SentEvent::kTouch};
    sent.touch = event;
    events.push_back(sent);
  }
  void Invalidate(PaintElementType type) override {
    invalidations.push_back(type);
  }
  void SendExternalBeginFrame() override { ++external_begin_frames; }

 private:
  HostCalls calls_;
};

// A renderer with a popup placed by the test and a record of the tilt.
class FakeRenderer : public OsrRenderHandlerWin {
 public:
  // Delegates with default settings. The using declarations below let tests call AttachBrowser and
  // RequestFrame directly.
  FakeRenderer() : FakeRenderer(OsrRendererSettings()) {}
  explicit FakeRenderer(const OsrRendererSettings& settings)
      : OsrRenderHandlerWin(settings, nullptr) {}

  using OsrRenderHandlerWin::AttachBrowser;
  using OsrRenderHandlerWin::RequestFrame;

  CefRect popup;            // where it is drawn
  CefRect requested_popup;  // where the framework wanted it
  float spin_x = 0;
  float spin_y = 0;
  int set_rotation_calls = 0;

  // Stores the absolute tilt and counts the calls; tests use the count to see when the view was
  // put back.
  void SetRotation(float x, float y) override {
    spin_x = x;
    spin_y = y;
    ++set_rotation_calls;
  }
  // Relative tilt is subtracted, so a total drag of +15 px in x, starting from 0, leaves spin_x at
  // -15.
  void AddRotation(float dx, float dy) override {
    spin_x -= dx;
    spin_y -= dy;
  }
  // Hit-testing uses the drawn rectangle, popup, not requested_popup.
  bool IsOverPopup(int x, int y) const override { return popup.Contains(x, y); }
  // Offset from where the popup is drawn to where the framework asked for it; with requested x 700
  // and drawn x 600, points on the popup shift by +100.
  int PopupOffsetX() const override { return requested_popup.x - popup.x; }
  int PopupOffsetY() const override { return requested_popup.y - popup.y; }
  // Popup and paint callbacks do nothing, so popup and requested_popup change only when a test
  // assigns them.
  void OnPopupShow(CefRefPtr<CefBrowser>, bool) override {}
  void OnPopupSize(CefRefPtr<CefBrowser>, const CefRect&) override {}
  void OnPaint(CefRefPtr<CefBrowser>,
               CefRenderHandler::PaintElementType,
               const CefRenderHandler::RectList&,
               const void*,
               int,
               int) override {}
  void OnAcceleratedPaint(CefRefPtr<CefBrowser>,
                          CefRenderHandler::PaintElementType,
                          const CefRenderHandler::RectList&,
                          void*) override {}
  // Counts renders instead of drawing.
  void Render() override { ++renders; }

  int renders = 0;
};

}  // namespace fakes
}  // namespace client

#endif  // TESTS_UNITTESTS_KOVREL_OSR_INPUT_TEST_FAKES_H_
