/*
 * Draws and runs label and menu buttons, each as a child window of the view's top-level window.
 * The window exists only while the view is in a window: OnAddedToWindow creates it and
 * OnRemovedFromWindow or the destructor destroys it. Mouse, key and accessibility input in Handle
 * update the hovered_, held_ and press_locks_ flags, and RefreshState turns them into one button
 * state. SetState stores that state, repaints and tells the delegate. Press calls the delegate
 * and, for menu buttons, hands it a lock that keeps the button pressed until the lock is released.
 */
#include "views/button_core_win.h"

#include <oleacc.h>

#include <algorithm>

#include "views/accessible_win.h"
#include "views/image_bitmap_win.h"
#include "views/window_core_win.h"

namespace views {

namespace {

// Window class of every button window. RegisterButtonClass registers it once.
const wchar_t kButtonClass[] = L"Kovrel_ViewsButton";
// Room around the label and image, and between them, in DIPs.
const int kPaddingX = 8;
const int kPaddingY = 5;
const int kImageGap = 4;
// Presses the button from its own queue (assistive software's default
// action must not run the press inside the client's call).
const UINT kPressMessage = WM_APP + 0x312;

// The registered flag is only set on success, so a failed registration is retried. CS_DBLCLKS
// makes a quick second click arrive as WM_LBUTTONDBLCLK, which Handle treats as a press like
// WM_LBUTTONDOWN.
void RegisterButtonClass(WNDPROC proc) {
  static bool registered = false;
  if (registered)
    return;
  WNDCLASSEXW wc = {sizeof(wc)};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kButtonClass;
  registered = ::RegisterClassExW(&wc) != 0;
}

// Drops the alpha channel, which COLORREF cannot hold.
COLORREF ToColorRef(cef_color_t color) {
  return RGB(CefColorGetR(color), CefColorGetG(color), CefColorGetB(color));
}

// |base| moved towards black (light colours) or white (dark ones) by
// |amount| of 255: a hover or press highlight that shows on any colour.
COLORREF Shade(cef_color_t base, int amount) {
  const int r = CefColorGetR(base), g = CefColorGetG(base),
            b = CefColorGetB(base);
  // Weighted brightness from 0 to 255. For white, (255*299 + 255*587 + 255*114) / 1000 = 255,
  // which is above 128, so white is shaded darker: with amount 48 each channel becomes 255 -
  // 255*48/255 = 207. Black goes the other way, to 0 + 255*48/255 = 48.
  const bool light = (r * 299 + g * 587 + b * 114) / 1000 > 128;
  auto move = [&](int c) {
    return light ? c - (c * amount) / 255 : c + ((255 - c) * amount) / 255;
  };
  return RGB(move(r), move(g), move(b));
}

// Removes the mnemonic marks: "&File" becomes "File", "a&&b" becomes "a&b", and a lone trailing
// '&' is dropped.
std::wstring WithoutMnemonic(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&')
        out += L'&';
      ++i;
      if (i < text.size() && text[i] != L'&')
        out += text[i];
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

ButtonCore::ButtonCore(CefLabelButton* owner,
                       CefRefPtr<CefButtonDelegate> delegate,
                       const CefString& text,
                       bool is_menu_button)
    : ViewCore(owner,
               delegate.get(),
               is_menu_button ? "MenuButton" : "LabelButton"),
      button_delegate_(delegate),
      is_menu_button_(is_menu_button),
      text_(text.ToWString()) {
  SetFocusable(true);
}

ButtonCore::~ButtonCore() {
  OnRemovedFromWindow();
}

// Out-of-range states and the current state are ignored, so the delegate hears only of real
// changes.
void ButtonCore::SetState(cef_button_state_t state) {
  if (state < 0 || state >= CEF_BUTTON_STATE_COUNT || state == state_)
    return;
  state_ = state;
  Redraw();
  if (button_delegate_) {
    CefRefPtr<CefButton> self = owner()->AsButton();
    button_delegate_->OnButtonStateChanged(self);
  }
}

// Disabled wins over everything else. Pressed means an open press lock or a held button under the
// pointer. A held button whose pointer has moved off it counts as hovered.
void ButtonCore::RefreshState() {
  cef_button_state_t state = CEF_BUTTON_STATE_NORMAL;
  if (!IsEnabledInTree())
    state = CEF_BUTTON_STATE_DISABLED;
  else if (press_locks_ > 0 || (held_ && hovered_))
    state = CEF_BUTTON_STATE_PRESSED;
  else if (hovered_ || held_)
    state = CEF_BUTTON_STATE_HOVERED;
  SetState(state);
}

void ButtonCore::SetInkDropEnabled(bool enabled) {
  ink_drop_ = enabled;
  Redraw();
}

// The window text is kept without mnemonic marks, while text_ keeps them for Mnemonic and Paint.
void ButtonCore::SetText(const CefString& text) {
  text_ = text.ToWString();
  if (hwnd_)
    ::SetWindowTextW(hwnd_, WithoutMnemonic(text_).c_str());
  InvalidateLayout();
  Redraw();
}

void ButtonCore::SetImage(cef_button_state_t state, CefRefPtr<CefImage> image) {
  if (state < 0 || state >= CEF_BUTTON_STATE_COUNT)
    return;
  images_[state] = image;
  InvalidateLayout();
  Redraw();
}

CefRefPtr<CefImage> ButtonCore::GetImage(cef_button_state_t state) const {
  if (state < 0 || state >= CEF_BUTTON_STATE_COUNT)
    return nullptr;
  return images_[state];
}

void ButtonCore::SetTextColor(cef_button_state_t state, cef_color_t color) {
  if (state < 0 || state >= CEF_BUTTON_STATE_COUNT)
    return;
  text_colors_[state] = color;
  Redraw();
}

// The disabled colour is left as it was.
void ButtonCore::SetEnabledTextColors(cef_color_t color) {
  text_colors_[CEF_BUTTON_STATE_NORMAL] = color;
  text_colors_[CEF_BUTTON_STATE_HOVERED] = color;
  text_colors_[CEF_BUTTON_STATE_PRESSED] = color;
  Redraw();
}

// Example: "Arial, Bold 14px" gives family "Arial" and size 14. The size is the run of digits just
// before the last "px". With no digits there, the size stays 0 and CreateFontAt uses the system
// size.
void ButtonCore::SetFontList(const CefString& font_list) {
  // "<family>[, <family>...], [<style>...] <size>px": the first family and
  // the size are used.
  const std::wstring list = font_list.ToWString();
  const size_t comma = list.find(L',');
  font_family_ = list.substr(0, comma);
  font_size_ = 0;
  const size_t px = list.rfind(L"px");
  if (px != std::wstring::npos) {
    size_t start = px;
    while (start > 0 && iswdigit(list[start - 1]))
      --start;
    if (start < px)
      font_size_ = std::stoi(list.substr(start, px - start));
  }
  InvalidateLayout();
  Redraw();
}

void ButtonCore::SetHorizontalAlignment(cef_horizontal_alignment_t alignment) {
  alignment_ = alignment;
  Redraw();
}

void ButtonCore::SetMinimumSize(const CefSize& size) {
  minimum_size_ = size;
  InvalidateLayout();
}

void ButtonCore::SetMaximumSize(const CefSize& size) {
  maximum_size_ = size;
  InvalidateLayout();
}

// Starts from the system message font. A negative lfHeight asks for that character height: size 14
// at scale 1.5 gives -21. Without a set size, the system height is multiplied by scale. A family
// name that is too long is cut to fit lfFaceName and ended with a zero.
HFONT ButtonCore::CreateFontAt(float scale) const {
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

// Measured in DIPs at scale 1. Example: a label 40 by 15 with a 16 by 16 image gives width 16 + 40
// + 16 + 4 = 76 and height max(15, 16) + 10 = 26. After that, each positive maximum dimension caps
// the result.
CefSize ButtonCore::CalculatePreferredSize() {
  int width = 2 * kPaddingX;
  int height = 0;
  const std::wstring label = WithoutMnemonic(text_);
  if (!label.empty()) {
    HDC dc = ::GetDC(nullptr);
    HFONT font = CreateFontAt(1.0f);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent = {};
    ::GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()),
                            &extent);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    width += extent.cx;
    height = extent.cy;
  }
  if (CefRefPtr<CefImage> image = images_[CEF_BUTTON_STATE_NORMAL]) {
    width += static_cast<int>(image->GetWidth());
    if (!label.empty())
      width += kImageGap;
    height = std::max(height, static_cast<int>(image->GetHeight()));
  }
  CefSize size(width, height + 2 * kPaddingY);
  if (maximum_size_.width > 0)
    size.width = std::min(size.width, maximum_size_.width);
  if (maximum_size_.height > 0)
    size.height = std::min(size.height, maximum_size_.height);
  return size;
}

// Does nothing if the window already exists or the view's window has no native window yet. The new
// window starts at zero size, enabled to match the view tree, and RefreshState sets its first
// state.
void ButtonCore::OnAddedToWindow() {
  if (hwnd_ || !window() || !window()->hwnd())
    return;
  RegisterButtonClass(&ButtonCore::WndProc);
  hwnd_ = ::CreateWindowExW(0, kButtonClass, WithoutMnemonic(text_).c_str(),
                            WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                            window()->hwnd(), nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_)
    return;
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  RegisterNativeWindow(hwnd_);
  ::EnableWindow(hwnd_, IsEnabledInTree());
  RefreshState();
}

// hwnd_ is cleared and GWLP_USERDATA reset before DestroyWindow, so the messages sent while the
// window dies go to DefWindowProcW. Hover and hold are reset because the pointer is no longer
// tracked.
void ButtonCore::OnRemovedFromWindow() {
  if (!hwnd_)
    return;
  HWND hwnd = hwnd_;
  hwnd_ = nullptr;
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  UnregisterNativeWindow(hwnd);
  ::DestroyWindow(hwnd);
  hovered_ = false;
  held_ = false;
}

void ButtonCore::OnEnabledChanged() {
  if (hwnd_)
    ::EnableWindow(hwnd_, IsEnabledInTree());
  // A button that becomes disabled while held stops being held, so it shows no press once enabled
  // again.
  if (!IsEnabledInTree())
    held_ = false;
  RefreshState();
}

void ButtonCore::OnColorsChanged() {
  Redraw();
}

// Returns the lower-cased character after the first single '&', skipping "&&" pairs: "&&x&Save"
// gives 's'. It returns 0 when there is none.
wchar_t ButtonCore::Mnemonic() const {
  for (size_t i = 0; i + 1 < text_.size(); ++i) {
    if (text_[i] != L'&')
      continue;
    if (text_[i + 1] == L'&') {
      ++i;
      continue;
    }
    return static_cast<wchar_t>(towlower(text_[i + 1]));
  }
  return 0;
}

void ButtonCore::ActivateMnemonic() {
  if (focusable())
    RequestFocus();
  Press();
}

// Ignored while disabled or without a delegate. A plain button just calls OnButtonPressed. A menu
// button is given the screen point of its bottom-right corner and a lock.
void ButtonCore::Press() {
  if (!IsEnabledInTree() || !button_delegate_)
    return;
  // The delegate may drop the button (or close the window) while it runs.
  CefRefPtr<CefView> keep = owner();
  if (!is_menu_button_) {
    button_delegate_->OnButtonPressed(keep->AsButton());
    return;
  }
  CefRefPtr<CefMenuButtonDelegate> menu_delegate =
      static_cast<CefMenuButtonDelegate*>(button_delegate_.get());
  CefRefPtr<CefMenuButton> self =
      keep->AsButton()->AsLabelButton()->AsMenuButton();
  CefPoint point(bounds().width, bounds().height);
  ToScreen(point);
  // The lock keeps the button in the pressed state from construction until its last reference is
  // released, which may be long after OnMenuButtonPressed returns.
  class Lock : public CefMenuButtonPressedLock {
   public:
    Lock(ButtonCore* button, CefRefPtr<CefView> view)
        : button_(button), view_(view) {
      button_->AddPressLock();
    }
    ~Lock() override { button_->RemovePressLock(); }

   private:
    ButtonCore* button_;
    // Keeps the button (and so |button_|) alive while the lock is held.
    CefRefPtr<CefView> view_;
    IMPLEMENT_REFCOUNTING(Lock);
  };
  CefRefPtr<CefMenuButtonPressedLock> lock = new Lock(this, keep);
  menu_delegate->OnMenuButtonPressed(self, point, lock);
}

// Locks are counted, so overlapping menus keep the button pressed until every lock is gone.
void ButtonCore::AddPressLock() {
  ++press_locks_;
  RefreshState();
}

// hovered_ is read again from the real cursor position, because no mouse messages were tracked
// while the menu was open.
void ButtonCore::RemovePressLock() {
  if (press_locks_ > 0)
    --press_locks_;
  // The pointer may have left while the menu was open.
  if (hwnd_) {
    POINT p;
    RECT r;
    ::GetCursorPos(&p);
    ::GetWindowRect(hwnd_, &r);
    hovered_ = ::PtInRect(&r, p) != 0;
  }
  held_ = false;
  RefreshState();
}

// FALSE skips erasing, since Paint covers the whole client area.
void ButtonCore::Redraw() {
  if (hwnd_)
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

// Draws into an off-screen bitmap and copies it to the window in one BitBlt, so the background
// fill is never seen on its own.
void ButtonCore::Paint(HDC target) {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0)
    return;
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP buffer = ::CreateCompatibleBitmap(target, width, height);
  HGDIOBJ old_buffer = ::SelectObject(dc, buffer);

  const cef_color_t background = EffectiveBackground();
  COLORREF fill = ToColorRef(background);
  // With the ink drop on, hover is shaded by 24, otherwise by 16; pressed is always 48.
  if (ink_drop_ && state_ == CEF_BUTTON_STATE_HOVERED)
    fill = Shade(background, 24);
  else if (state_ == CEF_BUTTON_STATE_PRESSED)
    fill = Shade(background, 48);
  else if (state_ == CEF_BUTTON_STATE_HOVERED)
    fill = Shade(background, 16);
  HBRUSH brush = ::CreateSolidBrush(fill);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);

