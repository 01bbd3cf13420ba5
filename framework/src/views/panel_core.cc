/*
 * Lays out a panel's children through one swappable layout strategy: a fill layout that gives
 * every visible child the whole panel, or a box layout that also keeps a flex weight per child.
 * The panel holds the layout object by reference in layout_ and the same object as a raw
 * LayoutStrategy pointer in strategy_. Replacing the layout, or destroying the panel, calls Detach
 * on the old one, so a layout object the application still holds reports IsValid false and ignores
 * later flex calls. Layout asks the strategy for one rect per child, built from Items, then sets
 * each visible child's bounds and lays it out in turn.
 */
#include "views/panel_core.h"

#include <algorithm>

#include "views/window_core_win.h"

namespace views {

namespace {

// Serves both as the CefBoxLayout handed to the application and as the panel's LayoutStrategy;
// panel_ is a raw back pointer that Detach clears.
class BoxLayoutImpl : public CefBoxLayout, public LayoutStrategy {
 public:
  BoxLayoutImpl(PanelCore* panel, const CefBoxLayoutSettings& settings)
      : panel_(panel), settings_(settings) {}

  CefRefPtr<CefBoxLayout> AsBoxLayout() override { return this; }
  CefRefPtr<CefFillLayout> AsFillLayout() override { return nullptr; }
  bool IsValid() override { return panel_ != nullptr; }

  void SetFlexForView(CefRefPtr<CefView> view, int flex) override {
    ViewCore* core = ViewCore::Of(view);
    // Flex is accepted only for views that are children of this panel right now.
    if (!panel_ || !core || core->parent() != panel_)
      return;
    // Negative weights are clamped, so a flex of -3 is stored as 0.
    flex_[core] = std::max(0, flex);
    panel_->InvalidateLayout();
  }
  void ClearFlexForView(CefRefPtr<CefView> view) override {
    ViewCore* core = ViewCore::Of(view);
    // No parent check here: erasing a view that has no entry changes nothing.
    if (!panel_ || !core)
      return;
    flex_.erase(core);
    panel_->InvalidateLayout();
  }

  // Each query first prunes stale entries through Flex, so a removed child's weight never reaches
  // Items.
  std::vector<CefRect> Place(PanelCore* panel, const CefSize& size) override {
    return LayoutBoxChildren(settings_, size, panel->Items(Flex(panel)));
  }
  CefSize Preferred(PanelCore* panel) override {
    return PreferredBoxSize(settings_, panel->Items(Flex(panel)));
  }
  CefSize Minimum(PanelCore* panel) override {
    return MinimumBoxSize(settings_, panel->Items(Flex(panel)));
  }
  void Detach() override {
    panel_ = nullptr;
    flex_.clear();
  }

 private:
  // Flex entries of views that have left the panel are forgotten.
  const std::map<ViewCore*, int>& Flex(PanelCore* panel) {
    // An entry survives only while its view's parent is the panel passed in, so a view that leaves
    // and later rejoins has lost its flex.
    for (auto it = flex_.begin(); it != flex_.end();) {
      if (it->first->parent() != panel)
        it = flex_.erase(it);
      else
        ++it;
    }
    return flex_;
  }

  PanelCore* panel_;
  const CefBoxLayoutSettings settings_;
  std::map<ViewCore*, int> flex_;

  IMPLEMENT_REFCOUNTING(BoxLayoutImpl);
};

// Keeps no per-child state and passes an empty flex map, so every item carries the default flex.
class FillLayoutImpl : public CefFillLayout, public LayoutStrategy {
 public:
  explicit FillLayoutImpl(PanelCore* panel) : panel_(panel) {}

  CefRefPtr<CefBoxLayout> AsBoxLayout() override { return nullptr; }
  CefRefPtr<CefFillLayout> AsFillLayout() override { return this; }
  bool IsValid() override { return panel_ != nullptr; }

  std::vector<CefRect> Place(PanelCore* panel, const CefSize& size) override {
    return LayoutFillChildren(size, panel->Items({}));
  }
  CefSize Preferred(PanelCore* panel) override {
    return PreferredFillSize(panel->Items({}));
  }
  CefSize Minimum(PanelCore* panel) override {
    // Width and height are maxima taken separately: visible children with minimums 100x20 and
    // 50x40 give 100x40; with no visible child the default-constructed size is returned.
    CefSize size;
    for (const LayoutItem& item : panel->Items({})) {
      if (!item.visible)
        continue;
      size.width = std::max(size.width, item.minimum.width);
      size.height = std::max(size.height, item.minimum.height);
    }
    return size;
  }
  void Detach() override { panel_ = nullptr; }

