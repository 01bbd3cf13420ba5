/*
 * Runs a framework menu model as a Win32 popup menu on the UI thread and reports the outcome to
 * the model's delegates. Run builds an HMENU tree from the model, giving each command item a
 * numeric id, and keeps the menu's state in a Session that g_session points to only while
 * TrackPopupMenuEx runs. A Run that comes while a menu is open queues a Pending request and ends
 * the open menu, and the loop in the first Run then opens the queued one. While a menu is open,
 * MenuFilter, a message-filter hook, and HandleOwnerMessage, which is given the owner window's
 * messages, track the highlighted item and the input source, report arrow keys and outside mouse
 * moves, match mnemonics, and measure and paint items of models that have colours. The chosen
 * command runs only after the menu tree is destroyed and MenuClosed has been sent.
 */
#include "views/menu_runner_win.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "features/menu_model_internal.h"
#include "views/key_event_win.h"

namespace views {

namespace {

// One item drawn by us (menus with colours).
struct DrawnItem {
  // Plain label and accelerator text are kept apart so that WM_DRAWITEM can draw them left- and
  // right-aligned and WM_MENUCHAR can search the label.
  std::wstring label;
  std::wstring accelerator;
  // One entry per menu colour type for this item; 0 means unset, and the painter then uses a
  // system colour.
  cef_color_t colors[CEF_MENU_COLOR_COUNT] = {};
  bool separator = false;
};

// What a menu item id stands for: the model that owns the item and its command id there.
struct Command {
  CefRefPtr<CefMenuModel> model;
  int command_id;
};

// State of the one menu open on the UI thread.
struct Session {
  HWND owner = nullptr;
  CefRefPtr<CefMenuModel> root;
  float scale = 1.0f;
  // Item id to command, filled by BuildMenu; looked up with the id TrackPopupMenuEx returns.
  std::map<UINT, Command> commands;
  // Every HMENU built for this session, root and submenus, mapped to its model; also the list of
  // menus whose brushes DestroyMenuTree frees.
  std::map<HMENU, CefRefPtr<CefMenuModel>> models;
  // Owns the DrawnItem data that owner-drawn items point to, so those pointers stay valid until
  // the Session is destroyed when the Run loop iteration ends.
  std::vector<std::unique_ptr<DrawnItem>> drawn;
  // The menu that holds the highlight, from WM_MENUSELECT; null until an item is highlighted.
  HMENU current = nullptr;
  bool selected_opens_submenu = false;
  // Last screen point reported to MouseOutsideMenu; starts off screen so that the first outside
  // move is reported.
  POINT last_outside = {-1, -1};
  HHOOK hook = nullptr;
  // What the user last did in the menu: a menu that replaces this one
  // (a menu bar moving on) was asked for by the keyboard or the mouse.
  bool last_input_from_mouse = false;
  // Opened from the keyboard: the first item is highlighted once the
  // menu's loop waits for input, so that Return runs it and the arrows
  // move on from there.
  bool highlight_first = false;
};

// Points at the Session on Run's stack only while its TrackPopupMenuEx call runs; null at any
// other time.
Session* g_session = nullptr;

// A menu request made while another menu is open, saved by Run until the open menu has closed.
struct Pending {
  HWND owner;
  CefRefPtr<CefMenuModel> model;
  POINT point;
  cef_menu_anchor_position_t anchor;
  float scale;
  bool from_keyboard;
};

// A menu opened while a mouse button is down came from a click; any other
// came from the keyboard (a mnemonic, Return on a focused button, an arrow
// moving along a menu bar).
bool OpenedFromKeyboard() {
  // The high bit of GetKeyState is set while the key, here each mouse button, is down.
  return !(::GetKeyState(VK_LBUTTON) & 0x8000) &&
         !(::GetKeyState(VK_RBUTTON) & 0x8000) &&
         !(::GetKeyState(VK_MBUTTON) & 0x8000);
}
// At most one queued request; a later Run during the same menu replaces it.
std::unique_ptr<Pending> g_pending;

CefRefPtr<CefMenuModelDelegate> DelegateOf(CefRefPtr<CefMenuModel> model) {
  return features::MenuModelDelegateOf(model);
}

// Colour index -1 asks for the menu-wide colours; a model with any nonzero one is drawn by
// HandleOwnerMessage instead of the system.
bool HasColors(CefRefPtr<CefMenuModel> model) {
  for (int type = 0; type < CEF_MENU_COLOR_COUNT; ++type) {
    cef_color_t color = 0;
    if (model->GetColorAt(-1, static_cast<cef_menu_color_type_t>(type),
                          color) &&
        color) {
      return true;
    }
  }
  return false;
}

// Builds one popup level and, recursively, its submenus, sharing |next| so ids are unique over the
// whole tree and given depth first: a root command, then a submenu holding one command, then
// another root command get ids 1, 2 and 3.
HMENU BuildMenu(Session* session, CefRefPtr<CefMenuModel> model, UINT* next) {
  HMENU menu = ::CreatePopupMenu();
  session->models[menu] = model;
  const bool drawn = HasColors(model);
  if (drawn) {
    // The menu's own background, behind the items and in its margins.
    cef_color_t background = 0;
    model->GetColorAt(-1, CEF_MENU_COLOR_BACKGROUND, background);
    // The brush stays owned by the menu until DestroyMenuTree deletes it.
    if (background) {
      MENUINFO info = {sizeof(info)};
      info.fMask = MIM_BACKGROUND;
      info.hbrBack = ::CreateSolidBrush(RGB(CefColorGetR(background),
                                            CefColorGetG(background),
                                            CefColorGetB(background)));
      ::SetMenuInfo(menu, &info);
    }
  }
  const int count = model->GetCount();
  for (int i = 0; i < count; ++i) {
    const cef_menu_item_type_t type = model->GetTypeAt(i);
    const int command_id = model->GetCommandIdAt(i);
    // Hidden items are left out, but separators are always kept.
    if (type != MENUITEMTYPE_SEPARATOR && !model->IsVisible(command_id))
      continue;
    std::wstring label = model->GetLabelAt(i).ToWString();
    if (CefRefPtr<CefMenuModelDelegate> delegate = DelegateOf(model)) {
      CefString formatted = label;
      if (delegate->FormatLabel(model, formatted))
        label = formatted.ToWString();
    }
    std::wstring accelerator;
    int key = 0;
    bool shift = false, ctrl = false, alt = false;
    if (type != MENUITEMTYPE_SEPARATOR &&
        model->GetAccelerator(command_id, key, shift, ctrl, alt)) {
      // Appended after a tab, which the system draws right-aligned in the menu.
      accelerator = MenuRunner::AcceleratorText(key, shift, ctrl, alt);
    }

    MENUITEMINFOW item = {sizeof(item)};
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    item.fType = MFT_STRING;
    if (type == MENUITEMTYPE_SEPARATOR) {
      item.fMask = MIIM_FTYPE;
      item.fType = MFT_SEPARATOR;
    } else {
      if (type == MENUITEMTYPE_RADIO)
        item.fType |= MFT_RADIOCHECK;
      if (!model->IsEnabled(command_id))
        item.fState |= MFS_DISABLED;
      if ((type == MENUITEMTYPE_CHECK || type == MENUITEMTYPE_RADIO) &&
          model->IsChecked(command_id)) {
        item.fState |= MFS_CHECKED;
      }
      if (type == MENUITEMTYPE_SUBMENU) {
        item.fMask |= MIIM_SUBMENU;
        CefRefPtr<CefMenuModel> sub = model->GetSubMenuAt(i);
        // A submenu item without a model still gets an empty popup so the item is shown as a
        // submenu.
        item.hSubMenu = sub ? BuildMenu(session, sub, next) : CreatePopupMenu();
        item.wID = 0;
      } else {
        // Ids start at 1 in Run, so 0 from TrackPopupMenuEx stays free to mean nothing chosen.
        item.wID = (*next)++;
        session->commands[item.wID] = {model, command_id};
      }
    }
    std::wstring text = label;
    if (!accelerator.empty())
      text += L"\t" + accelerator;
    if (drawn) {
      auto data = std::make_unique<DrawnItem>();
      data->label = label;
      data->accelerator = accelerator;
      data->separator = type == MENUITEMTYPE_SEPARATOR;
      for (int c = 0; c < CEF_MENU_COLOR_COUNT; ++c) {
        model->GetColorAt(i, static_cast<cef_menu_color_type_t>(c),
                          data->colors[c]);
      }
      // Models with colours make every item owner-drawn; the DrawnItem pointer is what
      // WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR read back.
      item.fMask |= MIIM_DATA | MIIM_FTYPE;
      item.fType |= MFT_OWNERDRAW;
      item.dwItemData = reinterpret_cast<ULONG_PTR>(data.get());
      session->drawn.push_back(std::move(data));
    }
    item.dwTypeData = const_cast<wchar_t*>(text.c_str());
    ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &item);
  }
  return menu;
}

// Deletes the background brushes of all menus first, because a brush cannot be reached through
// GetMenuInfo after its menu is destroyed.
void DestroyMenuTree(Session* session) {
  for (auto& entry : session->models) {
    MENUINFO info = {sizeof(info)};
    info.fMask = MIM_BACKGROUND;
    if (::GetMenuInfo(entry.first, &info) && info.hbrBack)
      ::DeleteObject(info.hbrBack);
  }
  // Destroying the root destroys its submenus.
  for (auto& entry : session->models) {
    if (entry.second.get() == session->root.get())
      ::DestroyMenu(entry.first);
  }
}

// The mnemonic of |label| ("&File" -> 'f'); 0 when it has none.
wchar_t Mnemonic(const std::wstring& label) {
  // Stops one short of the end, so a trailing '&' has no mnemonic; "&&" is a literal ampersand and
  // is skipped, so "A&&B&c" gives 'c'.
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != L'&')
      continue;
    if (label[i + 1] == L'&') {
      ++i;
      continue;
    }
    // CharLowerW with a pointer whose high word is zero lowers that one character, so the
    // comparison does not depend on case.
    return static_cast<wchar_t>(reinterpret_cast<uintptr_t>(::CharLowerW(
        reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(label[i + 1])))));
  }
  return 0;
}