  const float scale = window() ? window()->scale() : 1.0f;
  // A state without its own image uses the normal one.
  CefRefPtr<CefImage> image = images_[state_];
  if (!image)
    image = images_[CEF_BUTTON_STATE_NORMAL];
  int image_w = 0, image_h = 0;
  HBITMAP bitmap =
      image ? CreatePremultipliedBitmap(image, scale, &image_w, &image_h)
            : nullptr;
  const std::wstring label = WithoutMnemonic(text_);
  HFONT font = CreateFontAt(scale);
  HGDIOBJ old_font = ::SelectObject(dc, font);
  SIZE extent = {};
  if (!text_.empty()) {
    ::GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()),
                            &extent);
  }
  const int gap =
      bitmap && !text_.empty() ? static_cast<int>(kImageGap * scale) : 0;
  const int content = (bitmap ? image_w : 0) + gap + extent.cx;
  const int pad = static_cast<int>(kPaddingX * scale);
  // Content is centred by default. With left or right alignment it sits a scaled padding away from
  // that edge.
  int x = (width - content) / 2;
  if (alignment_ == CEF_HORIZONTAL_ALIGNMENT_LEFT)
    x = pad;
  else if (alignment_ == CEF_HORIZONTAL_ALIGNMENT_RIGHT)
    x = width - pad - content;
  if (bitmap) {
    HDC image_dc = ::CreateCompatibleDC(dc);
    HGDIOBJ old_image = ::SelectObject(image_dc, bitmap);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, (height - image_h) / 2, image_w, image_h, image_dc,
                    0, 0, image_w, image_h, blend);
    ::SelectObject(image_dc, old_image);
    ::DeleteDC(image_dc);
    ::DeleteObject(bitmap);
    x += image_w + gap;
  }
  if (!text_.empty()) {
    // A colour value of 0 means unset. Disabled falls back to grey; every other state falls back
    // to the normal colour, then to near black.
    cef_color_t color = text_colors_[state_];
    if (!color) {
      color = state_ == CEF_BUTTON_STATE_DISABLED
                  ? CefColorSetARGB(255, 0x9E, 0x9E, 0x9E)
                  : (text_colors_[CEF_BUTTON_STATE_NORMAL]
                         ? text_colors_[CEF_BUTTON_STATE_NORMAL]
                         : CefColorSetARGB(255, 0x21, 0x21, 0x21));
    }
    ::SetTextColor(dc, ToColorRef(color));
    ::SetBkMode(dc, TRANSPARENT);
    RECT text_rect = {x, 0, x + extent.cx + 1, height};
    ::DrawTextW(dc, text_.c_str(), -1, &text_rect,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  ::SelectObject(dc, old_font);
  ::DeleteObject(font);
  // The focus ring is drawn only while this window has the keyboard focus; WM_SETFOCUS and
  // WM_KILLFOCUS repaint to add or remove it.
  if (::GetFocus() == hwnd_) {
    RECT focus = client;
    ::InflateRect(&focus, -2, -2);
    ::DrawFocusRect(dc, &focus);
  }
  ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, old_buffer);
  ::DeleteObject(buffer);
  ::DeleteDC(dc);
}

