// What a Views window does with the framework's callbacks, against fake
// views: buttons, commands and keys reach the browser or the owner, the
// window is placed and filled as its owner asks, and nothing happens once
// the window is gone.

#include "tests/kovrel/browser/views_window.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/base/cef_logging.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"
#include "tests/unittests/kovrel/views_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowserView;
using fakes::FakeLabelButton;
using fakes::FakeMenuButton;
using fakes::FakeTextfield;
using fakes::FakeWindow;

// A browser that remembers how it was asked to navigate.
class NavigatingBrowser : public fakes::FakeBrowser {
 public:
  // Passes browser id 7 and a start URL to FakeBrowser; these tests only check the navigation
  // calls recorded below.
  NavigatingBrowser() : FakeBrowser(7, "kovrel://index.html") {}

  // Names of the navigation calls in order; other browser calls still go to FakeBrowser's own
  // records.
  std::vector<std::string> navigations;

  void GoBack() override { navigations.push_back("GoBack"); }
  void GoForward() override { navigations.push_back("GoForward"); }
  void Reload() override { navigations.push_back("Reload"); }
  void StopLoad() override { navigations.push_back("StopLoad"); }
};

// Tests set the first group of fields before Open so the window reads them as it is created; the
// counters record each callback the window makes to its owner.
class RecordingDelegate : public ViewsWindowDelegate {
 public:
  bool has_controls = false;
  bool hosts_extension = false;
  bool starts_hidden = false;
  CefRefPtr<CefWindow> parent_window;
  CefRect initial_bounds;

  int ready = 0;
  int gone = 0;
  int activated = 0;
  int exits = 0;
  std::vector<int> test_commands;
  int extension_windows = 0;

  bool HasControls() override { return has_controls; }
  bool HostsExtension() override { return hosts_extension; }
  bool StartsHidden() override { return starts_hidden; }
  CefRefPtr<CefWindow> ParentWindow() override { return parent_window; }
  CefRect InitialBounds() override { return initial_bounds; }
  CefRefPtr<ImageCache> Images() override { return nullptr; }
  void OnWindowReady(CefRefPtr<ViewsWindow>) override { ++ready; }
  void OnWindowGone(CefRefPtr<ViewsWindow>) override { ++gone; }
  void OnWindowActivated(CefRefPtr<ViewsWindow>) override { ++activated; }
  // Popups are given this same delegate, so their callbacks land in the same counters.
  ViewsWindowDelegate* PopupDelegate(CefRefPtr<CefClient>) override {
    return this;
  }
  void OpenExtensionWindow(CefRefPtr<CefExtension>,
                           const CefRect&,
                           CefRefPtr<CefWindow>,
                           const base::Closure&) override {
    ++extension_windows;
  }
  void RunTestCommand(int command_id) override {
    test_commands.push_back(command_id);
  }
  void ExitApplication() override { ++exits; }
};

// Only the type and Windows key code are set; tests that need modifiers add them to the returned
// event.
CefKeyEvent Key(cef_key_event_type_t type, int key_code) {
  CefKeyEvent event;
  event.type = type;
  event.windows_key_code = key_code;
  return event;
}

class ViewsWindowTest : public testing::Test {
 protected:
  // browser_view_ wraps browser_, so button and key handling reach the NavigatingBrowser; the
  // view's id is set before any window exists.
  ViewsWindowTest()
      : browser_(new NavigatingBrowser()),
        browser_view_(new FakeBrowserView(browser_.get())),
        window_(new FakeWindow()) {
    browser_view_->id = 2;
  }

  // A window as the framework makes it: constructed, then created.
  CefRefPtr<ViewsWindow> Open() {
    CefRefPtr<ViewsWindow> views_window =
        new ViewsWindow(&delegate_, browser_view_.get());
    views_window->OnWindowCreated(window_.get());
    return views_window;
  }

  // The window under test gets a raw pointer to this member, which outlives each test's
  // ViewsWindow because locals of the test body are destroyed before the fixture.
  RecordingDelegate delegate_;
  CefRefPtr<NavigatingBrowser> browser_;
  CefRefPtr<FakeBrowserView> browser_view_;
  CefRefPtr<FakeWindow> window_;
};

struct ButtonCase {
  int view_id;
  const char* navigation;  // null: none
};

class ViewsWindowButtonTest : public ViewsWindowTest,
                              public testing::WithParamInterface<ButtonCase> {};

