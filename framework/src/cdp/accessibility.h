// The page's accessibility tree as Chromium computes it, and where its
// elements lie: what the engine rebuilds the accessibility values from.

#ifndef KOVREL_FRAMEWORK_CDP_ACCESSIBILITY_H_
#define KOVREL_FRAMEWORK_CDP_ACCESSIBILITY_H_

#include <map>
#include <string>
#include <vector>

#include "cdp/response.h"

namespace cdp {
namespace accessibility {

// One node of the tree. Ignored nodes stand in the tree too (their children
// belong to the nearest node that is not ignored).
struct AXNode {
  std::string node_id;
  bool ignored = false;
  std::string
      role;  // an ARIA role ("button") or an internal one ("StaticText")
  std::string name;
  std::string value;
  std::string description;
  std::string parent_id;
  std::vector<std::string> child_ids;
  int backend_dom_node_id = 0;  // 0: no element behind it
  bool focused = false;
};

struct GetFullAXTreeResult {
  std::vector<AXNode> nodes;
};
// The main frame's whole tree.
struct GetFullAXTree {
  static constexpr const char kMethod[] = "Accessibility.getFullAXTree";
  using Result = GetFullAXTreeResult;
};

Json ToJson(const GetFullAXTree&);
bool FromJson(const Json& json, GetFullAXTreeResult* result);

}  // namespace accessibility

namespace dom_snapshot {

struct Bounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The main document's laid-out elements, in document coordinates.
struct CaptureSnapshotResult {
  std::map<int, Bounds> bounds_by_backend_node;
  double scroll_x = 0;
  double scroll_y = 0;
};
struct CaptureSnapshot {
  static constexpr const char kMethod[] = "DOMSnapshot.captureSnapshot";
  using Result = CaptureSnapshotResult;
};

Json ToJson(const CaptureSnapshot&);
bool FromJson(const Json& json, CaptureSnapshotResult* result);

}  // namespace dom_snapshot
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_ACCESSIBILITY_H_