 private:
  PanelCore* panel_;

  IMPLEMENT_REFCOUNTING(FillLayoutImpl);
};

}  // namespace

PanelCore::PanelCore(CefView* owner,
                     CefRefPtr<CefViewDelegate> delegate,
                     const char* type_name)
    : ViewCore(owner, delegate, type_name) {
  // A panel starts with a fill layout, so strategy_ is set from construction onwards.
  SetToFillLayout();
}

PanelCore::~PanelCore() {
  // Detach stops an application-held layout object from using this panel after it is gone.
  if (strategy_)
    strategy_->Detach();
}

CefRefPtr<CefFillLayout> PanelCore::SetToFillLayout() {
  // layout_ keeps the object alive through SetLayout; strategy_ is only a raw pointer to that same
  // object.
  CefRefPtr<FillLayoutImpl> layout = new FillLayoutImpl(this);
  SetLayout(layout.get(), layout.get());
  return layout.get();
}

CefRefPtr<CefBoxLayout> PanelCore::SetToBoxLayout(
    const CefBoxLayoutSettings& settings) {
  CefRefPtr<BoxLayoutImpl> layout = new BoxLayoutImpl(this, settings);
  SetLayout(layout.get(), layout.get());
  return layout.get();
}

void PanelCore::SetLayout(CefRefPtr<CefLayout> layout,
                          LayoutStrategy* strategy) {
  // The old layout is detached before the new one is stored.
  if (strategy_)
    strategy_->Detach();
  layout_ = layout;
  strategy_ = strategy;
  InvalidateLayout();
}

// Yields one item per child, in child order, including hidden children and views without a core,
// so the index of each rect from Place matches the index in children(); hidden children get no
// sizes.
std::vector<LayoutItem> PanelCore::Items(const std::map<ViewCore*, int>& flex) {
  std::vector<LayoutItem> items;
  items.reserve(children().size());
  for (const auto& child : children()) {
    LayoutItem item;
    ViewCore* core = Of(child);
    if (core) {
      item.visible = core->visible();
      if (item.visible) {
        item.preferred = core->GetPreferredSize();
        item.minimum = core->GetMinimumSize();
      }
      auto it = flex.find(core);
      if (it != flex.end())
        item.flex = it->second;
    }
    items.push_back(item);
  }
  return items;
}

void PanelCore::Layout() {
  ViewCore::Layout();
  if (!strategy_)
    return;
  const std::vector<CefRect> rects =
      strategy_->Place(this, CefSize(bounds().width, bounds().height));
  const auto& kids = children();
  // The loop stops at the shorter of the two lists if they ever differ.
  for (size_t i = 0; i < kids.size() && i < rects.size(); ++i) {
    ViewCore* core = Of(kids[i]);
    // Hidden children keep whatever bounds they had before.
    if (!core || !core->visible())
      continue;
    core->SetBounds(rects[i]);
    core->Layout();
  }
}

void PanelCore::LayoutNow() {
  Layout();
  if (window())
    window()->SyncNativeNow();
}

CefSize PanelCore::CalculatePreferredSize() {
  // Without a strategy the sizes fall back to the default-constructed size.
  return strategy_ ? strategy_->Preferred(this) : CefSize();
}

CefSize PanelCore::CalculateMinimumSize() {
  return strategy_ ? strategy_->Minimum(this) : CefSize();
}

void PanelCore::Paint(HDC dc, const RECT& rect_px) {
  const cef_color_t color = background_color();
  // A fully transparent background paints nothing; any other alpha is ignored and the colour is
  // filled opaque, with a brush created and deleted on each paint.
  if (CefColorGetA(color) == 0)
    return;
  HBRUSH brush = ::CreateSolidBrush(
      RGB(CefColorGetR(color), CefColorGetG(color), CefColorGetB(color)));
  ::FillRect(dc, &rect_px, brush);
  ::DeleteObject(brush);
}

}  // namespace views