TEST_P(ViewsWindowButtonTest, NavigationButtonsDriveTheBrowser) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // A fresh label button with only an id set is all the window gets to go on.
  views_window->OnButtonPressed(new FakeLabelButton(GetParam().view_id));
  if (GetParam().navigation) {
    EXPECT_EQ(std::vector<std::string>{GetParam().navigation},
              browser_->navigations);
  } else {
    EXPECT_TRUE(browser_->navigations.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ViewsWindowButtonTest,
                         testing::Values(ButtonCase{3, "GoBack"},
                                         ButtonCase{4, "GoForward"},
                                         ButtonCase{5, "StopLoad"},
                                         ButtonCase{6, "Reload"},
                                         ButtonCase{7, nullptr},
                                         ButtonCase{8, nullptr},
                                         ButtonCase{9, nullptr},
                                         ButtonCase{20, nullptr}));

TEST_F(ViewsWindowTest, ButtonsWithoutABrowserDoNothing) {
  // With the view's browser gone, a Back press must reach nothing rather than the old browser.
  browser_view_->browser = nullptr;
  CefRefPtr<ViewsWindow> views_window = Open();
  views_window->OnButtonPressed(new FakeLabelButton(3));
  EXPECT_TRUE(browser_->navigations.empty());
}

struct CommandCase {
  int command_id;
  int exits;
  bool test_command;
};

class ViewsWindowCommandTest : public ViewsWindowTest,
                               public testing::WithParamInterface<CommandCase> {
};

TEST_P(ViewsWindowCommandTest, ExitAndTestCommandsGoToTheOwner) {
  CefRefPtr<ViewsWindow> views_window = Open();
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(nullptr);
  const std::vector<int> expected_tests =
      GetParam().test_command ? std::vector<int>{GetParam().command_id}
                              : std::vector<int>();

  // The button's menu and the menu bar's menus do the same.
  views_window->ExecuteCommand(model, GetParam().command_id, 0);
  EXPECT_EQ(GetParam().exits, delegate_.exits);
  EXPECT_EQ(expected_tests, delegate_.test_commands);

  // Both counters are reset so the menu-bar path is judged on its own, not on the sum of both
  // paths.
  delegate_.exits = 0;
  delegate_.test_commands.clear();
  views_window->RunMenuBarCommand(model, GetParam().command_id, 0);
  EXPECT_EQ(GetParam().exits, delegate_.exits);
  EXPECT_EQ(expected_tests, delegate_.test_commands);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ViewsWindowCommandTest,
                         testing::Values(CommandCase{32500, 1, false},
                                         CommandCase{32700, 0, true},
                                         CommandCase{32702, 0, true},
                                         CommandCase{32715, 0, true},
                                         CommandCase{32717, 0, true},
                                         CommandCase{32718, 0, false},
                                         CommandCase{32699, 0, false},
                                         CommandCase{105, 0, false},
                                         CommandCase{0, 0, false}));

TEST_F(ViewsWindowTest, OnlyTheExitAcceleratorIsHandled) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // A test-command id arriving as an accelerator returns false and runs nothing; only the exit id,
  // 32500, is handled and returns true.
  EXPECT_FALSE(views_window->OnAccelerator(window_.get(), 32702));
  EXPECT_EQ(0, delegate_.exits);
  EXPECT_TRUE(delegate_.test_commands.empty());
  EXPECT_TRUE(views_window->OnAccelerator(window_.get(), 32500));
  EXPECT_EQ(1, delegate_.exits);
}

struct BoundsCase {
  CefRect initial;
  bool centred;
  CefRect expected;  // the centred size, or the bounds set
};

class ViewsWindowBoundsTest : public ViewsWindowTest,
                              public testing::WithParamInterface<BoundsCase> {};

