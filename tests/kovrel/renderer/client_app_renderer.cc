#include "tests/kovrel/renderer/client_app_renderer.h"

namespace client {

ClientAppRenderer::ClientAppRenderer() {}

}  // namespace client
