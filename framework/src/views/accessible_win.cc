/*
 * Answers WM_GETOBJECT for a native control window with a COM IAccessible object that presents the
 * window as one element with no children. AnswerGetObject builds a ControlAccessible for each
 * request for the client object and hands it to LresultFromObject. Each question calls the
 * describe callback afresh and adds what the window itself shows at that moment: focus, visibility
 * and its screen rectangle. DescribeView fills in the usual name, role and state, and
 * AnswerViewGetObject wraps both callbacks so that they hold a reference to the view's owner.
 */
#include "views/accessible_win.h"

#include <oleacc.h>

#include "core/accessible_base_win.h"
#include "views/view_core.h"

namespace views {

namespace {

// The object has no children, so only a VT_I4 CHILDID_SELF names it; any other id is rejected by
// the callers.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// An empty string gives S_FALSE with a null BSTR, IAccessible's way of saying the property has no
// value.
HRESULT ReturnString(const std::wstring& text, BSTR* out) {
  if (!out)
    return E_INVALIDARG;
  *out = nullptr;
  if (text.empty())
    return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

class ControlAccessible : public core::AccessibleBase {
 public:
  ControlAccessible(HWND hwnd,
                    std::function<AccessibleInfo()> describe,
                    std::function<void()> press)
      : hwnd_(hwnd), describe_(std::move(describe)), press_(std::move(press)) {}

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    // The parent is the standard OBJID_WINDOW object of the same window, so a client can climb
    // from the control to its window.
    if (!parent)
      return E_INVALIDARG;
    *parent = nullptr;
    if (!::IsWindow(hwnd_))
      return E_FAIL;
    return ::AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW),
                                        core::kDispatchIid,
                                        reinterpret_cast<void**>(parent));
  }
  // Always reports no children, and get_accChild rejects every id to match.
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count)
      return E_INVALIDARG;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (child)
      *child = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child))
      return E_INVALIDARG;
    return ReturnString(describe_().name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!IsSelf(child))
      return E_INVALIDARG;
    return ReturnString(describe_().value, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child,
                                               BSTR* text) override {
    if (text)
      *text = nullptr;
    return IsSelf(child) ? S_FALSE : E_INVALIDARG;
  }
  // The role comes from the describe callback on every call, so it can change while a client holds
  // the object.
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || !role)
      return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = describe_().role;
    return S_OK;
  }
  // The callback's bits are combined with the window's live focus and visibility. For example,
  // FOCUSABLE from DescribeView becomes FOCUSABLE|FOCUSED while the window has keyboard focus.
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child,
                                         VARIANT* state) override {
    if (!IsSelf(child) || !state)
      return E_INVALIDARG;
    long bits = describe_().state;
    if (::GetFocus() == hwnd_)
      bits |= STATE_SYSTEM_FOCUSED;
    if (!::IsWindowVisible(hwnd_))
      bits |= STATE_SYSTEM_INVISIBLE;
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (help)
      *help = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file,
                                             VARIANT,
                                             long* topic) override {
    if (file)
      *file = nullptr;
    if (topic)
      *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT,
                                                    BSTR* shortcut) override {
    if (shortcut)
      *shortcut = nullptr;
    return S_FALSE;
  }
  // VT_EMPTY tells the client that neither this object nor a child has focus.
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus)
      return E_INVALIDARG;
    if (::GetFocus() == hwnd_) {
      focus->vt = VT_I4;
      focus->lVal = CHILDID_SELF;
    } else {
      focus->vt = VT_EMPTY;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection)
      selection->vt = VT_EMPTY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child,
                                                 BSTR* action) override {
    if (!IsSelf(child))
      return E_INVALIDARG;
    return ReturnString(describe_().default_action, action);
  }
  // Only SELFLAG_TAKEFOCUS is acted on; other flags are accepted and ignored.
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (!IsSelf(child))
      return E_INVALIDARG;
    if (flags & SELFLAG_TAKEFOCUS)
      ::SetFocus(hwnd_);
    return S_OK;
  }
  // GetWindowRect gives screen coordinates, which accLocation reports. A window at
  // (10,20)-(110,50) gives left 10, top 20, width 100 and height 30.
  HRESULT STDMETHODCALLTYPE accLocation(long* left,
                                        long* top,
                                        long* width,
                                        long* height,
                                        VARIANT child) override {
    if (!IsSelf(child) || !left || !top || !width || !height)
      return E_INVALIDARG;
    RECT r;
    if (!::GetWindowRect(hwnd_, &r))
      return E_FAIL;
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end)
      end->vt = VT_EMPTY;
    return S_FALSE;
  }
  // x and y are screen coordinates. PtInRect leaves out the right and bottom edges, so a point on
  // them is a miss.
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit)
      return E_INVALIDARG;
    RECT r;
    POINT p = {x, y};
    if (::GetWindowRect(hwnd_, &r) && ::PtInRect(&r, p)) {
      hit->vt = VT_I4;
      hit->lVal = CHILDID_SELF;
      return S_OK;
    }
    hit->vt = VT_EMPTY;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child))
      return E_INVALIDARG;
    // With no press callback, the object reports that it has no default action.
    if (!press_)
      return DISP_E_MEMBERNOTFOUND;
    // Pressing may open a menu or close the window: not from inside the
    // client's call.
    std::function<void()> press = press_;
    press();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
    return E_NOTIMPL;
  }

 private:
  // A private destructor means the object can be destroyed only through Release.
  virtual ~ControlAccessible() = default;

  HWND hwnd_;
  std::function<AccessibleInfo()> describe_;
  std::function<void()> press_;
};

}  // namespace

