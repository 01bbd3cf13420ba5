// A windowless browser's accessibility tree against the real browser: off
// until asked for, then told whole, and every later change of the page (a
// node renamed, added, removed, moved, focused) told as a tree or location
// change in the shape the off-screen window reads.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_accessibility_handler.h"
#include "include/cef_render_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// One node as a tree change told it.
struct ToldNode {
  // Checks that a windowless browser sends no accessibility events until SetAccessibilityState
  // enables them. Once enabled, it sends the whole tree and follows each page change with a tree
  // or location change. AccessibilityClient turns each event's CefValue into a Told record and
  // appends it under a mutex, which wakes WaitForTold. Before each change the test takes count(),
  // makes the change with Evaluate, then waits for a matching record past that count, so a record
  // from an earlier step never satisfies a later one.
  int id = 0;
  std::string role;
  std::string name;
  std::vector<int> child_ids;
  int x = 0, y = 0, width = 0, height = 0;
};

// One tree or location change, taken apart.
struct Told {
  bool tree = false;  // else a location change
  std::vector<int> cleared;
  // Stays -1 unless some update carried tree_data.
  int focus_id = -1;
  // Stays -1 unless some update carried root_id.
  int root_id = -1;
  std::vector<ToldNode> nodes;  // for a location change: id and bounds
};

// The node's bounds stay zero when there is no location or it has no bounds. The doubles are
// truncated toward zero, so 40.7 becomes 40.
void ReadBounds(CefRefPtr<CefDictionaryValue> location, ToldNode* node) {
  if (!location || !location->GetDictionary("bounds"))
    return;
  CefRefPtr<CefDictionaryValue> bounds = location->GetDictionary("bounds");
  node->x = static_cast<int>(bounds->GetDouble("x"));
  node->y = static_cast<int>(bounds->GetDouble("y"));
  node->width = static_cast<int>(bounds->GetDouble("width"));
  node->height = static_cast<int>(bounds->GetDouble("height"));
}

// Paints nothing and records every accessibility event. The record list only grows, so an index
// taken from count() stays valid for later waits.
class AccessibilityClient : public RecordingClient,
                            public CefRenderHandler,
                            public CefAccessibilityHandler {
 public:
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() override {
    return this;
  }
  // A fixed 500 by 400 view gives the windowless page a size to lay out in.
  void GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override {
    rect = CefRect(0, 0, 500, 400);
  }
  void OnPaint(CefRefPtr<CefBrowser>,
               PaintElementType,
               const RectList&,
               const void*,
               int,
               int) override {}

  // The nodes of all updates in one event are flattened into one Told; a later update's focus or
  // root overwrites an earlier one. A failed ASSERT returns before Add, so a malformed event is
  // not recorded.
  void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) override {
    Told told;
    told.tree = true;
    CefRefPtr<CefDictionaryValue> change = value->GetDictionary();
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->GetString("ax_tree_id").empty());
    CefRefPtr<CefListValue> updates = change->GetList("updates");
    ASSERT_TRUE(updates);
    for (size_t i = 0; i < updates->GetSize(); ++i) {
      CefRefPtr<CefDictionaryValue> update = updates->GetDictionary(i);
      if (update->HasKey("node_id_to_clear"))
        told.cleared.push_back(update->GetInt("node_id_to_clear"));
      if (update->HasKey("tree_data"))
        told.focus_id = update->GetDictionary("tree_data")->GetInt("focus_id");
      if (update->HasKey("root_id"))
        told.root_id = update->GetInt("root_id");
      CefRefPtr<CefListValue> nodes = update->GetList("nodes");
      for (size_t n = 0; nodes && n < nodes->GetSize(); ++n) {
        CefRefPtr<CefDictionaryValue> data = nodes->GetDictionary(n);
        ToldNode node;
        node.id = data->GetInt("id");
        node.role = data->GetString("role");
        node.name = data->GetDictionary("attributes")->GetString("name");
        CefRefPtr<CefListValue> children = data->GetList("child_ids");
        for (size_t c = 0; c < children->GetSize(); ++c)
          node.child_ids.push_back(children->GetInt(c));
        ReadBounds(data->GetDictionary("location"), &node);
        told.nodes.push_back(node);
      }
    }
    Add(told);
  }
  // Each entry is an id and its new_location. tree stays false, which is how the matchers tell
  // this from a tree change.
  void OnAccessibilityLocationChange(CefRefPtr<CefValue> value) override {
    Told told;
    CefRefPtr<CefListValue> changes = value->GetList();
    ASSERT_TRUE(changes);
    for (size_t i = 0; i < changes->GetSize(); ++i) {
      CefRefPtr<CefDictionaryValue> change = changes->GetDictionary(i);
      ToldNode node;
      node.id = change->GetInt("id");
      ReadBounds(change->GetDictionary("new_location"), &node);
      told.nodes.push_back(node);
    }
    Add(told);
  }

  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return told_.size();
  }
  // Waits for a change after the first |after| that |match| accepts, and
  // gives it.
  bool WaitForTold(size_t after,
                   const std::function<bool(const Told&)>& match,
                   Told* found = nullptr,
                   int timeout_ms = 30000) {
    // wait_for with a predicate checks before sleeping and again after every notify, so a record
    // added before the call still counts. It returns false only when the timeout passes with no
    // match. found receives a copy, because told_ may reallocate once the lock is released.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (size_t i = after; i < told_.size(); ++i) {
        if (match(told_[i])) {
          if (found)
            *found = told_[i];
          return true;
        }
      }
      return false;
    });
  }
  // True while every event so far has arrived on the UI thread.
  bool on_ui() {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_ui_;
  }

 private:
  void Add(const Told& told) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once any event arrives off the UI thread, the flag stays false for good.
    on_ui_ = on_ui_ && CefCurrentlyOn(TID_UI);
    told_.push_back(told);
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Told> told_;
  bool on_ui_ = true;
};

