// The off-screen window's mirror of the page's accessibility trees and the
// Active Accessibility objects over it: updates that add, remove, rename,
// move and focus nodes, child trees, and what a screen reader reads.

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/osr_accessibility_mirror_win.h"
#include "tests/kovrel/browser/osr_accessible_win.h"
#include "tests/kovrel/browser/osr_ax_node_win.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"
#include "tests/unittests/kovrel/osr_input_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::RecordingHost;

// Builds the "location" dictionary, with a nested "bounds" dictionary that holds x, y, width and
// height as doubles. The same shape serves as a node's "location" and as a location change's
// "new_location".
CefRefPtr<CefDictionaryValue> Bounds(int x, int y, int width, int height) {
  CefRefPtr<CefDictionaryValue> bounds = CefDictionaryValue::Create();
  bounds->SetDouble("x", x);
  bounds->SetDouble("y", y);
  bounds->SetDouble("width", width);
  bounds->SetDouble("height", height);
  CefRefPtr<CefDictionaryValue> location = CefDictionaryValue::Create();
  location->SetDictionary("bounds", bounds);
  return location;
}

// Builds a node dictionary in the shape the mirror reads: an integer "id", a "role" string, an
// ordered "child_ids" list and the name under "attributes". With no children the node still
// carries an empty "child_ids" list rather than none.
CefRefPtr<CefDictionaryValue> Node(int id,
                                   const std::string& role,
                                   const std::string& name,
                                   std::vector<int> children = {}) {
  CefRefPtr<CefListValue> ids = CefListValue::Create();
  // Each id goes at its own index, so list order is child order, and the 1-based indices of
  // get_accChild follow it.
  for (size_t i = 0; i < children.size(); ++i)
    ids->SetInt(i, children[i]);
  CefRefPtr<CefDictionaryValue> attributes = CefDictionaryValue::Create();
  attributes->SetString("name", name);
  CefRefPtr<CefDictionaryValue> node = CefDictionaryValue::Create();
  node->SetInt("id", id);
  node->SetString("role", role);
  node->SetList("child_ids", ids);
  node->SetDictionary("attributes", attributes);
  return node;
}

// Returns the node it was given, so it can wrap a Node(...) call inline, as StartPage does.
CefRefPtr<CefDictionaryValue> WithBounds(CefRefPtr<CefDictionaryValue> node,
                                         int x,
                                         int y,
                                         int width,
                                         int height) {
  node->SetDictionary("location", Bounds(x, y, width, height));
  return node;
}

// An update with nodes, optionally the tree's data (root tree, focus) and
// root id.
struct Update {
  // Sent in order as the update's "nodes" list; left empty, the update carries no "nodes" key at
  // all.
  std::vector<CefRefPtr<CefDictionaryValue>> nodes;
  // A negative value leaves "root_id" out of the update.
  int root_id = -1;
  // Only written when tree_data is set, so a focus change needs both fields.
  int focus_id = -1;
  // Gates the whole "tree_data" dictionary: without it neither focus nor parent tree is sent,
  // whatever those fields hold.
  bool tree_data = false;
  std::string parent_tree_id;
  // A node id to clear, written as "node_id_to_clear"; a negative value sends nothing.
  int clear = -1;
};

// Writes only the keys an Update sets, so each test sends just the change it means. Clear, tree
// data, nodes and root id are independent.
CefRefPtr<CefDictionaryValue> UpdateValue(const std::string& tree_id,
                                          const Update& update) {
  CefRefPtr<CefDictionaryValue> value = CefDictionaryValue::Create();
  if (update.clear >= 0)
    value->SetInt("node_id_to_clear", update.clear);
  if (update.tree_data) {
    CefRefPtr<CefDictionaryValue> data = CefDictionaryValue::Create();
    if (!update.parent_tree_id.empty())
      data->SetString("parent_tree_id", update.parent_tree_id);
    if (update.focus_id >= 0) {
      // The focus is paired with "focused_tree_id" set to this update's own tree, so a focus here
      // always names a node of the tree being updated.
      data->SetInt("focus_id", update.focus_id);
      data->SetString("focused_tree_id", tree_id);
    }
    value->SetBool("has_tree_data", true);
    value->SetDictionary("tree_data", data);
  }
  if (!update.nodes.empty()) {
    CefRefPtr<CefListValue> nodes = CefListValue::Create();
    for (size_t i = 0; i < update.nodes.size(); ++i)
      nodes->SetDictionary(i, update.nodes[i]);
    value->SetList("nodes", nodes);
  }
  if (update.root_id >= 0)
    value->SetInt("root_id", update.root_id);
  return value;
}

