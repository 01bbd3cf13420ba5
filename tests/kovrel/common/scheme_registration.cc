/*
 * Registers the content scheme in each process that calls it, with standard URL parsing and CORS
 * enabled.
 */
#include "tests/kovrel/common/scheme_registration.h"

namespace client {
namespace scheme_handler {

const char kContentScheme[] = "kovrel";

void RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  registrar->AddCustomScheme(
      kContentScheme,
      CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED);
}

}  // namespace scheme_handler
}  // namespace client
