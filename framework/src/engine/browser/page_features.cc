/*
 * Switches on what each page needs once its session is attached: the protocol domains other
 * collaborators listen on, and the renderer's page script with the binding its queries come back
 * through. Each query is routed to the frame that owns the sending context.
 */
#include "engine/browser/page_features.h"

#include "cdp/network.h"
#include "cdp/page.h"
#include "cdp/runtime.h"
#include "engine/browser/frame_tree.h"
#include "engine/renderer_host/renderer_host.h"
#include "ipc/page_script.h"

namespace engine {

void ProtocolDomains::Enable(cdp::Session& session) {
  session.Send(cdp::page::Enable{});
  session.Send(cdp::page::SetLifecycleEventsEnabled{false});
  session.Send(cdp::runtime::Enable{});
  session.Send(cdp::network::Enable{});
}

void RendererScript::Subscribe(cdp::Session& session) {
  session.On<cdp::runtime::BindingCalled>(
      [this](const cdp::runtime::BindingCalled& e) {
        // The binding event is shared with other bindings, so only query calls go on to the
        // renderer, along with the frame found from their execution context.
        if (e.name != ipc::kQueryBinding)
          return;
        renderer_->OnQueryEvent(frames_->FrameOfContext(e.execution_context_id),
                                e.execution_context_id, e.payload);
      });
}

void RendererScript::Enable(cdp::Session& session) {
  renderer_->Start();
  // Before the script: it takes the binding when a document starts.
  session.Send(cdp::runtime::AddBinding{ipc::kQueryBinding});
  session.Send(
      cdp::page::AddScriptToEvaluateOnNewDocument{RendererHost::PageScript()});
}

}  // namespace engine
