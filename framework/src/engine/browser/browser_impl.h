// A browser: one page target of the browser process, reached through a
// flattened protocol session. The public object forwards to collaborators it
// owns, one per concern, each hearing its own events. Protocol events arrive
// on the connection's reader thread; everything the application sees is
// posted to the UI thread in the order the events came.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_IMPL_H_

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "cdp/session.h"
#include "engine/accessibility/ax_window_state_win.h"
#include "engine/accessibility/page_accessibility.h"
#include "engine/browser/console.h"
#include "engine/browser/devtools_front_end.h"
#include "engine/browser/finder.h"
#include "engine/browser/frame_impl.h"
#include "engine/browser/frame_tree.h"
#include "engine/browser/input_dispatcher.h"
#include "engine/browser/js_dialogs.h"
#include "engine/browser/navigation.h"
#include "engine/browser/page_features.h"
#include "engine/browser/page_host.h"
#include "engine/browser/screen_frames.h"
#include "engine/browser/title.h"
#include "engine/browser/view_metrics.h"
#include "engine/context/request_context_impl.h"
#include "engine/network/auth_challenges.h"
#include "engine/network/certificate_errors.h"
#include "engine/network/request_interceptor.h"
#include "engine/offscreen/cursor_watcher.h"
#include "engine/offscreen/offscreen_view.h"
#include "engine/offscreen/page_drag_source.h"
#include "engine/page/page_hooks.h"
#include "engine/page/preference_effects.h"
#include "engine/renderer_host/renderer_host.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_drag_data.h"

struct IDropTarget;

namespace engine {

class BrowserWindow;

class BrowserImpl : public CefBrowser,
                    public CefBrowserHost,
                    private PageHost,
                    private FrameHost,
                    private RendererOwner {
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
  // shows |app_url| as its address until the page reports its own; with
  // |load_here| the browser could not load it (a custom scheme) and it is
  // loaded from here; |loaded_unheld|: the page started loading before it
  // could be held, so even a held page does not ask for it again.
  void Adopt(const std::string& target_id,
             const std::string& app_url,
             bool load_here,
             bool loaded_unheld = false);
  std::string target_id() override;

  // The newest mouse press handed to the page, for telling what kind of
  // click opened a new window.
  using MousePress = InputDispatcher::MousePress;
  MousePress last_mouse_press();

  // The engine is going away without a close sequence.
  void Abandon();
  // |observer| runs on the UI thread once the browser has closed, after the
  // client heard OnBeforeClose.
  void set_close_observer(std::function<void()> observer) {
    close_observer_ = std::move(observer);
  }
  // The browser process or the connection died: the page's requests end
  // (so the application's handlers of them stop), the client hears that its
  // page is gone as for a crashed renderer, and commands wait for the page
  // Reattach() makes.
  void OnEngineLost();
  // The browser process runs again: a new page for this browser, in the
  // same window, showing the last address unless the client navigated
  // since it heard of the loss.
  void Reattach();

  cdp::Session& session() override { return session_; }
  std::string session_id() const { return session_.id(); }
  bool closed() override { return closed_; }
  // Input for the page, shared with the browser's window.
  InputDispatcher& input() { return input_; }
  // RendererOwner:
  void DeliverToClient(CefRefPtr<FrameImpl> frame,
                       CefRefPtr<CefProcessMessage> message) override;
  void OnRendererTerminated(cef_termination_status_t status) override;

  CefRefPtr<FrameImpl> FindFrameById(const std::string& frame_id);
  int ContextIdOfFrame(const std::string& frame_id) override;
  void Navigate(const std::string& app_url,
                const std::string& frame_id) override;
  void NavigateWithRequest(CefRefPtr<CefRequest> request,
                           const std::string& frame_id) override;
  // Its window's OLE drop target; null without one.
  IDropTarget* drop_target();
  // Frames its window has painted (for measurements); 0 without a window.
  int painted_frames();
  // The windowed browser's window changed size.
  void OnViewResized(int width, int height);
  // Asks the page for a picture of what it shows now, handed to the window
  // as a frame; UI thread.
  void RequestSettledFrame();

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
  bool HasDevTools() override;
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
  CefRefPtr<CefExtension> GetExtension() override;
  bool IsBackgroundHost() override { return false; }
  void SetAudioMuted(bool mute) override;
  bool IsAudioMuted() override;

 private:
  // PageHost:
  void PostUi(std::function<void()> task) override;
  CefRefPtr<CefBrowser> browser() override { return this; }
  const ClientHandlers& handlers() override { return handlers_; }
  // FrameHost:
  void SendToRenderer(int64 frame_identifier,
                      CefRefPtr<CefProcessMessage> message) override;

  void StopRenderer();
  // |replacing|: the page takes the place of one lost with its browser
  // process; the browser exists for the application already.
  void CreateTarget(const std::string& url,
                    const std::string& browser_context_id,
                    bool replacing = false);
  // |waiting|: the page holds until it is set up and told to run.
  void OnAttached(const std::string& target_id,
                  const std::string& session_id,
                  bool waiting,
                  const std::string& url,
                  bool replacing = false);
  // A held popup leaves its first, empty document before it runs, so that
  // the page it goes on to gets its own window and page script.
  void GiveUpInitialDocument();
  // Runs |then| once the page's renderer has answered, i.e. runs and has
  // taken every command sent before.
  void AfterRendererAnswers(std::function<void()> then);
  // The new page of a browser that had one: its window shows it; UI thread.
  void OnReplaced();
  // The page can be driven: the window and OnAfterCreated; UI thread.
  void OnReady();
  void SubscribeLifetime();
  void OnClosed();
  // Lets the windowed browser's window answer screen readers.
  void SetUpAccessibleWindow();

  const int id_;
  const CefRefPtr<CefClient> client_;
  const ClientHandlers handlers_;
  const CefWindowInfo window_info_;
  const CefBrowserSettings settings_;
  const bool is_popup_;
  const CefRefPtr<RequestContextImpl> request_context_;

  cdp::Session session_;
  std::atomic<bool> closed_{false};
  // Shared so that stopping it can finish on a thread of its own.
  const std::shared_ptr<RendererHost> renderer_;

  // Collaborators, each guarding its own state.
  FrameTree frames_;
  Navigation navigation_;
  Console console_;
  JsDialogs dialogs_;
  Title title_;
  ViewMetrics metrics_;
  ScreenFrames screen_;
  OffscreenView offscreen_;
  CursorWatcher cursor_;
  InputDispatcher input_;
  PageDragSource drag_source_;
  Finder finder_;
  ProtocolDomains domains_;
  RequestInterceptor interception_;
  AuthChallenges auth_;
  CertificateErrors certificates_;
  RendererScript renderer_script_;
  PageHooks page_hooks_;
  PreferenceEffects preferences_;
  PageAccessibility accessibility_;
  // What the windowed browser's accessible objects read; UI thread.
  const std::shared_ptr<AxWindowState> accessible_window_;
  // Every feature of the page, in the order they are switched on and hear
  // an event they share.
  const std::vector<PageFeature*> features_;

  std::mutex mutex_;  // guards the browser's own state below
  std::string target_id_;
  std::string first_url_;  // what Create() was asked to show
  bool closing_ = false;
  bool audio_muted_ = false;
  std::unique_ptr<BrowserWindow> window_;  // UI thread
  CefRefPtr<DevToolsFrontEnd> devtools_;   // UI thread; null without
  std::function<void()> close_observer_;  // UI thread
  // Navigations started when the page was lost: a later count means the
  // client chose where to go next.
  std::atomic<int> navigations_at_loss_{-1};
  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_IMPL_H_