LRESULT AnswerGetObject(HWND hwnd,
                        WPARAM flags,
                        LPARAM object_id,
                        std::function<AccessibleInfo()> describe,
                        std::function<void()> press) {
  // Object ids are negative 32-bit values carried in an LPARAM, so only the low 32 bits are
  // compared, as a signed value.
  if (static_cast<LONG>(object_id) != static_cast<LONG>(OBJID_CLIENT))
    return 0;
  ControlAccessible* accessible =
      new ControlAccessible(hwnd, std::move(describe), std::move(press));
  const LRESULT result = ::LresultFromObject(
      core::kAccessibleIid, flags, static_cast<IAccessible*>(accessible));
  // LresultFromObject keeps its own reference for the client, so this function gives up its own;
  // the object then lives only as long as a client holds it.
  accessible->Release();
  return result;
}

AccessibleInfo DescribeView(const ViewCore& view,
                            long role,
                            const std::wstring& given_name,
                            const std::wstring& fallback_name) {
  AccessibleInfo info;
  info.role = role;
  // value and default_action stay empty, so those properties answer S_FALSE.
  info.name = !given_name.empty() ? given_name : fallback_name;
  info.state = STATE_SYSTEM_FOCUSABLE;
  if (!view.IsEnabledInTree())
    info.state |= STATE_SYSTEM_UNAVAILABLE;
  return info;
}

LRESULT AnswerViewGetObject(ViewCore* view,
                            HWND hwnd,
                            WPARAM flags,
                            LPARAM object_id,
                            std::function<AccessibleInfo()> describe,
                            std::function<void()> press) {
  // Both lambdas capture this reference, so the owner stays alive for as long as the accessible
  // object keeps the callbacks.
  CefRefPtr<CefView> keep = view->owner();
  std::function<void()> kept_press;
  // An empty press is left empty instead of being wrapped, so accDoDefaultAction still reports
  // that there is no action.
  if (press)
    kept_press = [keep, press] { press(); };
  return AnswerGetObject(
      hwnd, flags, object_id, [keep, describe] { return describe(); },
      std::move(kept_press));
}

}  // namespace views
