#include "engine/browser/page_features.h"

#include "cdp/network.h"
#include "cdp/page.h"
#include "cdp/runtime.h"
#include "engine/renderer_host/renderer_host.h"

namespace engine {

void ProtocolDomains::Enable(cdp::Session& session) {
  session.Send(cdp::page::Enable{});
  session.Send(cdp::page::SetLifecycleEventsEnabled{false});
  session.Send(cdp::runtime::Enable{});
  session.Send(cdp::network::Enable{});
}

void RendererScript::Enable(cdp::Session& session) {
  renderer_->Start();
  if (held_)
    return;
  session.Send(
      cdp::page::AddScriptToEvaluateOnNewDocument{RendererHost::PageScript()});
}

void RendererScript::AddToHeldPage(cdp::Session& session,
                                   std::function<void()> then) {
  cdp::page::AddScriptToEvaluateOnNewDocument add{RendererHost::PageScript()};
  add.run_immediately = true;
  session.Send(
      add,
      [then](const cdp::Response<
             cdp::page::AddScriptToEvaluateOnNewDocumentResult>&) { then(); });
}

}  // namespace engine
