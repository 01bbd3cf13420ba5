// A browser: one page target of the browser process, reached through a
// flattened protocol session. Protocol events arrive on the connection's
// reader thread; everything the application sees is posted to the UI thread
// in the order the events came.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_IMPL_H_

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "devtools/devtools_connection.h"
#include "engine/frame_decoder_win.h"
#include "engine/renderer_host.h"
#include "engine/request_context_impl.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_drag_data.h"

struct IDropTarget;

namespace engine {

class BrowserImpl;
class BrowserWindow;

class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser,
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
  int64 GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override {}
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

 private:
  void EvaluateToVisitor(const std::string& expression,
                         CefRefPtr<CefStringVisitor> visitor);
  void EditCommand(const char* command);

  BrowserImpl* const browser_;  // outlives its frames' use (owned by it)
  const std::string frame_id_;
  const int64 identifier_;
  const bool is_main_;
  std::mutex mutex_;
  std::string url_;
  std::string name_;
  CefRefPtr<FrameImpl> parent_;
  bool detached_ = false;
  IMPLEMENT_REFCOUNTING(FrameImpl);
};

class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  BrowserImpl(int id,
              CefRefPtr<CefClient> client,
              const CefWindowInfo& window_info,
              const CefBrowserSettings& settings,
              bool is_popup,
              CefRefPtr<CefRequestContext> request_context);
  ~BrowserImpl() override;

  // Creates the page target in the request context's storage and then
  // navigates to |url|; OnAfterCreated is posted once the page can be
  // driven.
  void Create(const std::string& url);
  // Takes over a page the browser process opened itself (a popup) and
  // shows |app_url| as its address until the page reports its own.
  void Adopt(const std::string& target_id, const std::string& app_url);
  std::string target_id();

  // The newest mouse press handed to the page, for telling what kind of
  // click opened a new window.
  struct MousePress {
    std::string button;  // "left", "middle", "right"
    int modifiers = 0;   // protocol modifier bits
    unsigned long long tick = 0;
  };
  MousePress last_mouse_press();

  // The engine is going away without a close sequence.
  void Abandon();
  // The browser process or the connection died.
  void OnEngineLost();

  // Sends a command to this browser's page.
  void Send(const std::string& method,
            const devtools::Json& params,
            devtools::DevToolsConnection::ResultCallback callback = nullptr);
  const std::string& session_id() const { return session_id_; }
  bool closed() const { return closed_; }

  CefRefPtr<FrameImpl> FindFrameById(const std::string& frame_id);
  int ContextIdOfFrame(const std::string& frame_id);
  // Remembers |value| under |key| for this browser; true when it differs
  // from what was remembered, or from |initial| the first time (page hooks
  // report changes only once).
  bool ChangeHookValue(const std::string& key,
                       const std::string& value,
                       const std::string& initial = std::string());
  std::string HookValue(const std::string& key);
  // The frame whose main script context |context_id| is; null for others.
  CefRefPtr<FrameImpl> FrameOfContext(int context_id);
  void Navigate(const std::string& app_url, const std::string& frame_id);
  // Lets the window hand input to the page.
  void DispatchInput(const std::string& method, const devtools::Json& params);
  // Its window's OLE drop target; null without one.
  IDropTarget* drop_target();
  // Frames its window has painted (for measurements); 0 without a window.
  int painted_frames();
  // The windowed browser's window changed size.
  void OnViewResized(int width, int height);
  // Asks the page for a picture of what it shows now, handed to the window
  // as a frame; UI thread.
  void RequestSettledFrame();
  // Something is dragged into the view at |x|, |y| (view pixels). False
  // when the drag handler refused it; otherwise the page gets the drag.
  bool BeginDrag(CefRefPtr<CefDragData> data,
                 int x,
                 int y,
                 int allowed_ops,
                 int modifiers);
  // "dragOver", "drop" or "dragCancel" of the drag begun last; nothing
  // when it was refused.
  void ContinueDrag(const char* type,
                    int x,
                    int y,
                    int allowed_ops,
                    int modifiers);
  // Navigations the framework started in this browser so far.
  int navigation_count() const { return navigations_; }
  // The request for |engine_url| was refused over its certificate; unless
  // a navigation started after |navigations_before|, its failure is
  // reported with |code| rather than as aborted.
  void NoteRefusedCertificate(const std::string& engine_url,
                              cef_errorcode_t code,
                              const std::string& error_text,
                              int navigations_before);

  // CefBrowser:
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return is_popup_; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

  // CefBrowserHost:
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override;
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  bool HasView() override { return false; }
  CefRefPtr<CefClient> GetClient() override { return client_; }
  CefRefPtr<CefRequestContext> GetRequestContext() override {
    return request_context_.get();
  }
  double GetZoomLevel() override;
  void SetZoomLevel(double zoomLevel) override;
  void RunFileDialog(FileDialogMode mode,
                     const CefString& title,
                     const CefString& default_file_path,
                     const std::vector<CefString>& accept_filters,
                     int selected_accept_filter,
                     CefRefPtr<CefRunFileDialogCallback> callback) override;
  void StartDownload(const CefString& url) override;
  void DownloadImage(const CefString& image_url,
                     bool is_favicon,
                     uint32 max_image_size,
                     bool bypass_cache,
                     CefRefPtr<CefDownloadImageCallback> callback) override;
  void Print() override;
  void PrintToPDF(const CefString& path,
                  const CefPdfPrintSettings& settings,
                  CefRefPtr<CefPdfPrintCallback> callback) override;
  void Find(int identifier,
            const CefString& searchText,
            bool forward,
            bool matchCase,
            bool findNext) override;
  void StopFinding(bool clearSelection) override;
  void ShowDevTools(const CefWindowInfo& windowInfo,
                    CefRefPtr<CefClient> client,
                    const CefBrowserSettings& settings,
                    const CefPoint& inspect_element_at) override;
  void CloseDevTools() override;
  bool HasDevTools() override { return false; }
  int ExecuteDevToolsMethod(int message_id,
                            const CefString& method,
                            CefRefPtr<CefDictionaryValue> params) override;
  CefRefPtr<CefRegistration> AddDevToolsMessageObserver(
      CefRefPtr<CefDevToolsMessageObserver> observer) override;
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor> visitor,
                            bool current_only) override;
  void SetMouseCursorChangeDisabled(bool disabled) override;
  bool IsMouseCursorChangeDisabled() override;
  void ReplaceMisspelling(const CefString& word) override;
  void AddWordToDictionary(const CefString& word) override;
  bool IsWindowRenderingDisabled() override;
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void NotifyScreenInfoChanged() override;
  void Invalidate(PaintElementType type) override;
  void SendExternalBeginFrame() override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void SendMouseClickEvent(const CefMouseEvent& event,
                           MouseButtonType type,
                           bool mouseUp,
                           int clickCount) override;
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendMouseWheelEvent(const CefMouseEvent& event,
                           int deltaX,
                           int deltaY) override;
  void SendTouchEvent(const CefTouchEvent& event) override;
  void SendFocusEvent(bool setFocus) override;
  void SendCaptureLostEvent() override;
  void NotifyMoveOrResizeStarted() override;
  int GetWindowlessFrameRate() override;
  void SetWindowlessFrameRate(int frame_rate) override;
  void ImeSetComposition(const CefString& text,
                         const std::vector<CefCompositionUnderline>& underlines,
                         const CefRange& replacement_range,
                         const CefRange& selection_range) override;
  void ImeCommitText(const CefString& text,
                     const CefRange& replacement_range,
                     int relative_cursor_pos) override;
  void ImeFinishComposingText(bool keep_selection) override;
  void ImeCancelComposition() override;
  void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data,
                           const CefMouseEvent& event,
                           DragOperationsMask allowed_ops) override;
  void DragTargetDragOver(const CefMouseEvent& event,
                          DragOperationsMask allowed_ops) override;
  void DragTargetDragLeave() override;
  void DragTargetDrop(const CefMouseEvent& event) override;
  void DragSourceEndedAt(int x, int y, DragOperationsMask op) override;
  void DragSourceSystemDragEnded() override;
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override;
  void SetAccessibilityState(cef_state_t accessibility_state) override;
  void SetAutoResizeEnabled(bool enabled,
                            const CefSize& min_size,
                            const CefSize& max_size) override;
  CefRefPtr<CefExtension> GetExtension() override { return nullptr; }
  bool IsBackgroundHost() override { return false; }
  void SetAudioMuted(bool mute) override;
  bool IsAudioMuted() override;

 private:
  friend class FrameImpl;
  friend class RequestInterceptor;
  friend class RendererHost;

  void StopRenderer();
  // The renderer process ended on its own.
  void OnRendererTerminated(cef_termination_status_t status);

  void CreateTarget(const std::string& url,
                    const std::string& browser_context_id);
  void OnAttached(const std::string& target_id,
                  const std::string& session_id,
                  const std::string& url);
  void OnEvent(const std::string& method,
               const devtools::Json& params,
               const std::string& session_id);
  void OnTargetEvent(const std::string& method, const devtools::Json& params);
  // Decodes a frame away from the UI thread, then shows it; a settled
  // frame is the picture asked for once frames had stopped.
  void DecodeAndShow(std::string bytes, bool settled);
  void OnFrameNavigated(const devtools::Json& frame);
  void OnLoadFailed(const std::string& loader_id,
                    const std::string& frame_id,
                    const std::string& engine_url,
                    const std::string& error_text,
                    bool canceled);
  void OnConsole(const devtools::Json& params);
  void OnJavaScriptDialog(const devtools::Json& params);
  void RefreshHistory();
  void DeliverToClient(CefRefPtr<FrameImpl> frame,
                       CefRefPtr<CefProcessMessage> message);
  void OnClosed();
  // Lays the page out for the view's size at the zoom level.
  void ApplyViewMetrics();
  CefRefPtr<FrameImpl> FrameFor(const std::string& frame_id,
                                const std::string& parent_id);
  // Posts |function| to the UI thread with a reference to this browser.
  void PostUi(std::function<void()> function);

  const int id_;
  const CefRefPtr<CefClient> client_;
  const CefWindowInfo window_info_;
  const CefBrowserSettings settings_;
  const bool is_popup_;
  const CefRefPtr<RequestContextImpl> request_context_;

  std::mutex mutex_;
  std::string target_id_;
  std::string session_id_;
  std::vector<int> subscriptions_;
  std::map<std::string, CefRefPtr<FrameImpl>> frames_;  // by protocol id
  CefRefPtr<FrameImpl> main_frame_;
  std::map<std::string, int> contexts_;        // frame id -> default context id
  std::map<int, std::string> context_frames_;  // the reverse
  std::map<std::string, std::pair<std::string, std::string>>
      document_requests_;  // request id -> frame id, engine URL
  std::set<std::string> reported_failures_;  // loader ids
  struct RefusedCertificate {
    cef_errorcode_t code;
    std::string error_text;
    int navigations_before;
  };
  std::map<std::string, RefusedCertificate> refused_certificates_;  // by URL
  std::atomic<int> navigations_{0};
  std::map<std::string, std::string> hook_values_;
  CefRefPtr<CefDragData> drag_data_;  // of the drag in progress, if let in
  int drag_ops_ = 0;
  std::map<std::string, int> document_status_;  // frame id -> HTTP status
  struct Queued {
    std::string method;
    devtools::Json params;
    devtools::DevToolsConnection::ResultCallback callback;
  };
  std::vector<Queued> queued_;  // commands sent before the page existed
  std::string title_;
  bool loading_ = false;
  bool can_go_back_ = false;
  bool can_go_forward_ = false;
  bool closing_ = false;
  std::atomic<bool> closed_{false};
  bool cursor_change_disabled_ = false;
  bool audio_muted_ = false;
  double zoom_level_ = 0;
  int view_width_ = 0;  // device pixels of the view, 0 while unknown
  int view_height_ = 0;
  int frame_rate_ = 30;
  // The newest frame on its way to the window: encoded, waiting for the
  // decoder, then decoded, waiting for the UI thread (under mutex_).
  bool decode_scheduled_ = false;
  std::string pending_frame_;
  bool pending_settled_ = false;
  bool show_scheduled_ = false;
  DecodedFrame decoded_;
  bool decoded_settled_ = false;
  std::unique_ptr<BrowserWindow> window_;
  // Shared so that stopping it can finish on a thread of its own.
  std::shared_ptr<RendererHost> renderer_;
  MousePress last_press_;
  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_IMPL_H_