// Wraps updates for one tree into the value the mirror's constructor and UpdateTree take. The
// updates go in list order; the removal test relies on a clear coming before the update that
// resends the parent.
CefRefPtr<CefValue> Change(const std::string& tree_id,
                           const std::vector<Update>& updates) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  for (size_t i = 0; i < updates.size(); ++i)
    list->SetDictionary(i, UpdateValue(tree_id, updates[i]));
  CefRefPtr<CefDictionaryValue> change = CefDictionaryValue::Create();
  change->SetString("ax_tree_id", tree_id);
  change->SetList("updates", list);
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(change);
  return value;
}

// The start page in small: a root holding a heading and a button.
Update StartPage() {
  // Tree data with root 1 and focus on the root. The button's bounds (10, 20, 100, 40) put its
  // middle at (60, 40), which the default-action test checks.
  Update update;
  update.tree_data = true;
  update.root_id = 1;
  update.focus_id = 1;
  update.nodes = {
      WithBounds(Node(1, "rootWebArea", "", {2, 3}), 0, 0, 800, 600),
      WithBounds(Node(2, "heading", "Kovrel (Version 1.0)"), 8, 8, 300, 38),
      WithBounds(Node(3, "button", "Tree Size"), 10, 20, 100, 40)};
  return update;
}

// VT_I4 is the form in which an Active Accessibility call names either CHILDID_SELF or a 1-based
// child index.
VARIANT Child(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// Anything but S_OK yields "<failed>", so a broken call fails the name comparison visibly instead
// of reading a null BSTR.
std::wstring NameOf(IAccessible* accessible) {
  BSTR name = nullptr;
  if (accessible->get_accName(Child(CHILDID_SELF), &name) != S_OK)
    return L"<failed>";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  return text;
}

// The object of child |index| (1-based) of |parent|, with a reference.
IAccessible* ChildObject(IAccessible* parent, long index) {
  IDispatch* dispatch = nullptr;
  if (parent->get_accChild(Child(index), &dispatch) != S_OK || !dispatch)
    return nullptr;
  IAccessible* child = nullptr;
  // QueryInterface takes its own reference on success, so the IDispatch is released and the caller
  // ends up owning exactly one reference to the returned object, or gets null.
  dispatch->QueryInterface(kAxIidIAccessible, reinterpret_cast<void**>(&child));
  dispatch->Release();
  return child;
}

class AxMirrorTest : public testing::Test {
 protected:
  // The RecordingHost is attached to the fake browser, so mouse events from a default action land
  // in host_->events. A test can set host_->window to give locations a real window.
  AxMirrorTest() : browser_(new FakeBrowser(1, "kovrel://index.html")) {
    host_ = new RecordingHost;
    browser_->host = host_;
  }

  void Make(const std::vector<Update>& updates,
            const std::string& tree_id = "page") {
    // The first change builds the mirror; every later change goes through UpdateTree. The focus
    // callback records each announced node id in focus_events_.
    mirror_ = std::make_unique<AxTreeMirror>(
        Change(tree_id, updates), browser_.get(),
        [this](HWND, int id) { focus_events_.push_back(id); });
  }

  IAccessible* Root() {
    // Null once the root tree has no root, for example after its root was cleared.
    AxNode* root = mirror_->RootNode();
    return root ? root->AccessibleObject(nullptr) : nullptr;
  }

  CefRefPtr<FakeBrowser> browser_;
  CefRefPtr<RecordingHost> host_;
  // Rebuilt by each Make; the tests hold raw IAccessible pointers whose nodes live in it.
  std::unique_ptr<AxTreeMirror> mirror_;
  std::vector<int> focus_events_;
};

TEST_F(AxMirrorTest, AScreenReaderWalksFromTheRootToTheButton) {
  Make({StartPage()});
  IAccessible* root = Root();
  ASSERT_TRUE(root);
  long count = 0;
  // The root reports only its two direct children; the grandchildren are reached through
  // ChildObject.
  ASSERT_EQ(S_OK, root->get_accChildCount(&count));
  EXPECT_EQ(2, count);

  IAccessible* heading = ChildObject(root, 1);
  IAccessible* button = ChildObject(root, 2);
  ASSERT_TRUE(heading && button);
  EXPECT_EQ(L"Kovrel (Version 1.0)", NameOf(heading));
  EXPECT_EQ(L"Tree Size", NameOf(button));
  VARIANT role;
  ASSERT_EQ(S_OK, button->get_accRole(Child(CHILDID_SELF), &role));
  EXPECT_EQ(VT_I4, role.vt);
  EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, role.lVal);

  // Up again: the button's parent is the root's object.
  IDispatch* parent = nullptr;
  ASSERT_EQ(S_OK, button->get_accParent(&parent));
  // The parent is the very object Root returned, compared by pointer, not an equal copy.
  EXPECT_EQ(static_cast<IDispatch*>(root), parent);
  parent->Release();
  heading->Release();
  button->Release();
}

