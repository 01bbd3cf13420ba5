// Lists what assistive software finds in a top-level window through Active
// Accessibility: one line per accessible object, "<role>\t<name>": the
// window's, then those of its child windows. Run beside Kovrel.exe under the
// same Wine server.
//
//   msaa_probe.exe <window title>
//
// Exit code 0 when the window was found and its tree read, 1 otherwise.

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: msaa_probe <window title>\n");
    return 1;
  }
  CoInitialize(nullptr);
  HWND window = FindWindowW(nullptr, argv[1]);
  if (!window) {
    std::fprintf(stderr, "no window with that title\n");
    return 1;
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
