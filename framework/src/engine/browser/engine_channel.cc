#include "engine/browser/engine_channel.h"

#include "engine/engine.h"

namespace engine {

namespace {

class ForwardingChannel : public cdp::RawChannel {
 public:
  void SendCommand(const std::string& method,
                   const devtools::Json& params,
                   const std::string& session_id,
                   ResultCallback callback) override {
    if (Engine* engine = Engine::Get()) {
      engine->connection()->SendCommand(method, params, session_id,
                                        std::move(callback));
      return;
    }
    if (callback) {
      devtools::CommandResult r;
      r.error_code = devtools::CommandResult::kConnectionLost;
      r.error_message = "the browser engine stopped";
      callback(r);
    }
  }
  int AddEventHandler(const std::string& method,
                      const std::string& session_id,
                      EventCallback callback) override {
    Engine* engine = Engine::Get();
    return engine ? engine->connection()->AddEventHandler(method, session_id,
                                                          std::move(callback))
                  : 0;
  }
  void RemoveEventHandler(int id) override {
    if (Engine* engine = Engine::Get())
      engine->connection()->RemoveEventHandler(id);
  }
};

}  // namespace

cdp::RawChannel* EngineChannel() {
  static ForwardingChannel* const channel = new ForwardingChannel();
  return Engine::Get() ? channel : nullptr;
}

cdp::Session& BrowserTargetSession() {
  static cdp::Session* const session = new cdp::Session(EngineChannelSource());
  return *session;
}

}  // namespace engine
