// Registers the application's own content scheme with the framework. Every
// process type must do this from CefApp::OnRegisterCustomSchemes so that all
// of them agree on how kovrel:// URLs are parsed.

#ifndef KOVREL_COMMON_SCHEME_REGISTRATION_H_
#define KOVREL_COMMON_SCHEME_REGISTRATION_H_

#include "include/cef_scheme.h"

namespace client {
namespace scheme_handler {

// Name of the scheme that serves the pages, libraries, pictures and data
// scripts.
extern const char kContentScheme[];

// Adds the content scheme as a standard, CORS-enabled scheme. Standard parsing
// lower-cases the host, so pages may link to kovrel://FileExtension.html.
void RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar);

}  // namespace scheme_handler
}  // namespace client

#endif  // KOVREL_COMMON_SCHEME_REGISTRATION_H_