TEST_F(AxMirrorTest, IdsGivenAsTextFindTheirNodes) {
  Update update = StartPage();
  CefRefPtr<CefDictionaryValue> text_id = Node(12, "link", "as text");
  // Overwrites the integer id with the string "12"; the node must still be found under 12.
  text_id->SetString("id", "12");
  update.nodes.push_back(text_id);
  Make({update});
  ASSERT_TRUE(mirror_->FindNode("page", 12));
  EXPECT_EQ("as text", mirror_->FindNode("page", 12)->name());
  // ReadAxId takes the leading digits of a string, so "12abc" reads as 12.
  EXPECT_EQ(12, ReadAxId([] {
              CefRefPtr<CefValue> v = CefValue::Create();
              v->SetString("12abc");
              return v;
            }()));
}

TEST_F(AxMirrorTest, UpdatesAddRenameMoveAndRemoveNodes) {
  Make({StartPage()});
  IAccessible* root = Root();
  IAccessible* button = ChildObject(root, 2);
  ASSERT_TRUE(button);

  // Renamed: the object a screen reader holds reads the new name.
  Update rename;
  rename.nodes = {Node(3, "button", "Renamed")};
  // The button object taken before the update reads the new name, so objects follow the live node
  // rather than holding a snapshot.
  mirror_->UpdateTree(Change("page", {rename}));
  EXPECT_EQ(L"Renamed", NameOf(button));

  // Moved: its location follows, in screen pixels of the window.
  HWND window =
      CreateWindowExW(0, L"STATIC", L"ax", WS_POPUP | WS_VISIBLE, 100, 50, 400,
                      300, nullptr, nullptr, nullptr, nullptr);
  // The window sits at (100, 50) on screen; the expectation goes through ClientToScreen instead of
  // adding those numbers by hand.
  ASSERT_TRUE(window);
  host_->window = window;
  CefRefPtr<CefDictionaryValue> moved = CefDictionaryValue::Create();
  moved->SetString("ax_tree_id", "page");
  moved->SetInt("id", 3);
  moved->SetDictionary("new_location", Bounds(30, 40, 120, 50));
  CefRefPtr<CefListValue> moves = CefListValue::Create();
  moves->SetDictionary(0, moved);
  CefRefPtr<CefValue> locations = CefValue::Create();
  locations->SetList(moves);
  // A location change is a list of moves, each naming its tree, a node id and a "new_location" in
  // the Bounds shape.
  mirror_->UpdateLocations(locations);
  long left, top, width, height;
  ASSERT_EQ(S_OK, button->accLocation(&left, &top, &width, &height,
                                      Child(CHILDID_SELF)));
  POINT origin = {30, 40};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, left);
  EXPECT_EQ(origin.y, top);
  EXPECT_EQ(120, width);
  EXPECT_EQ(50, height);

  // Added: a new child behind the button.
  Update add;
  // The root is resent with its whole child list {2, 3, 4}, and the new node arrives in the same
  // update.
  add.nodes = {Node(1, "rootWebArea", "", {2, 3, 4}),
               Node(4, "textField", "Folder")};
  mirror_->UpdateTree(Change("page", {add}));
  long count = 0;
  root->get_accChildCount(&count);
  EXPECT_EQ(3, count);
  IAccessible* field = ChildObject(root, 3);
  ASSERT_TRUE(field);
  EXPECT_EQ(L"Folder", NameOf(field));

  // Removed: the objects still held are cut off, not dangling.
  Update remove;
  remove.clear = 3;
  Update children;
  children.nodes = {Node(1, "rootWebArea", "", {2, 4})};
  // One change with two updates: node 3 is cleared first, then the root's list drops it, leaving
  // {2, 4}.
  mirror_->UpdateTree(Change("page", {remove, children}));
  EXPECT_FALSE(mirror_->FindNode("page", 3));
  BSTR name = nullptr;
  // A cut-off object answers get_accName with E_INVALIDARG but role and location with
  // CO_E_OBJNOTCONNECTED; the test pins each code.
  EXPECT_EQ(E_INVALIDARG, button->get_accName(Child(CHILDID_SELF), &name));
  VARIANT role;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED,
            button->get_accRole(Child(CHILDID_SELF), &role));
  EXPECT_EQ(
      CO_E_OBJNOTCONNECTED,
      button->accLocation(&left, &top, &width, &height, Child(CHILDID_SELF)));
  root->get_accChildCount(&count);
  EXPECT_EQ(2, count);
  button->Release();
  field->Release();
  DestroyWindow(window);
}

