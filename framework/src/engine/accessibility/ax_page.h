// One reading of a page's accessibility tree, in the form the application
// is told it: the nodes a screen reader cares about (ignored nodes folded
// into their parents, text boxes left out), with integer ids, role names
// as the framework names them, and bounds in view pixels.

#ifndef KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_PAGE_H_
#define KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_PAGE_H_

#include <map>
#include <string>
#include <vector>

namespace cdp {
namespace accessibility {
struct GetFullAXTreeResult;
}
namespace dom_snapshot {
struct CaptureSnapshotResult;
}
}  // namespace cdp

namespace engine {

struct AxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const AxRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const AxRect& o) const { return !(*this == o); }
};

struct AxPageNode {
  int id = 0;
  std::string role;
  std::string name;
  std::string value;
  std::string description;
  std::vector<int> child_ids;
  int parent_id = -1;
  AxRect bounds;  // relative to the view's top left corner

  // Everything but the bounds, which move without the node changing.
  bool SameData(const AxPageNode& o) const {
    return role == o.role && name == o.name && value == o.value &&
           description == o.description && child_ids == o.child_ids;
  }
};

struct AxPage {
  int root_id = -1;  // -1: no tree (nothing loaded)
  int focus_id = -1;
  std::map<int, AxPageNode> nodes;

  const AxPageNode* Find(int id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
  }
};

// The framework's name of the role Chromium reports: "textbox" is
// "textField", "StaticText" is "staticText".
std::string FrameworkRoleName(const std::string& chromium_role);

// Folds Chromium's tree and the laid-out bounds into a page.
AxPage BuildAxPage(const cdp::accessibility::GetFullAXTreeResult& tree,
                   const cdp::dom_snapshot::CaptureSnapshotResult& layout);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_PAGE_H_
