// A view with children placed by a layout.

#ifndef KOVREL_FRAMEWORK_VIEWS_PANEL_CORE_H_
#define KOVREL_FRAMEWORK_VIEWS_PANEL_CORE_H_

#include <map>

#include "include/views/cef_panel.h"
#include "views/box_layout_math.h"
#include "views/view_core.h"

namespace views {

class PanelCore;

// The framework side of a layout object.
class LayoutStrategy {
 public:
  virtual std::vector<CefRect> Place(PanelCore* panel, const CefSize& size) = 0;
  virtual CefSize Preferred(PanelCore* panel) = 0;
  virtual CefSize Minimum(PanelCore* panel) = 0;
  // The panel dropped this layout (replaced or destroyed).
  virtual void Detach() = 0;

 protected:
  virtual ~LayoutStrategy() {}
};

class PanelCore : public ViewCore {
 public:
  PanelCore(CefView* owner,
            CefRefPtr<CefViewDelegate> delegate,
            const char* type_name);
  ~PanelCore() override;

  CefRefPtr<CefFillLayout> SetToFillLayout();
  CefRefPtr<CefBoxLayout> SetToBoxLayout(const CefBoxLayoutSettings& settings);
  CefRefPtr<CefLayout> layout() const { return layout_; }

  // The children as a layout sees them.
  std::vector<LayoutItem> Items(const std::map<ViewCore*, int>& flex);

  void Layout() override;
  // Layout, then the native windows of the tree follow at once.
  void LayoutNow();
  CefSize CalculatePreferredSize() override;
  CefSize CalculateMinimumSize() override;
  void Paint(HDC dc, const RECT& rect_px) override;

 private:
  void SetLayout(CefRefPtr<CefLayout> layout, LayoutStrategy* strategy);

  CefRefPtr<CefLayout> layout_;
  LayoutStrategy* strategy_ = nullptr;
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_PANEL_CORE_H_
