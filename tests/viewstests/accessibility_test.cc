// Assistive software in another process finds the demo window's controls
// by role and name.

#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views_test_util.h"

namespace {

// Spelled out: mingw-w64's static IID_IAccessible does not read as the id.
const IID kAccessibleIid = {0x618736E0,
                            0x3C3D,
                            0x11CF,
                            {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// One child window as the accessibility interface reports it; role and state stay 0 when their
// query fails or returns a non-integer variant.
struct Found {
  long role;
  std::wstring name;
  long state;
  HWND hwnd;
};

// EnumChildWindows visits every descendant of top, not only its direct children; each one whose
// client object cannot be obtained is left out of the result.
std::vector<Found> AccessibleControls(HWND top) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      top,
      [](HWND hwnd, LPARAM data) -> BOOL {
        // A lambda without captures converts to the plain callback type; the vector reaches it
        // through the LPARAM.
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  std::vector<Found> found;
  for (HWND child : children) {
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(
            child, static_cast<DWORD>(OBJID_CLIENT), kAccessibleIid,
            reinterpret_cast<void**>(&accessible))) ||
        !accessible) {
      continue;
    }
    // CHILDID_SELF asks about the window's object itself rather than about one of its child
    // elements.
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role, state;
    ::VariantInit(&role);
    ::VariantInit(&state);
    BSTR name = nullptr;
    Found entry = {0, L"", 0, child};
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4)
      entry.role = role.lVal;
    if (SUCCEEDED(accessible->get_accState(self, &state)) && state.vt == VT_I4)
      entry.state = state.lVal;
    // get_accName can succeed with S_FALSE and no name, so only S_OK with a non-null string counts
    // as a name.
    if (accessible->get_accName(self, &name) == S_OK && name) {
      entry.name = name;
      ::SysFreeString(name);
    }
    // Released on every path that obtained it; the entry is kept even when role, state and name
    // all stayed empty.
    accessible->Release();
    found.push_back(entry);
  }
  return found;
}

// Returns the first entry with that role and exactly that name; the pointer points into the vector
// and is invalid once that vector is reassigned.
const Found* Find(const std::vector<Found>& all,
                  long role,
                  const std::wstring& name) {
  for (const Found& f : all) {
    if (f.role == role && f.name == name)
      return &f;
  }
  return nullptr;
}

TEST(ViewsAccessibility, AnotherProcessFindsButtonsAndAddressField) {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring demo(path);
  // The demo is taken from the test's own folder; with no separator, find_last_of gives npos, npos
  // + 1 wraps to 0, and only the bare file name remains.
  demo = demo.substr(0, demo.find_last_of(L"\\/") + 1) + L"views_demo.exe";
  // CreateProcessW may write into its command-line buffer, so a mutable string is passed rather
  // than a literal.
  std::wstring command = L"\"" + demo + L"\" --no-browser";
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(::CreateProcessW(demo.c_str(), &command[0], nullptr, nullptr,
                               FALSE, 0, nullptr, nullptr, &startup, &process))
      << "cannot start " << std::string(demo.begin(), demo.end());
  HWND top = nullptr;
  viewstest::PumpUntil(
      [&] {
        top = ::FindWindowW(L"Kovrel_ViewsWindow", L"Kovrel Views demo");
        return top != nullptr;
      },
      20000);
  ASSERT_TRUE(top);
  ::CoInitialize(nullptr);
  std::vector<Found> controls;
  // controls is rebuilt on every poll, so the pointers used from 461 onward are taken only after
  // polling has stopped.
  viewstest::PumpUntil(
      [&] {
        // The demo adds its controls one by one; the menu button is last.
        controls = AccessibleControls(top);
        return Find(controls, ROLE_SYSTEM_TEXT, L"Address") != nullptr &&
               Find(controls, ROLE_SYSTEM_BUTTONMENU, L"Menu") != nullptr;
      },
      10000);

  const Found* back = Find(controls, ROLE_SYSTEM_PUSHBUTTON, L"Back");
  ASSERT_TRUE(back);
  // Back must be enabled and able to take focus, while the address field at 468 must already hold
  // the focus.
  EXPECT_FALSE(back->state & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_TRUE(back->state & STATE_SYSTEM_FOCUSABLE);
  EXPECT_TRUE(Find(controls, ROLE_SYSTEM_PUSHBUTTON, L"Forward"));
  const Found* address = Find(controls, ROLE_SYSTEM_TEXT, L"Address");
  ASSERT_TRUE(address);
  EXPECT_TRUE(address->state & STATE_SYSTEM_FOCUSED);
  EXPECT_TRUE(Find(controls, ROLE_SYSTEM_BUTTONMENU, L"Menu"));

  // The value of the field is what was typed into it.
  ::SendMessageW(address->hwnd, WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"kovrel://index.html"));
  IAccessible* field = nullptr;
  // A new accessible object is fetched after WM_SETTEXT, so the value read back reflects the text
  // just set.
  ASSERT_TRUE(SUCCEEDED(::AccessibleObjectFromWindow(
      address->hwnd, static_cast<DWORD>(OBJID_CLIENT), kAccessibleIid,
      reinterpret_cast<void**>(&field))));
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR value = nullptr;
  ASSERT_EQ(S_OK, field->get_accValue(self, &value));
  EXPECT_EQ(std::wstring(L"kovrel://index.html"), std::wstring(value));
  ::SysFreeString(value);
  field->Release();

  ::PostMessageW(top, WM_CLOSE, 0, 0);
  // After WM_CLOSE, the demo process must exit within the wait; TerminateProcess only ends a
  // process that is still running.
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.hProcess, 20000));
  ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ::CoUninitialize();
}

}  // namespace
