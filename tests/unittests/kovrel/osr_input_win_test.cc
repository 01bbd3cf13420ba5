/*
 * Exercises OsrInputTranslator, which turns Windows mouse, keyboard and touch messages into
 * framework input events. Each test drives it through OnMouseEvent, OnKeyEvent or OnTouchEvent,
 * using a FakeInputPlatform for system queries, a RecordingHost to catch what is sent and a
 * FakeRenderer for popup placement and tilt. The test then checks the recorded events and the
 * platform's counters. The translator keeps click-sequence state (last position, count and time)
 * between calls, so click tests choose message times and positions with care. KeyboardModifiers is
 * also tested by itself, as a function of platform key state, wParam and lParam.
 */
#include "tests/kovrel/browser/osr_input_win.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "osr_input_test_fakes.h"

namespace client {
namespace {

using fakes::FakeInputPlatform;
using fakes::FakeRenderer;
using fakes::RecordingHost;
using fakes::SentEvent;

// Packs client coordinates the way mouse messages carry them: x in the low word, y in the high
// word. A negative value survives only as 16-bit two's complement, so -20 becomes 0xFFEC and the
// translator must sign-extend it.
LPARAM At(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

class OsrInputTest : public testing::Test {
 protected:
  // platform_ is declared before input_, so the pointer the translator keeps refers to a member
  // that is already built.
  OsrInputTest() : host_(new RecordingHost), input_(&platform_) {}

  // A negative time, the default, leaves the platform's message time unchanged; wParam carries the
  // MK_ button and modifier flags.
  void Mouse(UINT message, int x, int y, WPARAM wParam = 0, LONG time = -1) {
    if (time >= 0)
      platform_.message_time = time;
    input_.OnMouseEvent(message, wParam, At(x, y), host_.get(), &renderer_);
  }

  // Counts of the presses only, in order; releases are skipped.
  std::vector<int> ClickCounts() const {
    std::vector<int> counts;
    for (const SentEvent& event : host_->events) {
      if (event.kind == SentEvent::kClick && !event.mouse_up)
        counts.push_back(event.click_count);
    }
    return counts;
  }

  FakeInputPlatform platform_;
  CefRefPtr<RecordingHost> host_;
  FakeRenderer renderer_;
  OsrInputTranslator input_;
};

// Each step is a press and release at a time and place; the counts are
// those of the presses. Double-click time 500 ms, rectangle 4x4 (so a
// press more than 2 px away starts over).
struct ClickCase {
  const char* name;
  struct Step {
    // down is a press message; its release is down + 1, which holds for the left, right and middle
    // button message pairs.
    UINT down;
    int x, y;
    LONG time;
  };
  std::vector<Step> steps;
  std::vector<int> counts;
};

TEST_F(OsrInputTest, ClickCountsFollowTimeDistanceAndButton) {
  // Worked thresholds: 1501 is 501 ms after 1000 and too slow, while exactly 500 ms still counts.
  // A 3 px step in x is beyond half the 4 px rectangle, while 2 px in both x and y is inside it. A
  // right press between left presses starts a new sequence each time, giving 1, 1, 1.
  const std::vector<ClickCase> cases = {
      {"double",
       {{WM_LBUTTONDOWN, 10, 10, 1000}, {WM_LBUTTONDOWN, 10, 10, 1200}},
       {1, 2}},
      {"triple",
       {{WM_LBUTTONDOWN, 10, 10, 1000},
        {WM_LBUTTONDOWN, 11, 10, 1200},
        {WM_LBUTTONDOWN, 12, 11, 1400}},
       {1, 2, 3}},
      {"too slow",
       {{WM_LBUTTONDOWN, 10, 10, 1000}, {WM_LBUTTONDOWN, 10, 10, 1501}},
       {1, 1}},
      {"just in time",
       {{WM_LBUTTONDOWN, 10, 10, 1000}, {WM_LBUTTONDOWN, 10, 10, 1500}},
       {1, 2}},
      {"too far",
       {{WM_LBUTTONDOWN, 10, 10, 1000}, {WM_LBUTTONDOWN, 13, 10, 1100}},
       {1, 1}},
      {"within half the rectangle",
       {{WM_LBUTTONDOWN, 10, 10, 1000}, {WM_LBUTTONDOWN, 12, 8, 1100}},
       {1, 2}},
      {"right click in between",
       {{WM_LBUTTONDOWN, 10, 10, 1000},
        {WM_RBUTTONDOWN, 10, 10, 1100},
        {WM_LBUTTONDOWN, 10, 10, 1200}},
       {1, 1, 1}},
      {"middle double",
       {{WM_MBUTTONDOWN, 5, 5, 1000}, {WM_MBUTTONDOWN, 5, 5, 1100}},
       {1, 2}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Assignment resets the fields of the same platform object, so the translator's pointer stays
    // valid. A fresh host and translator give each case an empty record and no click history, and
    // renderer_ is shared but has no popup.
    platform_ = FakeInputPlatform();
    host_ = new RecordingHost;
    OsrInputTranslator input(&platform_);
    for (const ClickCase::Step& step : c.steps) {
      platform_.message_time = step.time;
      // wParam is MK_LBUTTON for every press, whatever the button, and 0 for every release.
      input.OnMouseEvent(step.down, MK_LBUTTON, At(step.x, step.y), host_.get(),
                         &renderer_);
      input.OnMouseEvent(step.down + 1, 0, At(step.x, step.y), host_.get(),
                         &renderer_);
    }
    EXPECT_EQ(c.counts, ClickCounts());
    // Every release carries the count of its press.
    std::vector<int> up_counts;
    for (const SentEvent& event : host_->events) {
      if (event.kind == SentEvent::kClick && event.mouse_up)
        up_counts.push_back(event.click_count);
    }
    EXPECT_EQ(c.counts, up_counts);
  }
}

TEST_F(OsrInputTest, MovingAwayBetweenPressesResetsTheSequence) {
  Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 1000);
  Mouse(WM_LBUTTONUP, 10, 10, 0, 1050);
  EXPECT_EQ(10, input_.last_click_position().x);

  // A 30 px move away from the last press resets the count to 1 and the stored position to (0, 0).
  Mouse(WM_MOUSEMOVE, 40, 10, 0, 1100);
  EXPECT_EQ(1, input_.last_click_count());
  EXPECT_EQ(0, input_.last_click_position().x);
  EXPECT_EQ(0, input_.last_click_position().y);

  // Coming back before pressing does not restore the sequence, so the press at 1200 counts as 1
  // again.
  Mouse(WM_MOUSEMOVE, 10, 10, 0, 1150);
  Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 1200);
  EXPECT_EQ((std::vector<int>{1, 1}), ClickCounts());
}

TEST_F(OsrInputTest, SmallMovesKeepTheSequence) {
  Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 1000);
  Mouse(WM_LBUTTONUP, 10, 10, 0, 1050);
  // A 1 px move stays inside half the rectangle, so the press at 1200 ms is a double click.
  Mouse(WM_MOUSEMOVE, 11, 11, 0, 1100);
  Mouse(WM_LBUTTONDOWN, 11, 11, MK_LBUTTON, 1200);
  EXPECT_EQ((std::vector<int>{1, 2}), ClickCounts());
}

TEST_F(OsrInputTest, CoordinatesBecomeLogicalPixels) {
  input_.set_device_scale_factor(2.0f);
  // Division by the scale factor rounds down: 101 / 2 = 50.5 gives 50, and 51 / 2 = 25.5 gives 25.
  Mouse(WM_LBUTTONDOWN, 101, 51, MK_LBUTTON);
  ASSERT_EQ(1u, host_->events.size());
  EXPECT_EQ(50, host_->events[0].mouse.x);
  EXPECT_EQ(25, host_->events[0].mouse.y);

  input_.set_device_scale_factor(1.5f);
  // 100 / 1.5 = 66.7 gives 66, and 3 / 1.5 gives 2.
  Mouse(WM_MOUSEMOVE, 100, 3);
  EXPECT_EQ(66, host_->events.back().mouse.x);
  EXPECT_EQ(2, host_->events.back().mouse.y);
}

TEST_F(OsrInputTest, NegativeCoordinatesOfACapturedDragStaySigned) {
  Mouse(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  // While the button is held from the press, the words 0xFFEC and 0xFFFD must read back as -20 and
  // -3, not as large positive values.
  Mouse(WM_MOUSEMOVE, -20, -3, MK_LBUTTON);
  EXPECT_EQ(-20, host_->events.back().mouse.x);
  EXPECT_EQ(-3, host_->events.back().mouse.y);
}

TEST_F(OsrInputTest, PressTakesCaptureAndFocusReleaseGivesCaptureBack) {
  Mouse(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
  EXPECT_TRUE(platform_.has_capture);
  EXPECT_EQ(1, platform_.focus_calls);
  EXPECT_EQ(MBT_RIGHT, host_->events.back().button);
  EXPECT_FALSE(host_->events.back().mouse_up);

  Mouse(WM_RBUTTONUP, 5, 5);
  EXPECT_FALSE(platform_.has_capture);
  EXPECT_EQ(1, platform_.release_calls);
  EXPECT_TRUE(host_->events.back().mouse_up);

  // Capture already gone (taken by another window): nothing to release.
  Mouse(WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(1, platform_.release_calls);
}

TEST_F(OsrInputTest, MouseModifiersComeFromWParamAndKeyboard) {
  platform_.Press(VK_MENU);
  platform_.Toggle(VK_NUMLOCK);
  platform_.Toggle(VK_CAPITAL);
  // Control and the mouse buttons come from wParam, Alt from the held bit of VK_MENU, and the two
  // locks from their toggle bits; Shift is in neither source and must not appear.
  Mouse(WM_MOUSEMOVE, 1, 1, MK_CONTROL | MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN |
                                EVENTFLAG_LEFT_MOUSE_BUTTON |
                                EVENTFLAG_MIDDLE_MOUSE_BUTTON |
                                EVENTFLAG_RIGHT_MOUSE_BUTTON |
                                EVENTFLAG_NUM_LOCK_ON | EVENTFLAG_CAPS_LOCK_ON),
            host_->events.back().mouse.modifiers);
}

TEST_F(OsrInputTest, ShiftDragTiltsTheViewAndSendsNothing) {
  Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON | MK_SHIFT);
  EXPECT_TRUE(input_.IsMouseRotating());
  EXPECT_TRUE(platform_.has_capture);
  // Moves reach the renderer as relative tilt: x moves +10 then +5 and y moves -5 then -5, and
  // AddRotation subtracts them, giving spin_x -15 and spin_y +10.
  Mouse(WM_MOUSEMOVE, 110, 95, MK_LBUTTON | MK_SHIFT);
  Mouse(WM_MOUSEMOVE, 115, 90, MK_LBUTTON | MK_SHIFT);
  EXPECT_FLOAT_EQ(-15.0f, renderer_.spin_x);
  EXPECT_FLOAT_EQ(10.0f, renderer_.spin_y);
  EXPECT_TRUE(host_->events.empty());

  // Any release ends it and puts the view back.
  Mouse(WM_RBUTTONUP, 115, 90);
  EXPECT_FALSE(input_.IsMouseRotating());
  // The reset goes through SetRotation exactly once, while the moves used only AddRotation.
  EXPECT_EQ(1, renderer_.set_rotation_calls);
  EXPECT_FLOAT_EQ(0.0f, renderer_.spin_x);
  EXPECT_TRUE(host_->events.empty());
  EXPECT_FALSE(platform_.has_capture);
}

TEST_F(OsrInputTest, PointsOnAShiftedPopupReachItWhereTheFrameworkPutIt) {
  // Requested at (700, 550), drawn at (600, 500) to fit an 800x600 view.
  renderer_.requested_popup = CefRect(700, 550, 200, 100);
  renderer_.popup = CefRect(600, 500, 200, 100);

  // (650, 520) lies inside the drawn popup, so the offset of requested minus drawn, (+100, +50),
  // is added, giving (750, 570).
  Mouse(WM_MOUSEMOVE, 650, 520);
  EXPECT_EQ(750, host_->events.back().mouse.x);
  EXPECT_EQ(570, host_->events.back().mouse.y);

  // Outside the popup no offset is applied.
  Mouse(WM_MOUSEMOVE, 100, 100);
  EXPECT_EQ(100, host_->events.back().mouse.x);
}

TEST_F(OsrInputTest, ReleaseOverAShiftedPopupAfterAPressOnTheViewIsDropped) {
  renderer_.requested_popup = CefRect(700, 550, 200, 100);
  renderer_.popup = CefRect(600, 500, 200, 100);

  // Press on the view, release over the shifted popup: only the press reaches the host.
  Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 650, 520);
  ASSERT_EQ(1u, host_->events.size());
  EXPECT_FALSE(host_->events[0].mouse_up);

  // Pressed on the popup itself: the release goes through.
  Mouse(WM_LBUTTONDOWN, 650, 520, MK_LBUTTON, 5000);
  Mouse(WM_LBUTTONUP, 650, 520);
  // events[1] is this press and events[2] its release, shifted from 650 to 750 like any point on
  // the popup.
  ASSERT_EQ(3u, host_->events.size());
  EXPECT_TRUE(host_->events[2].mouse_up);
  EXPECT_EQ(750, host_->events[2].mouse.x);
}

TEST_F(OsrInputTest, ReleaseOverAnUnshiftedPopupIsSent) {
  renderer_.requested_popup = CefRect(10, 10, 100, 100);
  renderer_.popup = CefRect(10, 10, 100, 100);
  // With equal requested and drawn rectangles the offset is zero, and a release over the popup
  // after a press on the view is sent.
  Mouse(WM_LBUTTONDOWN, 200, 200, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 50, 50);
  ASSERT_EQ(2u, host_->events.size());
  EXPECT_TRUE(host_->events[1].mouse_up);
}

TEST_F(OsrInputTest, LeaveTrackingIsAskedOncePerEntry) {
  // The first move after entering asks for leave tracking; later moves do not.
  Mouse(WM_MOUSEMOVE, 1, 1);
  Mouse(WM_MOUSEMOVE, 2, 2);
  EXPECT_EQ(1, platform_.track_calls);

  input_.set_device_scale_factor(2.0f);
  platform_.cursor = {-9, 41};
  // The leave position comes from the platform cursor, not from lParam, and scaling rounds toward
  // negative: -9 / 2 = -4.5 gives -5, and 41 / 2 = 20.5 gives 20. Modifiers still come from
  // wParam.
  Mouse(WM_MOUSELEAVE, 0, 0, MK_CONTROL);
  const SentEvent& leave = host_->events.back();
  EXPECT_EQ(SentEvent::kMove, leave.kind);
  EXPECT_TRUE(leave.mouse_leave);
  EXPECT_EQ(-5, leave.mouse.x);
  EXPECT_EQ(20, leave.mouse.y);
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_CONTROL_DOWN), leave.mouse.modifiers);

  // After a leave, the next move counts as a new entry and asks for tracking again.
  Mouse(WM_MOUSEMOVE, 3, 3);
  EXPECT_EQ(2, platform_.track_calls);
}

