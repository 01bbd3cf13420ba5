// A small Views window to look at and to probe from outside: a toolbar of
// label buttons, an address field and a menu button above a browser view.
//
//   views_demo.exe [--no-browser] [--frameless] [--url=<url>]
//
// Enter in the address field loads its text; the menu's "E&xit" (or Alt+X)
// and the close box end the program.

#include <windows.h>

#include <string>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_label_button.h"
#include "include/views/cef_menu_button.h"
#include "include/views/cef_textfield.h"
#include "include/views/cef_window.h"

namespace {

// Being non-zero, none of these ids meets the GetID() == 0 test in GetMinimumSize.
enum Ids { kBack = 3, kForward, kStop, kReload, kAddress, kMenu };
// One command id serves the window's Alt+X accelerator (OnAccelerator) and the menu's Exit item
// (ExecuteCommand), so both close the window.
const int kExitCommand = 100;
const int kAboutCommand = 101;

// Set only after CefInitialize succeeds. It picks both the loop wWinMain runs and the way Quit
// ends it.
bool g_with_framework = false;

// CefQuitMessageLoop ends CefRunMessageLoop, while WM_QUIT makes GetMessageW return 0 and ends the
// plain Win32 loop.
void Quit() {
  if (g_with_framework)
    CefQuitMessageLoop();
  else
    ::PostQuitMessage(0);
}

class DemoClient : public CefClient {
  IMPLEMENT_REFCOUNTING(DemoClient);
};

// One object is the delegate of the window, the browser view, every toolbar control and the menu
// model, so each callback can reach browser_view_ and window_.
class DemoWindow : public CefWindowDelegate,
                   public CefBrowserViewDelegate,
                   public CefMenuButtonDelegate,
                   public CefTextfieldDelegate,
                   public CefMenuModelDelegate {
 public:
  // Created before the window so OnWindowCreated can add it. Without a browser it stays null, and
  // every use checks it first.
  DemoWindow(bool with_browser, bool frameless, const std::string& url)
      : frameless_(frameless) {
    if (with_browser) {
      browser_view_ = CefBrowserView::CreateBrowserView(
          new DemoClient(), url, CefBrowserSettings(), nullptr, nullptr, this);
    }
  }

  // CefWindowDelegate
  void OnWindowCreated(CefRefPtr<CefWindow> window) override {
    // Kept for ExecuteCommand and OnKeyEvent, which get no window.
    window_ = window;
    window->SetTitle("Kovrel Views demo");
    CefRefPtr<CefPanel> toolbar = CefPanel::CreatePanel(nullptr);
    CefBoxLayoutSettings row;
    row.horizontal = true;
    row.between_child_spacing = 2;
    row.inside_border_horizontal_spacing = 2;
    row.inside_border_vertical_spacing = 2;
    CefRefPtr<CefBoxLayout> layout = toolbar->SetToBoxLayout(row);
    const struct {
      int id;
      const char* label;
    } buttons[] = {{kBack, "Back"},
                   {kForward, "Forward"},
                   {kReload, "Reload"},
                   {kStop, "Stop"}};
    // Added as Back, Forward, Reload, Stop, unlike the enum order; OnButtonPressed dispatches on
    // the id, not the position.
    for (const auto& b : buttons) {
      CefRefPtr<CefLabelButton> button =
          CefLabelButton::CreateLabelButton(this, b.label);
      button->SetID(b.id);
      button->SetInkDropEnabled(true);
      toolbar->AddChildView(button);
    }
    CefRefPtr<CefTextfield> address = CefTextfield::CreateTextfield(this);
    address->SetID(kAddress);
    address->SetAccessibleName("Address");
    address->SetPlaceholderText("Type an address and press Enter");
    toolbar->AddChildView(address);
    // The only flexible toolbar child, so it takes all spare width.
    layout->SetFlexForView(address, 1);
    CefRefPtr<CefMenuButton> menu =
        CefMenuButton::CreateMenuButton(this, "&Menu");
    menu->SetID(kMenu);
    menu->SetInkDropEnabled(true);
    toolbar->AddChildView(menu);

    CefBoxLayoutSettings column;
    column.between_child_spacing = 2;
    // Default settings make a vertical box: the toolbar keeps its preferred height and the
    // flexible view below fills the rest.
    CefRefPtr<CefBoxLayout> window_layout = window->SetToBoxLayout(column);
    window->AddChildView(toolbar);
    if (browser_view_) {
      window->AddChildView(browser_view_);
      window_layout->SetFlexForView(browser_view_, 1);
    } else {
      CefRefPtr<CefPanel> filler = CefPanel::CreatePanel(nullptr);
      filler->SetBackgroundColor(CefColorSetARGB(255, 255, 255, 255));
      window->AddChildView(filler);
      window_layout->SetFlexForView(filler, 1);
    }
    window->SetAccelerator(kExitCommand, 'X', false, false, true);
    window->CenterWindow(CefSize(900, 600));
    window->Show();
    // Focus goes to the browser if there is one, otherwise to the address field so Enter works at
    // once.
    if (browser_view_)
      browser_view_->RequestFocus();
    else
      address->RequestFocus();
  }
  // References are dropped before the loop is told to end.
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override {
    window_ = nullptr;
    browser_view_ = nullptr;
    Quit();
  }
  bool IsFrameless(CefRefPtr<CefWindow> window) override { return frameless_; }
  // With a browser, the answer is whatever TryCloseBrowser returns; without one, the window closes
  // at once.
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser =
        browser_view_ ? browser_view_->GetBrowser() : nullptr;
    return !browser || browser->GetHost()->TryCloseBrowser();
  }
  bool OnAccelerator(CefRefPtr<CefWindow> window, int command_id) override {
    if (command_id != kExitCommand)
      return false;
    window->Close();
    return true;
  }
  // Asked for every view this object serves. Only the window both has ID 0 and is a window: the
  // controls have non-zero ids and the browser view is no panel.
  CefSize GetMinimumSize(CefRefPtr<CefView> view) override {
    return view->GetID() == 0 && view->AsPanel() && view->AsPanel()->AsWindow()
               ? CefSize(400, 200)
               : CefSize();
  }

