// CefTextfield::CreateTextfield: a real EDIT control, so that the
// platform's editing, clipboard, input methods and screen readers work.

#include <oleacc.h>

#include <algorithm>
#include <memory>

#include "views/accessible_win.h"
#include "views/view_impl.h"
#include "views/window_core_win.h"

namespace views {

namespace {

// Property that holds the EDIT control's own window procedure, so EditProc can forward messages to
// it.
const wchar_t kSubclassProperty[] = L"KovrelTextfieldProc";

// Keeps text, selection and options in its own fields while no EDIT control exists and pushes them
// into the control when OnAddedToWindow creates one; while the control exists, text() and
// selection() read from it instead.
class TextfieldCore : public ViewCore {
 public:
  TextfieldCore(CefTextfield* owner, CefRefPtr<CefTextfieldDelegate> delegate)
      : ViewCore(owner, delegate.get(), "Textfield"),
        textfield_delegate_(delegate) {
    SetFocusable(true);
  }
  ~TextfieldCore() override { DestroyControl(); }

  std::wstring text() const {
    if (!edit_)
      return text_;
    const int length = ::GetWindowTextLengthW(edit_);
    // The buffer is one longer for the terminator, which resize then drops: a length of 5 gives a
    // 6-character buffer cut back to 5.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(edit_, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
  }
  void SetText(const std::wstring& text) {
    text_ = text;
    // The caret moves to the end: setting "abc" gives the range (3,3).
    selection_ =
        CefRange(static_cast<int>(text.size()), static_cast<int>(text.size()));
    if (edit_) {
      // setting_text_ makes OnCommand ignore the EN_CHANGE this raises, so only user edits reach
      // OnAfterUserAction.
      setting_text_ = true;
      ::SetWindowTextW(edit_, text.c_str());
      setting_text_ = false;
      ::SendMessageW(edit_, EM_SETSEL, text.size(), text.size());
    }
  }
  CefRange selection() const {
    if (!edit_)
      return selection_;
    DWORD start = 0, end = 0;
    ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return CefRange(static_cast<int>(start), static_cast<int>(end));
  }
  void Select(const CefRange& range) {
    const int length = static_cast<int>(text().size());
    // Both ends are clamped to 0..length with their order kept, so a reversed range stays
    // reversed; (-2,99) on "abc" becomes (0,3).
    selection_ = CefRange(std::clamp(range.from, 0, length),
                          std::clamp(range.to, 0, length));
    if (edit_)
      ::SendMessageW(edit_, EM_SETSEL, selection_.from, selection_.to);
  }
  void ReplaceSelection(const std::wstring& text) {
    if (edit_) {
      // TRUE lets the user undo the replacement.
      setting_text_ = true;
      ::SendMessageW(edit_, EM_REPLACESEL, TRUE,
                     reinterpret_cast<LPARAM>(text.c_str()));
      setting_text_ = false;
      return;
    }
    const CefRange r = selection_;
    // Without a control the cached text is edited directly with the range ordered first: "hello"
    // with selection (3,1) and text "XY" becomes "hXYlo", and the caret lands at (3,3), just after
    // the inserted text.
    const int from = std::min(r.from, r.to), to = std::max(r.from, r.to);
    text_.replace(from, to - from, text);
    selection_ = CefRange(from + static_cast<int>(text.size()),
                          from + static_cast<int>(text.size()));
  }

  // A password character of 0 turns masking off; the redraw makes the change show at once.
  void SetPassword(bool password) {
    password_ = password;
    if (edit_) {
      ::SendMessageW(edit_, EM_SETPASSWORDCHAR, password ? 0x25CF : 0, 0);
      ::InvalidateRect(edit_, nullptr, TRUE);
    }
  }
  bool password() const { return password_; }
  void SetReadOnly(bool read_only) {
    read_only_ = read_only;
    if (edit_)
      ::SendMessageW(edit_, EM_SETREADONLY, read_only, 0);
  }
  bool read_only() const { return read_only_; }
  void SetTextColor(cef_color_t color) {
    text_color_ = color;
    if (edit_)
      ::InvalidateRect(edit_, nullptr, TRUE);
  }
  cef_color_t text_color() const { return text_color_; }
  void SetFontList(const std::wstring& font_list) {
    // The family is the text before the first comma (the whole string without one); the size is
    // the run of digits just before the last "px": "Segoe UI, Bold 14px" gives "Segoe UI" and 14.
    // Without such digits the size stays 0, meaning the system message font's size.
    const size_t comma = font_list.find(L',');
    font_family_ = font_list.substr(0, comma);
    font_size_ = 0;
    const size_t px = font_list.rfind(L"px");
    if (px != std::wstring::npos) {
      size_t start = px;
      while (start > 0 && iswdigit(font_list[start - 1]))
        --start;
      if (start < px)
        font_size_ = std::stoi(font_list.substr(start, px - start));
    }
    ApplyFont();
    InvalidateLayout();
  }
  void SetPlaceholder(const std::wstring& text) {
    placeholder_ = text;
    if (edit_)
      ::InvalidateRect(edit_, nullptr, TRUE);
  }
  const std::wstring& placeholder() const { return placeholder_; }
  void SetAccessibleName(const std::wstring& name) { accessible_name_ = name; }

