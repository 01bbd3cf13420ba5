#ifndef TESTS_UNITTESTS_KOVREL_CLIENT_HANDLER_TEST_FAKES_H_
#define TESTS_UNITTESTS_KOVREL_CLIENT_HANDLER_TEST_FAKES_H_

#include <windows.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_extension.h"
#include "include/cef_frame.h"
#include "include/cef_urlrequest.h"
#include "include/wrapper/cef_message_router.h"
#include "tests/kovrel/browser/main_message_loop.h"

namespace client {
namespace fakes {

// Record of the calls the code under test made on a browser.
struct HostCalls {
  // One RunFileDialog call, with its CefString arguments turned into std::string or std::wstring
  // so tests can compare them directly. The callback is held by reference, so the test can still
  // invoke it after the call has returned.
  struct FileDialog {
    // The FileDialogMode enum value, stored as a plain int.
    int mode = 0;
    std::string title;
    std::wstring default_path;
    std::vector<std::string> accept_filters;
    int selected_filter = 0;
    CefRefPtr<CefRunFileDialogCallback> callback;
  };
  std::vector<FileDialog> file_dialogs;
  // devtools_methods and devtools_params are parallel: index i of both belongs to the same
  // ExecuteDevToolsMethod call.
  std::vector<std::string> devtools_methods;
  std::vector<CefRefPtr<CefDictionaryValue>> devtools_params;
  // Every value passed to SetWindowlessFrameRate, in order. GetWindowlessFrameRate reads
  // FakeBrowserHost::windowless_frame_rate instead, so setting a rate does not change what is read
  // back.
  std::vector<int> frame_rates;
  // Both written and read by the host, so a set followed by a get round-trips.
  bool cursor_change_disabled = false;
  // auto_resize, auto_resize_min and auto_resize_max keep only the last SetAutoResizeEnabled call,
  // because each call overwrites all three.
  bool auto_resize = false;
  CefSize auto_resize_min;
  CefSize auto_resize_max;
  // Shared by SetZoomLevel and GetZoomLevel; it starts at 0 until something sets it.
  double zoom = 0;
  // One entry per SetAudioMuted call. IsAudioMuted ignores this list and returns false.
  std::vector<bool> muted;
  // The force flag of each CloseBrowser.
  std::vector<bool> closes;
  // Counts TryCloseBrowser calls, and each of those calls reports that the close may proceed.
  int close_attempts = 0;
};

// What the code under test must not reach: the fakes abort on them.
#define KOVREL_FAKE_UNREACHABLE std::abort()

// The host does not own the HostCalls it writes to, so that record must stay alive as long as the
// host is used. FakeBrowser passes the address of its own member.
class FakeBrowserHost : public CefBrowserHost {
 public:
  explicit FakeBrowserHost(HostCalls* calls) : calls_(calls) {}

  // Public fields that a test sets beforehand to choose what GetWindowHandle,
  // GetWindowlessFrameRate, GetExtension and GetClient return.
  HWND window = nullptr;
  int windowless_frame_rate = 30;
  CefRefPtr<CefExtension> extension;
  CefRefPtr<CefClient> client;