  // CefButtonDelegate
  void OnButtonPressed(CefRefPtr<CefButton> button) override {
    CefRefPtr<CefBrowser> browser =
        browser_view_ ? browser_view_->GetBrowser() : nullptr;
    // Without a browser the buttons do nothing; kAddress and kMenu have no case either.
    if (!browser)
      return;
    switch (button->GetID()) {
      case kBack:
        browser->GoBack();
        break;
      case kForward:
        browser->GoForward();
        break;
      case kReload:
        browser->Reload();
        break;
      case kStop:
        browser->StopLoad();
        break;
    }
  }

  // CefMenuButtonDelegate
  void OnMenuButtonPressed(
      CefRefPtr<CefMenuButton> menu_button,
      const CefPoint& screen_point,
      CefRefPtr<CefMenuButtonPressedLock> button_pressed_lock) override {
    // Built anew on each press with this object as delegate, so the chosen item arrives in
    // ExecuteCommand.
    CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(this);
    model->AddItem(kAboutCommand, "&About");
    model->AddSeparator();
    model->AddItem(kExitCommand, "E&xit");
    model->SetAccelerator(kExitCommand, 'X', false, false, true);
    menu_button->ShowMenu(model, screen_point, CEF_MENU_ANCHOR_TOPRIGHT);
  }

  // CefMenuModelDelegate
  void ExecuteCommand(CefRefPtr<CefMenuModel> menu_model,
                      int command_id,
                      int event_flags) override {
    // window_ is null before OnWindowCreated and after OnWindowDestroyed.
    if (command_id == kExitCommand && window_)
      window_->Close();
    if (command_id == kAboutCommand && window_)
      window_->SetTitle("Kovrel Views demo - about");
  }

  // CefTextfieldDelegate
  bool OnKeyEvent(CefRefPtr<CefTextfield> textfield,
                  const CefKeyEvent& event) override {
    // Only the raw key-down of Return is taken; answering false for anything else leaves typing to
    // the field.
    if (event.type != KEYEVENT_RAWKEYDOWN ||
        event.windows_key_code != VK_RETURN)
      return false;
    CefRefPtr<CefBrowser> browser =
        browser_view_ ? browser_view_->GetBrowser() : nullptr;
    const CefString text = textfield->GetText();
    // With a browser and non-empty text, the text is loaded as an address; otherwise it is
    // appended to the title. Enter is consumed either way.
    if (browser && !text.empty())
      browser->GetMainFrame()->LoadURL(text);
    else if (window_)
      window_->SetTitle("Kovrel Views demo - " + text.ToString());
    return true;
  }

  // CefBrowserViewDelegate
  void OnBrowserCreated(CefRefPtr<CefBrowserView> browser_view,
                        CefRefPtr<CefBrowser> browser) override {}

 private:
  const bool frameless_;
  CefRefPtr<CefBrowserView> browser_view_;
  CefRefPtr<CefWindow> window_;

  IMPLEMENT_REFCOUNTING(DemoWindow);
};

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  CefMainArgs args(instance);
  // Non-negative when this run is a framework subprocess, which ends here; the browser process
  // continues.
  const int exit_code = CefExecuteProcess(args, nullptr, nullptr);
  if (exit_code >= 0)
    return exit_code;
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString(::GetCommandLineW());
  const bool with_browser = !command_line->HasSwitch("no-browser");
  std::string url = command_line->GetSwitchValue("url");
  if (url.empty())
    url = "data:text/html,<h1>Views demo</h1><p>A page in a browser view.</p>";

  // The framework starts only for a browser view; with --no-browser the Views window runs on the
  // Win32 loop below.
  if (with_browser) {
    CefSettings settings;
    // No sandbox information is passed anywhere, so the sandbox stays off.
    settings.no_sandbox = 1;
    if (!CefInitialize(args, settings, nullptr, nullptr))
      return 1;
    g_with_framework = true;
  }
  CefRefPtr<CefWindow> window = CefWindow::CreateTopLevelWindow(
      new DemoWindow(with_browser, command_line->HasSwitch("frameless"), url));
  // The local reference is dropped at once; the program ends through OnWindowDestroyed calling
  // Quit.
  window = nullptr;
  if (g_with_framework) {
    CefRunMessageLoop();
    CefShutdown();
  } else {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return 0;
}
