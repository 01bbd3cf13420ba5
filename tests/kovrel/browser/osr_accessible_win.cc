/*
 * Exposes AxNode objects from the mirror to assistive software as hand-counted COM IAccessible
 * objects. Each AxAccessible points at one node; Release lets the node know before deleting the
 * object, and the methods check node_ and return CO_E_OBJNOTCONNECTED, or E_INVALIDARG in a few
 * cases, when it is null. Parent, child and focus queries follow the node's links and get the
 * object of the node they find through AccessibleObject, passing the node it was reached from,
 * then add a reference for the caller. Positions use page rectangles converted to screen
 * coordinates through the node's window, and the default action clicks through the browser host.
 * The IDispatch methods are not implemented.
 */
#include "tests/kovrel/browser/osr_accessible_win.h"

#include <map>

#include "include/cef_browser.h"
#include "tests/kovrel/browser/osr_accessibility_mirror_win.h"
#include "tests/kovrel/browser/osr_ax_node_win.h"

namespace client {

// Compared against in QueryInterface and passed to AccessibleObjectFromWindow when asking the
// parent window for its object.
const IID kAxIidIAccessible = {
    0x618736E0,
    0x3C3D,
    0x11CF,
    {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

namespace {

// Compared against in QueryInterface.
const IID kIidIDispatch = {0x00020400,
                           0x0000,
                           0x0000,
                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidIUnknown = {0x00000000,
                          0x0000,
                          0x0000,
                          {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Converts from UTF-8 through CefString to a length-prefixed BSTR; returns null if allocation
// fails.
BSTR ToBstr(const std::string& utf8) {
  const std::wstring wide = CefString(utf8).ToWString();
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Reads a string field through the member-function pointer. The child must be a VT_I4, but its
// value is not used, so every child id gets the node's own text; a failed allocation gives
// E_OUTOFMEMORY.
HRESULT Text(AxNode* node,
             const VARIANT& child,
             BSTR* out,
             const std::string& (AxNode::*field)() const) {
  if (!node || !out || child.vt != VT_I4)
    return E_INVALIDARG;
  *out = ToBstr((node->*field)());
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Roles not in the table, such as "heading", map to ROLE_SYSTEM_CLIENT; several containers share
// ROLE_SYSTEM_GROUPING.
long AxMsaaRole(const std::string& role) {
  static const std::map<std::string, long> roles = {
      {"alert", ROLE_SYSTEM_ALERT},
      {"application", ROLE_SYSTEM_APPLICATION},
      {"buttonDropDown", ROLE_SYSTEM_BUTTONDROPDOWN},
      {"popUpButton", ROLE_SYSTEM_BUTTONMENU},
      {"checkBox", ROLE_SYSTEM_CHECKBUTTON},
      {"comboBox", ROLE_SYSTEM_COMBOBOX},
      {"dialog", ROLE_SYSTEM_DIALOG},
      {"genericContainer", ROLE_SYSTEM_GROUPING},
      {"group", ROLE_SYSTEM_GROUPING},
      {"locationBar", ROLE_SYSTEM_GROUPING},
      {"webView", ROLE_SYSTEM_GROUPING},
      {"image", ROLE_SYSTEM_GRAPHIC},
      {"link", ROLE_SYSTEM_LINK},
      {"menuBar", ROLE_SYSTEM_MENUBAR},
      {"menuItem", ROLE_SYSTEM_MENUITEM},
      {"menuListPopup", ROLE_SYSTEM_MENUPOPUP},
      {"tree", ROLE_SYSTEM_OUTLINE},
      {"treeItem", ROLE_SYSTEM_OUTLINEITEM},
      {"tab", ROLE_SYSTEM_PAGETAB},
      {"tabList", ROLE_SYSTEM_PAGETABLIST},
      {"pane", ROLE_SYSTEM_PANE},
      {"progressIndicator", ROLE_SYSTEM_PROGRESSBAR},
      {"button", ROLE_SYSTEM_PUSHBUTTON},
      {"radioButton", ROLE_SYSTEM_RADIOBUTTON},
      {"scrollBar", ROLE_SYSTEM_SCROLLBAR},
      {"splitter", ROLE_SYSTEM_SEPARATOR},
      {"slider", ROLE_SYSTEM_SLIDER},
      {"staticText", ROLE_SYSTEM_STATICTEXT},
      {"textField", ROLE_SYSTEM_TEXT},
      {"titleBar", ROLE_SYSTEM_TITLEBAR},
      {"toolbar", ROLE_SYSTEM_TOOLBAR},
      {"window", ROLE_SYSTEM_WINDOW},
  };
  auto it = roles.find(role);
  return it == roles.end() ? ROLE_SYSTEM_CLIENT : it->second;
}

// The count starts at zero, so whoever hands the object out must call AddRef first.
AxAccessible::AxAccessible(AxNode* node) : node_(node), refs_(0) {}

AxAccessible::~AxAccessible() = default;

// All three interfaces are served by the same IAccessible pointer, each with a reference added.
STDMETHODIMP AxAccessible::QueryInterface(REFIID riid, void** out) {
  if (!out)
    return E_INVALIDARG;
  if (IsEqualIID(riid, kIidIUnknown) || IsEqualIID(riid, kIidIDispatch) ||
      IsEqualIID(riid, kAxIidIAccessible)) {
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) AxAccessible::AddRef() {
  return ++refs_;
}

// When the count reaches zero, the node is told before the object is deleted, and node_ is cleared
// first.
STDMETHODIMP_(ULONG) AxAccessible::Release() {
  const ULONG refs = --refs_;
  if (refs == 0) {
    if (node_)
      node_->ForgetAccessible();
    node_ = nullptr;
    delete this;
  }
  return refs;
}

// The IDispatch type information and late binding are not supported; only vtable calls on
// IAccessible work.
STDMETHODIMP AxAccessible::GetTypeInfoCount(UINT*) {
  return E_NOTIMPL;
}
STDMETHODIMP AxAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return E_NOTIMPL;
}
STDMETHODIMP AxAccessible::GetIDsOfNames(REFIID,
                                         LPOLESTR*,
                                         UINT,
                                         LCID,
                                         DISPID*) {
  return E_NOTIMPL;
}
STDMETHODIMP AxAccessible::Invoke(DISPID,
                                  REFIID,
                                  LCID,
                                  WORD,
                                  DISPPARAMS*,
                                  VARIANT*,
                                  EXCEPINFO*,
                                  UINT*) {
  return E_NOTIMPL;
}

STDMETHODIMP AxAccessible::get_accParent(IDispatch** out) {
  if (!node_)
    return E_INVALIDARG;
  if (!out)
    return S_OK;
  *out = nullptr;
  AxNode* parent = node_->parent();
  if (parent) {
    // The parent's object exists: this one was reached through it.
    AxAccessible* object = parent->AccessibleObject(parent->parent());
    object->AddRef();
    *out = object;
    return S_OK;
  }
  // A node without a parent falls back to the client object of its window's parent window; S_FALSE
  // with a null pointer means none was found.
  HWND window = GetParent(node_->WindowHandle());
  if (window &&
      SUCCEEDED(AccessibleObjectFromWindow(window, OBJID_CLIENT,
                                           kAxIidIAccessible,
                                           reinterpret_cast<void**>(out))) &&
      *out) {
    return S_OK;
  }
  *out = nullptr;
  return S_FALSE;
}

STDMETHODIMP AxAccessible::get_accChildCount(long* count) {
  if (!node_ || !count)
    return E_INVALIDARG;
  *count = node_->ChildCount();
  return S_OK;
}

// Returns CO_E_OBJNOTCONNECTED when disconnected and E_INVALIDARG unless the child id is a VT_I4.
STDMETHODIMP AxAccessible::get_accChild(VARIANT child, IDispatch** out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out || child.vt != VT_I4)
    return E_INVALIDARG;
  *out = nullptr;
  // A childless node answers S_FALSE here, even for CHILDID_SELF.
  if (node_->ChildCount() == 0)
    return S_FALSE;
  if (child.lVal == CHILDID_SELF) {
    AddRef();
    *out = this;
    return S_OK;
  }
  // Child ids count from 1, so id 1 is ChildAt(0).
  AxNode* target = node_->ChildAt(child.lVal - 1);
  // An id with no matching child falls back to the focused node.
  if (!target)
    target = node_->mirror()->FindFocusedNode();
  if (!target)
    return S_FALSE;
  AxAccessible* object = target->AccessibleObject(node_);
  object->AddRef();
  *out = object;
  return S_OK;
}

STDMETHODIMP AxAccessible::get_accName(VARIANT child, BSTR* out) {
  return Text(node_, child, out, &AxNode::name);
}

STDMETHODIMP AxAccessible::get_accValue(VARIANT child, BSTR* out) {
  return Text(node_, child, out, &AxNode::value);
}

STDMETHODIMP AxAccessible::get_accDescription(VARIANT child, BSTR* out) {
  return Text(node_, child, out, &AxNode::description);
}

// The child argument is ignored; the node's own role is always reported.
STDMETHODIMP AxAccessible::get_accRole(VARIANT child, VARIANT* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  out->vt = VT_I4;
  out->lVal = AxMsaaRole(node_->role());
  return S_OK;
}

STDMETHODIMP AxAccessible::get_accState(VARIANT child, VARIANT* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  const HWND window = node_->WindowHandle();
  // Every answer includes focusable and pressed; focused is added while the node's window has
  // keyboard focus.
  long state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_PRESSED;
  if (window && GetFocus() == window)
    state |= STATE_SYSTEM_FOCUSED;
  if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
    // Only for CHILDID_SELF: no window, or a window without WS_VISIBLE, adds invisible, and
    // WS_DISABLED adds unavailable.
    const LONG style = window ? GetWindowLong(window, GWL_STYLE) : 0;
    if (!(style & WS_VISIBLE))
      state |= STATE_SYSTEM_INVISIBLE;
    if (style & WS_DISABLED)
      state |= STATE_SYSTEM_UNAVAILABLE;
  }
  out->vt = VT_I4;
  out->lVal = state;
  return S_OK;
}

STDMETHODIMP AxAccessible::get_accHelp(VARIANT, BSTR*) {
  return node_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP AxAccessible::get_accHelpTopic(BSTR*, VARIANT, long*) {
  return node_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

// The reported shortcut is always the text "None".
STDMETHODIMP AxAccessible::get_accKeyboardShortcut(VARIANT, BSTR* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  *out = SysAllocString(L"None");
  return S_OK;
}

STDMETHODIMP AxAccessible::get_accFocus(VARIANT* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  // VT_EMPTY, meaning nothing is focused, is what stays when the mirror has no focused node.
  VariantInit(out);
  AxNode* focused = node_->mirror()->FindFocusedNode();
  if (!focused)
    return S_OK;
  AxAccessible* object = focused->AccessibleObject(focused->parent());
  // The focused node's own object answers with CHILDID_SELF; any other answers with its IDispatch,
  // carrying an added reference.
  if (object == this) {
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
  } else {
    object->AddRef();
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
  }
  return S_OK;
}

STDMETHODIMP AxAccessible::get_accSelection(VARIANT* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  // The selection is always reported as VT_EMPTY.
  VariantInit(out);
  return S_OK;
}

STDMETHODIMP AxAccessible::get_accDefaultAction(VARIANT, BSTR* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  *out = SysAllocString(L"Push");
  return S_OK;
}

// Succeeds only for SELFLAG_TAKEFOCUS while the window already has focus, and then only repaints
// the window; everything else answers S_FALSE.
STDMETHODIMP AxAccessible::accSelect(long flags, VARIANT) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  const HWND window = node_->WindowHandle();
  if ((flags & SELFLAG_TAKEFOCUS) && window && GetFocus() == window) {
    InvalidateRect(window, nullptr, FALSE);
    return S_OK;
  }
  return S_FALSE;
}

STDMETHODIMP AxAccessible::accLocation(long* left,
                                       long* top,
                                       long* width,
                                       long* height,
                                       VARIANT child) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!left || !top || !width || !height || child.vt != VT_I4)
    return E_INVALIDARG;
  // Page coordinates become screen coordinates by converting both corners. A rect {10, 20, 100,
  // 50} in a window whose client origin is at screen (200, 300) gives left 210, top 320, width
  // 100, height 50.
  const CefRect rect = node_->PageLocation();
  POINT corners[2] = {{rect.x, rect.y},
                      {rect.x + rect.width, rect.y + rect.height}};
  const HWND window = node_->WindowHandle();
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
  *left = corners[0].x;
  *top = corners[0].y;
  *width = corners[1].x - corners[0].x;
  *height = corners[1].y - corners[0].y;
  return S_OK;
}

STDMETHODIMP AxAccessible::accNavigate(long, VARIANT, VARIANT*) {
  return node_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP AxAccessible::accHitTest(long x, long y, VARIANT* out) {
  if (!node_)
    return CO_E_OBJNOTCONNECTED;
  if (!out)
    return E_INVALIDARG;
  VariantInit(out);
  const CefRect rect = node_->PageLocation();
  POINT corners[2] = {{rect.x, rect.y},
                      {rect.x + rect.width, rect.y + rect.height}};
  const HWND window = node_->WindowHandle();
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
  const RECT screen = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  const POINT point = {x, y};
  // PtInRect excludes the right and bottom edges. A point outside leaves VT_EMPTY, which means no
  // hit.
  if (PtInRect(&screen, point)) {
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
  }
  return S_OK;
}

// Clicks the centre of the node's page rect with a left press and release; x 10 and width 100 give
// event.x 60.
STDMETHODIMP AxAccessible::accDoDefaultAction(VARIANT) {
  if (!node_)
    return E_INVALIDARG;
  CefRefPtr<CefBrowser> browser = node_->mirror()->browser();
  if (!browser || !browser->GetHost())
    return S_FALSE;
  const CefRect rect = node_->PageLocation();
  CefMouseEvent event;
  event.x = rect.x + rect.width / 2;
  event.y = rect.y + rect.height / 2;
  browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, false, 1);
  browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, true, 1);
  return S_OK;
}

STDMETHODIMP AxAccessible::put_accName(VARIANT, BSTR) {
  return node_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP AxAccessible::put_accValue(VARIANT, BSTR) {
  return node_ ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

}  // namespace client
