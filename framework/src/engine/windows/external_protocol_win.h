// Navigations to schemes that neither the browser nor the application
// handles (for example "spotify:"): the application's resource request
// handler decides in OnProtocolExecution whether the operating system opens
// the URL.

#ifndef KOVREL_FRAMEWORK_ENGINE_EXTERNAL_PROTOCOL_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_EXTERNAL_PROTOCOL_WIN_H_

#include <string>

namespace engine {

class FrameTree;
class PageHost;

// True for URLs whose scheme the browser does not load itself and that is
// not one of the application's registered custom schemes.
bool IsExternalProtocolUrl(const std::string& url);

// Asks the client on the UI thread; opens |url| with the shell if allowed.
// |frames| (the frames of |host|'s page) outlives the host.
void HandleExternalProtocol(PageHost* host,
                            FrameTree* frames,
                            const std::string& frame_id,
                            const std::string& url);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_EXTERNAL_PROTOCOL_WIN_H_
