#ifndef CEF_INCLUDE_CEF_FRAME_H_
#define CEF_INCLUDE_CEF_FRAME_H_

#include "include/cef_base.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "include/cef_string_visitor.h"

class CefBrowser;
class CefDOMVisitor;
class CefURLRequest;
class CefURLRequestClient;
class CefV8Context;

// One frame of a browser's page. In the browser process its methods may be
// called on any thread; answers (visitors) arrive on the UI thread.
class CefFrame : public virtual CefBaseRefCounted {
 public:
  // False once the frame is gone (navigated away or the browser closed).
  virtual bool IsValid() = 0;

  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void Delete() = 0;
  virtual void SelectAll() = 0;
  virtual void ViewSource() = 0;

  // The frame's HTML source / text, handed to |visitor| on the UI thread.
  virtual void GetSource(CefRefPtr<CefStringVisitor> visitor) = 0;
  virtual void GetText(CefRefPtr<CefStringVisitor> visitor) = 0;

  virtual void LoadRequest(CefRefPtr<CefRequest> request) = 0;
  virtual void LoadURL(const CefString& url) = 0;

  // Runs |code| in the frame's page; |script_url| and |start_line| only
  // label errors.
  virtual void ExecuteJavaScript(const CefString& code,
                                 const CefString& script_url,
                                 int start_line) = 0;

  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual CefString GetName() = 0;
  // Unique within the process; stays the same for the frame's lifetime.
  virtual int64 GetIdentifier() = 0;
  virtual CefRefPtr<CefFrame> GetParent() = 0;
  // The document's URL as the application knows it (custom schemes are
  // reported as themselves).
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;

  // Renderer process only.
  virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
  virtual void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) = 0;

  virtual void SendProcessMessage(CefProcessId target_process,
                                  CefRefPtr<CefProcessMessage> message) = 0;

  // Browser process only (null in a renderer): a URL request, as
  // CefURLRequest::Create, made on the frame's behalf: in its browser's
  // request context (its cookies), with the frame's address as referrer and
  // its origin as the Origin of a request that is not a GET or HEAD.
  virtual CefRefPtr<CefURLRequest> CreateURLRequest(
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefURLRequestClient> client) = 0;
};

#endif  // CEF_INCLUDE_CEF_FRAME_H_
