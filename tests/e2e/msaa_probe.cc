// Lists what assistive software finds in a top-level window through Active
// Accessibility. Run beside Kovrel.exe under the same Wine server.
//
//   msaa_probe.exe <window title>
//     one line per client object, "<role>\t<name>": the window's, then
//     those of its child windows.
//   msaa_probe.exe --tree <window title>
//     the whole tree under each child window's client object, one line per
//     object, "<depth>\t<role>\t<name>\t<left>,<top>,<width>,<height>"
//     (screen pixels), as a screen reader walks it with accChildCount and
//     accChild. Waits (up to 30 s) until some tree holds a push button: the
//     first question is what switches a page's accessibility on.
//   msaa_probe.exe --rename <window title> <button name> <new name>
//     finds the push button <button name>, does its default action (a page
//     that renames the button when clicked), and waits (up to 20 s) until
//     the same object reports <new name>.
//
// Exit code 0 when the window was found and what was asked for happened, 1
// otherwise.

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Spelled out: the library's own constant reads as garbage under Wine.
const IID kIAccessible = {0x618736E0,
                          0x3C3D,
                          0x11CF,
                          {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

std::string ToUtf8(const std::wstring& text) {
  if (text.empty())
    return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                       static_cast<int>(text.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring RoleText(IAccessible* accessible, const VARIANT& child) {
  VARIANT role;
  VariantInit(&role);
  if (FAILED(accessible->get_accRole(child, &role)) || role.vt != VT_I4)
    return L"unknown";
  wchar_t text[128] = {};
  GetRoleTextW(role.lVal, text, 128);
  return text;
}

std::wstring NameOf(IAccessible* accessible, const VARIANT& child) {
  BSTR name = nullptr;
  if (FAILED(accessible->get_accName(child, &name)) || !name)
    return std::wstring();
  std::wstring result(name, SysStringLen(name));
  SysFreeString(name);
  return result;
}

void Print(IAccessible* accessible, const VARIANT& child) {
  std::printf("%s\t%s\n", ToUtf8(RoleText(accessible, child)).c_str(),
              ToUtf8(NameOf(accessible, child)).c_str());
  std::fflush(stdout);
}

// The client object of |window|, printed; false when it offers none.
bool PrintClient(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(
          AccessibleObjectFromWindow(window, OBJID_CLIENT, kIAccessible,
                                     reinterpret_cast<void**>(&accessible))) ||
      !accessible) {
    return false;
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  Print(accessible, self);
  accessible->Release();
  return true;
}

BOOL CALLBACK PrintChild(HWND window, LPARAM) {
  PrintClient(window);
  return TRUE;
}

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// One object met in a walk, kept with a reference of its own.
struct Found {
  IAccessible* accessible;
  int depth;
  long role;
  std::wstring name;
  long left, top, width, height;
};

// Walks the tree under |accessible| (which the walk takes over) depth first.
void Walk(IAccessible* accessible, int depth, std::vector<Found>* out) {
  // A page holds a few hundred objects; a tree that loops must not hang us.
  if (depth > 64 || out->size() > 20000) {
    accessible->Release();
    return;
  }
  const VARIANT self = Self();
  Found found = {accessible, depth, 0, NameOf(accessible, self), 0, 0, 0, 0};
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4)
    found.role = role.lVal;
  accessible->accLocation(&found.left, &found.top, &found.width, &found.height,
                          self);
  out->push_back(found);
  long count = 0;
  if (FAILED(accessible->get_accChildCount(&count)))
    return;
  for (long i = 1; i <= count; ++i) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    IDispatch* dispatch = nullptr;
    if (accessible->get_accChild(index, &dispatch) != S_OK || !dispatch)
      continue;
    IAccessible* child = nullptr;
    HRESULT hr = dispatch->QueryInterface(kIAccessible,
                                          reinterpret_cast<void**>(&child));
    dispatch->Release();
    if (SUCCEEDED(hr) && child)
      Walk(child, depth + 1, out);
  }
}

BOOL CALLBACK WalkChild(HWND window, LPARAM param) {
  IAccessible* accessible = nullptr;
  if (SUCCEEDED(
          AccessibleObjectFromWindow(window, OBJID_CLIENT, kIAccessible,
                                     reinterpret_cast<void**>(&accessible))) &&
      accessible) {
    Walk(accessible, 0, reinterpret_cast<std::vector<Found>*>(param));
  }
  return TRUE;
}

void ReleaseAll(std::vector<Found>* found) {
  for (Found& f : *found)
    f.accessible->Release();
  found->clear();
}

// Walks every child window's tree until one holds a push button (named
// |button| when not empty) or |timeout_ms| passes.
bool WalkUntilButton(HWND window,
                     const std::wstring& button,
                     DWORD timeout_ms,
                     std::vector<Found>* found) {
  const DWORD deadline = GetTickCount() + timeout_ms;
  for (;;) {
    ReleaseAll(found);
    EnumChildWindows(window, WalkChild, reinterpret_cast<LPARAM>(found));
    for (const Found& f : *found) {
      if (f.role == ROLE_SYSTEM_PUSHBUTTON &&
          (button.empty() || f.name == button)) {
        return true;
      }
    }
    if (static_cast<LONG>(GetTickCount() - deadline) >= 0)
      return false;
    Sleep(250);
  }
}

int PrintTree(HWND window) {
  std::vector<Found> found;
  const bool complete = WalkUntilButton(window, std::wstring(), 30000, &found);
  for (const Found& f : found) {
    wchar_t role[128] = {};
    GetRoleTextW(f.role, role, 128);
    std::printf("%d\t%s\t%s\t%ld,%ld,%ld,%ld\n", f.depth, ToUtf8(role).c_str(),
                ToUtf8(f.name).c_str(), f.left, f.top, f.width, f.height);
  }
  std::fflush(stdout);
  ReleaseAll(&found);
  if (!complete)
    std::fprintf(stderr, "no push button in any tree\n");
  return complete ? 0 : 1;
}

int Rename(HWND window, const std::wstring& name, const std::wstring& renamed) {
  std::vector<Found> found;
  if (!WalkUntilButton(window, name, 30000, &found)) {
    ReleaseAll(&found);
    std::fprintf(stderr, "no push button with that name\n");
    return 1;
  }
  IAccessible* button = nullptr;
  for (const Found& f : found) {
    if (f.role == ROLE_SYSTEM_PUSHBUTTON && f.name == name) {
      button = f.accessible;
      button->AddRef();
      break;
    }
  }
  ReleaseAll(&found);
  const VARIANT self = Self();
  HRESULT hr = button->accDoDefaultAction(self);
  if (FAILED(hr)) {
    std::fprintf(stderr, "the default action failed: 0x%08lx\n",
                 static_cast<unsigned long>(hr));
    button->Release();
    return 1;
  }
  const DWORD deadline = GetTickCount() + 20000;
  std::wstring now;
  for (;;) {
    now = NameOf(button, self);
    if (now == renamed || static_cast<LONG>(GetTickCount() - deadline) >= 0) {
      break;
    }
    Sleep(200);
  }
  button->Release();
  std::printf("%s\n", ToUtf8(now).c_str());
  std::fflush(stdout);
  if (now != renamed) {
    std::fprintf(stderr, "the button kept its name\n");
    return 1;
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  const bool tree = mode == L"--tree" && argc == 3;
  const bool rename = mode == L"--rename" && argc == 5;
  if (argc < 2 || (!tree && !rename && mode.rfind(L"--", 0) == 0)) {
    std::fprintf(stderr,
                 "usage: msaa_probe [--tree] <window title>\n"
                 "       msaa_probe --rename <window title> <button> <new "
                 "name>\n");
    return 1;
  }
  CoInitialize(nullptr);
  HWND window = FindWindowW(nullptr, argv[tree || rename ? 2 : 1]);
  if (!window) {
    std::fprintf(stderr, "no window with that title\n");
    return 1;
  }
  if (tree || rename) {
    const int result =
        tree ? PrintTree(window) : Rename(window, argv[3], argv[4]);
    CoUninitialize();
    return result;
  }
  // The window's own client object, then every control's, as a screen
  // reader reaches them when they take the focus or the pointer.
  if (!PrintClient(window)) {
    std::fprintf(stderr, "the window offers no accessible object\n");
    return 1;
  }
  EnumChildWindows(window, PrintChild, 0);
  CoUninitialize();
  return 0;
}
