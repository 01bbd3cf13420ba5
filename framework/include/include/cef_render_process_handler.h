#ifndef CEF_INCLUDE_CEF_RENDER_PROCESS_HANDLER_H_
#define CEF_INCLUDE_CEF_RENDER_PROCESS_HANDLER_H_

#include "include/cef_base.h"

class CefBrowser;
class CefDictionaryValue;
class CefDOMNode;
class CefFrame;
class CefLoadHandler;
class CefProcessMessage;
class CefV8Context;
class CefV8Exception;
class CefV8StackTrace;

// Renderer-process callbacks of the application. All run on the renderer
// process's main thread.
class CefRenderProcessHandler : public virtual CefBaseRefCounted {
 public:
  // The page's script engine is ready; register extensions here.
  virtual void OnWebKitInitialized() {}

  // -------------------------------------------------------------------------
  // Callbacks about browsers, frames, script contexts and process messages
  // are declared below this line by the renderer side of the engine.
  // -------------------------------------------------------------------------
};

#endif  // CEF_INCLUDE_CEF_RENDER_PROCESS_HANDLER_H_
