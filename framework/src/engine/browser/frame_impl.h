// One frame of a browser's page, as the application sees it.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_IMPL_H_

#include <mutex>
#include <string>

#include "cdp/session.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"

namespace engine {

// What a frame needs of its browser.
class FrameHost {
 public:
  virtual CefRefPtr<CefBrowser> browser() = 0;
  virtual bool closed() = 0;
  virtual cdp::Session& session() = 0;
  // The frame's main script context; 0 while unknown.
  virtual int ContextIdOfFrame(const std::string& frame_id) = 0;
  // Navigate and NavigateWithRequest address a frame by its protocol id, not by its numeric
  // identifier.
  virtual void Navigate(const std::string& app_url,
                        const std::string& frame_id) = 0;
  // Navigates with the method, headers and body of |request|.
  virtual void NavigateWithRequest(CefRefPtr<CefRequest> request,
                                   const std::string& frame_id) = 0;
  // Addressed by the numeric identifier the application sees, unlike the navigation calls above.
  virtual void SendToRenderer(int64 frame_identifier,
                              CefRefPtr<CefProcessMessage> message) = 0;

 protected:
  // The protected destructor keeps callers from deleting a host through this interface.
  virtual ~FrameHost() = default;
};

// Reference-counted frame handed to the application. Its protocol id, identifier and main flag are
// fixed at construction, while url, name, parent and the detached flag change under the mutex as
// the page reports them.
class FrameImpl : public CefFrame {
 public:
  // |host| outlives the frame's use (the browser owns its frames).
  FrameImpl(FrameHost* host,
            const std::string& frame_id,
            int64 identifier,
            bool is_main);

  const std::string& frame_id() const { return frame_id_; }
  void SetUrl(const std::string& app_url);
  void SetName(const std::string& name);
  void SetParent(CefRefPtr<FrameImpl> parent);
  void Detach();

  // CefFrame:
  bool IsValid() override;
  void Undo() override;
  void Redo() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void Delete() override;
  void SelectAll() override;
  void ViewSource() override;
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code,
                         const CefString& script_url,
                         int start_line) override;
  bool IsMain() override { return is_main_; }
  bool IsFocused() override;
  CefString GetName() override;
  // The numeric identifier handed out by the frame tree, distinct from the protocol frame id.
  int64 GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override {}
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;
  CefRefPtr<CefURLRequest> CreateURLRequest(
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefURLRequestClient> client) override;

 private:
  void EvaluateToVisitor(const std::string& expression,
                         CefRefPtr<CefStringVisitor> visitor);
  void EditCommand(const char* command);

  // Not owned; it must outlive every call made on the frame.
  FrameHost* const host_;
  // The protocol frame id, the key the host and the frame tree use for this frame.
  const std::string frame_id_;
  const int64 identifier_;
  const bool is_main_;
  // Guards url_, name_, parent_ and detached_; the const fields need no lock.
  std::mutex mutex_;
  std::string url_;
  std::string name_;
  // A strong reference, so a child keeps its parent object alive until Detach drops it.
  CefRefPtr<FrameImpl> parent_;
  // Set only by Detach and never cleared again.
  bool detached_ = false;
  IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_IMPL_H_
