/*
 * Shows JavaScript alert, confirm and prompt dialogs modally. Alert and confirm use a message box.
 * A prompt is built in memory as a dialog template by TemplateWriter and run with
 * DialogBoxIndirectParamW. PromptProc moves the message and the default text in, and the typed
 * text out, through a PromptState that lives on RunPrompt's stack for the whole modal loop.
 */
#include "engine/windows/js_dialog_win.h"

#include <vector>

namespace engine {

namespace {

// Control ids of the message label and the text field, used by PromptProc to reach them.
constexpr WORD kMessageId = 100;
constexpr WORD kInputId = 101;

// Dialog templates are a packed run of WORDs; items start on DWORD bounds.
class TemplateWriter {
 public:
  void Word(WORD value) { words_.push_back(value); }
  // The low word is written first, matching the little-endian layout of a DWORD in the template.
  void DWord(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text)
      Word(static_cast<WORD>(c));
    Word(0);
  }
  // A WORD is two bytes, so an even WORD count is a DWORD boundary; after 9 words, one padding
  // word is added.
  void AlignToDWord() {
    if (words_.size() % 2)
      Word(0);
  }
  // |control_class| is one of the predefined class atoms.
  void Item(DWORD style,
            short x,
            short y,
            short cx,
            short cy,
            WORD id,
            WORD control_class,
            const std::wstring& text) {
    AlignToDWord();
    DWord(style | WS_CHILD | WS_VISIBLE);
    DWord(0);  // extended style
    Word(x);
    Word(y);
    Word(cx);
    Word(cy);
    Word(id);
    // 0xFFFF followed by an atom names a predefined control class instead of a class-name string.
    Word(0xFFFF);
    Word(control_class);
    Text(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* get() const {
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
  }

 private:
  std::vector<WORD> words_;
};

// Passed to the dialog through lParam and stored in DWLP_USER at WM_INITDIALOG.
struct PromptState {
  std::wstring message;
  std::wstring text;
};

INT_PTR CALLBACK PromptProc(HWND dialog,
                            UINT msg,
                            WPARAM wparam,
                            LPARAM lparam) {
  // Before WM_INITDIALOG the user data is still zero, so |state| is null for earlier messages;
  // those messages reach no code that uses it.
  auto* state =
      reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      state = reinterpret_cast<PromptState*>(lparam);
      SetDlgItemTextW(dialog, kMessageId, state->message.c_str());
      SetDlgItemTextW(dialog, kInputId, state->text.c_str());
      HWND input = GetDlgItem(dialog, kInputId);
      // Selects all of the default text, so typing replaces it.
      SendMessageW(input, EM_SETSEL, 0, -1);
      SetFocus(input);
      return FALSE;  // focus set here
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        HWND input = GetDlgItem(dialog, kInputId);
        int length = GetWindowTextLengthW(input);
        // The buffer has room for the terminating null and is then cut back to the text's length.
        std::wstring text(length + 1, L'\0');
        GetWindowTextW(input, &text[0], length + 1);
        text.resize(length);
        state->text = text;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

JsDialogAnswer RunPrompt(HWND owner,
                         const std::wstring& title,
                         const std::wstring& message,
                         const std::wstring& default_prompt) {
  TemplateWriter t;
  // DLGTEMPLATE, then menu, class, title and font.
  t.DWord(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
          DS_SETFONT);
  // No extended style. The position words are zero because DS_CENTER places the dialog, and the
  // size is 260 by 96 dialog units.
  t.DWord(0);
  t.Word(4);  // items
  t.Word(0);
  t.Word(0);
  t.Word(260);
  t.Word(96);
  t.Word(0);  // no menu
  t.Word(0);  // the standard dialog class
  t.Text(title);
  // DS_SETFONT requires a point size and a face name after the title.
  t.Word(9);
  t.Text(L"Segoe UI");
  // The atoms are the predefined static (0x0082), edit (0x0081) and button (0x0080) classes.
  t.Item(SS_LEFT | SS_NOPREFIX, 8, 8, 244, 40, kMessageId, 0x0082, L"");
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 52, 244, 14, kInputId,
         0x0081, L"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 74, 50, 14, IDOK, 0x0080, L"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 202, 74, 50, 14, IDCANCEL, 0x0080,
         L"Cancel");
  PromptState state{message, default_prompt};
  INT_PTR result =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner,
                              PromptProc, reinterpret_cast<LPARAM>(&state));
  JsDialogAnswer answer;
  // The close box ends the dialog with IDCANCEL, and a failed DialogBoxIndirectParamW returns
  // neither id, so only OK accepts the prompt and returns its text.
  answer.accepted = result == IDOK;
  if (answer.accepted)
    answer.text = state.text;
  return answer;
}

}  // namespace

JsDialogAnswer RunJsDialogModal(HWND owner,
                                cef_jsdialog_type_t type,
                                const std::wstring& title,
                                const std::wstring& message,
                                const std::wstring& default_prompt) {
  if (type == JSDIALOGTYPE_PROMPT)
    return RunPrompt(owner, title, message, default_prompt);
  // Any type other than prompt and confirm is shown as an alert with only an OK button.
  UINT style = type == JSDIALOGTYPE_CONFIRM ? MB_OKCANCEL | MB_ICONQUESTION
                                            : MB_OK | MB_ICONINFORMATION;
  JsDialogAnswer answer;
  // For an alert the result is always OK; for confirm, only OK counts as accepted.
  answer.accepted = MessageBoxW(owner, message.c_str(), title.c_str(),
                                style | MB_SETFOREGROUND) == IDOK;
  return answer;
}

}  // namespace engine
