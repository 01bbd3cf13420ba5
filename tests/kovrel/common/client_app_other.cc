/*
 * Adds nothing to ClientApp, so these processes only register the shared scheme.
 */
#include "tests/kovrel/common/client_app_other.h"

namespace client {

ClientAppOther::ClientAppOther() {}

}  // namespace client
