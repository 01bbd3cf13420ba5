// CefPanel::CreatePanel.

#include <memory>

#include "views/view_impl.h"

namespace views {

namespace {

// Owns its PanelCore through core_, so the core dies with this object; core() and panel() return
// the same pointer, once as a ViewCore and once as a PanelCore.
class PanelImpl : public PanelMethods<CefPanel> {
 public:
  explicit PanelImpl(CefRefPtr<CefPanelDelegate> delegate)
      : core_(new PanelCore(this, delegate.get(), "Panel")) {}

  ViewCore* core() override { return core_.get(); }

 protected:
  PanelCore* panel() override { return core_.get(); }

 private:
  std::unique_ptr<PanelCore> core_;

  IMPLEMENT_REFCOUNTING(PanelImpl);
};

}  // namespace

}  // namespace views

// static
CefRefPtr<CefPanel> CefPanel::CreatePanel(
    CefRefPtr<CefPanelDelegate> delegate) {
  return new views::PanelImpl(delegate);
}