TEST_F(OsrInputTest, WheelGoesToTheWindowUnderThePointOnly) {
  // The wheel's lParam is in screen coordinates; with the client origin at (100, 200), (150, 260)
  // becomes (50, 60).
  platform_.client_origin = {100, 200};
  // The wheel delta sits in the high word of wParam as a signed 16-bit value, here -120.
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-120));

  input_.OnMouseEvent(WM_MOUSEWHEEL, down, At(150, 260), host_.get(),
                      &renderer_);
  ASSERT_EQ(1u, host_->events.size());
  EXPECT_EQ(SentEvent::kWheel, host_->events[0].kind);
  EXPECT_EQ(50, host_->events[0].mouse.x);
  EXPECT_EQ(60, host_->events[0].mouse.y);
  EXPECT_EQ(0, host_->events[0].delta_x);
  EXPECT_EQ(-120, host_->events[0].delta_y);

  // With Shift held, the vertical delta is sent as a horizontal one: 240 becomes delta_x and
  // delta_y is 0.
  platform_.Press(VK_SHIFT);
  input_.OnMouseEvent(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), At(150, 260),
                      host_.get(), &renderer_);
  ASSERT_EQ(2u, host_->events.size());
  EXPECT_EQ(240, host_->events[1].delta_x);
  EXPECT_EQ(0, host_->events[1].delta_y);

  // When the platform reports that this window is not under the point, the wheel is dropped.
  platform_.window_at_point = false;
  input_.OnMouseEvent(WM_MOUSEWHEEL, down, At(150, 260), host_.get(),
                      &renderer_);
  EXPECT_EQ(2u, host_->events.size());
}