  // ViewCore
  HWND native_window() const override { return edit_; }
  // Measured at scale 1 on the screen DC: 20 average characters plus 8 wide, text height plus 10
  // tall, so an average width of 7 and a height of 16 give 148x26.
  CefSize CalculatePreferredSize() override {
    HDC dc = ::GetDC(nullptr);
    HFONT font = CreateFontAt(1.0f);
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    return CefSize(metrics.tmAveCharWidth * 20 + 8, metrics.tmHeight + 10);
  }
  CefSize CalculateMinimumSize() override {
    // The field may shrink to zero width but never below its preferred height.
    return CefSize(0, CalculatePreferredSize().height);
  }
  void OnAddedToWindow() override {
    // The control is made at most once, and only when the window already has a native handle.
    if (edit_ || !window() || !window()->hwnd())
      return;
    // It starts with zero size; SyncNative gives it its place later.
    edit_ =
        ::CreateWindowExW(0, L"EDIT", text_.c_str(),
                          WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER |
                              ES_AUTOHSCROLL | (read_only_ ? ES_READONLY : 0),
                          0, 0, 0, 0, window()->hwnd(), nullptr,
                          ::GetModuleHandleW(nullptr), nullptr);
    // If creation fails the view keeps working from its cached fields.
    if (!edit_)
      return;
    ::SetPropW(edit_, kSubclassProperty,
               reinterpret_cast<HANDLE>(::SetWindowLongPtrW(
                   edit_, GWLP_WNDPROC,
                   reinterpret_cast<LONG_PTR>(&TextfieldCore::EditProc))));
    ::SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Before this the control's own procedure is saved in a property and replaced by EditProc,
    // with this object in GWLP_USERDATA; registering lets ForWindowHandle map the control back to
    // this view.
    RegisterNativeWindow(edit_);
    ApplyFont();
    // The new control was created knowing only text and read-only, so masking, selection and
    // enabled state are pushed into it here.
    if (password_)
      ::SendMessageW(edit_, EM_SETPASSWORDCHAR, 0x25CF, 0);
    ::SendMessageW(edit_, EM_SETSEL, selection_.from, selection_.to);
    ::EnableWindow(edit_, IsEnabledInTree());
  }
  void OnRemovedFromWindow() override {
    if (edit_) {
      // Text and selection are copied back before the control goes, so they survive being added to
      // a window again.
      text_ = text();
      selection_ = selection();
    }
    DestroyControl();
  }
  void OnEnabledChanged() override {
    if (edit_)
      ::EnableWindow(edit_, IsEnabledInTree());
  }
  void OnColorsChanged() override {
    if (edit_)
      ::InvalidateRect(edit_, nullptr, TRUE);
  }
  bool PreHandleKey(const CefKeyEvent& event) override {
    if (!textfield_delegate_)
      return false;
    // keep holds a reference to the owning view for as long as the delegate call runs.
    CefRefPtr<CefView> keep = owner();
    return textfield_delegate_->OnKeyEvent(keep->AsTextfield(), event);
  }
  bool ColorControl(HDC dc, LRESULT* result) override {
    // Background is the first non-transparent colour up the tree; a text colour of 0 means black,
    // and a disabled tree draws gray text instead.
    const cef_color_t background = EffectiveBackground();
    const cef_color_t text =
        text_color_ ? text_color_ : CefColorSetARGB(255, 0, 0, 0);
    ::SetTextColor(dc, IsEnabledInTree()
                           ? RGB(CefColorGetR(text), CefColorGetG(text),
                                 CefColorGetB(text))
                           : ::GetSysColor(COLOR_GRAYTEXT));
    const COLORREF back =
        RGB(CefColorGetR(background), CefColorGetG(background),
            CefColorGetB(background));
    ::SetBkColor(dc, back);
    // The brush is cached and remade only when the colour changes; its handle is returned as the
    // message result.
    if (!brush_ || brush_color_ != back) {
      if (brush_)
        ::DeleteObject(brush_);
      brush_ = ::CreateSolidBrush(back);
      brush_color_ = back;
    }
    *result = reinterpret_cast<LRESULT>(brush_);
    return true;
  }
  void OnCommand(int code) override {
    if (code == EN_CHANGE && !setting_text_ && textfield_delegate_) {
      CefRefPtr<CefView> keep = owner();
      textfield_delegate_->OnAfterUserAction(keep->AsTextfield());
    }
  }