TEST_F(AxMirrorTest, RemovingANodeTakesItsSubtreeOfTheSameTreeOnly) {
  Update page = StartPage();
  // The root is replaced so that node 5 becomes its third child, below which hang 6 and then 7.
  page.nodes[0] = Node(1, "rootWebArea", "", {2, 3, 5});
  page.nodes.push_back(Node(5, "iframe", "frame", {6}));
  page.nodes.push_back(Node(6, "genericContainer", "inside", {7}));
  page.nodes.push_back(Node(7, "staticText", "deep"));
  // Index 3 is node 5, the iframe, which now hosts the child tree "sub".
  page.nodes[3]->GetDictionary("attributes")->SetString("childTreeId", "sub");
  Update sub;
  sub.tree_data = true;
  sub.parent_tree_id = "page";
  sub.root_id = 20;
  sub.nodes = {Node(20, "rootWebArea", "sub page")};
  Make({page});
  // The child tree names "page" as its parent tree and 20 as its root.
  mirror_->UpdateTree(Change("sub", {sub}));
  ASSERT_TRUE(mirror_->TreeRootNode("sub"));

  Update remove;
  // Clearing 5 must take 6 and 7 with it, leave sibling 3, and leave the "sub" tree in place.
  remove.clear = 5;
  mirror_->UpdateTree(Change("page", {remove}));
  EXPECT_FALSE(mirror_->FindNode("page", 5));
  EXPECT_FALSE(mirror_->FindNode("page", 6));
  EXPECT_FALSE(mirror_->FindNode("page", 7));
  EXPECT_TRUE(mirror_->FindNode("page", 3));
  // The child tree stays, and is still the mirror's only sub tree.
  ASSERT_TRUE(mirror_->TreeRootNode("sub"));
  // With its host node gone, the child tree's root has no parent.
  EXPECT_EQ(nullptr, mirror_->TreeRootNode("sub")->parent());
}

TEST_F(AxMirrorTest, AChildTreeIsOneMoreChild) {
  Update page = StartPage();
  // Index 2 is the button, id 3, which becomes the host of "sub".
  page.nodes[2]->GetDictionary("attributes")->SetString("childTreeId", "sub");
  Make({page});
  AxNode* button = mirror_->FindNode("page", 3);
  // Without the child tree's root there is no extra child.
  EXPECT_EQ(0, button->ChildCount());

  Update sub;
  sub.tree_data = true;
  sub.parent_tree_id = "page";
  sub.root_id = 20;
  sub.nodes = {Node(20, "rootWebArea", "inner")};
  mirror_->UpdateTree(Change("sub", {sub}));
  // Once "sub" arrives, its root is the button's one child at index 0, and index 1 is past the
  // end.
  EXPECT_EQ(1, button->ChildCount());
  EXPECT_EQ(mirror_->FindNode("sub", 20), button->ChildAt(0));
  EXPECT_EQ(nullptr, button->ChildAt(1));
  // The sub tree is not the root tree.
  EXPECT_EQ(mirror_->FindNode("page", 1), mirror_->RootNode());
}

TEST_F(AxMirrorTest, AChildPastTheChildrenIsTheFocusedNode) {
  Update page = StartPage();
  page.focus_id = 3;
  Make({page});
  IAccessible* root = Root();
  // Index 9 is beyond the root's two children, so the mirror answers with the focused node, the
  // button.
  IAccessible* beyond = ChildObject(root, 9);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(L"Tree Size", NameOf(beyond));
  beyond->Release();

  Update none;
  none.tree_data = true;
  none.focus_id = 99;  // a node that does not exist
  mirror_->UpdateTree(Change("page", {none}));
  // Pre-filled with a non-null pointer, so the test sees the call overwrite it with null while
  // returning S_FALSE for a focus that names no node.
  IDispatch* dispatch = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(S_FALSE, root->get_accChild(Child(9), &dispatch));
  EXPECT_EQ(nullptr, dispatch);
}