TEST_F(OsrInputTest, MouseMessagesMadeFromTouchAreIgnored) {
  // With this extra-info value, both the press and the move send nothing and take no capture.
  platform_.extra_info = static_cast<LPARAM>(0xFF515780);
  Mouse(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 6, 6);
  EXPECT_TRUE(host_->events.empty());
  EXPECT_FALSE(platform_.has_capture);
}

TEST_F(OsrInputTest, WithoutABrowserOnlyTheBookkeepingHappens) {
  // With a null host, capture, leave tracking and release still happen, and the key message sends
  // nothing.
  input_.OnMouseEvent(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5), nullptr,
                      &renderer_);
  EXPECT_TRUE(platform_.has_capture);
  input_.OnMouseEvent(WM_MOUSEMOVE, 0, At(6, 6), nullptr, &renderer_);
  EXPECT_EQ(1, platform_.track_calls);
  input_.OnMouseEvent(WM_LBUTTONUP, 0, At(6, 6), nullptr, &renderer_);
  EXPECT_FALSE(platform_.has_capture);
  input_.OnKeyEvent(WM_KEYDOWN, 'A', 0, nullptr);
  EXPECT_TRUE(host_->events.empty());
}

TEST_F(OsrInputTest, WithoutARendererThereIsNoPopupAndNoTilt) {
  // With a null renderer, the Shift press, move and release send nothing, while a plain press
  // afterwards still sends one event.
  input_.OnMouseEvent(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(5, 5),
                      host_.get(), nullptr);
  input_.OnMouseEvent(WM_MOUSEMOVE, MK_SHIFT, At(9, 9), host_.get(), nullptr);
  input_.OnMouseEvent(WM_LBUTTONUP, 0, At(9, 9), host_.get(), nullptr);
  EXPECT_TRUE(host_->events.empty());
  input_.OnMouseEvent(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5), host_.get(),
                      nullptr);
  EXPECT_EQ(1u, host_->events.size());
}

