// Servers and proxies that ask a page's request for credentials: the
// application's request handler answers, or the request goes without.

#ifndef KOVREL_FRAMEWORK_ENGINE_AUTH_CHALLENGES_H_
#define KOVREL_FRAMEWORK_ENGINE_AUTH_CHALLENGES_H_

#include "devtools/devtools_connection.h"

namespace engine {

class BrowserImpl;

// Answers a paused request's authentication challenge (a
// "Fetch.authRequired" event of |browser|'s page).
void HandleAuthChallenge(BrowserImpl* browser, const devtools::Json& params);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_AUTH_CHALLENGES_H_
