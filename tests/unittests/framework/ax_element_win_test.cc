// The accessible objects of a windowed browser's page, as a screen reader
// walks them: children, names, roles, states, screen locations, navigation,
// hit testing, focus, and objects outliving their node or window.

#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <string>

#include "core/accessible_base_win.h"
#include "engine/accessibility/ax_element_win.h"
#include "gtest/gtest.h"

namespace {

using engine::AxPage;
using engine::AxPageNode;
using engine::AxWindowState;

// Builds a test node. Unlike the tree test's MakeNode, the role and bounds are given for each
// node.
AxPageNode Node(int id,
                const std::string& role,
                const std::string& name,
                std::vector<int> children,
                engine::AxRect bounds,
                int parent) {
  AxPageNode node;
  node.id = id;
  node.role = role;
  node.name = name;
  node.child_ids = std::move(children);
  node.bounds = bounds;
  node.parent_id = parent;
  return node;
}

// The root holds a heading and a group; the group holds two buttons side
// by side.
std::shared_ptr<const AxPage> StartPage(int focus = 1) {
  // Button 4 covers x 20 to 120 and button 5 covers x 140 to 240, both over y 110 to 150. Both sit
  // inside the group's 0 to 400 by 100 to 160, so points between them hit only the group.
  auto page = std::make_shared<AxPage>();
  page->root_id = 1;
  page->focus_id = focus;
  for (const AxPageNode& node :
       {Node(1, "rootWebArea", "Kovrel", {2, 3}, {0, 0, 400, 300}, -1),
        Node(2, "heading", "Kovrel (Version 1.0)", {}, {10, 10, 200, 30}, 1),
        Node(3, "genericContainer", "", {4, 5}, {0, 100, 400, 60}, 1),
        Node(4, "button", "File Explorer", {}, {20, 110, 100, 40}, 3),
        Node(5, "button", "Tree Size", {}, {140, 110, 100, 40}, 3)}) {
    page->nodes[node.id] = node;
  }
  return page;
}

// IAccessible methods name their target through a VT_I4 VARIANT. CHILDID_SELF means the object
// itself, positive ids are 1-based child positions, and the tests below also use negative ids to
// name any node.
VARIANT Child(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// Returns "<failed>" on error, so a failing call shows up in the compared string. A null BSTR
// reads as empty, and SysFreeString accepts null.
std::wstring NameOf(IAccessible* accessible, long child = CHILDID_SELF) {
  BSTR name = nullptr;
  HRESULT hr = accessible->get_accName(Child(child), &name);
  if (FAILED(hr))
    return L"<failed>";
  std::wstring text = name ? std::wstring(name, SysStringLen(name)) : L"";
  SysFreeString(name);
  return text;
}

// Consumes the caller's reference on dispatch. The IAccessible it returns carries its own
// reference from QueryInterface, or is null when the query fails.
IAccessible* FromDispatch(IDispatch* dispatch) {
  if (!dispatch)
    return nullptr;
  IAccessible* accessible = nullptr;
  dispatch->QueryInterface(core::kAccessibleIid,
                           reinterpret_cast<void**>(&accessible));
  dispatch->Release();
  return accessible;
}

class AxElementTest : public testing::Test {
 protected:
  void SetUp() override {
    // A visible popup at screen position 100, 50, the same size as the root node, so page
    // coordinates are client coordinates and ClientToScreen maps them onto the screen.
    window_ = CreateWindowExW(0, L"STATIC", L"page", WS_POPUP | WS_VISIBLE, 100,
                              50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window_);
    state_ = std::make_shared<AxWindowState>();
    state_->hwnd = window_;
    state_->page = StartPage();
    // Every element shares state_, so the tests change the page, the window or the click handler
    // there, and objects already handed out see the change.
    root_ = engine::CreateAxElement(state_, 1);
  }
  void TearDown() override {
    // The root is released before the window is destroyed.
    if (root_)
      root_->Release();
    DestroyWindow(window_);
  }

  IAccessible* ChildOf(IAccessible* parent, long index) {
    IDispatch* dispatch = nullptr;
    // Only S_OK counts as a child object; any other result gives null.
    if (parent->get_accChild(Child(index), &dispatch) != S_OK)
      return nullptr;
    return FromDispatch(dispatch);
  }

  HWND window_ = nullptr;
  std::shared_ptr<AxWindowState> state_;
  IAccessible* root_ = nullptr;
};

TEST_F(AxElementTest, AScreenReaderWalksToTheButton) {
  long count = 0;
  ASSERT_EQ(S_OK, root_->get_accChildCount(&count));
  // The root has two children, heading 2 and group 3. Child id 2 is therefore the group, and the
  // group's child 2 is button 5.
  EXPECT_EQ(2, count);
  EXPECT_EQ(L"Kovrel (Version 1.0)", NameOf(root_, 1));
  IAccessible* group = ChildOf(root_, 2);
  ASSERT_TRUE(group);
  IAccessible* button = ChildOf(group, 2);
  ASSERT_TRUE(button);
  EXPECT_EQ(L"Tree Size", NameOf(button));
  VARIANT role;
  ASSERT_EQ(S_OK, button->get_accRole(Child(CHILDID_SELF), &role));
  EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, role.lVal);
  ASSERT_EQ(S_OK, root_->get_accRole(Child(CHILDID_SELF), &role));
  EXPECT_EQ(ROLE_SYSTEM_DOCUMENT, role.lVal);

  // Back up: the button's parent is the group.
  IDispatch* parent = nullptr;
  ASSERT_EQ(S_OK, button->get_accParent(&parent));
  IAccessible* up = FromDispatch(parent);
  ASSERT_TRUE(up);
  long group_children = 0;
  up->get_accChildCount(&group_children);
  EXPECT_EQ(2, group_children);
  up->Release();

  // A child past the children is no child.
  IDispatch* none = nullptr;
  // The group has only two children, so child id 3 is out of range.
  EXPECT_EQ(E_INVALIDARG, group->get_accChild(Child(3), &none));
  // Any node by its negative id, as window events name them.
  EXPECT_EQ(L"Tree Size", NameOf(root_, -5));
  button->Release();
  group->Release();
}

TEST_F(AxElementTest, LocationsAreOnTheScreen) {
  IAccessible* group = ChildOf(root_, 2);
  ASSERT_TRUE(group);
  long left, top, width, height;
  // Child(2) on the group asks for its second child, button 5, at client position 140, 110.
  ASSERT_EQ(S_OK, group->accLocation(&left, &top, &width, &height, Child(2)));
  POINT origin = {140, 110};
  // Page bounds are client coordinates, so the expected screen position is found the same way.
  ClientToScreen(window_, &origin);
  EXPECT_EQ(origin.x, left);
  EXPECT_EQ(origin.y, top);
  EXPECT_EQ(100, width);
  EXPECT_EQ(40, height);
  group->Release();
}

TEST_F(AxElementTest, HitTestingFindsTheDeepestNodeUnderThePoint) {
  struct Case {
    POINT client;
    const wchar_t* name;  // null: the root itself; empty: nothing
  } cases[] = {
      {{150, 120}, L"Tree Size"},
      {{30, 120}, L"File Explorer"},
      {{300, 120}, L""},  // the group, nameless
      {{20, 20}, L"Kovrel (Version 1.0)"},
      {{390, 290}, nullptr},
  };
  // Each point is converted to the screen first, because accHitTest takes screen coordinates.
  // (150,120) lies in button 5, (300,120) only in the group and (20,20) in the heading. (390,290)
  // lies only in the root, which answers with CHILDID_SELF.
  for (const Case& c : cases) {
    POINT screen = c.client;
    ClientToScreen(window_, &screen);
    VARIANT hit;
    ASSERT_EQ(S_OK, root_->accHitTest(screen.x, screen.y, &hit));
    if (!c.name) {
      EXPECT_EQ(VT_I4, hit.vt);
      EXPECT_EQ(CHILDID_SELF, hit.lVal);
      continue;
    }
    ASSERT_EQ(VT_DISPATCH, hit.vt) << c.client.x << "," << c.client.y;
    IAccessible* found = FromDispatch(hit.pdispVal);
    EXPECT_EQ(c.name, NameOf(found));
    found->Release();
  }
  // Outside the page: nothing.
  POINT outside = {450, 10};
  ClientToScreen(window_, &outside);
  VARIANT hit;
  // x 450 lies beyond the root's 400-pixel width, so the answer is S_FALSE with an empty VARIANT.
  EXPECT_EQ(S_FALSE, root_->accHitTest(outside.x, outside.y, &hit));
  EXPECT_EQ(VT_EMPTY, hit.vt);
}

TEST_F(AxElementTest, NavigationMovesAmongSiblingsAndChildren) {
  struct Case {
    long start;  // child id of the root, or a negative node id
    long direction;
    const wchar_t* name;  // null: none
  } cases[] = {
      {CHILDID_SELF, NAVDIR_FIRSTCHILD, L"Kovrel (Version 1.0)"},
      {CHILDID_SELF, NAVDIR_LASTCHILD, L""},
      {-4, NAVDIR_NEXT, L"Tree Size"},
      {-5, NAVDIR_PREVIOUS, L"File Explorer"},
      {-5, NAVDIR_NEXT, nullptr},
      {-4, NAVDIR_FIRSTCHILD, nullptr},
      {CHILDID_SELF, NAVDIR_NEXT, nullptr},
  };
  // The root has no siblings and node 4 has no children, which gives the empty results. Node 5 is
  // the group's last child, so it has no next sibling.
  for (const Case& c : cases) {
    VARIANT out;
    HRESULT hr = root_->accNavigate(c.direction, Child(c.start), &out);
    if (!c.name) {
      EXPECT_EQ(S_FALSE, hr) << c.start << " " << c.direction;
      EXPECT_EQ(VT_EMPTY, out.vt);
      continue;
    }
    ASSERT_EQ(S_OK, hr) << c.start << " " << c.direction;
    ASSERT_EQ(VT_DISPATCH, out.vt);
    IAccessible* found = FromDispatch(out.pdispVal);
    EXPECT_EQ(c.name, NameOf(found));
    found->Release();
  }
}

TEST_F(AxElementTest, FocusAndStatesFollowTheWindowsFocus) {
  // The page's focus moves to button 5 and the window takes the Win32 focus. get_accFocus reports
  // a node only when both hold.
  state_->page = StartPage(/*focus=*/5);
  SetFocus(window_);
  ASSERT_EQ(window_, GetFocus());
  VARIANT out;
  ASSERT_EQ(S_OK, root_->get_accFocus(&out));
  ASSERT_EQ(VT_DISPATCH, out.vt);
  IAccessible* button = FromDispatch(out.pdispVal);
  EXPECT_EQ(L"Tree Size", NameOf(button));
  VARIANT state;
  ASSERT_EQ(S_OK, button->get_accState(Child(CHILDID_SELF), &state));
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSABLE);
  button->Release();
  // Without the window's focus, nothing in it has the focus.
  SetFocus(nullptr);
  // The page still names node 5 as focused, yet nothing is reported once the window loses the
  // Win32 focus.
  EXPECT_EQ(S_FALSE, root_->get_accFocus(&out));
  EXPECT_EQ(VT_EMPTY, out.vt);
  ASSERT_EQ(S_OK, root_->get_accState(Child(-5), &state));
  EXPECT_FALSE(state.lVal & STATE_SYSTEM_FOCUSED);
}