// Keyboard: message kind, system-key bit and the raw codes.
TEST_F(OsrInputTest, KeyMessagesBecomeKeyEvents) {
  struct Case {
    UINT message;
    cef_key_event_type_t type;
    bool system;
  } cases[] = {
      {WM_KEYDOWN, KEYEVENT_RAWKEYDOWN, false},
      {WM_SYSKEYDOWN, KEYEVENT_RAWKEYDOWN, true},
      {WM_KEYUP, KEYEVENT_KEYUP, false},
      {WM_SYSKEYUP, KEYEVENT_KEYUP, true},
      {WM_CHAR, KEYEVENT_CHAR, false},
      {WM_SYSCHAR, KEYEVENT_CHAR, true},
  };
  // Passed through unchanged as native_key_code; the event type follows the message, and
  // is_system_key is set only for the WM_SYS variants.
  const LPARAM lParam = 0x001E0001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each message is checked by itself against a cleared event list.
    host_->events.clear();
    input_.OnKeyEvent(c.message, 'a', lParam, host_.get());
    ASSERT_EQ(1u, host_->events.size());
    const CefKeyEvent& key = host_->events[0].key;
    EXPECT_EQ(c.type, key.type);
    EXPECT_EQ(c.system, key.is_system_key != 0);
    EXPECT_EQ('a', key.windows_key_code);
    EXPECT_EQ(lParam, key.native_key_code);
    // character is checked only for the character messages.
    if (c.type == KEYEVENT_CHAR)
      EXPECT_EQ(u'a', key.character);
  }
}

