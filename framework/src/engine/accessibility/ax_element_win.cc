/*
 * Exposes one node of a page's accessibility tree as an MSAA IAccessible. Each AxElement holds
 * only a shared AxWindowState and a node id, and looks its node up again on every call. Once the
 * window handle or page is cleared, the element reports CO_E_OBJNOTCONNECTED. Methods that take a
 * child variant go through Resolve, then OnChild, to reach a node. Parent, child, focus,
 * navigation and hit-test results come back as new AxElements made by CreateAxElement over the
 * same state.
 */
#include "engine/accessibility/ax_element_win.h"

#include <map>
#include <string>

#include "core/accessible_base_win.h"

namespace engine {

namespace {

// Half-open on the right and bottom, so a rect with zero width or height contains no point.
bool Contains(const AxRect& rect, const POINT& point) {
  return point.x >= rect.x && point.y >= rect.y &&
         point.x < rect.x + rect.width && point.y < rect.y + rect.height;
}

class AxElement final : public core::AccessibleBase {
 public:
  AxElement(std::shared_ptr<AxWindowState> state, int node_id)
      : state_(std::move(state)), node_id_(node_id) {}

  // IAccessible:
  STDMETHODIMP get_accParent(IDispatch** out) override {
    if (!out)
      return E_INVALIDARG;
    *out = nullptr;
    const AxPageNode* node = Node();
    if (!node)
      return CO_E_OBJNOTCONNECTED;
    // A negative parent id, or one the page no longer has, falls through to the window's standard
    // object.
    if (node->parent_id >= 0 && Page()->Find(node->parent_id)) {
      *out = CreateAxElement(state_, node->parent_id);
      return S_OK;
    }
    // The page's root sits in the window, as the client area's object does.
    return CreateStdAccessibleObject(state_->hwnd, OBJID_WINDOW,
                                     core::kDispatchIid,
                                     reinterpret_cast<void**>(out));
  }
  STDMETHODIMP get_accChildCount(long* count) override {
    if (!count)
      return E_INVALIDARG;
    const AxPageNode* node = Node();
    if (!node)
      return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(node->child_ids.size());
    return S_OK;
  }
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (!out)
      return E_INVALIDARG;
    *out = nullptr;
    return OnChild(child, [&](int id, const AxPageNode&) {
      *out = CreateAxElement(state_, id);
      return S_OK;
    });
  }
  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
    return Text(child, out, &AxPageNode::name);
  }
  STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override {
    return Text(child, out, &AxPageNode::value);
  }
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override {
    return Text(child, out, &AxPageNode::description);
  }
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
    if (!out)
      return E_INVALIDARG;
    return OnChild(child, [&](int, const AxPageNode& node) {
      out->vt = VT_I4;
      out->lVal = MsaaRoleOf(node.role);
      return S_OK;
    });
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
    if (!out)
      return E_INVALIDARG;
    return OnChild(child, [&](int id, const AxPageNode& node) {
      out->vt = VT_I4;
      out->lVal = StateOf(id, node);
      return S_OK;
    });
  }
  // Interactive roles and the page root are focusable. The FOCUSED state needs both the page focus
  // on this node and keyboard focus on the window. A node with zero or negative size, or any node
  // in a hidden window, is marked invisible.
  long StateOf(int id, const AxPageNode& node) const {
    long state = 0;
    const long role = MsaaRoleOf(node.role);
    if (role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_LINK ||
        role == ROLE_SYSTEM_TEXT || role == ROLE_SYSTEM_CHECKBUTTON ||
        role == ROLE_SYSTEM_RADIOBUTTON || role == ROLE_SYSTEM_COMBOBOX ||
        id == Page()->root_id) {
      state |= STATE_SYSTEM_FOCUSABLE;
    }
    if (role == ROLE_SYSTEM_LINK)
      state |= STATE_SYSTEM_LINKED;
    if (role == ROLE_SYSTEM_STATICTEXT || id == Page()->root_id)
      state |= STATE_SYSTEM_READONLY;
    if (id == Page()->focus_id && GetFocus() == state_->hwnd)
      state |= STATE_SYSTEM_FOCUSED;
    if (node.bounds.width <= 0 || node.bounds.height <= 0 ||
        !IsWindowVisible(state_->hwnd)) {
      state |= STATE_SYSTEM_INVISIBLE;
    }
    return state;
  }
  STDMETHODIMP get_accHelp(VARIANT, BSTR* out) override {
    if (out)
      *out = nullptr;
    // S_FALSE with a null string means there is no help, as opposed to a detached node.
    return Node() ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, long*) override {
    if (file)
      *file = nullptr;
    return Node() ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT, BSTR* out) override {
    if (out)
      *out = nullptr;
    return Node() ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  STDMETHODIMP get_accFocus(VARIANT* out) override {
    if (!out)
      return E_INVALIDARG;
    VariantInit(out);
    if (!Node())
      return CO_E_OBJNOTCONNECTED;
    // When the window lacks keyboard focus, or the focused id is not in the page, the method
    // reports no focus. Otherwise the focused node is returned even when it is not under this
    // element.
    if (GetFocus() != state_->hwnd || !Page()->Find(Page()->focus_id))
      return S_FALSE;
    if (Page()->focus_id == node_id_) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
    } else {
      out->vt = VT_DISPATCH;
      out->pdispVal = CreateAxElement(state_, Page()->focus_id);
    }
    return S_OK;
  }
  STDMETHODIMP get_accSelection(VARIANT* out) override {
    if (!out)
      return E_INVALIDARG;
    VariantInit(out);
    // Reports an empty selection: the variant stays VT_EMPTY.
    return Node() ? S_OK : CO_E_OBJNOTCONNECTED;
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (!out)
      return E_INVALIDARG;
    *out = nullptr;
    return OnChild(child, [&](int, const AxPageNode& node) {
      const long role = MsaaRoleOf(node.role);
      if (role == ROLE_SYSTEM_PUSHBUTTON)
        *out = SysAllocString(L"Press");
      else if (role == ROLE_SYSTEM_LINK)
        *out = SysAllocString(L"Jump");
      else if (role == ROLE_SYSTEM_CHECKBUTTON ||
               role == ROLE_SYSTEM_RADIOBUTTON)
        *out = SysAllocString(L"Check");
      // Roles without a default action get a null string and S_FALSE.
      return *out ? S_OK : S_FALSE;
    });
  }
  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    return OnChild(child, [&](int, const AxPageNode&) {
      // Only SELFLAG_TAKEFOCUS is acted on, and it focuses the host window, not the named node.
      if (!(flags & SELFLAG_TAKEFOCUS))
        return S_FALSE;
      SetFocus(state_->hwnd);
      return S_OK;
    });
  }
  STDMETHODIMP accLocation(long* left,
                           long* top,
                           long* width,
                           long* height,
                           VARIANT child) override {
    if (!left || !top || !width || !height)
      return E_INVALIDARG;
    return OnChild(child, [&](int, const AxPageNode& node) {
      POINT origin = {node.bounds.x, node.bounds.y};
      // Node bounds are in client coordinates; MSAA wants screen coordinates.
      ClientToScreen(state_->hwnd, &origin);
      *left = origin.x;
      *top = origin.y;
      *width = node.bounds.width;
      *height = node.bounds.height;
      return S_OK;
    });
  }
  STDMETHODIMP accNavigate(long direction,
                           VARIANT start,
                           VARIANT* out) override {
    if (!out)
      return E_INVALIDARG;
    VariantInit(out);
    int id;
    HRESULT hr = Resolve(start, &id);
    if (FAILED(hr))
      return hr;
    const AxPage* page = Page();
    // Resolve succeeds only for ids the page holds, so |node| is not null here.
    const AxPageNode* node = page->Find(id);
    int target = -1;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        if (!node->child_ids.empty())
          target = node->child_ids.front();
        break;
      case NAVDIR_LASTCHILD:
        if (!node->child_ids.empty())
          target = node->child_ids.back();
        break;
      case NAVDIR_NEXT:
      case NAVDIR_DOWN:
      case NAVDIR_RIGHT:
      case NAVDIR_PREVIOUS:
      case NAVDIR_UP:
      // Spatial directions are mapped onto sibling order. With siblings [4, 7, 9] and id 7, next,
      // down and right give 9, while previous, up and left give 4. A node with no parent in the
      // page has no siblings.
      case NAVDIR_LEFT: {
        const AxPageNode* parent = page->Find(node->parent_id);
        if (!parent)
          break;
        const bool forward = direction == NAVDIR_NEXT ||
                             direction == NAVDIR_DOWN ||
                             direction == NAVDIR_RIGHT;
        const auto& siblings = parent->child_ids;
        for (size_t i = 0; i < siblings.size(); ++i) {
          if (siblings[i] != id)
            continue;
          if (forward && i + 1 < siblings.size())
            target = siblings[i + 1];
          else if (!forward && i > 0)
            target = siblings[i - 1];
          break;
        }
        break;
      }
      default:
        return E_INVALIDARG;
    }
    if (target < 0 || !page->Find(target))
      return S_FALSE;
    out->vt = VT_DISPATCH;
    out->pdispVal = CreateAxElement(state_, target);
    return S_OK;
  }
  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
    if (!out)
      return E_INVALIDARG;
    VariantInit(out);
    const AxPageNode* node = Node();
    if (!node)
      return CO_E_OBJNOTCONNECTED;
    POINT point = {x, y};
    // The hit test works in client coordinates, the same space as the node bounds.
    ScreenToClient(state_->hwnd, &point);
    if (!Contains(node->bounds, point))
      return S_FALSE;
    // The deepest node under the point; later siblings lie on top.
    int hit = node_id_;
    // Each pass scans the current node's children from last to first, so an overlapping later
    // sibling wins. The walk stops at the first level where no child contains the point. Only this
    // node's own bounds are checked against the point before descending.
    for (bool descended = true; descended;) {
      descended = false;
      const AxPageNode* current = Page()->Find(hit);
      for (auto it = current->child_ids.rbegin();
           it != current->child_ids.rend(); ++it) {
        const AxPageNode* child = Page()->Find(*it);
        if (child && Contains(child->bounds, point)) {
          hit = child->id;
          descended = true;
          break;
        }
      }
    }
    if (hit == node_id_) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
    } else {
      out->vt = VT_DISPATCH;
      out->pdispVal = CreateAxElement(state_, hit);
    }
    return S_OK;
  }
  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    return OnChild(child, [&](int, const AxPageNode& node) {
      if (!state_->click)
        return S_FALSE;
      const AxRect& bounds = node.bounds;
      // Clicks the centre in client coordinates, rounding down. With x 10 and width 21, the click
      // is at x 20.
      state_->click(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
      return S_OK;
    });
  }
  // Names and values cannot be set through MSAA.
  STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~AxElement() = default;

  const AxPage* Page() const { return state_->page.get(); }
  // Returns null once the window handle or page has been cleared, or once the page has dropped
  // this id. Every public method relies on this to report a disconnected element.
  const AxPageNode* Node() const {
    if (!state_->hwnd || !state_->page)
      return nullptr;
    return state_->page->Find(node_id_);
  }

  // The node a child variant names: CHILDID_SELF this one, n its n-th
  // child, -id the page's node of that id.
  HRESULT Resolve(const VARIANT& child, int* id) const {
    const AxPageNode* node = Node();
    if (!node)
      return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4)
      return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) {
      *id = node_id_;
      return S_OK;
    }
    // A negative child id names any node of the page by its id, as window
    // events name the node they are about.
    if (child.lVal < 0) {
      if (!Page()->Find(-child.lVal))
        return E_INVALIDARG;
      *id = -child.lVal;
      return S_OK;
    }
    // Child numbers are 1-based: lVal 2 names child_ids[1].
    if (child.lVal < 1 ||
        static_cast<size_t>(child.lVal) > node->child_ids.size() ||
        !Page()->Find(node->child_ids[child.lVal - 1])) {
      return E_INVALIDARG;
    }
    *id = node->child_ids[child.lVal - 1];
    return S_OK;
  }

  // Runs |use| with the node |child| names (its id and itself); or says why
  // |child| names none.
  template <typename Use>
  HRESULT OnChild(const VARIANT& child, Use use) const {
    int id;
    HRESULT hr = Resolve(child, &id);
    // Resolve succeeds only after Find has located the id, so the dereference has a node to refer
    // to.
    return FAILED(hr) ? hr : use(id, *Page()->Find(id));
  }

  HRESULT Text(const VARIANT& child,
               BSTR* out,
               std::string AxPageNode::*field) const {
    if (!out)
      return E_INVALIDARG;
    *out = nullptr;
    return OnChild(child, [&](int, const AxPageNode& node) {
      const std::string& text = node.*field;
      // An empty field gives S_FALSE with a null BSTR. E_OUTOFMEMORY is returned only when the
      // conversion yields nothing.
      if (text.empty())
        return S_FALSE;
      *out = core::BstrFromUtf8(text);
      return *out ? S_OK : E_OUTOFMEMORY;
    });
  }

  // Shared with every element created for the same window, so a page swap or window teardown is
  // seen by all of them at once.
  const std::shared_ptr<AxWindowState> state_;
  const int node_id_;
};

}  // namespace