TEST_F(AxElementTest, ObjectsOutliveTheirNodeAndTheWindow) {
  IAccessible* heading = ChildOf(root_, 1);
  ASSERT_TRUE(heading);
  // Renamed in a later reading: the same object reads the new name.
  auto renamed = std::make_shared<AxPage>(*StartPage());
  renamed->nodes[2].name = "Renamed";
  state_->page = renamed;
  EXPECT_EQ(L"Renamed", NameOf(heading));

  // Gone from the page: cut off.
  auto without = std::make_shared<AxPage>(*renamed);
  without->nodes.erase(2);
  without->nodes[1].child_ids = {3};
  state_->page = without;
  BSTR name = nullptr;
  // Node 2 has been erased, so the heading object answers CO_E_OBJNOTCONNECTED instead of
  // returning stale data.
  EXPECT_EQ(CO_E_OBJNOTCONNECTED,
            heading->get_accName(Child(CHILDID_SELF), &name));
  long count = 0;
  EXPECT_EQ(S_OK, root_->get_accChildCount(&count));
  EXPECT_EQ(1, count);

  // The window gone: every object is cut off.
  state_->hwnd = nullptr;
  // With both the window and the page cleared, every object is cut off, the root included.
  state_->page.reset();
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, root_->get_accChildCount(&count));
  long left, top, width, height;
  EXPECT_EQ(
      CO_E_OBJNOTCONNECTED,
      root_->accLocation(&left, &top, &width, &height, Child(CHILDID_SELF)));
  heading->Release();
}