// KeyboardModifiers: keys held (high bit), locks on (low bit), and the
// key's own position flags from wParam and the extended bit.
TEST_F(OsrInputTest, KeyboardModifierTable) {
  // Bit 24 of lParam, the extended-key flag of keyboard messages.
  const LPARAM kExtended = 1 << 24;
  // The extended bit marks Enter as the keypad one, but for Left, Home and Delete the keypad copy
  // is the one without it. Number keys, Divide and Clear are keypad whatever the bit, and
  // Separator never is. Shift, Control and Alt gain a side flag with the matching left or right
  // key held, and Windows keys take their side from the key code alone.
  struct Case {
    const char* name;
    std::vector<int> down;
    std::vector<int> toggled;
    WPARAM key;
    LPARAM lParam;
    uint32 expected;
  } cases[] = {
      {"plain", {}, {}, 'A', 0, 0},
      {"shift ctrl alt",
       {VK_SHIFT, VK_CONTROL, VK_MENU},
       {},
       'A',
       0,
       EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN},
      {"locks",
       {},
       {VK_NUMLOCK, VK_CAPITAL},
       'A',
       0,
       EVENTFLAG_NUM_LOCK_ON | EVENTFLAG_CAPS_LOCK_ON},
      {"main enter", {}, {}, VK_RETURN, 0, 0},
      {"keypad enter", {}, {}, VK_RETURN, kExtended, EVENTFLAG_IS_KEY_PAD},
      {"arrow cluster", {}, {}, VK_LEFT, kExtended, 0},
      {"keypad arrow", {}, {}, VK_LEFT, 0, EVENTFLAG_IS_KEY_PAD},
      {"keypad home", {}, {}, VK_HOME, 0, EVENTFLAG_IS_KEY_PAD},
      {"cluster delete", {}, {}, VK_DELETE, kExtended, 0},
      {"numpad 7", {}, {}, VK_NUMPAD7, 0, EVENTFLAG_IS_KEY_PAD},
      {"numpad divide", {}, {}, VK_DIVIDE, kExtended, EVENTFLAG_IS_KEY_PAD},
      {"clear", {}, {}, VK_CLEAR, 0, EVENTFLAG_IS_KEY_PAD},
      {"separator is not keypad", {}, {}, VK_SEPARATOR, 0, 0},
      {"left shift",
       {VK_SHIFT, VK_LSHIFT},
       {},
       VK_SHIFT,
       0,
       EVENTFLAG_SHIFT_DOWN | EVENTFLAG_IS_LEFT},
      {"right shift",
       {VK_SHIFT, VK_RSHIFT},
       {},
       VK_SHIFT,
       0,
       EVENTFLAG_SHIFT_DOWN | EVENTFLAG_IS_RIGHT},
      {"right control",
       {VK_CONTROL, VK_RCONTROL},
       {},
       VK_CONTROL,
       kExtended,
       EVENTFLAG_CONTROL_DOWN | EVENTFLAG_IS_RIGHT},
      {"left alt",
       {VK_MENU, VK_LMENU},
       {},
       VK_MENU,
       0,
       EVENTFLAG_ALT_DOWN | EVENTFLAG_IS_LEFT},
      {"shift released (key up)", {}, {}, VK_SHIFT, 0, 0},
      {"left windows", {}, {}, VK_LWIN, kExtended, EVENTFLAG_IS_LEFT},
      {"right windows", {}, {}, VK_RWIN, kExtended, EVENTFLAG_IS_RIGHT},
  };
  // Each case gets a fresh platform, so held and toggled keys never carry over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInputPlatform platform;
    for (int key : c.down)
      platform.Press(key);
    for (int key : c.toggled)
      platform.Toggle(key);
    EXPECT_EQ(c.expected, KeyboardModifiers(platform, c.key, c.lParam));
  }
}

