// The browser and its frames as the renderer process sees them: identities,
// URLs and the way to the browser process. Navigation and the other
// browser-process operations are not available here.

#ifndef KOVREL_FRAMEWORK_RENDERER_RENDERER_BROWSER_H_
#define KOVREL_FRAMEWORK_RENDERER_RENDERER_BROWSER_H_

#include <map>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_frame.h"

namespace renderer {

class RendererBrowser;

// A frame as the renderer sees it, holding its id, main flag and the last URL and name given by
// Update; the editing commands do nothing and IsValid always returns true.
class RendererFrame : public CefFrame {
 public:
  RendererFrame(RendererBrowser* browser, int64 id, bool is_main);

  void Update(const std::string& url, const std::string& name);

  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code,
                         const CefString& script_url,
                         int start_line) override;
  bool IsMain() override { return is_main_; }
  // Only the main frame reports focus, matching RendererBrowser::GetFocusedFrame, which returns
  // the main frame.
  bool IsFocused() override { return is_main_; }
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  // Frames carry no parent link, so every frame, main or not, reports no parent.
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override;
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override;
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;
  // Requests are made by the browser process only.
  CefRefPtr<CefURLRequest> CreateURLRequest(
      CefRefPtr<CefRequest>,
      CefRefPtr<CefURLRequestClient>) override {
    return nullptr;
  }

 private:
  // Not a counted reference: the browser holds the frame through its frames_ map, and GetBrowser
  // wraps this pointer in a new CefRefPtr when asked.
  RendererBrowser* browser_;  // owns the frame
  int64 id_;
  bool is_main_;
  std::string url_;
  std::string name_;
  IMPLEMENT_REFCOUNTING(RendererFrame);
};

// A browser as the renderer sees it, identified by the id and popup flag it was made with; it has
// no host and never reports loading or history to go back or forward in.
class RendererBrowser : public CefBrowser {
 public:
  RendererBrowser(int id, bool is_popup);

  // The frame |id|, made on first sight.
  CefRefPtr<RendererFrame> FrameFor(int64 id, bool is_main);
  void RemoveFrame(int64 id);

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override;
  bool CanGoForward() override { return false; }
  void GoForward() override;
  bool IsLoading() override { return false; }
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return is_popup_; }
  // True once FrameFor has made a main frame; RemoveFrame refuses to drop it, so this stays true
  // from then on.
  bool HasDocument() override { return main_frame_ != nullptr; }
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  // Counts every frame in the map, the main frame included.
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

 private:
  int id_;
  bool is_popup_;
  // Keyed by frame id; being ordered, listing and name lookup go in ascending id order.
  std::map<int64, CefRefPtr<RendererFrame>> frames_;
  // The same object is also in frames_; this second reference lets GetMainFrame answer without a
  // search.
  CefRefPtr<RendererFrame> main_frame_;
  IMPLEMENT_REFCOUNTING(RendererBrowser);
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_RENDERER_BROWSER_H_