// Going by the rows, a full rectangle is set as bounds; a size with no position is centred; a
// position with no size keeps the position and takes 800 x 600; a size missing either side, such
// as 500 x 0, counts as none and centres 800 x 600.
TEST_P(ViewsWindowBoundsTest, PlacesTheWindowAsItsOwnerAsks) {
  delegate_.initial_bounds = GetParam().initial;
  CefRefPtr<ViewsWindow> views_window = Open();
  const CefRect& expected = GetParam().expected;
  if (GetParam().centred) {
    ASSERT_EQ(1u, window_->centered_sizes.size());
    EXPECT_EQ(CefSize(expected.width, expected.height),
              window_->centered_sizes[0]);
    EXPECT_TRUE(window_->set_bounds.empty());
  } else {
    EXPECT_TRUE(window_->centered_sizes.empty());
    ASSERT_EQ(1u, window_->set_bounds.size());
    EXPECT_EQ(expected, window_->set_bounds[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ViewsWindowBoundsTest,
    testing::Values(
        // Nothing asked for: 800 x 600 in the middle of the screen.
        BoundsCase{CefRect(), true, CefRect(0, 0, 800, 600)},
        BoundsCase{CefRect(0, 0, 1024, 768), true, CefRect(0, 0, 1024, 768)},
        BoundsCase{CefRect(10, 10, 300, 200), false, CefRect(10, 10, 300, 200)},
        // A position without a size keeps the position.
        BoundsCase{CefRect(40, 0, 0, 0), false, CefRect(40, 0, 800, 600)},
        BoundsCase{CefRect(0, 0, 500, 0), true, CefRect(0, 0, 800, 600)}));

TEST_F(ViewsWindowTest, WithoutControlsTheBrowserFillsTheWindow) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // The window takes id 1, and the browser view is its only child, filling it.
  EXPECT_EQ(1, window_->id);
  EXPECT_EQ(1, delegate_.ready);
  EXPECT_TRUE(window_->fill_layout);
  ASSERT_EQ(1u, window_->children.size());
  EXPECT_EQ(browser_view_.get(), window_->children[0].get());
  // Laid out before it is shown, so the page starts at its real size.
  EXPECT_EQ(std::vector<std::string>{"Layout"}, window_->calls);
  // The 100 x 100 minimum applies only to the window itself; any other view, such as the browser
  // view, gets an empty size.
  EXPECT_EQ(CefSize(100, 100), views_window->minimum_window_size());
  EXPECT_EQ(CefSize(100, 100), views_window->GetMinimumSize(window_.get()));
  EXPECT_EQ(CefSize(), views_window->GetMinimumSize(browser_view_.get()));
  // Shown, with the page taking the keyboard.
  EXPECT_EQ(1, window_->shows);
  EXPECT_EQ(1, browser_view_->focus_requests);
  EXPECT_FALSE(views_window->frameless());
  EXPECT_TRUE(views_window->CanResize(window_.get()));
}

TEST_F(ViewsWindowTest, AHiddenStartShowsNothing) {
  delegate_.starts_hidden = true;
  Open();
  // Neither shown nor focused; ready is still reported, since only Show and focus are skipped.
  EXPECT_EQ(0, window_->shows);
  EXPECT_EQ(0, browser_view_->focus_requests);
}

TEST_F(ViewsWindowTest, AnExtensionWindowIsFramelessFixedAndTransient) {
  delegate_.hosts_extension = true;
  CefRefPtr<ViewsWindow> views_window = Open();
  EXPECT_TRUE(views_window->frameless());
  EXPECT_TRUE(views_window->IsFrameless(window_.get()));
  EXPECT_FALSE(views_window->CanResize(window_.get()));
  // Its page decides its size.
  EXPECT_EQ(CefSize(), views_window->minimum_window_size());

  // Escape closes it; other keys are the page's.
  EXPECT_FALSE(views_window->OnKeyEvent(window_.get(),
                                        Key(KEYEVENT_RAWKEYDOWN, VK_RETURN)));
  EXPECT_FALSE(
      views_window->OnKeyEvent(window_.get(), Key(KEYEVENT_KEYUP, VK_ESCAPE)));
  // A key-up of Escape or a down of Return leaves the browser alone; only a raw key-down of Escape
  // is consumed and closes it, recorded as false, unlike the true that Close(true) passes.
  EXPECT_TRUE(browser_->calls.closes.empty());
  EXPECT_TRUE(views_window->OnKeyEvent(window_.get(),
                                       Key(KEYEVENT_RAWKEYDOWN, VK_ESCAPE)));
  EXPECT_EQ(std::vector<bool>{false}, browser_->calls.closes);

  // So does looking elsewhere.
  browser_->calls.closes.clear();
  // Only blur of the browser view closes the extension window; blur of another view does not.
  views_window->OnBlur(new FakeLabelButton(3));
  EXPECT_TRUE(browser_->calls.closes.empty());
  views_window->OnBlur(browser_view_.get());
  EXPECT_EQ(std::vector<bool>{false}, browser_->calls.closes);
}

TEST_F(ViewsWindowTest, AnOrdinaryWindowStaysWhenItsPageLosesFocus) {
  CefRefPtr<ViewsWindow> views_window = Open();
  views_window->OnBlur(browser_view_.get());
  // The same Escape that closes an extension window is not consumed here and closes nothing.
  EXPECT_FALSE(views_window->OnKeyEvent(window_.get(),
                                        Key(KEYEVENT_RAWKEYDOWN, VK_ESCAPE)));
  EXPECT_TRUE(browser_->calls.closes.empty());
}

TEST_F(ViewsWindowTest, WithoutControlsAltIsLeftAlone) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // Without controls Alt is not consumed, so it goes on to the page.
  EXPECT_FALSE(views_window->OnKeyEvent(window_.get(),
                                        Key(KEYEVENT_RAWKEYDOWN, VK_MENU)));
}

TEST_F(ViewsWindowTest, EnterInTheAddressFieldLoadsItsText) {
  CefRefPtr<ViewsWindow> views_window = Open();
  CefRefPtr<FakeTextfield> field = new FakeTextfield(7);
  // Placed among the window's children, where FakeWindow::GetViewForID can find it by id 7.
  window_->AddChildView(field.get());
  // A reference, so the checks below see loads made after this point.
  const auto& loaded = browser_->main_frame->loaded_urls;

  // An empty field loads nothing.
  EXPECT_FALSE(views_window->OnKeyEvent(field.get(),
                                        Key(KEYEVENT_RAWKEYDOWN, VK_RETURN)));
  EXPECT_TRUE(loaded.empty());

  field->text = "kovrel://treesize.html";
  // Other keys and other kinds of event are the field's own.
  EXPECT_FALSE(
      views_window->OnKeyEvent(field.get(), Key(KEYEVENT_RAWKEYDOWN, 'A')));
  // A KEYEVENT_CHAR carrying 13 is not treated as Enter; only the raw key-down of VK_RETURN loads.
  EXPECT_FALSE(views_window->OnKeyEvent(field.get(), Key(KEYEVENT_CHAR, 13)));
  EXPECT_FALSE(
      views_window->OnKeyEvent(field.get(), Key(KEYEVENT_KEYUP, VK_RETURN)));
  EXPECT_TRUE(loaded.empty());

  // Modifiers do not matter; the text goes as typed.
  CefKeyEvent shift_enter = Key(KEYEVENT_RAWKEYDOWN, VK_RETURN);
  shift_enter.modifiers = EVENTFLAG_SHIFT_DOWN;
  // The event is consumed, and the field's text is loaded unchanged despite Shift.
  EXPECT_TRUE(views_window->OnKeyEvent(field.get(), shift_enter));
  EXPECT_EQ(std::vector<std::string>{"kovrel://treesize.html"}, loaded);
}

TEST_F(ViewsWindowTest, FocusOnThePageActivatesTheWindow) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // Focus on any view other than the browser view does not activate the window.
  views_window->OnFocus(new FakeLabelButton(3));
  EXPECT_EQ(0, delegate_.activated);
  views_window->OnFocus(browser_view_.get());
  EXPECT_EQ(1, delegate_.activated);
}