  // The host holds no link back to its browser, so code that asks the host for its browser gets
  // null.
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  void CloseBrowser(bool force) override { calls_->closes.push_back(force); }
  bool TryCloseBrowser() override {
    ++calls_->close_attempts;
    return true;
  }
  void SetFocus(bool) override {}
  CefWindowHandle GetWindowHandle() override { return window; }
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  bool HasView() override { return false; }
  CefRefPtr<CefClient> GetClient() override { return client; }
  CefRefPtr<CefRequestContext> GetRequestContext() override {
    // Code under test must not ask for a request context here; reaching this call aborts the test
    // process.
    KOVREL_FAKE_UNREACHABLE;
  }
  double GetZoomLevel() override { return calls_->zoom; }
  void SetZoomLevel(double level) override { calls_->zoom = level; }
  // Records the request and returns without showing a dialog or calling the callback. Any answer
  // to the dialog has to come from the test through the stored callback.
  void RunFileDialog(FileDialogMode mode,
                     const CefString& title,
                     const CefString& default_file_path,
                     const std::vector<CefString>& accept_filters,
                     int selected_accept_filter,
                     CefRefPtr<CefRunFileDialogCallback> callback) override {
    HostCalls::FileDialog dialog;
    dialog.mode = mode;
    dialog.title = title.ToString();
    dialog.default_path = default_file_path.ToWString();
    for (const auto& filter : accept_filters)
      dialog.accept_filters.push_back(filter.ToString());
    dialog.selected_filter = selected_accept_filter;
    dialog.callback = callback;
    calls_->file_dialogs.push_back(dialog);
  }
  void StartDownload(const CefString&) override {}
  void DownloadImage(const CefString&,
                     bool,
                     uint32,
                     bool,
                     CefRefPtr<CefDownloadImageCallback>) override {}
  void Print() override {}
  void PrintToPDF(const CefString&,
                  const CefPdfPrintSettings&,
                  CefRefPtr<CefPdfPrintCallback>) override {}
  void Find(int, const CefString&, bool, bool, bool) override {}
  void StopFinding(bool) override {}
  void ShowDevTools(const CefWindowInfo&,
                    CefRefPtr<CefClient>,
                    const CefBrowserSettings&,
                    const CefPoint&) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return false; }
  // Ignores message_id and returns 1 every time. The value is nonzero, which CEF callers read as
  // the assigned message ID of a successful call.
  int ExecuteDevToolsMethod(int message_id,
                            const CefString& method,
                            CefRefPtr<CefDictionaryValue> params) override {
    calls_->devtools_methods.push_back(method.ToString());
    calls_->devtools_params.push_back(params);
    return 1;
  }
  // Observers are outside what these fakes support; registering one aborts.
  CefRefPtr<CefRegistration> AddDevToolsMessageObserver(
      CefRefPtr<CefDevToolsMessageObserver>) override {
    KOVREL_FAKE_UNREACHABLE;
  }
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor>,
                            bool) override {}
  void SetMouseCursorChangeDisabled(bool disabled) override {
    calls_->cursor_change_disabled = disabled;
  }
  bool IsMouseCursorChangeDisabled() override {
    return calls_->cursor_change_disabled;
  }
  void ReplaceMisspelling(const CefString&) override {}
  void AddWordToDictionary(const CefString&) override {}
  bool IsWindowRenderingDisabled() override { return false; }
  void WasResized() override {}
  void WasHidden(bool) override {}
  void NotifyScreenInfoChanged() override {}
  void Invalidate(PaintElementType) override {}
  void SendExternalBeginFrame() override {}
  void SendKeyEvent(const CefKeyEvent&) override {}
  void SendMouseClickEvent(const CefMouseEvent&,
                           MouseButtonType,
                           bool,
                           int) override {}
  void SendMouseMoveEvent(const CefMouseEvent&, bool) override {}
  void SendMouseWheelEvent(const CefMouseEvent&, int, int) override {}
  void SendTouchEvent(const CefTouchEvent&) override {}
  void SendFocusEvent(bool) override {}
  void SendCaptureLostEvent() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override { return windowless_frame_rate; }
  void SetWindowlessFrameRate(int frame_rate) override {
    calls_->frame_rates.push_back(frame_rate);
  }
  void ImeSetComposition(const CefString&,
                         const std::vector<CefCompositionUnderline>&,
                         const CefRange&,
                         const CefRange&) override {}
  void ImeCommitText(const CefString&, const CefRange&, int) override {}
  void ImeFinishComposingText(bool) override {}
  void ImeCancelComposition() override {}
  void DragTargetDragEnter(CefRefPtr<CefDragData>,
                           const CefMouseEvent&,
                           DragOperationsMask) override {}
  void DragTargetDragOver(const CefMouseEvent&, DragOperationsMask) override {}
  void DragTargetDragLeave() override {}
  void DragTargetDrop(const CefMouseEvent&) override {}
  void DragSourceEndedAt(int, int, DragOperationsMask) override {}
  void DragSourceSystemDragEnded() override {}
  // Aborts, like the other unsupported getters, so an unexpected use shows up at once.
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override {
    KOVREL_FAKE_UNREACHABLE;
  }
  void SetAccessibilityState(cef_state_t) override {}
  void SetAutoResizeEnabled(bool enabled,
                            const CefSize& min_size,
                            const CefSize& max_size) override {
    calls_->auto_resize = enabled;
    calls_->auto_resize_min = min_size;
    calls_->auto_resize_max = max_size;
  }
  CefRefPtr<CefExtension> GetExtension() override { return extension; }
  bool IsBackgroundHost() override { return false; }
  void SetAudioMuted(bool mute) override { calls_->muted.push_back(mute); }
  bool IsAudioMuted() override { return false; }

