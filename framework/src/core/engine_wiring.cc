#include "core/context.h"
#include "engine/engine.h"

namespace cef_core {

// The engine adds its RegisterEngineHooks call here. Kept in a file of its
// own because a static library only links objects that are referenced: a
// self-registering static object in the engine would be dropped.
void WireEngine() {
  RegisterEngineHooks(engine::Engine::Instance());
}

}  // namespace cef_core
