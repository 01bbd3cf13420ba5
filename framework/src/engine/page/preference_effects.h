// What a page shows of its storage's preferences: font sizes and whether
// scripts run, sent when the page starts and again when one changes.

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_PREFERENCE_EFFECTS_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_PREFERENCE_EFFECTS_H_

#include <memory>
#include <mutex>

#include "engine/browser/page_host.h"
#include "engine/context/preference_store.h"

namespace engine {

class PreferenceEffects : public PageFeature {
 public:
  PreferenceEffects(PageHost* host, std::shared_ptr<PreferenceStore> store);
  ~PreferenceEffects() override;

  void Subscribe(cdp::Session& session) override {}
  void Enable(cdp::Session& session) override;

 private:
  // Shared with the store's observer, which may fire on any thread while
  // the page goes away.
  struct Link {
    std::mutex mutex;
    cdp::Session* session = nullptr;
  };

  // Sends the preferences' effects; with |changes_only|, only those that
  // differ from the engine's defaults.
  static void Apply(PreferenceStore& store,
                    cdp::Session& session,
                    bool changes_only);

  PageHost* const host_;
  const std::shared_ptr<PreferenceStore> store_;
  const std::shared_ptr<Link> link_;
  int observer_ = 0;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_PREFERENCE_EFFECTS_H_