 private:
  // Not owned; see the constructor.
  HostCalls* calls_;
  // CEF reference counting: instances are meant to be held through CefRefPtr and are deleted when
  // the last reference goes.
  IMPLEMENT_REFCOUNTING(FakeBrowserHost);
};

// A URL request that goes nowhere: the test plays the network through
// its client.
class FakeURLRequest : public CefURLRequest {
 public:
  // Keeps the request and client only. Nothing is sent anywhere until the test plays the network
  // through Finish and Receive.
  FakeURLRequest(CefRefPtr<CefRequest> request,
                 CefRefPtr<CefURLRequestClient> client)
      : request_(request), client_(client) {}

  // Stays UR_IO_PENDING until Finish runs, and stays ERR_NONE until then as well.
  Status status = UR_IO_PENDING;
  ErrorCode error = ERR_NONE;
  // Counts every Cancel, including calls made after the request has already finished.
  int cancels = 0;

  // Ends the request as the network would.
  void Finish(Status final_status, ErrorCode final_error) {
    // Status and error are set before OnRequestComplete, so a client that reads GetRequestStatus
    // or GetRequestError inside the callback sees the final values. Finish has no guard, so
    // calling it twice notifies the client twice.
    status = final_status;
    error = final_error;
    client_->OnRequestComplete(this);
  }
  void Receive(const std::string& bytes) {
    // The whole string arrives as one OnDownloadData chunk. An empty string still produces a call,
    // with size 0.
    client_->OnDownloadData(this, bytes.data(), bytes.size());
  }

  CefRefPtr<CefRequest> GetRequest() override { return request_; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return client_; }
  Status GetRequestStatus() override { return status; }
  ErrorCode GetRequestError() override { return error; }
  // There is no response object, so a client must not rely on headers or status codes from it.
  CefRefPtr<CefResponse> GetResponse() override { return nullptr; }
  bool ResponseWasCached() override { return false; }
  // Only a pending request completes on Cancel. For example, after Finish(UR_SUCCESS, ERR_NONE), a
  // Cancel raises cancels to 1 but leaves the status at UR_SUCCESS and does not notify the client
  // again.
  void Cancel() override {
    ++cancels;
    if (status == UR_IO_PENDING)
      Finish(UR_CANCELED, ERR_ABORTED);
  }

 private:
  CefRefPtr<CefRequest> request_;
  CefRefPtr<CefURLRequestClient> client_;
  IMPLEMENT_REFCOUNTING(FakeURLRequest);
};

// A frame whose identifier and main-frame flag are fixed at construction. Its url is public and
// can be changed, and every navigation, script and message is recorded.
class FakeFrame : public CefFrame {
 public:
  FakeFrame(int64 id, bool is_main, const std::string& url)
      : url(url), id_(id), is_main_(is_main) {}

  std::string url;
  std::vector<std::string> loaded_urls;
  std::vector<std::string> scripts;
  std::vector<CefRefPtr<CefRequest>> requests;
  // sent and sent_to are parallel: sent_to[i] is the target process of sent[i].
  std::vector<CefRefPtr<CefProcessMessage>> sent;
  std::vector<CefProcessId> sent_to;

  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor>) override {}
  void GetText(CefRefPtr<CefStringVisitor>) override {}
  // Recorded only; the frame's url does not change on LoadRequest or LoadURL.
  void LoadRequest(CefRefPtr<CefRequest> request) override {
    requests.push_back(request);
  }
  void LoadURL(const CefString& new_url) override {
    loaded_urls.push_back(new_url.ToString());
  }
  void ExecuteJavaScript(const CefString& code,
                         const CefString&,
                         int) override {
    scripts.push_back(code.ToString());
  }
  bool IsMain() override { return is_main_; }
  bool IsFocused() override { return false; }
  // Returns an empty name, and GetParent and GetBrowser return null, so the frame knows neither
  // its parent nor its browser.
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return url; }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  // Browser-process frames have no script context; nothing here asks.
  CefRefPtr<CefV8Context> GetV8Context() override { KOVREL_FAKE_UNREACHABLE; }
  void VisitDOM(CefRefPtr<CefDOMVisitor>) override {}
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override {
    sent.push_back(message);
    sent_to.push_back(target_process);
  }
  // Creates the request and keeps a reference in url_requests before returning the same object.
  // The test can then reach it through url_requests.back() to call Finish or Receive.
  CefRefPtr<CefURLRequest> CreateURLRequest(
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefURLRequestClient> client) override {
    url_requests.push_back(new FakeURLRequest(request, client));
    return url_requests.back();
  }
  std::vector<CefRefPtr<FakeURLRequest>> url_requests;

 private:
  const int64 id_;
  const bool is_main_;
  IMPLEMENT_REFCOUNTING(FakeFrame);
};

