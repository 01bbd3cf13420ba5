// A handle on something registered with the framework, such as an observer.

#ifndef CEF_INCLUDE_CEF_REGISTRATION_H_
#define CEF_INCLUDE_CEF_REGISTRATION_H_

#include "include/cef_base.h"

// Keeps a registration alive: releasing the last reference unregisters it,
// on any thread. The registered object hears nothing after that, not even
// calls already posted to its thread.
class CefRegistration : public virtual CefBaseRefCounted {};

#endif  // CEF_INCLUDE_CEF_REGISTRATION_H_