TEST_F(OsrInputTest, AltGrCharactersLoseControlAndAlt) {
  // With Control, Alt and right Alt held and '@' reported as needing AltGr, the character event
  // carries only EVENTFLAG_ALTGR_DOWN.
  platform_.Press(VK_CONTROL);
  platform_.Press(VK_MENU);
  platform_.Press(VK_RMENU);
  platform_.altgr_characters.insert(L'@');

  input_.OnKeyEvent(WM_CHAR, L'@', 0, host_.get());
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_ALTGR_DOWN),
            host_->events.back().key.modifiers);

  // A key press itself keeps Ctrl+Alt: only characters are retyped.
  input_.OnKeyEvent(WM_KEYDOWN, 'Q', 0, host_.get());
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN),
            host_->events.back().key.modifiers);

  // Left Alt with Control is a shortcut, not AltGr.
  platform_.key_state.erase(VK_RMENU);
  input_.OnKeyEvent(WM_CHAR, L'@', 0, host_.get());
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN),
            host_->events.back().key.modifiers);

  // A character that needs no AltGr keeps its modifiers.
  platform_.Press(VK_RMENU);
  input_.OnKeyEvent(WM_CHAR, L'q', 0, host_.get());
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN),
            host_->events.back().key.modifiers);
}

// Builds one touch point; x and y are in hundredths of a screen pixel, as TOUCHINPUT carries them.
TOUCHINPUT Touch(DWORD id, LONG x, LONG y, DWORD flags) {
  TOUCHINPUT input = {};
  input.dwID = id;
  input.x = x;
  input.y = y;
  input.dwFlags = flags;
  return input;
}