// Returns the first node with both that role and that name, or null. The pointer points into
// |told| and is only valid while |told| lives.
const ToldNode* Named(const Told& told,
                      const std::string& role,
                      const std::string& name) {
  for (const ToldNode& node : told.nodes) {
    if (node.role == role && node.name == name)
      return &node;
  }
  return nullptr;
}

// Returns the first node with that id, or null, pointing into |told| like Named.
const ToldNode* WithId(const Told& told, int id) {
  for (const ToldNode& node : told.nodes) {
    if (node.id == id)
      return &node;
  }
  return nullptr;
}

// With the body margin at 0, the button sits at 40,80 with size 100 by 30, which the first tree's
// bounds are checked against. The empty div d receives the link later.
const char kPage[] =
    "<html><body style='margin:0'><h1>Folder sizes</h1>"
    "<button id=b style='position:absolute;left:40px;top:80px;width:100px;"
    "height:30px'>Tree Size</button><div id=d></div></body></html>";

TEST(AccessibilityTest, ThePagesTreeAndItsChangesAreTold) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/a11y.html", "text/html", kPage);
  CefRefPtr<AccessibilityClient> client = new AccessibilityClient();
  CefWindowInfo info;
  // With no parent window, the browser renders through the client's render handler.
  info.SetAsWindowless(nullptr);
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/a11y.html", &info);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  // Off until asked for.
  Sleep(500);
  EXPECT_EQ(0u, client->count());

  browser->GetHost()->SetAccessibilityState(STATE_ENABLED);
  Told first;
  // The first tree may arrive over several events, so the wait is for one that holds both the
  // button and the heading.
  ASSERT_TRUE(client->WaitForTold(
      0,
      [](const Told& t) {
        return t.tree && Named(t, "button", "Tree Size") &&
               Named(t, "heading", "Folder sizes");
      },
      &first));
  // Copied out because later waits overwrite nothing here but use its id to find the same node in
  // later events.
  const ToldNode button = *Named(first, "button", "Tree Size");
  EXPECT_EQ(40, button.x);
  EXPECT_EQ(80, button.y);
  EXPECT_EQ(100, button.width);
  EXPECT_EQ(30, button.height);
  ASSERT_TRUE(WithId(first, first.root_id));
  EXPECT_EQ("rootWebArea", WithId(first, first.root_id)->role);
  EXPECT_TRUE(client->on_ui());

  // Renamed: the same node, with its new name.
  size_t before = client->count();
  // The comma expression makes the script's value the string 'ok'.
  Evaluate(browser, "(b.textContent = 'Renamed', 'ok')");
  ASSERT_TRUE(client->WaitForTold(before, [&](const Told& t) {
    const ToldNode* node = WithId(t, button.id);
    return t.tree && node && node->name == "Renamed";
  }));

  // Added: a link inside the page, among its parent's children.
  before = client->count();
  Evaluate(browser, "(d.innerHTML = '<a href=\"#x\">New link</a>', 'ok')");
  Told added;
  ASSERT_TRUE(client->WaitForTold(
      before,
      [](const Told& t) { return t.tree && Named(t, "link", "New link"); },
      &added));
  // The link's id is kept for the removal check.
  const int link = Named(added, "link", "New link")->id;

  // Focused: the tree's focus names the button.
  before = client->count();
  Evaluate(browser, "(b.focus(), 'ok')");
  ASSERT_TRUE(client->WaitForTold(before, [&](const Told& t) {
    return t.tree && t.focus_id == button.id;
  }));

  // Moved: its new place, as a location change.
  before = client->count();
  Evaluate(browser, "(b.style.left = '200px', 'ok')");
  // Only left changes, so the location change must show x at 200 with y still at 80.
  ASSERT_TRUE(client->WaitForTold(before, [&](const Told& t) {
    const ToldNode* node = WithId(t, button.id);
    return !t.tree && node && node->x == 200 && node->y == 80;
  }));

  // Removed: the link's node is cleared.
  before = client->count();
  Evaluate(browser, "(d.innerHTML = '', 'ok')");
  // Emptying the div removes the link, which shows up as its id among the cleared nodes.
  ASSERT_TRUE(client->WaitForTold(before, [&](const Told& t) {
    for (int id : t.cleared) {
      if (id == link)
        return true;
    }
    return false;
  }));

  // Off again: nothing more is told.
  browser->GetHost()->SetAccessibilityState(STATE_DISABLED);
  // The pause lets events already on their way arrive before the count is taken, so only events
  // sent after disabling could change it.
  Sleep(300);
  before = client->count();
  Evaluate(browser, "(b.textContent = 'Quiet', 'ok')");
  // This leaves time for an event to arrive if one were sent.
  Sleep(1000);
  EXPECT_EQ(before, client->count());
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