TEST_F(AxElementTest, TheDefaultActionClicksTheMiddle) {
  int x = -1, y = -1;
  // The handler receives client coordinates.
  state_->click = [&](int cx, int cy) {
    x = cx;
    y = cy;
  };
  ASSERT_EQ(S_OK, root_->accDoDefaultAction(Child(-5)));
  // This is the middle of button 5: 140 + 100 / 2 = 190 and 110 + 40 / 2 = 130.
  EXPECT_EQ(190, x);
  EXPECT_EQ(130, y);
  BSTR action = nullptr;
  ASSERT_EQ(S_OK, root_->get_accDefaultAction(Child(-5), &action));
  EXPECT_EQ(std::wstring(L"Press"), action);
  SysFreeString(action);
}

// Headings map to a grouping. A role the table does not know, here "mystery", falls back to
// ROLE_SYSTEM_CLIENT.
TEST(AxElementRoleTest, RoleNamesMapToMsaaRoles) {
  struct Case {
    const char* name;
    long role;
  } cases[] = {
      {"button", ROLE_SYSTEM_PUSHBUTTON},
      {"textField", ROLE_SYSTEM_TEXT},
      {"link", ROLE_SYSTEM_LINK},
      {"staticText", ROLE_SYSTEM_STATICTEXT},
      {"rootWebArea", ROLE_SYSTEM_DOCUMENT},
      {"heading", ROLE_SYSTEM_GROUPING},
      {"checkBox", ROLE_SYSTEM_CHECKBUTTON},
      {"listItem", ROLE_SYSTEM_LISTITEM},
      {"mystery", ROLE_SYSTEM_CLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.role, engine::MsaaRoleOf(c.name)) << c.name;
}

}  // namespace