TEST_F(ViewsWindowTest, AParentMakesTheWindowItsMenu) {
  CefRefPtr<ViewsWindow> views_window = Open();
  bool is_menu = false;
  bool can_activate_menu = false;
  // Without a parent the call returns null and leaves both flags false; with one, both flags
  // become true.
  EXPECT_FALSE(views_window->GetParentWindow(window_.get(), &is_menu,
                                             &can_activate_menu));
  EXPECT_FALSE(is_menu);
  EXPECT_FALSE(can_activate_menu);

  CefRefPtr<FakeWindow> parent = new FakeWindow();
  delegate_.parent_window = parent.get();
  EXPECT_EQ(
      parent.get(),
      views_window->GetParentWindow(window_.get(), &is_menu, &can_activate_menu)
          .get());
  EXPECT_TRUE(is_menu);
  EXPECT_TRUE(can_activate_menu);
}

TEST_F(ViewsWindowTest, DraggableRegionsMoveFromTheViewIntoTheWindow) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // The page sits under 60 pixels of toolbar.
  browser_view_->window_origin = CefPoint(0, 60);
  views_window->SetDraggableRegions(
      {CefDraggableRegion(CefRect(0, 0, 300, 40), true),
       CefDraggableRegion(CefRect(250, 10, 30, 20), false)});
  ASSERT_EQ(2u, window_->draggable_regions.size());
  EXPECT_EQ(CefRect(0, 60, 300, 40), window_->draggable_regions[0].bounds);
  EXPECT_TRUE(window_->draggable_regions[0].draggable);
  EXPECT_EQ(CefRect(250, 70, 30, 20), window_->draggable_regions[1].bounds);
  EXPECT_FALSE(window_->draggable_regions[1].draggable);
}

