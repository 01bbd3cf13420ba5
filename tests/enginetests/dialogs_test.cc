// The framework's own JavaScript dialogs: a page's alert, confirm and prompt
// appear as windows of this process, and the test answers them the way a
// user would.

#include <windows.h>

#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"

namespace enginetest {
namespace {

// Result of one search: the first visible dialog-class window of this process and its title. A
// null window means none was found.
struct FoundDialog {
  HWND window = nullptr;
  std::wstring title;
};

// EnumWindows callback. It returns FALSE to stop at the first match, and param points to the
// FoundDialog to fill. Windows of other processes, hidden windows and other classes are skipped.
BOOL CALLBACK FindOwnDialog(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, 64);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      std::wstring(class_name) == L"#32770") {
    auto* found = reinterpret_cast<FoundDialog*>(param);
    found->window = window;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    found->title = title;
    return FALSE;
  }
  return TRUE;
}

// Waits for a dialog window of this process to show.
FoundDialog WaitForDialog(int timeout_ms = 15000) {
  FoundDialog found;
  // Searches every 50 ms until a dialog turns up or timeout_ms has passed. With the default, that
  // is up to 300 tries.
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
    if (found.window)
      return found;
    Sleep(50);
  }
  return found;
}

// Class names and handles of a dialog's child windows, kept in the order they were enumerated.
struct Children {
  std::vector<std::pair<std::wstring, HWND>> items;  // class, window
};

// Always returns TRUE, so EnumChildWindows visits every child, including nested ones.
BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
  wchar_t class_name[64] = {};
  GetClassNameW(child, class_name, 64);
  reinterpret_cast<Children*>(param)->items.push_back({class_name, child});
  return TRUE;
}

// Allocates length + 1 characters for the terminating null, then resizes to drop it. For example,
// "OK" has length 2, so a 3-character buffer is trimmed back to 2.
std::wstring TextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(length + 1, L'\0');
  GetWindowTextW(window, &text[0], length + 1);
  text.resize(length);
  return text;
}

// Everything the dialog's labels say, one after another.
std::wstring LabelText(HWND dialog) {
  Children children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  std::wstring text;
  for (auto& child : children.items) {
    if (_wcsicmp(child.first.c_str(), L"Static") == 0)
      text += TextOf(child.second) + L"|";
  }
  return text;
}

// Returns the first child whose class matches, ignoring case, and whose text equals text exactly
// when text is not null. Returns nullptr when no child matches.
HWND ChildOf(HWND dialog, const wchar_t* class_name, const wchar_t* text) {
  Children children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (auto& child : children.items) {
    if (_wcsicmp(child.first.c_str(), class_name) == 0 &&
        (!text || TextOf(child.second) == text))
      return child.second;
  }
  return nullptr;
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    client_ = new RecordingClient();
    SetTestPage("/dialogs.html", "text/html",
                "<html><body>dialogs</body></html>");
    browser_ = CreateTestBrowser(client_, "kovrel://test.page/dialogs.html");
    ASSERT_TRUE(browser_);
    ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  }
  void TearDown() override {
    // Never leave a dialog behind to block the next test.
    FoundDialog left = WaitForDialog(0);
    if (left.window)
      PostMessageW(left.window, WM_COMMAND, IDCANCEL, 0);
    CloseTestBrowser(client_);
  }

  // Runs |call| in the page later (the dialog blocks the page's script) and
  // returns the dialog it opened.
  FoundDialog Open(const std::string& call, const std::string& tag) {
    // The result is logged through JSON.stringify. Strings therefore come back quoted, true, false
    // and null come back as words, and alert's undefined becomes the text "undefined" once
    // concatenated.
    browser_->GetMainFrame()->ExecuteJavaScript(
        "setTimeout(() => { const r = " + call + "; console.log('" + tag +
            "=' + JSON.stringify(r)); }, 0)",
        "", 0);
    return WaitForDialog();
  }

  // Cuts off the "OnConsoleMessage 2 tag=" prefix and everything from the last " @" onward. For
  // example, "OnConsoleMessage 2 case0=true @..." gives "true". If there is no " @", rfind yields
  // npos and the whole value is kept.
  std::string ResultOf(const std::string& tag) {
    std::string line = client_->WaitFor("OnConsoleMessage 2 " + tag + "=");
    if (line.empty())
      return "<none>";
    std::string value =
        line.substr(std::string("OnConsoleMessage 2 ").size() + tag.size() + 1);
    return value.substr(0, value.rfind(" @"));
  }

  CefRefPtr<RecordingClient> client_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(DialogsTest, AlertShowsItsMessageAndTheUserDismissesIt) {
  FoundDialog dialog = Open("alert('Scan finished: 12 folders')", "alert");
  ASSERT_TRUE(dialog.window);
  EXPECT_NE(std::wstring::npos,
            LabelText(dialog.window).find(L"Scan finished: 12 folders"));
  // Titled with the page's address as the application knows it.
  EXPECT_NE(std::wstring::npos, dialog.title.find(L"kovrel://test.page"));
  HWND ok = ChildOf(dialog.window, L"Button", L"OK");
  ASSERT_TRUE(ok);
  // SendMessageW returns only after the button has handled the click.
  SendMessageW(ok, BM_CLICK, 0, 0);
  EXPECT_EQ("undefined", ResultOf("alert"));
  EXPECT_FALSE(IsWindow(dialog.window) && IsWindowVisible(dialog.window));
}

TEST_F(DialogsTest, ConfirmAndPromptGiveThePageTheUsersAnswer) {
  // The fourth case types an ampersand and quotes, and expects them back JSON-escaped, inner
  // quotes as \".
  struct Case {
    std::string call;
    const wchar_t* typed;   // null: leave the field alone
    const wchar_t* button;  // "OK" or "Cancel"
    std::string expected;
  } cases[] = {
      {"confirm('Delete the cache?')", nullptr, L"OK", "true"},
      {"confirm('Delete the cache?')", nullptr, L"Cancel", "false"},
      {"prompt('Folder name', 'Documents')", nullptr, L"OK", "\"Documents\""},
      {"prompt('Folder name', 'Documents')", L"Music & \"Videos\"", L"OK",
       "\"Music & \\\"Videos\\\"\""},
      {"prompt('Folder name', 'Documents')", L"ignored", L"Cancel", "null"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own tag, so WaitFor cannot match an earlier case's log line. The "="
    // after the tag also keeps case1 apart from case10.
    std::string tag = "case" + std::to_string(index++);
    SCOPED_TRACE(tag + " " + c.call);
    FoundDialog dialog = Open(c.call, tag);
    ASSERT_TRUE(dialog.window);
    EXPECT_NE(
        std::wstring::npos,
        LabelText(dialog.window)
            .find(c.call[0] == 'c' ? L"Delete the cache?" : L"Folder name"));
    // The first letter of the call tells a confirm ('c') from a prompt ('p').
    if (c.call[0] == 'p') {
      HWND field = ChildOf(dialog.window, L"Edit", nullptr);
      ASSERT_TRUE(field);
      EXPECT_EQ(L"Documents", TextOf(field));
      if (c.typed)
        SetWindowTextW(field, c.typed);
    }
    HWND button = ChildOf(dialog.window, L"Button", c.button);
    ASSERT_TRUE(button);
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(c.expected, ResultOf(tag));
    // The next dialog must not find this one still closing.
    for (int i = 0; i < 100 && IsWindow(dialog.window); ++i)
      Sleep(20);
  }
}

}  // namespace
}  // namespace enginetest
