/*
 * Tests a views-based top-level window on Windows with Google Test. Each test opens a window whose
 * contents a callback builds, drives it with Win32 messages or posted keys, and checks the string
 * log kept by one delegate object. Recorder is the delegate for the window, buttons, textfields
 * and menus at once, so a single ordered events vector shows the order in which the framework
 * calls each hook. Open stores the build callback before creating the window, because
 * OnWindowCreated runs it. FindControl finds native child HWNDs so tests can send messages
 * straight to a control.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "include/views/cef_label_button.h"
#include "include/views/cef_menu_button.h"
#include "include/views/cef_textfield.h"
#include "include/views/cef_window.h"
#include "views_test_util.h"

namespace {

using viewstest::PostKey;
using viewstest::Pump;
using viewstest::PumpUntil;

// Delegate of every view in the test windows; records what it hears.
class Recorder : public CefWindowDelegate,
                 public CefMenuButtonDelegate,
                 public CefTextfieldDelegate,
                 public CefMenuModelDelegate {
 public:
  // Every hook appends one line here, and tests compare slices of it, so these exact strings are
  // part of each test's expectations.
  std::vector<std::string> events;
  // Runs inside OnWindowCreated before SetBounds and Show, so any views it adds exist by the time
  // the window appears.
  std::function<void(CefRefPtr<CefWindow>)> build;
  bool allow_close = true;
  // The window's OnKeyEvent returns true only for this code. With the default 0, only a key whose
  // code is 0 would be taken.
  int consume_window_key = 0;  // a key code the window delegate takes
  // Holding the lock keeps the menu button showing pressed; tests set this to null to release it.
  CefRefPtr<CefMenuButtonPressedLock> kept_lock;
  // Set on creation and cleared on destruction, so TearDown and the submenu hooks can tell whether
  // a window is still open.
  CefRefPtr<CefWindow> window;

  void OnWindowCreated(CefRefPtr<CefWindow> w) override {
    window = w;
    events.push_back("OnWindowCreated");
    if (build)
      build(w);
    // Fixed bounds of 500x300 at (50,50) keep layout results and mouse coordinates predictable
    // from test to test.
    w->SetBounds(CefRect(50, 50, 500, 300));
    w->Show();
  }
  void OnWindowDestroyed(CefRefPtr<CefWindow> w) override {
    events.push_back("OnWindowDestroyed");
    window = nullptr;
  }
  bool CanClose(CefRefPtr<CefWindow> w) override {
    events.push_back(std::string("CanClose ") + (allow_close ? "yes" : "no"));
    return allow_close;
  }
  bool OnAccelerator(CefRefPtr<CefWindow> w, int command_id) override {
    events.push_back("OnAccelerator " + std::to_string(command_id));
    return true;
  }
  bool OnKeyEvent(CefRefPtr<CefWindow> w, const CefKeyEvent& event) override {
    // Only raw key-downs are logged. Other types return false and pass on, so each key press
    // yields one "Window key" line.
    if (event.type != KEYEVENT_RAWKEYDOWN)
      return false;
    events.push_back("Window key " + std::to_string(event.windows_key_code) +
                     ((event.modifiers & EVENTFLAG_ALT_DOWN) ? " alt" : ""));
    // Returning true stops the key before accelerators, as the consume_window_key case in
    // KeysReachFieldThenWindowThenAccelerators checks.
    return event.windows_key_code == consume_window_key;
  }
  void OnFocus(CefRefPtr<CefView> view) override {
    events.push_back("OnFocus " + std::to_string(view->GetID()));
  }
  void OnBlur(CefRefPtr<CefView> view) override {
    events.push_back("OnBlur " + std::to_string(view->GetID()));
  }
  void OnButtonPressed(CefRefPtr<CefButton> button) override {
    events.push_back("Pressed " + std::to_string(button->GetID()));
  }
  void OnMenuButtonPressed(CefRefPtr<CefMenuButton> button,
                           const CefPoint& screen_point,
                           CefRefPtr<CefMenuButtonPressedLock> lock) override {
    events.push_back("MenuPressed " + std::to_string(button->GetID()));
    kept_lock = lock;
  }
  bool OnKeyEvent(CefRefPtr<CefTextfield> field,
                  const CefKeyEvent& event) override {
    // Only raw key-downs are logged; the field's delegate takes just Enter, so other keys go on to
    // the window and to the field's own editing.
    if (event.type != KEYEVENT_RAWKEYDOWN)
      return false;
    events.push_back("Field key " + std::to_string(event.windows_key_code));
    return event.windows_key_code == VK_RETURN;
  }
  void ExecuteCommand(CefRefPtr<CefMenuModel> model,
                      int command_id,
                      int event_flags) override {
    events.push_back("Command " + std::to_string(command_id));
  }
  void UnhandledOpenSubmenu(CefRefPtr<CefMenuModel> model,
                            bool is_rtl) override {
    events.push_back("UnhandledOpenSubmenu");
    // Cancelling the menu ends the menu loop, so a ShowMenu call that hits this hook returns with
    // no command run.
    if (window)
      window->CancelMenu();
  }
  void UnhandledCloseSubmenu(CefRefPtr<CefMenuModel> model,
                             bool is_rtl) override {
    events.push_back("UnhandledCloseSubmenu");
    if (window)
      window->CancelMenu();
  }
  void MenuClosed(CefRefPtr<CefMenuModel> model) override {
    events.push_back("MenuClosed");
  }

  // Events from |from| on, those that start with |prefix|.
  std::vector<std::string> Since(size_t from, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (size_t i = from; i < events.size(); ++i) {
      // This is a prefix test: an empty prefix matches every event, and "On" matches "OnBlur 7"
      // but not "Pressed 3".
      if (events[i].compare(0, prefix.size(), prefix) == 0)
        out.push_back(events[i]);
    }
    return out;
  }

  IMPLEMENT_REFCOUNTING(Recorder);
};

// Walks all descendants of top and returns the first whose class name matches case-insensitively
// and, when text is non-null, whose caption matches exactly; returns nullptr if none does. Names
// and captions are truncated to 63 characters before the comparison.
HWND FindControl(HWND top, const wchar_t* cls, const wchar_t* text) {
  struct Search {
    const wchar_t* cls;
    const wchar_t* text;
    HWND found;
  } search = {cls, text, nullptr};
  ::EnumChildWindows(
      top,
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {}, caption[64] = {};
        ::GetClassNameW(hwnd, name, 64);
        ::GetWindowTextW(hwnd, caption, 64);
        if (_wcsicmp(name, s->cls) == 0 &&
            (!s->text || wcscmp(caption, s->text) == 0)) {
          s->found = hwnd;
          // FALSE stops the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ViewsWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Forces allow_close so that a test which left closing vetoed still destroys its window. The
    // pump lets destruction finish before the fixture goes away.
    if (recorder_->window) {
      recorder_->allow_close = true;
      recorder_->window->Close();
    }
    Pump(50);
  }

  CefRefPtr<CefWindow> Open(std::function<void(CefRefPtr<CefWindow>)> build) {
    // The callback must be in place before CreateTopLevelWindow, since OnWindowCreated calls it.
    // The 100 ms pump lets the window build and show.
    recorder_->build = std::move(build);
    CefRefPtr<CefWindow> window = CefWindow::CreateTopLevelWindow(recorder_);
    Pump(100);
    return window;
  }

  CefRefPtr<Recorder> recorder_ = new Recorder();
};

TEST_F(ViewsWindowTest, CloseAsksCanCloseAndDestroysOnce) {
  CefRefPtr<CefWindow> window = Open(nullptr);
  ASSERT_TRUE(window);
  HWND hwnd = window->GetWindowHandle();
  ASSERT_TRUE(::IsWindow(hwnd));
  EXPECT_TRUE(::IsWindowVisible(hwnd));

  // Both the API Close and the native close message must consult CanClose and leave the window
  // alive when it says no.
  recorder_->allow_close = false;
  window->Close();
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);  // the close box
  Pump(50);
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_FALSE(window->IsClosed());
  EXPECT_EQ((std::vector<std::string>{"OnWindowCreated", "CanClose no",
                                      "CanClose no"}),
            recorder_->events);

  recorder_->allow_close = true;
  window->Close();
  Pump(50);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(window->IsClosed());
  // Closing again is a no-op: the delegate hears of the end only once.
  window->Close();
  Pump(50);
  EXPECT_EQ(
      (std::vector<std::string>{"OnWindowCreated", "CanClose no", "CanClose no",
                                "CanClose yes", "OnWindowDestroyed"}),
      recorder_->events);
  // The test's reference keeps the object alive, but it no longer reports itself valid once
  // destroyed.
  EXPECT_FALSE(window->IsValid());
}

TEST_F(ViewsWindowTest, ViewsKeptByTheApplicationOutliveTheirWindow) {
  CefRefPtr<CefLabelButton> button;
  CefRefPtr<CefWindow> window = Open([&](CefRefPtr<CefWindow> w) {
    button = CefLabelButton::CreateLabelButton(recorder_, "Kept");
    w->AddChildView(button);
  });
  ASSERT_TRUE(window);
  window->Close();
  // Dropping this reference leaves the button held only by the test's own pointer.
  window = nullptr;
  Pump(100);
  // The window is gone; the button is not in one and says so.
  EXPECT_FALSE(button->GetWindow());
  EXPECT_FALSE(button->GetParentView());
  EXPECT_FALSE(button->IsDrawn());
  EXPECT_FALSE(button->IsValid());
  // Calls on a detached view must not crash, and its text still reads back.
  button->RequestFocus();
  button->SetText("Still here");
  EXPECT_EQ("Still here", button->GetText().ToString());
}

// Expected order: field 7, then A 3, skipping B 4 because it is not focusable, then C 5, then
// wrapping back to field 7.
TEST_F(ViewsWindowTest, TabMovesFocusInTreeOrderOverFocusableViews) {
  CefRefPtr<CefTextfield> field;
  CefRefPtr<CefLabelButton> a, b, c;
  CefRefPtr<CefWindow> window = Open([&](CefRefPtr<CefWindow> w) {
    CefBoxLayoutSettings row;
    row.horizontal = true;
    w->SetToBoxLayout(row);
    field = CefTextfield::CreateTextfield(recorder_);
    field->SetID(7);
    a = CefLabelButton::CreateLabelButton(recorder_, "A");
    a->SetID(3);
    b = CefLabelButton::CreateLabelButton(recorder_, "B");
    b->SetID(4);
    b->SetFocusable(false);
    c = CefLabelButton::CreateLabelButton(recorder_, "C");
    c->SetID(5);
    w->AddChildView(field);
    w->AddChildView(a);
    w->AddChildView(b);
    w->AddChildView(c);
  });
  ASSERT_TRUE(window);
  field->RequestFocus();
  ASSERT_TRUE(
      PumpUntil([&] { return !recorder_->Since(0, "OnFocus").empty(); }));
  const size_t start = recorder_->events.size();
  for (int i = 0; i < 3; ++i) {
    // GetFocus is read on each pass because the native focus moves with every Tab.
    PostKey(::GetFocus(), VK_TAB);
    Pump(100);
  }
  EXPECT_EQ((std::vector<std::string>{"OnBlur 7", "OnFocus 3", "OnBlur 3",
                                      "OnFocus 5", "OnBlur 5", "OnFocus 7"}),
            recorder_->Since(start, "On"));

  // Shift+Tab goes back, wrapping.
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit marks Shift as down in this thread's keyboard state, so the posted Tab reads as
  // Shift+Tab.
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  const size_t back = recorder_->events.size();
  PostKey(::GetFocus(), VK_TAB);
  Pump(100);
  // Clearing the bit keeps later keys in the test unshifted.
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  EXPECT_EQ((std::vector<std::string>{"OnBlur 7", "OnFocus 5"}),
            recorder_->Since(back, "On"));

  // A view that stops being focusable gives the focus up.
  const size_t drop = recorder_->events.size();
  // C (ID 5) holds the focus at this point, after Shift+Tab moved it there from the field.
  c->SetFocusable(false);
  Pump(100);
  EXPECT_EQ((std::vector<std::string>{"OnBlur 5"}),
            recorder_->Since(drop, "On"));
}

TEST_F(ViewsWindowTest, ButtonStatesFollowMouseAndEnabledState) {
  CefRefPtr<CefLabelButton> button;
  CefRefPtr<CefPanel> panel;
  CefRefPtr<CefWindow> window = Open([&](CefRefPtr<CefWindow> w) {
    w->SetToBoxLayout(CefBoxLayoutSettings());
    panel = CefPanel::CreatePanel(nullptr);
    button = CefLabelButton::CreateLabelButton(recorder_, "Push");
    button->SetID(3);
    button->SetInkDropEnabled(true);
    panel->AddChildView(button);
    w->AddChildView(panel);
  });
  ASSERT_TRUE(window);
  HWND hwnd =
      FindControl(window->GetWindowHandle(), L"Kovrel_ViewsButton", L"Push");
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(CEF_BUTTON_STATE_NORMAL, button->GetState());

  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  // SendMessageW runs synchronously, so the state can be checked right away with no pump.
  EXPECT_EQ(CEF_BUTTON_STATE_HOVERED, button->GetState());
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(CEF_BUTTON_STATE_PRESSED, button->GetState());
  // Dragged off the button it no longer shows pressed; released there it
  // does not press.
  ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-50, -50));
  EXPECT_EQ(CEF_BUTTON_STATE_HOVERED, button->GetState());
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));
  // Releasing the mouse off the button runs no press.
  EXPECT_TRUE(recorder_->Since(0, "Pressed").empty());

  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ((std::vector<std::string>{"Pressed 3"}),
            recorder_->Since(0, "Pressed"));
  // Space presses a focused button too.
  ::SendMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 1);
  // The mouse press plus the Space key make two presses.
  EXPECT_EQ(2u, recorder_->Since(0, "Pressed").size());

  // Disabled through its parent: shown disabled, presses ignored.
  panel->SetEnabled(false);
  EXPECT_EQ(CEF_BUTTON_STATE_DISABLED, button->GetState());
  // The native control is disabled along with the view.
  EXPECT_FALSE(::IsWindowEnabled(hwnd));
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ::SendMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(2u, recorder_->Since(0, "Pressed").size());
  panel->SetEnabled(true);
  // Checked as not disabled rather than normal, since the state after re-enabling may also be
  // hovered.
  EXPECT_NE(CEF_BUTTON_STATE_DISABLED, button->GetState());
  EXPECT_TRUE(::IsWindowEnabled(hwnd));
}

TEST_F(ViewsWindowTest, MenuButtonStaysPressedWhileItsLockIsHeld) {
  CefRefPtr<CefMenuButton> button;
  CefRefPtr<CefWindow> window = Open([&](CefRefPtr<CefWindow> w) {
    // The ampersand marks the mnemonic, and the native caption is looked up as "Tools" below.
    button = CefMenuButton::CreateMenuButton(recorder_, "&Tools");
    button->SetID(9);
    w->AddChildView(button);
  });
  ASSERT_TRUE(window);
  ::SetCursorPos(0, 0);
  button->TriggerMenu();
  EXPECT_EQ((std::vector<std::string>{"MenuPressed 9"}),
            recorder_->Since(0, "MenuPressed"));
  EXPECT_EQ(CEF_BUTTON_STATE_PRESSED, button->GetState());
  // Releasing the only held lock ends the pressed look.
  recorder_->kept_lock = nullptr;
  EXPECT_NE(CEF_BUTTON_STATE_PRESSED, button->GetState());

  // Alt and the label's mnemonic press it as well.
  HWND hwnd =
      FindControl(window->GetWindowHandle(), L"Kovrel_ViewsButton", L"Tools");
  ASSERT_TRUE(hwnd);
  // The true flag posts the key with Alt, as "Window key 88 alt" in the key test shows, so this
  // sends Alt+T.
  PostKey(hwnd, 'T', true);
  Pump(100);
  EXPECT_EQ(2u, recorder_->Since(0, "MenuPressed").size());
  // Releases the lock from the second press.
  recorder_->kept_lock = nullptr;
}

TEST_F(ViewsWindowTest, KeysReachFieldThenWindowThenAccelerators) {
  CefRefPtr<CefTextfield> field;
  CefRefPtr<CefWindow> window = Open([&](CefRefPtr<CefWindow> w) {
    field = CefTextfield::CreateTextfield(recorder_);
    field->SetID(7);
    w->AddChildView(field);
    // Registers command 32500 on Alt+X; the last flag is the one matching the Alt key posted
    // below.
    w->SetAccelerator(32500, 'X', false, false, true);
  });
  ASSERT_TRUE(window);
  field->RequestFocus();
  Pump(100);
  HWND edit = FindControl(window->GetWindowHandle(), L"Edit", nullptr);
  ASSERT_TRUE(edit);

  size_t start = recorder_->events.size();
  PostKey(edit, 'X', true);
  Pump(100);
  // 88 is the key code of 'X'. The field sees the key first, then the window, then the
  // accelerator.
  EXPECT_EQ((std::vector<std::string>{"Field key 88", "Window key 88 alt",
                                      "OnAccelerator 32500"}),
            recorder_->Since(start));

  // A key the window delegate takes goes no further.
  recorder_->consume_window_key = 'X';
  start = recorder_->events.size();
  PostKey(edit, 'X', true);
  Pump(100);
  EXPECT_EQ((std::vector<std::string>{"Field key 88", "Window key 88 alt"}),
            recorder_->Since(start));
  recorder_->consume_window_key = 0;

  // Other keys are no accelerator, and reach the field's own editing.
  start = recorder_->events.size();
  PostKey(edit, 'Y', true);
  // Posted without Alt or Shift, K types a lowercase "k" into the field, while Alt+Y matches no
  // accelerator.
  PostKey(edit, 'K');
  Pump(100);
  EXPECT_TRUE(recorder_->Since(start, "OnAccelerator").empty());
  EXPECT_EQ("k", field->GetText().ToString());

  // Enter, taken by the field's delegate, never reaches the window.
  start = recorder_->events.size();
  PostKey(edit, VK_RETURN);
  Pump(100);
  // 13 is VK_RETURN; the field's delegate returns true for it, so no window line follows.
  EXPECT_EQ((std::vector<std::string>{"Field key 13"}),
            recorder_->Since(start));

  // Once removed, the accelerator is gone.
  window->RemoveAccelerator(32500);
  start = recorder_->events.size();
  PostKey(edit, 'X', true);
  Pump(100);
  EXPECT_TRUE(recorder_->Since(start, "OnAccelerator").empty());
}

TEST_F(ViewsWindowTest, MenusRunCommandsByMnemonicAndReportSideMoves) {
  CefRefPtr<CefWindow> window = Open(nullptr);
  ASSERT_TRUE(window);
  HWND hwnd = window->GetWindowHandle();
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(recorder_);
  model->AddItem(1, "&First");
  model->AddItem(2, "&Second");
  model->SetAccelerator(2, 'S', false, true, false);
  // A stuck menu ends the test instead of hanging it.
  const UINT_PTR timer = ::SetTimer(
      nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });

  size_t start = recorder_->events.size();
  // The key waits in the queue until ShowMenu's menu loop reads it; 'S' is the mnemonic of
  // "&Second", so command 2 runs after the menu closes.
  PostKey(hwnd, 'S');
  window->ShowMenu(model, CefPoint(100, 100), CEF_MENU_ANCHOR_TOPLEFT);
  EXPECT_EQ((std::vector<std::string>{"MenuClosed", "Command 2"}),
            recorder_->Since(start));

  // Right on an item that opens nothing asks for the next menu.
  start = recorder_->events.size();
  // Right on the first item, which opens nothing, reaches UnhandledCloseSubmenu here; Recorder
  // then cancels the menu, so no command runs.
  PostKey(hwnd, VK_RIGHT);
  window->ShowMenu(model, CefPoint(100, 100), CEF_MENU_ANCHOR_TOPLEFT);
  EXPECT_EQ((std::vector<std::string>{"UnhandledCloseSubmenu", "MenuClosed"}),
            recorder_->Since(start));
  ::KillTimer(nullptr, timer);
}

// Keys typed once a menu is open and waiting (a timer posts them from
// inside the menu's loop).
HWND g_menu_keys_target = nullptr;
// Globals, because a timer callback gets no user data to carry the keys.
std::vector<WPARAM> g_menu_keys;

// Kills its own timer first so it fires once. It runs inside the menu's loop, so the keys arrive
// only after the menu is open.
void CALLBACK TypeMenuKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  for (WPARAM key : g_menu_keys)
    PostKey(g_menu_keys_target, key);
}

TEST_F(ViewsWindowTest, AMenuOpenedFromTheKeyboardStartsOnItsFirstItem) {
  CefRefPtr<CefWindow> window = Open(nullptr);
  ASSERT_TRUE(window);
  g_menu_keys_target = window->GetWindowHandle();
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(recorder_);
  model->AddItem(1, "&First");
  model->AddItem(2, "&Second");
  model->AddItem(3, "&Third");
  // A stuck menu is ended after 5 s instead of hanging the test.
  const UINT_PTR stuck = ::SetTimer(
      nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });

  // Return alone runs the first item; Down moves the highlight on from it.
  const struct {
    std::vector<WPARAM> keys;
    // Down, Down, Up moves 1 to 2 to 3 to 2, so Return runs command 2.
    const char* command;
  } cases[] = {
      {{VK_RETURN}, "Command 1"},
      {{VK_DOWN, VK_RETURN}, "Command 2"},
      {{VK_DOWN, VK_DOWN, VK_UP, VK_RETURN}, "Command 2"},
  };
  for (const auto& c : cases) {
    g_menu_keys = c.keys;
    const size_t start = recorder_->events.size();
    ::SetTimer(nullptr, 0, 400, &TypeMenuKeys);
    window->ShowMenu(model, CefPoint(100, 100), CEF_MENU_ANCHOR_TOPLEFT);
    EXPECT_EQ((std::vector<std::string>{"MenuClosed", c.command}),
              recorder_->Since(start))
        << c.keys.size() << " keys";
  }
  ::KillTimer(nullptr, stuck);
  // The highlight was the menu's own: no arrow is left for the window.
  const size_t start = recorder_->events.size();
  // Pumps any keys left over from the menu so that stray arrows would show as window keys.
  Pump(200);
  EXPECT_TRUE(recorder_->Since(start, "Window key").empty());
}

TEST_F(ViewsWindowTest, ViewsKnowTheirWindowAndPlace) {
  CefRefPtr<CefPanel> panel;
  CefRefPtr<CefLabelButton> button;
  CefRefPtr<CefWindow> window = Open([&](CefRefPtr<CefWindow> w) {
    w->SetID(1);
    CefBoxLayoutSettings column;
    // Window border of 10 down and 20 across. The panel adds 5 across and no vertical inset, so
    // the button's origin is (20+5, 10+0) = (25, 10).
    column.inside_border_vertical_spacing = 10;
    column.inside_border_horizontal_spacing = 20;
    w->SetToBoxLayout(column);
    panel = CefPanel::CreatePanel(nullptr);
    CefBoxLayoutSettings row;
    row.horizontal = true;
    row.inside_border_horizontal_spacing = 5;
    panel->SetToBoxLayout(row);
    button = CefLabelButton::CreateLabelButton(recorder_, "Go");
    button->SetID(3);
    panel->AddChildView(button);
    w->AddChildView(panel);
  });
  ASSERT_TRUE(window);
  window->Layout();
  EXPECT_TRUE(window->GetViewForID(3)->IsSame(button));
  // The window itself has ID 1, so the lookup by ID returns the window.
  EXPECT_TRUE(window->GetViewForID(1)->IsSame(window));
  ASSERT_TRUE(button->GetWindow());
  EXPECT_TRUE(button->GetWindow()->IsSame(window));
  EXPECT_TRUE(button->IsDrawn());
  CefPoint origin;
  // The point starts at (0, 0), the button's own origin, and is converted in place.
  ASSERT_TRUE(button->ConvertPointToWindow(origin));
  EXPECT_EQ(CefPoint(25, 10), origin);
  // Screen coordinates are the client area's plus the window point.
  CefPoint screen;
  ASSERT_TRUE(button->ConvertPointToScreen(screen));
  const CefRect client = window->GetClientAreaBoundsInScreen();
  // For example, a client area at (300, 200) puts the button at (325, 210) on screen.
  EXPECT_EQ(CefPoint(client.x + 25, client.y + 10), screen);
  // The window's display holds it.
  CefRefPtr<CefDisplay> display = window->GetDisplay();
  ASSERT_TRUE(display);
  EXPECT_FALSE(display->GetWorkArea().IsEmpty());
  EXPECT_GT(display->GetDeviceScaleFactor(), 0.0f);

  panel->SetVisible(false);
  // Hiding the panel hides its descendants, so the button is no longer drawn.
  EXPECT_FALSE(button->IsDrawn());
  // Pumps so the native child's visibility catches up with the view.
  Pump(100);
  HWND hwnd =
      FindControl(window->GetWindowHandle(), L"Kovrel_ViewsButton", L"Go");
  ASSERT_TRUE(hwnd);
  EXPECT_FALSE(::IsWindowVisible(hwnd));
}

}  // namespace