long MsaaRoleOf(const std::string& role) {
  // The lookup is case-sensitive. Several page roles, such as heading and paragraph, share
  // ROLE_SYSTEM_GROUPING.
  static const std::map<std::string, long> roles = {
      {"alert", ROLE_SYSTEM_ALERT},
      {"application", ROLE_SYSTEM_APPLICATION},
      {"article", ROLE_SYSTEM_DOCUMENT},
      {"button", ROLE_SYSTEM_PUSHBUTTON},
      {"cell", ROLE_SYSTEM_CELL},
      {"checkBox", ROLE_SYSTEM_CHECKBUTTON},
      {"columnHeader", ROLE_SYSTEM_COLUMNHEADER},
      {"comboBox", ROLE_SYSTEM_COMBOBOX},
      {"dialog", ROLE_SYSTEM_DIALOG},
      {"genericContainer", ROLE_SYSTEM_GROUPING},
      {"group", ROLE_SYSTEM_GROUPING},
      {"heading", ROLE_SYSTEM_GROUPING},
      {"image", ROLE_SYSTEM_GRAPHIC},
      {"link", ROLE_SYSTEM_LINK},
      {"list", ROLE_SYSTEM_LIST},
      {"listBox", ROLE_SYSTEM_LIST},
      {"listItem", ROLE_SYSTEM_LISTITEM},
      {"menu", ROLE_SYSTEM_MENUPOPUP},
      {"menuBar", ROLE_SYSTEM_MENUBAR},
      {"menuItem", ROLE_SYSTEM_MENUITEM},
      {"paragraph", ROLE_SYSTEM_GROUPING},
      {"progressIndicator", ROLE_SYSTEM_PROGRESSBAR},
      {"radioButton", ROLE_SYSTEM_RADIOBUTTON},
      {"rootWebArea", ROLE_SYSTEM_DOCUMENT},
      {"row", ROLE_SYSTEM_ROW},
      {"rowHeader", ROLE_SYSTEM_ROWHEADER},
      {"scrollBar", ROLE_SYSTEM_SCROLLBAR},
      {"searchBox", ROLE_SYSTEM_TEXT},
      {"slider", ROLE_SYSTEM_SLIDER},
      {"splitter", ROLE_SYSTEM_SEPARATOR},
      {"staticText", ROLE_SYSTEM_STATICTEXT},
      {"tab", ROLE_SYSTEM_PAGETAB},
      {"tabList", ROLE_SYSTEM_PAGETABLIST},
      {"table", ROLE_SYSTEM_TABLE},
      {"textField", ROLE_SYSTEM_TEXT},
      {"toolbar", ROLE_SYSTEM_TOOLBAR},
      {"tree", ROLE_SYSTEM_OUTLINE},
      {"treeItem", ROLE_SYSTEM_OUTLINEITEM},
  };
  auto it = roles.find(role);
  // Any role not listed, including an empty one, becomes ROLE_SYSTEM_CLIENT.
  return it == roles.end() ? ROLE_SYSTEM_CLIENT : it->second;
}

IAccessible* CreateAxElement(std::shared_ptr<AxWindowState> state,
                             int node_id) {
  // The node id is not checked here; an id the page lacks only shows up later as
  // CO_E_OBJNOTCONNECTED.
  return new AxElement(std::move(state), node_id);
}

}  // namespace engine
