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
  session.Send(
      cdp::page::AddScriptToEvaluateOnNewDocument{RendererHost::PageScript()});
}

}  // namespace engine