TEST_F(OsrInputTest, TouchPointsBecomeTouchEvents) {
  platform_.client_origin = {100, 100};
  input_.set_device_scale_factor(2.0f);
  // Point 9 has no flags and takes the type of point 8.
  platform_.touch_inputs = {
      Touch(7, 30099, 20050, TOUCHEVENTF_DOWN),
      Touch(8, 20000, 20000, TOUCHEVENTF_MOVE),
      Touch(9, 20000, 20000, 0),  // repeats the previous type
      Touch(10, 20000, 20000, TOUCHEVENTF_UP),
  };
  const LPARAM handle = 0x1234;
  // Returns true when the message is handled here, and the handle is then closed exactly once.
  EXPECT_TRUE(input_.OnTouchEvent(4, handle, host_.get()));

  ASSERT_EQ(4u, host_->events.size());
  const CefTouchEvent& first = host_->events[0].touch;
  EXPECT_EQ(7, first.id);
  // 300.99 screen px -> 300 -> client 200 -> logical 100.
  EXPECT_FLOAT_EQ(100.0f, first.x);
  // y: 20050 -> 200 -> client 100 -> logical 50.
  EXPECT_FLOAT_EQ(50.0f, first.y);
  EXPECT_EQ(CEF_TET_PRESSED, first.type);
  EXPECT_EQ(CEF_POINTER_TYPE_TOUCH, first.pointer_type);
  EXPECT_EQ(CEF_TET_MOVED, host_->events[1].touch.type);
  EXPECT_EQ(CEF_TET_MOVED, host_->events[2].touch.type);
  EXPECT_EQ(CEF_TET_RELEASED, host_->events[3].touch.type);
  EXPECT_EQ(std::vector<LPARAM>{handle}, platform_.closed_touch_handles);
}

TEST_F(OsrInputTest, FirstTouchPointWithoutFlagsIsARelease) {
  // With no earlier point to repeat, a first point without flags is a release.
  platform_.touch_inputs = {Touch(1, 100, 100, 0)};
  EXPECT_TRUE(input_.OnTouchEvent(1, 1, host_.get()));
  ASSERT_EQ(1u, host_->events.size());
  EXPECT_EQ(CEF_TET_RELEASED, host_->events[0].touch.type);
}

TEST_F(OsrInputTest, TouchMessagesTheTranslationCannotTakeGoToTheDefault) {
  // 17 points are refused even though the fake could supply them, and a failed read is refused
  // too; both return false.
  platform_.touch_inputs.assign(17, Touch(1, 100, 100, TOUCHEVENTF_DOWN));
  EXPECT_FALSE(input_.OnTouchEvent(17, 1, host_.get()));

  platform_.touch_read_fails = true;
  EXPECT_FALSE(input_.OnTouchEvent(2, 1, host_.get()));

  EXPECT_TRUE(host_->events.empty());
  // The handle stays for the default processing to close.
  EXPECT_TRUE(platform_.closed_touch_handles.empty());
}

TEST_F(OsrInputTest, OnOlderSystemsTouchOutsideTheClientAreaStopsTheMessage) {
  // When a hit test is needed and the point hits the client area, the touch is sent and handle 1
  // is closed.
  platform_.touch_needs_hit_test = true;
  platform_.touch_inputs = {Touch(1, 100, 100, TOUCHEVENTF_DOWN)};
  EXPECT_TRUE(input_.OnTouchEvent(1, 1, host_.get()));
  EXPECT_EQ(1u, host_->events.size());

  platform_.client_hit = false;
  // A miss returns false, sends nothing and leaves handle 2 open.
  EXPECT_FALSE(input_.OnTouchEvent(1, 2, host_.get()));
  EXPECT_EQ(1u, host_->events.size());
  EXPECT_EQ(std::vector<LPARAM>{1}, platform_.closed_touch_handles);
}

}  // namespace
}  // namespace client
