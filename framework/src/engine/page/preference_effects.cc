#include "engine/page/preference_effects.h"

#include "cdp/emulation.h"
#include "cdp/page.h"

namespace engine {

PreferenceEffects::PreferenceEffects(PageHost* host,
                                     std::shared_ptr<PreferenceStore> store)
    : host_(host), store_(std::move(store)), link_(std::make_shared<Link>()) {}

PreferenceEffects::~PreferenceEffects() {
  if (observer_)
    store_->RemoveObserver(observer_);
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->session = nullptr;
}

void PreferenceEffects::Enable(cdp::Session& session) {
  Apply(*store_, session, /*changes_only=*/true);
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->session = &session;
  }
  if (observer_)
    return;
  std::weak_ptr<Link> weak = link_;
  PreferenceStore* store = store_.get();
  observer_ = store_->AddObserver([weak, store](const std::string&) {
    std::shared_ptr<Link> link = weak.lock();
    if (!link)
      return;
    std::lock_guard<std::mutex> lock(link->mutex);
    if (link->session)
      Apply(*store, *link->session, /*changes_only=*/false);
  });
}

void PreferenceEffects::Apply(PreferenceStore& store,
                              cdp::Session& session,
                              bool changes_only) {
  cdp::page::SetFontSizes sizes;
  sizes.standard = store.Get("webkit.webprefs.default_font_size")->GetInt();
  sizes.fixed = store.Get("webkit.webprefs.default_fixed_font_size")->GetInt();
  const bool scripts_disabled =
      !store.Get("webkit.webprefs.javascript_enabled")->GetBool();
  // A new page starts with the engine's own defaults, which the registered
  // defaults match: it is sent only what differs, so a browser whose
  // context keeps the defaults costs the page no extra commands.
  const cdp::page::SetFontSizes defaults;
  if (!changes_only || sizes.standard != defaults.standard ||
      sizes.fixed != defaults.fixed) {
    session.Send(sizes);
  }
  if (!changes_only || scripts_disabled)
    session.Send(cdp::emulation::SetScriptExecutionDisabled{scripts_disabled});
}

}  // namespace engine
