// The strip of extension buttons in a Views window's toolbar.

#include "include/base/cef_bind.h"
#include "include/cef_extension.h"
#include "include/cef_task.h"
#include "include/views/cef_box_layout.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/views_ids.h"
#include "tests/kovrel/browser/views_window.h"
#include "tests/shared/browser/extension_util.h"

namespace client {

namespace {

// The number of button IDs reserved for extensions, counting both ends of the range; no buttons
// are made for extensions beyond it.
const size_t kMaxExtensionButtons =
    kViewsExtensionLastId - kViewsExtensionFirstId + 1;

}  // namespace

// An empty list clears the buttons, but only when some were shown. Otherwise the icons load
// asynchronously and the buttons are rebuilt in OnExtensionImagesLoaded; without an image cache
// nothing changes.
void ViewsWindow::SetExtensions(
    const std::vector<CefRefPtr<CefExtension>>& extensions) {
  CEF_REQUIRE_UI_THREAD();
  if (extensions.empty()) {
    if (!extensions_.empty()) {
      extensions_.clear();
      RebuildExtensionButtons();
    }
    return;
  }

  CefRefPtr<ImageCache> images = delegate_->Images();
  if (!images)
    return;
  ImageCache::ImageInfoSet image_infos;
  for (const auto& extension : extensions) {
    bool internal = false;
    const std::string icon_path =
        extension_util::ExtensionIconPath(extension, &internal);
    // The Empty entry keeps image_infos aligned with extensions, so the loaded image at index i
    // belongs to extension i.
    if (icon_path.empty()) {
      image_infos.push_back(ImageCache::ImageInfo::Empty());
    } else {
      image_infos.push_back(
          ImageCache::ImageInfo::Create1x(icon_path, icon_path, internal));
    }
  }
  // The callback is bound to this window and to the list of extensions, which
  // OnExtensionImagesLoaded pairs with the loaded images.
  images->LoadImages(
      image_infos,
      base::Bind(&ViewsWindow::OnExtensionImagesLoaded, this, extensions));
}

void ViewsWindow::OnExtensionImagesLoaded(const ExtensionList& extensions,
                                          const ImageCache::ImageSet& images) {
  // The cache may answer on another thread, so the call is reposted to the UI thread with the same
  // arguments.
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&ViewsWindow::OnExtensionImagesLoaded, this,
                                   extensions, images));
    return;
  }

  CefRefPtr<ImageCache> cache = delegate_->Images();
  CefRefPtr<CefImage> fallback =
      cache ? cache->GetCachedImage("window_icon") : nullptr;
  extensions_.clear();
  for (size_t i = 0; i < extensions.size(); ++i) {
    // A missing image, or a result shorter than the list, falls back to the window icon, which may
    // itself be null.
    CefRefPtr<CefImage> image = i < images.size() ? images[i] : nullptr;
    extensions_.push_back(
        std::make_pair(extensions[i], image ? image : fallback));
  }
  RebuildExtensionButtons();
}

// Called from BuildControls before the panel is in the toolbar, and later whenever the list
// changes. Without a window or controls it returns early, so extensions_ stored earlier only
// appear once BuildControls runs.
void ViewsWindow::RebuildExtensionButtons() {
  CEF_REQUIRE_UI_THREAD();
  if (!window_ || !with_controls_)
    return;

  // The panel is reused so it keeps its place in the toolbar; only its buttons are replaced.
  if (extensions_panel_) {
    extensions_panel_->RemoveAllChildViews();
  } else {
    extensions_panel_ = CefPanel::CreatePanel(nullptr);
    CefBoxLayoutSettings settings;
    settings.horizontal = true;
    extensions_panel_->SetToBoxLayout(settings);
  }

  if (extensions_.size() > kMaxExtensionButtons)
    LOG(WARNING) << "Too many extensions loaded. Some will be ignored.";

  // Button i gets ID kViewsExtensionFirstId + i, which OnMenuButtonPressed turns back into the
  // index.
  for (size_t i = 0; i < extensions_.size() && i < kMaxExtensionButtons; ++i) {
    CefRefPtr<CefMenuButton> button = MakeImageMenuButton(
        extensions_[i].second, kViewsExtensionFirstId + static_cast<int>(i));
    // An icon says nothing to a screen reader; the extension's name does.
    button->SetAccessibleName(extensions_[i].first->GetIdentifier());
    extensions_panel_->AddChildView(button);
  }

  // Lays out the toolbar again. On the first call from BuildControls the panel has no parent yet,
  // so this step is skipped.
  CefRefPtr<CefView> parent = extensions_panel_->GetParentView();
  if (parent && parent->AsPanel())
    parent->AsPanel()->Layout();
}

// Reached through the closure given to OpenExtensionWindow, possibly off the UI thread, so it
// reposts itself first.
void ViewsWindow::OnExtensionWindowClosed() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI,
                base::Bind(&ViewsWindow::OnExtensionWindowClosed, this));
    return;
  }
  // Lets the button come back up.
  extension_button_pressed_lock_ = nullptr;
}

}  // namespace client
