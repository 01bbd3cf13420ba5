/*
 * Gathers every page hook into one feature. Enable adds each hook's binding and its new-document
 * script, and Subscribe routes each Runtime.bindingCalled event to Dispatch. Dispatch finds the
 * hook by binding name and hands it the frame that owns the calling context, with this object as
 * its HookHost.
 */
#include "engine/page/page_hooks.h"

#include "cdp/page.h"
#include "cdp/runtime.h"
#include "engine/page/context_menu.h"
#include "engine/page/display_hooks.h"
#include "engine/page/draggable_regions.h"
#include "engine/page/keyboard_hooks.h"

namespace engine {

namespace {

// Enable and Dispatch scan this list in order; a binding name listed twice would reach only the
// first hook.
const PageHook* const kHooks[] = {
    &kContextMenuHook, &kDraggableRegionsHook, &kFaviconHook,
    &kFullscreenHook,  &kPreferredSizeHook,    &kKeyboardHook,
};

}  // namespace

PageHooks::PageHooks(PageHost* host, FrameTree* frames, SentKeys* sent_keys)
    : host_(host), frames_(frames), sent_keys_(sent_keys) {}

void PageHooks::Subscribe(cdp::Session& session) {
  session.On<cdp::runtime::BindingCalled>(
      [this](const cdp::runtime::BindingCalled& e) {
        Dispatch(e.name, e.execution_context_id, e.payload);
      });
}

void PageHooks::Enable(cdp::Session& session) {
  for (const PageHook* hook : kHooks) {
    session.Send(cdp::runtime::AddBinding{hook->binding});
    if (hook->script)
      session.Send(cdp::page::AddScriptToEvaluateOnNewDocument{hook->script});
  }
}

bool PageHooks::Dispatch(const std::string& binding,
                         int context_id,
                         const std::string& payload) {
  for (const PageHook* hook : kHooks) {
    if (binding != hook->binding)
      continue;
    // Only a frame's own script context speaks for it.
    if (CefRefPtr<FrameImpl> frame = frames_->FrameOfContext(context_id))
      hook->handle(*this, frame, payload);
    // A known binding counts as handled even when its context belongs to no known frame and the
    // report is dropped.
    return true;
  }
  return false;
}

}  // namespace engine
