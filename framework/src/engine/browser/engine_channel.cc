/*
 * Builds a forwarding channel that asks the engine for its connection at each call, and a
 * browser-target session over it; each is made once and never freed.
 */
#include "engine/browser/engine_channel.h"

#include "cdp/raw_channel.h"
#include "engine/engine.h"

namespace engine {

cdp::RawChannel* EngineChannel() {
  static cdp::ForwardingChannel* const channel =
      new cdp::ForwardingChannel([]() -> devtools::DevToolsConnection* {
        Engine* engine = Engine::Get();
        return engine ? engine->connection() : nullptr;
      });
  // Callers get null while no engine runs, though the channel itself stays.
  return Engine::Get() ? channel : nullptr;
}

cdp::Session& BrowserTargetSession() {
  static cdp::Session* const session = new cdp::Session(EngineChannelSource());
  return *session;
}

}  // namespace engine
