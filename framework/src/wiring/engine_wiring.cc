// Joins the engine (the browser process) and the renderer runtime (a
// renderer sub-process) to the core's process entry. Lives above both so
// that neither names the other and the core names neither.

#include "core/context.h"
#include "engine/engine.h"
#include "renderer/renderer_runtime.h"

namespace {

class ProcessHooks : public cef_core::EngineHooks {
 public:
  bool Start(std::string* error) override {
    return engine::Engine::Instance()->Start(error);
  }
  void Stop() override { engine::Engine::Instance()->Stop(); }
  int RunRendererProcess(const CefMainArgs& args,
                         CefRefPtr<CefApp> app) override {
    renderer::RendererRuntime runtime(app);
    return runtime.Run();
  }
};

void WireEngine() {
  static ProcessHooks hooks;
  cef_core::RegisterEngineHooks(&hooks);
}

struct Registrar {
  Registrar() { cef_core::SetEngineWiring(&WireEngine); }
} g_registrar;

}  // namespace

// Nothing calls into this object, so a static library would leave it out
// and with it the registrar above; programs that link the framework ask for
// this symbol by name (framework/CMakeLists.txt).
extern "C" {
int kovrel_engine_wiring = 0;
}