TEST_F(ViewsWindowTest, ClosingAsksThePageFirst) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // Closing is allowed, but only after the browser has been asked once.
  EXPECT_TRUE(views_window->CanClose(window_.get()));
  EXPECT_EQ(1, browser_->calls.close_attempts);

  views_window->Close(true);
  // Close passes its force flag straight to the browser.
  EXPECT_EQ(std::vector<bool>{true}, browser_->calls.closes);
}

TEST_F(ViewsWindowTest, WithoutABrowserTheWindowMayClose) {
  browser_view_->browser = nullptr;
  CefRefPtr<ViewsWindow> views_window = Open();
  // With no browser to ask, closing is allowed at once.
  EXPECT_TRUE(views_window->CanClose(window_.get()));
}

TEST_F(ViewsWindowTest, AnInvalidExtensionButtonOpensNothing) {
  CefRefPtr<ViewsWindow> views_window = Open();
  std::vector<std::string> errors;
  // The sink captures |errors| by reference, so it is removed below before |errors| goes out of
  // scope.
  cef_logging::SetLogSinkForTesting(
      [&errors](int severity, const char*, int, const std::string& message) {
        if (severity == cef_logging::LOG_ERROR)
          errors.push_back(message);
      });
  // Extension buttons are ids 20 to 30, and the logged message shows id 22 read as index 2; with
  // no extension there, nothing opens and no menu is shown.
  CefRefPtr<FakeMenuButton> button = new FakeMenuButton(22);
  views_window->OnMenuButtonPressed(button.get(), CefPoint(5, 5), nullptr);
  cef_logging::SetLogSinkForTesting(nullptr);
  EXPECT_EQ(0, delegate_.extension_windows);
  EXPECT_TRUE(button->shown_menus.empty());
  ASSERT_EQ(1u, errors.size());
  EXPECT_NE(std::string::npos, errors[0].find("Invalid extension index 2"));
}

TEST_F(ViewsWindowTest, OwnerCallsFollowTheWindowAndStopWhenItIsGone) {
  CefRefPtr<ViewsWindow> views_window = Open();
  // Open recorded a Layout, which is cleared so only the calls below are counted.
  window_->calls.clear();
  views_window->SetTitle("Kovrel - Tree Size");
  views_window->SetFullscreen(true);
  views_window->SetAlwaysOnTop(true);
  views_window->Maximize();
  EXPECT_EQ("Kovrel - Tree Size", window_->title);
  EXPECT_TRUE(window_->fullscreen);
  EXPECT_TRUE(window_->always_on_top);
  EXPECT_EQ(std::vector<std::string>{"Maximize"}, window_->calls);

  views_window->OnWindowDestroyed(window_.get());
  EXPECT_EQ(1, delegate_.gone);
  // After destruction the window drops both the window and the browser view, which is why the
  // calls below reach neither.
  EXPECT_FALSE(views_window->window());
  EXPECT_FALSE(views_window->browser_view());

  window_->calls.clear();
  views_window->SetTitle("later");
  views_window->Minimize();
  views_window->Show();
  views_window->SetFullscreen(false);
  views_window->Close(false);
  EXPECT_EQ("Kovrel - Tree Size", window_->title);
  EXPECT_TRUE(window_->calls.empty());
  // Still the one Show from Open; Show after destruction is not counted, and the title and
  // fullscreen keep their earlier values.
  EXPECT_EQ(1, window_->shows);
  EXPECT_TRUE(window_->fullscreen);
  EXPECT_TRUE(browser_->calls.closes.empty());
}

TEST_F(ViewsWindowTest, CallsBeforeTheWindowExistsDoNothing) {
  // Built without OnWindowCreated, so there is no window yet for any of these calls to reach.
  CefRefPtr<ViewsWindow> views_window =
      new ViewsWindow(&delegate_, browser_view_.get());
  views_window->Show();
  views_window->SetTitle("early");
  views_window->UpdateNavigationState(false, true, true);
  views_window->FocusAddressBar();
  views_window->SetDraggableRegions({});
  EXPECT_EQ(0, window_->shows);
  EXPECT_EQ("", window_->title);
  // Neither the owner nor the fake window sees anything: no show, no title and no ready callback.
  EXPECT_EQ(0, delegate_.ready);
}

}  // namespace
}  // namespace client