 private:
  // Starts from the system message font: an explicit pixel size becomes a negative lfHeight
  // (character height) times scale, so 14 at scale 1.5 gives -21; otherwise the system height is
  // scaled. Long face names are cut to fit LF_FACESIZE with a terminator.
  HFONT CreateFontAt(float scale) const {
    NONCLIENTMETRICSW metrics = {sizeof(metrics)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics,
                            0);
    LOGFONTW font = metrics.lfMessageFont;
    if (font_size_ > 0)
      font.lfHeight = -static_cast<LONG>(font_size_ * scale);
    else
      font.lfHeight = static_cast<LONG>(font.lfHeight * scale);
    if (!font_family_.empty()) {
      wcsncpy(font.lfFaceName, font_family_.c_str(), LF_FACESIZE - 1);
      font.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return ::CreateFontIndirectW(&font);
  }
  void ApplyFont() {
    if (!edit_)
      return;
    // The control is given the new font before the old one is deleted, since it draws with the old
    // one until WM_SETFONT.
    HFONT font = CreateFontAt(window() ? window()->scale() : 1.0f);
    ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_)
      ::DeleteObject(font_);
    font_ = font;
    // Text sits a little away from the border.
    ::SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                   MAKELPARAM(4, 4));
  }
  void DestroyControl() {
    if (edit_) {
      // edit_ is cleared and the user data zeroed before DestroyWindow, so EditProc, which still
      // receives the destroy messages, finds no view and no control.
      HWND edit = edit_;
      edit_ = nullptr;
      UnregisterNativeWindow(edit);
      ::SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
      ::DestroyWindow(edit);
    }
    if (font_) {
      ::DeleteObject(font_);
      font_ = nullptr;
    }
    if (brush_) {
      ::DeleteObject(brush_);
      brush_ = nullptr;
    }
  }

  // The original procedure comes from the property; self comes from user data and is null once
  // DestroyControl has run.
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto original =
        reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kSubclassProperty));
    auto* self = reinterpret_cast<TextfieldCore*>(
        ::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The original procedure is restored and the property removed before forwarding; if the
    // control is destroyed by anything other than DestroyControl, edit_ is cleared here so the
    // view stops using a dead handle.
    if (msg == WM_NCDESTROY) {
      ::RemovePropW(hwnd, kSubclassProperty);
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(original));
      if (self && self->edit_ == hwnd)
        self->edit_ = nullptr;
      return ::CallWindowProcW(original, hwnd, msg, w, l);
    }
    if (self && msg == WM_GETOBJECT) {
      // A zero result falls through to the control's own handling; for password fields the
      // reported value is empty.
      LRESULT result = AnswerViewGetObject(
          self, hwnd, w, l,
          [self]() {
            AccessibleInfo info =
                DescribeView(*self, ROLE_SYSTEM_TEXT, self->accessible_name_,
                             self->placeholder_);
            info.value = self->password_ ? std::wstring() : self->text();
            if (self->read_only_)
              info.state |= STATE_SYSTEM_READONLY;
            if (self->password_)
              info.state |= STATE_SYSTEM_PROTECTED;
            return info;
          },
          nullptr);
      if (result)
        return result;
    }
    // The control paints itself first and the hint is drawn over it, only while the field is empty
    // and unfocused.
    if (self && msg == WM_PAINT && !self->placeholder_.empty() &&
        ::GetWindowTextLengthW(hwnd) == 0 && ::GetFocus() != hwnd) {
      // The hint shows while the field is empty and unfocused.
      LRESULT result = ::CallWindowProcW(original, hwnd, msg, w, l);
      HDC dc = ::GetDC(hwnd);
      HGDIOBJ old = ::SelectObject(dc, self->font_);
      ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
      ::SetBkMode(dc, TRANSPARENT);
      RECT r;
      ::GetClientRect(hwnd, &r);
      // The 4-pixel offset matches the left margin set in ApplyFont.
      r.left += 4;
      ::DrawTextW(dc, self->placeholder_.c_str(), -1, &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      ::SelectObject(dc, old);
      ::ReleaseDC(hwnd, dc);
      return result;
    }
    return ::CallWindowProcW(original, hwnd, msg, w, l);
  }

  CefRefPtr<CefTextfieldDelegate> textfield_delegate_;
  HWND edit_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH brush_ = nullptr;
  COLORREF brush_color_ = 0;
  // text_ and selection_ are authoritative only while there is no control; OnRemovedFromWindow
  // refreshes them.
  std::wstring text_;
  CefRange selection_;
  bool setting_text_ = false;
  bool password_ = false;
  bool read_only_ = false;
  // 0 means the default black text.
  cef_color_t text_color_ = 0;
  std::wstring font_family_;
  // 0 means the system message font's size.
  int font_size_ = 0;
  std::wstring placeholder_;
  std::wstring accessible_name_;
};

