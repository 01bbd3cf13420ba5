#ifndef KOVREL_BROWSER_OSR_ACCESSIBILITY_MIRROR_WIN_H_
#define KOVREL_BROWSER_OSR_ACCESSIBILITY_MIRROR_WIN_H_

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "include/base/cef_macros.h"
#include "include/cef_browser.h"
#include "include/cef_values.h"

namespace client {

class AxNode;

// One accessibility tree of the page (the page's own, or a frame's).
struct AxTree {
  AxTree();
  ~AxTree();

  std::string parent_tree_id;  // empty for the root tree
  int root_node_id;            // -1 until an update names one
  std::map<int, std::unique_ptr<AxNode>> nodes;
};

// The copy of an off-screen page's accessibility trees that assistive
// software reads through WM_GETOBJECT, kept up to date from the values the
// framework sends. Values of the wrong shape, missing keys, unknown trees
// and unknown nodes are ignored: the next update repairs what they miss.
// UI thread.
class AxTreeMirror {
 public:
  // Told when focus moves to a node: the window, and the node's id as the
  // event's child id. The default raises EVENT_OBJECT_FOCUS.
  using FocusNotifier = std::function<void(HWND window, int node_id)>;

  AxTreeMirror(CefRefPtr<CefValue> value, CefRefPtr<CefBrowser> browser);
  AxTreeMirror(CefRefPtr<CefValue> value,
               CefRefPtr<CefBrowser> browser,
               FocusNotifier notifier);
  ~AxTreeMirror();

  void UpdateTree(CefRefPtr<CefValue> value);
  void UpdateLocations(CefRefPtr<CefValue> value);

  AxNode* FindNode(const std::string& tree_id, int node_id) const;
  AxNode* FindFocusedNode() const;
  // The root node of the root tree; null while there is none.
  AxNode* RootNode() const;
  AxNode* TreeRootNode(const std::string& tree_id) const;
  void SetFocusedNode(const std::string& tree_id, int node_id);
  // Removes |node| and its descendants of the same tree.
  void RemoveNode(AxNode* node);

  CefRefPtr<CefBrowser> browser() const { return browser_; }
  const std::string& root_tree_id() const { return root_tree_id_; }
  void NotifyFocus(HWND window, int node_id) const;

 private:
  void ApplyTreeUpdate(const std::string& tree_id,
                       CefRefPtr<CefDictionaryValue> update);
  AxTree* EnsureTree(const std::string& tree_id);

  std::string root_tree_id_;
  std::string focused_tree_id_;
  int focused_node_id_;
  CefRefPtr<CefBrowser> browser_;
  FocusNotifier notifier_;
  std::map<std::string, std::unique_ptr<AxTree>> trees_;
  std::set<AxNode*> removing_;  // the nodes RemoveNode is working on

  DISALLOW_COPY_AND_ASSIGN(AxTreeMirror);
};

// An id as the values carry it: an integer, or its decimal text read the
// way atoi reads it.
int ReadAxId(CefRefPtr<CefValue> value);

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_ACCESSIBILITY_MIRROR_WIN_H_