class FakeBrowser : public CefBrowser {
 public:
  // The main frame's identifier is the browser ID times 100, so browser 1 has frame 100 and
  // browser 2 has frame 200. calls is declared before host, so it has been constructed by the time
  // the host receives its address.
  FakeBrowser(int id, const std::string& url)
      : host(new FakeBrowserHost(&calls)),
        main_frame(new FakeFrame(id * 100, true, url)),
        id_(id) {}

  HostCalls calls;
  CefRefPtr<FakeBrowserHost> host;
  CefRefPtr<FakeFrame> main_frame;

  // Always the same host instance, so calls recorded through it land in this browser's calls.
  CefRefPtr<CefBrowserHost> GetHost() override { return host.get(); }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  // Compares identifiers only: two separate FakeBrowser objects with the same id count as the same
  // browser, and a null argument gives false.
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    return that && that->GetIdentifier() == id_;
  }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame.get(); }
  // The focused frame is always the main frame.
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_frame.get(); }
  // Only the main frame is reachable. Lookups by identifier or by name return null even though the
  // frame count is 1, and the identifier and name lists are left unfilled.
  CefRefPtr<CefFrame> GetFrame(int64) override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(const CefString&) override { return nullptr; }
  size_t GetFrameCount() override { return 1; }
  void GetFrameIdentifiers(std::vector<int64>&) override {}
  void GetFrameNames(std::vector<CefString>&) override {}

 private:
  const int id_;
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

// Answers of one query, as a handler gave them.
class FakeQueryCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  // Every Success and Failure call is kept in order. Nothing prevents one query from having both,
  // so a test can detect a handler that answers twice.
  std::vector<std::string> successes;
  std::vector<std::pair<int, std::string>> failures;

  void Success(const CefString& response) override {
    successes.push_back(response.ToString());
  }
  void Failure(int error_code, const CefString& error_message) override {
    failures.push_back(std::make_pair(error_code, error_message.ToString()));
  }

 private:
  IMPLEMENT_REFCOUNTING(FakeQueryCallback);
};

// A main message loop that the test drives: it is "on the main thread"
// while |on_main_thread| is set, and runs what was posted on RunPending.
class FakeMainMessageLoop : public MainMessageLoop {
 public:
  // RunsTasksOnCurrentThread returns this flag. A test sets it false to simulate code running off
  // the main thread.
  bool on_main_thread = true;

  // Run returns at once and Quit does nothing, so the loop never blocks a test.
  int Run() override { return 0; }
  void Quit() override {}
  // Queues the task only; nothing runs until RunPending.
  void PostTask(CefRefPtr<CefTask> task) override { tasks_.push_back(task); }
  bool RunsTasksOnCurrentThread() const override { return on_main_thread; }

  size_t pending() const { return tasks_.size(); }
  // Sets the flag true while tasks run, so tasks see themselves on the main thread, and then
  // restores the earlier value. The loop runs until the queue is empty, so tasks posted by tasks
  // also run, in FIFO order. For example, with the flag false and two tasks queued, where the
  // first posts a third, all three run in order and the flag returns to false.
  void RunPending() {
    const bool was = on_main_thread;
    on_main_thread = true;
    while (!tasks_.empty()) {
      CefRefPtr<CefTask> task = tasks_.front();
      tasks_.pop_front();
      task->Execute();
    }
    on_main_thread = was;
  }

 private:
  // Front-popped, so tasks run in the order they were posted.
  std::deque<CefRefPtr<CefTask>> tasks_;
};

}  // namespace fakes
}  // namespace client

#endif  // TESTS_UNITTESTS_KOVREL_CLIENT_HANDLER_TEST_FAKES_H_