// static
LRESULT CALLBACK ButtonCore::WndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto* self =
      reinterpret_cast<ButtonCore*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self)
    return ::DefWindowProcW(hwnd, msg, w, l);
  return self->Handle(msg, w, l);
}

LRESULT ButtonCore::Handle(UINT msg, WPARAM w, LPARAM l) {
  HWND hwnd = hwnd_;
  switch (msg) {
    // Paint fills the whole client area, so skipping the erase avoids flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      Paint(dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The first move over the button asks for a WM_MOUSELEAVE. After that, moves only matter
      // while the button is held: capture keeps them coming from outside the window, and they
      // switch it between pressed and hovered.
      if (!hovered_) {
        hovered_ = true;
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
        ::TrackMouseEvent(&track);
        RefreshState();
      } else if (held_) {
        RECT r;
        ::GetClientRect(hwnd, &r);
        POINT p = {static_cast<short>(LOWORD(l)),
                   static_cast<short>(HIWORD(l))};
        const bool inside = ::PtInRect(&r, p) != 0;
        if (inside != hovered_) {
          hovered_ = inside;
          RefreshState();
        }
      }
      return 0;
    case WM_MOUSELEAVE:
      hovered_ = false;
      RefreshState();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsEnabledInTree())
        return 0;
      // A button that may not take the focus leaves it where it is.
      if (focusable())
        ::SetFocus(hwnd);
      if (is_menu_button_) {
        // Menus open on the press, as menu bars do.
        Press();
        return 0;
      }
      // Capture keeps the button receiving the release even when it happens outside the window.
      held_ = true;
      hovered_ = true;
      ::SetCapture(hwnd);
      RefreshState();
      return 0;
    case WM_LBUTTONUP:
      if (held_) {
        held_ = false;
        ::ReleaseCapture();
        RECT r;
        ::GetClientRect(hwnd, &r);
        POINT p = {static_cast<short>(LOWORD(l)),
                   static_cast<short>(HIWORD(l))};
        // A release outside the button leaves it unpressed, which is how a press is cancelled.
        const bool inside = ::PtInRect(&r, p) != 0;
        hovered_ = inside;
        RefreshState();
        if (inside)
          Press();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window taking capture cancels the hold without a press. l is the window gaining
      // capture, so the button's own SetCapture does not cancel it.
      if (held_ && reinterpret_cast<HWND>(l) != hwnd) {
        held_ = false;
        RefreshState();
      }
      return 0;
    case WM_KEYDOWN:
      // Bit 30 of l is set for auto-repeated keys, so holding the key down presses only once.
      if ((w == VK_SPACE || w == VK_RETURN) && !(l & (1 << 30))) {
        Press();
        return 0;
      }
      break;
    case kPressMessage:
      Press();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Redraw();
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicking a button that may not take the focus does not move it.
      return focusable() ? MA_ACTIVATE : MA_NOACTIVATE;
    // Describes the button to assistive software with its role, name and pressed or hot-tracked
    // state. The name is taken from the label without marks, or from the tooltip when there is no
    // text. The default action only posts kPressMessage, so the press runs later from the window's
    // own queue.
    case WM_GETOBJECT: {
      ButtonCore* self = this;
      LRESULT result = AnswerViewGetObject(
          this, hwnd, w, l,
          [self]() {
            AccessibleInfo info =
                DescribeView(*self,
                             self->is_menu_button_ ? ROLE_SYSTEM_BUTTONMENU
                                                   : ROLE_SYSTEM_PUSHBUTTON,
                             self->accessible_name_,
                             !self->text_.empty() ? WithoutMnemonic(self->text_)
                                                  : self->tooltip_);
            if (self->state_ == CEF_BUTTON_STATE_PRESSED)
              info.state |= STATE_SYSTEM_PRESSED;
            if (self->state_ == CEF_BUTTON_STATE_HOVERED)
              info.state |= STATE_SYSTEM_HOTTRACKED;
            info.default_action = L"Press";
            return info;
          },
          [self]() {
            HWND target = self->hwnd_;
            if (target)
              ::PostMessageW(target, kPressMessage, 0, 0);
          });
      if (result)
        return result;
      break;
    }
    // The window is being destroyed: GWLP_USERDATA and hwnd_ are cleared so nothing uses the dead
    // handle or reaches this object through it.
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (hwnd_ == hwnd)
        hwnd_ = nullptr;
      break;
  }
  return ::DefWindowProcW(hwnd, msg, w, l);
}

}  // namespace views