// Forwards each CefTextfield call to the TextfieldCore it owns.
class TextfieldImpl : public ViewImpl<CefTextfield> {
 public:
  explicit TextfieldImpl(CefRefPtr<CefTextfieldDelegate> delegate)
      : core_(new TextfieldCore(this, delegate)) {}

  ViewCore* core() override { return core_.get(); }
  CefRefPtr<CefTextfield> AsTextfield() override { return this; }

  void SetPasswordInput(bool password_input) override {
    core_->SetPassword(password_input);
  }
  bool IsPasswordInput() override { return core_->password(); }
  void SetReadOnly(bool read_only) override { core_->SetReadOnly(read_only); }
  bool IsReadOnly() override { return core_->read_only(); }
  CefString GetText() override { return core_->text(); }
  void SetText(const CefString& text) override {
    core_->SetText(text.ToWString());
  }
  void AppendText(const CefString& text) override {
    // Moving the caret to the end and replacing that empty selection appends the text and leaves
    // the caret after it; any earlier selection is lost.
    const int end = static_cast<int>(core_->text().size());
    core_->Select(CefRange(end, end));
    core_->ReplaceSelection(text.ToWString());
  }
  void InsertOrReplaceText(const CefString& text) override {
    core_->ReplaceSelection(text.ToWString());
  }
  bool HasSelection() override {
    const CefRange r = core_->selection();
    return r.from != r.to;
  }
  CefString GetSelectedText() override {
    const CefRange r = core_->selection();
    // Ordering the ends makes a reversed selection return the same text.
    const int from = std::min(r.from, r.to), to = std::max(r.from, r.to);
    return core_->text().substr(from, to - from);
  }
  void SelectAll(bool reversed) override {
    const int length = static_cast<int>(core_->text().size());
    // Reversed puts the anchor at the end and the caret at the start.
    core_->Select(reversed ? CefRange(length, 0) : CefRange(0, length));
  }
  void ClearSelection() override {
    const CefRange r = core_->selection();
    // Collapses onto the caret end, so the caret does not move.
    core_->Select(CefRange(r.to, r.to));
  }
  CefRange GetSelectedRange() override { return core_->selection(); }
  void SelectRange(const CefRange& range) override { core_->Select(range); }
  size_t GetCursorPosition() override {
    // The caret is the to end of the selection, whichever way it runs.
    return static_cast<size_t>(core_->selection().to);
  }
  void SetTextColor(cef_color_t color) override { core_->SetTextColor(color); }
  cef_color_t GetTextColor() override { return core_->text_color(); }
  void SetFontList(const CefString& font_list) override {
    core_->SetFontList(font_list.ToWString());
  }
  void SetPlaceholderText(const CefString& text) override {
    core_->SetPlaceholder(text.ToWString());
  }
  CefString GetPlaceholderText() override { return core_->placeholder(); }
  void SetAccessibleName(const CefString& name) override {
    core_->SetAccessibleName(name.ToWString());
  }

 private:
  std::unique_ptr<TextfieldCore> core_;
  IMPLEMENT_REFCOUNTING(TextfieldImpl);
};

}  // namespace

}  // namespace views

// static
CefRefPtr<CefTextfield> CefTextfield::CreateTextfield(
    CefRefPtr<CefTextfieldDelegate> delegate) {
  return new views::TextfieldImpl(delegate);
}
