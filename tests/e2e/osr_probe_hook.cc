// Loaded into Kovrel by osr_probe's message hook, so that it runs on the
// off-screen window's own thread: an input method's composition can only
// be set through that thread's input context. The probe posts the
// registered message "Kovrel_OsrProbe" to the window; its wParam says what
// to do.

#include <windows.h>

#include <imm.h>

namespace {

enum Command { kCompose = 1, kCommit = 2, kCancel = 3 };

// With a letter outside ASCII, as input methods compose; the screen's
// fonts have it.
const wchar_t kComposition[] = L"Kovr\u00e9l";

void Run(HWND hwnd, WPARAM command) {
  HIMC context = ImmGetContext(hwnd);
  if (!context)
    return;
  switch (command) {
    case kCompose:
      ImmSetOpenStatus(context, TRUE);
      ImmSetCompositionStringW(
          context, SCS_SETSTR, const_cast<wchar_t*>(kComposition),
          sizeof(kComposition) - sizeof(wchar_t), nullptr, 0);
      break;
    case kCommit:
      ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
      break;
    case kCancel:
      ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
      break;
  }
  ImmReleaseContext(hwnd, context);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    GetMsgProc(int code, WPARAM wparam, LPARAM lparam) {
  static const UINT probe = RegisterWindowMessageW(L"Kovrel_OsrProbe");
  MSG* msg = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && msg &&
      msg->message == probe) {
    Run(msg->hwnd, msg->wParam);
    msg->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