TEST_F(AxMirrorTest, FocusMovesAreToldOncePerMove) {
  // The first update names the focus before its nodes exist: nothing to
  // tell a screen reader of yet.
  Make({StartPage()});
  EXPECT_TRUE(focus_events_.empty());
  Update focus;
  focus.tree_data = true;
  focus.focus_id = 3;
  // The same focus sent twice gives one event; only a change to another node is told again.
  mirror_->UpdateTree(Change("page", {focus}));
  mirror_->UpdateTree(Change("page", {focus}));
  EXPECT_EQ(std::vector<int>({3}), focus_events_);
  focus.focus_id = 2;
  mirror_->UpdateTree(Change("page", {focus}));
  EXPECT_EQ(std::vector<int>({3, 2}), focus_events_);
  focus.focus_id = 3;
  mirror_->UpdateTree(Change("page", {focus}));
  EXPECT_EQ(mirror_->FindNode("page", 3), mirror_->FindFocusedNode());

  // The focused node's object is what get_accFocus answers.
  VARIANT focused;
  IAccessible* root = Root();
  // The root answers with the focused node's object as VT_DISPATCH, while the focused node itself
  // answers CHILDID_SELF.
  ASSERT_EQ(S_OK, root->get_accFocus(&focused));
  ASSERT_EQ(VT_DISPATCH, focused.vt);
  IAccessible* button = nullptr;
  focused.pdispVal->QueryInterface(kAxIidIAccessible,
                                   reinterpret_cast<void**>(&button));
  focused.pdispVal->Release();
  ASSERT_TRUE(button);
  EXPECT_EQ(L"Tree Size", NameOf(button));
  ASSERT_EQ(S_OK, button->get_accFocus(&focused));
  EXPECT_EQ(VT_I4, focused.vt);
  EXPECT_EQ(CHILDID_SELF, focused.lVal);
  button->Release();

  // Clearing the focused node drops the focus.
  Update remove;
  remove.clear = 3;
  mirror_->UpdateTree(Change("page", {remove}));
  EXPECT_EQ(nullptr, mirror_->FindFocusedNode());
  ASSERT_EQ(S_OK, root->get_accFocus(&focused));
  // With no focused node, get_accFocus still succeeds but returns VT_EMPTY.
  EXPECT_EQ(VT_EMPTY, focused.vt);
}

TEST_F(AxMirrorTest, ClearingTheRootLeavesNoRootUntilOneIsNamedAgain) {
  Make({StartPage()});
  Update clear;
  clear.clear = 1;
  // Clearing the root takes every node of the tree with it, not just the root entry.
  mirror_->UpdateTree(Change("page", {clear}));
  EXPECT_EQ(nullptr, mirror_->RootNode());
  EXPECT_EQ(nullptr, mirror_->FindNode("page", 3));

  // Sending the start page again restores root 1 from scratch.
  mirror_->UpdateTree(Change("page", {StartPage()}));
  ASSERT_TRUE(mirror_->RootNode());
  EXPECT_EQ(1, mirror_->RootNode()->node_id());
}

TEST_F(AxMirrorTest, TheDefaultActionClicksTheNodesMiddle) {
  Make({StartPage()});
  IAccessible* button = ChildObject(Root(), 2);
  ASSERT_TRUE(button);
  // The middle of (10, 20, 100, 40) is (10 + 50, 20 + 20) = (60, 40): one left press, then one
  // release, each with a click count of 1.
  ASSERT_EQ(S_OK, button->accDoDefaultAction(Child(CHILDID_SELF)));
  ASSERT_EQ(2u, host_->events.size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(60, host_->events[i].mouse.x);
    EXPECT_EQ(40, host_->events[i].mouse.y);
    EXPECT_EQ(MBT_LEFT, host_->events[i].button);
    EXPECT_EQ(1, host_->events[i].click_count);
  }
  EXPECT_FALSE(host_->events[0].mouse_up);
  EXPECT_TRUE(host_->events[1].mouse_up);
  button->Release();
}