CefPoint ToDip(POINT px, float scale) {
  return CefPoint(static_cast<int>(px.x / scale),
                  static_cast<int>(px.y / scale));
}

// Runs on every message the open menu's own loop reads, before the menu acts on it.
LRESULT CALLBACK MenuFilter(int code, WPARAM w, LPARAM l) {
  Session* session = g_session;
  MSG* msg = reinterpret_cast<MSG*>(l);
  if (code == MSGF_MENU && session && msg) {
    // Remembers the kind of the last input so that a menu queued during this one is known to come
    // from the keyboard or the mouse.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
      session->last_input_from_mouse = false;
    else if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
      session->last_input_from_mouse = true;
    CefRefPtr<CefMenuModelDelegate> delegate = DelegateOf(session->root);
    if (msg->message == WM_KEYDOWN && delegate &&
        (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
      // A Left arrow with no highlight or at the root level is given to the root's delegate;
      // returning 1 keeps the menu from also acting on the key.
      if (msg->wParam == VK_LEFT && session->current == nullptr) {
        delegate->UnhandledOpenSubmenu(session->root, false);
        return 1;
      }
      if (msg->wParam == VK_LEFT && session->models.count(session->current) &&
          session->models[session->current].get() == session->root.get()) {
        delegate->UnhandledOpenSubmenu(session->root, false);
        return 1;
      }
      // A Right arrow on an item that opens no submenu goes to the delegate too, so the key does
      // not reach the menu.
      if (msg->wParam == VK_RIGHT && !session->selected_opens_submenu) {
        delegate->UnhandledCloseSubmenu(session->root, false);
        return 1;
      }
    }
    if (msg->message == WM_MOUSEMOVE && delegate) {
      POINT pt;
      ::GetCursorPos(&pt);
      HWND under = ::WindowFromPoint(pt);
      wchar_t name[16] = {};
      if (under)
        ::GetClassNameW(under, name, 16);
      // "#32768" is the window class of popup menus; the delegate hears only about moves over
      // other windows.
      const bool over_menu = wcscmp(name, L"#32768") == 0;
      // Reports only when the cursor has moved since the last report, in DIPs from the session's
      // scale.
      if (!over_menu && (pt.x != session->last_outside.x ||
                         pt.y != session->last_outside.y)) {
        session->last_outside = pt;
        delegate->MouseOutsideMenu(session->root, ToDip(pt, session->scale));
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, w, l);
}

}  // namespace

// static
std::wstring MenuRunner::AcceleratorText(int key_code,
                                         bool shift,
                                         bool ctrl,
                                         bool alt) {
  std::wstring text;
  if (ctrl)
    text += L"Ctrl+";
  if (alt)
    text += L"Alt+";
  if (shift)
    text += L"Shift+";
  // Modifiers come in the order Ctrl, Alt, Shift; letters and digits name themselves, and F-keys
  // count from VK_F1, so VK_F5 gives "F5".
  if ((key_code >= 'A' && key_code <= 'Z') ||
      (key_code >= '0' && key_code <= '9')) {
    text += static_cast<wchar_t>(key_code);
  } else if (key_code >= VK_F1 && key_code <= VK_F24) {
    text += L"F" + std::to_wstring(key_code - VK_F1 + 1);
  } else {
    wchar_t name[64] = {};
    const UINT scan = ::MapVirtualKeyW(key_code, MAPVK_VK_TO_VSC);
    // GetKeyNameTextW wants the scan code in bits 16 to 23; when there is no name, the virtual-key
    // number is shown.
    if (scan && ::GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64))
      text += name;
    else
      text += std::to_wstring(key_code);
  }
  return text;
}

// static
bool MenuRunner::IsRunning() {
  return g_session != nullptr;
}

// static
void MenuRunner::Cancel() {
  // EndMenu closes the menu that TrackPopupMenuEx is showing, which makes Run return.
  if (g_session)
    ::EndMenu();
}

// static
void MenuRunner::Run(HWND owner,
                     CefRefPtr<CefMenuModel> model,
                     POINT screen_px,
                     cef_menu_anchor_position_t anchor,
                     float scale) {
  if (!model)
    return;
  // Called from inside the open menu, for example by a delegate. The request inherits the input
  // kind the filter last saw, and the outer Run opens it once TrackPopupMenuEx returns.
  if (g_session) {
    // Win32 menus do not nest: the open one goes, this one follows it.
    g_pending.reset(new Pending{owner, model, screen_px, anchor, scale,
                                !g_session->last_input_from_mouse});
    ::EndMenu();
    return;
  }
  // Each loop pass runs one menu; it repeats while the menu just closed left a Pending request
  // behind.
  Pending next{owner, model, screen_px, anchor, scale, OpenedFromKeyboard()};
  for (;;) {
    Session session;
    session.owner = next.owner;
    session.root = next.model;
    session.scale = next.scale;
    session.highlight_first = next.from_keyboard;
    UINT next_id = 1;
    HMENU menu = BuildMenu(&session, next.model, &next_id);
    // TPM_RETURNCMD makes the chosen id the return value instead of a WM_COMMAND; an anchor not
    // listed keeps the default left and top alignment.
    UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
    switch (next.anchor) {
      case CEF_MENU_ANCHOR_TOPLEFT:
        flags |= TPM_LEFTALIGN | TPM_TOPALIGN;
        break;
      case CEF_MENU_ANCHOR_TOPRIGHT:
        flags |= TPM_RIGHTALIGN | TPM_TOPALIGN;
        break;
      case CEF_MENU_ANCHOR_BOTTOMCENTER:
        flags |= TPM_CENTERALIGN | TPM_BOTTOMALIGN;
        break;
    }
    CefRefPtr<CefMenuModelDelegate> delegate = DelegateOf(next.model);
    if (delegate)
      delegate->MenuWillShow(next.model);
    // Set before the hook is installed and cleared after it is removed, so MenuFilter and
    // HandleOwnerMessage only see a live Session.
    g_session = &session;
    session.hook = ::SetWindowsHookExW(WH_MSGFILTER, &MenuFilter, nullptr,
                                       ::GetCurrentThreadId());
    // A popup menu only closes on outside clicks when its owner is the
    // foreground window.
    ::SetForegroundWindow(next.owner);
    const UINT chosen = static_cast<UINT>(::TrackPopupMenuEx(
        menu, flags, next.point.x, next.point.y, next.owner, nullptr));
    if (session.hook)
      ::UnhookWindowsHookEx(session.hook);
    // Cleared before the delegate callbacks, so a Run from MenuClosed or ExecuteCommand starts a
    // menu of its own instead of being queued.
    g_session = nullptr;
    DestroyMenuTree(&session);
    if (delegate)
      delegate->MenuClosed(next.model);
    // The command is looked up before running it, so ExecuteCommand goes to the model that owns
    // the item, which may be a submenu's.
    auto it = session.commands.find(chosen);
    if (chosen && it != session.commands.end()) {
      CefRefPtr<CefMenuModelDelegate> target = DelegateOf(it->second.model);
      if (target) {
        target->ExecuteCommand(it->second.model, it->second.command_id,
                               static_cast<int>(CurrentKeyModifiers()));
      }
    }
    if (!g_pending)
      break;
    // Copied out and reset before the next pass, so a Run during the next menu can queue a fresh
    // request.
    next = *g_pending;
    g_pending.reset();
  }
}

// static
bool MenuRunner::HandleOwnerMessage(HWND owner,
                                    UINT msg,
                                    WPARAM w,
                                    LPARAM l,
                                    LRESULT* result) {
  Session* session = g_session;
  // Messages for other windows, or arriving when no menu is open, are left to the caller.
  if (!session || session->owner != owner)
    return false;
  switch (msg) {
    // Posting one Down arrow highlights the first item; clearing highlight_first first makes this
    // happen once per menu.
    case WM_ENTERIDLE:
      // The menu's loop has read every key typed before it opened (a
      // mnemonic may have closed it already), so the arrow it reads now
      // is the next input and never outlives the menu.
      if (w == MSGF_MENU && session->highlight_first) {
        session->highlight_first = false;
        ::PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
      }
      return false;
    case WM_MENUSELECT: {
      const UINT flags = HIWORD(w);
      // A flag word of 0xFFFF with no menu handle is the notice that the menu is closing, and
      // current is kept as it was.
      if (flags == 0xFFFF && l == 0)
        return false;  // the menu is closing
      session->current = reinterpret_cast<HMENU>(l);
      session->selected_opens_submenu = (flags & MF_POPUP) != 0;
      *result = 0;
      return true;
    }
    // Submenus get MenuClosed here as they close; the root gets it from Run after TrackPopupMenuEx
    // returns.
    case WM_UNINITMENUPOPUP: {
      auto it = session->models.find(reinterpret_cast<HMENU>(w));
      if (it != session->models.end() &&
          it->second.get() != session->root.get()) {
        if (auto delegate = DelegateOf(it->second))
          delegate->MenuClosed(it->second);
      }
      *result = 0;
      return true;
    }
    // Only owner-drawn items are searched; the first one whose label mnemonic equals the lowered
    // typed character is run, so "&File" matches 'F' or 'f'.
    case WM_MENUCHAR: {
      // Drawn items have no text the system can search for mnemonics.
      HMENU menu = reinterpret_cast<HMENU>(l);
      const wchar_t typed =
          static_cast<wchar_t>(reinterpret_cast<uintptr_t>(::CharLowerW(
              reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(LOWORD(w))))));
      const int count = ::GetMenuItemCount(menu);
      for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info = {sizeof(info)};
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        if (!::GetMenuItemInfoW(menu, i, TRUE, &info) ||
            !(info.fType & MFT_OWNERDRAW) || !info.dwItemData) {
          continue;
        }
        auto* item = reinterpret_cast<DrawnItem*>(info.dwItemData);
        if (Mnemonic(item->label) == typed) {
          *result = MAKELRESULT(i, MNC_EXECUTE);
          return true;
        }
      }
      // Returning false leaves the message to the caller when no drawn item matches.
      return false;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      if (measure->CtlType != ODT_MENU || !measure->itemData)
        return false;
      auto* item = reinterpret_cast<DrawnItem*>(measure->itemData);
      if (item->separator) {
        measure->itemWidth = 10;
        measure->itemHeight = 8;
      } else {
        HDC dc = ::GetDC(owner);
        NONCLIENTMETRICSW metrics = {sizeof(metrics)};
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics),
                                &metrics, 0);
        HFONT font = ::CreateFontIndirectW(&metrics.lfMenuFont);
        HGDIOBJ old = ::SelectObject(dc, font);
        SIZE label = {}, accel = {};
        ::GetTextExtentPoint32W(dc, item->label.c_str(),
                                static_cast<int>(item->label.size()), &label);
        ::GetTextExtentPoint32W(dc, item->accelerator.c_str(),
                                static_cast<int>(item->accelerator.size()),
                                &accel);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        ::ReleaseDC(owner, dc);
        // The 48 pixels cover the 24-pixel left margin and 12-pixel right margin WM_DRAWITEM
        // keeps, plus a gap between label and accelerator.
        measure->itemWidth = label.cx + accel.cx + 48;
        measure->itemHeight = label.cy + 8;
      }
      *result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (draw->CtlType != ODT_MENU || !draw->itemData)
        return false;
      auto* item = reinterpret_cast<DrawnItem*>(draw->itemData);
      const bool hot = (draw->itemState & ODS_SELECTED) != 0;
      const bool disabled = (draw->itemState & ODS_GRAYED) != 0;
      // Uses the hovered colour type while the item is highlighted and the fallback when that
      // colour is unset (0).
      auto pick = [&](cef_menu_color_type_t normal, cef_menu_color_type_t hover,
                      COLORREF fallback) {
        cef_color_t c = item->colors[hot ? hover : normal];
        if (!c)
          return fallback;
        return RGB(CefColorGetR(c), CefColorGetG(c), CefColorGetB(c));
      };
      const COLORREF back =
          pick(CEF_MENU_COLOR_BACKGROUND, CEF_MENU_COLOR_BACKGROUND_HOVERED,
               ::GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
      HBRUSH brush = ::CreateSolidBrush(back);
      ::FillRect(draw->hDC, &draw->rcItem, brush);
      ::DeleteObject(brush);
      // A separator is a one-pixel line across the middle of its rectangle, in the accelerator
      // colour.
      if (item->separator) {
        RECT line = draw->rcItem;
        line.top = (line.top + line.bottom) / 2;
        line.bottom = line.top + 1;
        HBRUSH pen = ::CreateSolidBrush(pick(CEF_MENU_COLOR_TEXT_ACCELERATOR,
                                             CEF_MENU_COLOR_TEXT_ACCELERATOR,
                                             ::GetSysColor(COLOR_GRAYTEXT)));
        ::FillRect(draw->hDC, &line, pen);
        ::DeleteObject(pen);
        *result = TRUE;
        return true;
      }
      ::SetBkMode(draw->hDC, TRANSPARENT);
      NONCLIENTMETRICSW metrics = {sizeof(metrics)};
      ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics),
                              &metrics, 0);
      HFONT font = ::CreateFontIndirectW(&metrics.lfMenuFont);
      HGDIOBJ old = ::SelectObject(draw->hDC, font);
      RECT text = draw->rcItem;
      // The left 24 pixels hold the check mark drawn below.
      text.left += 24;
      text.right -= 12;
      ::SetTextColor(
          draw->hDC,
          disabled ? ::GetSysColor(COLOR_GRAYTEXT)
                   : pick(CEF_MENU_COLOR_TEXT, CEF_MENU_COLOR_TEXT_HOVERED,
                          ::GetSysColor(hot ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_MENUTEXT)));
      ::DrawTextW(draw->hDC, item->label.c_str(), -1, &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      if (!item->accelerator.empty()) {
        ::SetTextColor(draw->hDC, pick(CEF_MENU_COLOR_TEXT_ACCELERATOR,
                                       CEF_MENU_COLOR_TEXT_ACCELERATOR_HOVERED,
                                       ::GetSysColor(COLOR_GRAYTEXT)));
        ::DrawTextW(draw->hDC, item->accelerator.c_str(), -1, &text,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
      // The mark sits in the left 20 pixels of the item, in whatever text colour was set last.
      if (draw->itemState & ODS_CHECKED) {
        RECT mark = draw->rcItem;
        mark.right = mark.left + 20;
        ::DrawTextW(draw->hDC, L"\x2713", -1, &mark,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      ::SelectObject(draw->hDC, old);
      ::DeleteObject(font);
      *result = TRUE;
      return true;
    }
  }
  return false;
}

}  // namespace views
