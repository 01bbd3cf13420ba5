// The engine's protocol connection as a session's channel. It forwards to
// whatever connection the engine has at each call, so sessions never hold
// a connection that went away.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_ENGINE_CHANNEL_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_ENGINE_CHANNEL_H_

#include "cdp/session.h"

namespace engine {

// The channel while the engine runs; null otherwise.
cdp::RawChannel* EngineChannel();

// A session source for browsers of the engine.
inline cdp::Session::ChannelSource EngineChannelSource() {
  return [] { return EngineChannel(); };
}

// Commands to the browser target itself, for code that has no page: send
// with SendToBrowser(); it never attaches to a page.
cdp::Session& BrowserTargetSession();

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_ENGINE_CHANNEL_H_