TEST_F(AxMirrorTest, LocationsAddScrollAndOffsetContainers) {
  Update page;
  page.tree_data = true;
  page.root_id = 1;
  CefRefPtr<CefDictionaryValue> root =
      WithBounds(Node(1, "rootWebArea", "", {2}), 0, 0, 800, 600);
  // The root scrolls by 100, which moves everything placed relative to it up by that much.
  root->GetDictionary("attributes")->SetInt("scrollY", 100);
  CefRefPtr<CefDictionaryValue> box =
      WithBounds(Node(2, "genericContainer", "", {3}), 10, 300, 200, 200);
  box->GetDictionary("location")->SetInt("offset_container_id", 1);
  CefRefPtr<CefDictionaryValue> text =
      WithBounds(Node(3, "staticText", "x"), 5, 6, 7, 8);
  // The container id is given as text "2" and must still be read. Node 3 lands at (10 + 5, 200 +
  // 6) = (15, 206), keeping its size of 7 by 8.
  text->GetDictionary("location")->SetString("offset_container_id", "2");
  page.nodes = {root, box, text};
  Make({page});
  // Each container's own place is added, less the root's scroll.
  EXPECT_EQ(CefRect(10, 200, 200, 200),
            mirror_->FindNode("page", 2)->PageLocation());
  EXPECT_EQ(CefRect(15, 206, 7, 8),
            mirror_->FindNode("page", 3)->PageLocation());

  // Containers naming each other in a circle end, rather than recurse away.
  CefRefPtr<CefDictionaryValue> loop = Node(2, "genericContainer", "", {3});
  loop->SetDictionary("location", Bounds(1, 1, 1, 1));
  // Node 2 now places itself relative to 3, while 3 places itself relative to 2.
  loop->GetDictionary("location")->SetInt("offset_container_id", 3);
  Update circle;
  circle.nodes = {loop};
  mirror_->UpdateTree(Change("page", {circle}));
  // The result is not checked; the call only has to return.
  mirror_->FindNode("page", 3)->PageLocation();
}

TEST(AxRoleTest, RoleNamesMapToTheirMsaaRoles) {
  struct Case {
    const char* name;
    long role;
  } cases[] = {
      {"button", ROLE_SYSTEM_PUSHBUTTON},
      {"textField", ROLE_SYSTEM_TEXT},
      {"staticText", ROLE_SYSTEM_STATICTEXT},
      {"link", ROLE_SYSTEM_LINK},
      {"webView", ROLE_SYSTEM_GROUPING},
      {"genericContainer", ROLE_SYSTEM_GROUPING},
      {"popUpButton", ROLE_SYSTEM_BUTTONMENU},
      {"treeItem", ROLE_SYSTEM_OUTLINEITEM},
      {"splitter", ROLE_SYSTEM_SEPARATOR},
      {"heading", ROLE_SYSTEM_CLIENT},
      {"Button", ROLE_SYSTEM_CLIENT},  // names are matched exactly
      {"", ROLE_SYSTEM_CLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.role, AxMsaaRole(c.name)) << c.name;
}

TEST_F(AxMirrorTest, ValuesOfTheWrongShapeAreIgnored) {
  Make({StartPage()});
  CefRefPtr<CefValue> text = CefValue::Create();
  text->SetString("not a change");
  // A string, a location list that is not a list and a null value must each be dropped without
  // disturbing the tree.
  mirror_->UpdateTree(text);
  mirror_->UpdateLocations(text);
  mirror_->UpdateTree(nullptr);

  // Updates that are not dictionaries, nodes of the wrong type, an unknown
  // tree's location and a node clearing itself among its own children.
  CefRefPtr<CefDictionaryValue> change = CefDictionaryValue::Create();
  change->SetString("ax_tree_id", "page");
  CefRefPtr<CefListValue> updates = CefListValue::Create();
  // The first update is an integer rather than a dictionary, and the second carries "nodes" as a
  // string.
  updates->SetInt(0, 7);
  CefRefPtr<CefDictionaryValue> odd = CefDictionaryValue::Create();
  odd->SetString("nodes", "none");
  updates->SetDictionary(1, odd);
  change->SetList("updates", updates);
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(change);
  mirror_->UpdateTree(value);

  Update cycle;
  // Button 3 now lists root 1 as its child, forming a cycle. Clearing 1 must still end, and remove
  // both nodes.
  cycle.nodes = {Node(3, "button", "Tree Size", {1})};
  mirror_->UpdateTree(Change("page", {cycle}));
  Update clear;
  clear.clear = 1;
  mirror_->UpdateTree(Change("page", {clear}));
  EXPECT_EQ(nullptr, mirror_->RootNode());
  EXPECT_EQ(nullptr, mirror_->FindNode("page", 3));
}

}  // namespace
}  // namespace client
