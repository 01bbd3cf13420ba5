/*
 * Implements CefBrowser and CefFrame with fixed answers so that message router tests can see what
 * the router sends. Each FakeBrowser owns one FakeFrame that serves as both its main and its
 * focused frame. That frame's identifier is the browser's multiplied by 100. The frame flattens
 * each process message addressed to the renderer into a SentMessage and appends it to its public
 * sent list, which tests reach through main_frame(). Tests can clear the frame's valid flag to
 * present a frame that is no longer valid.
 */
#ifndef TESTS_UNITTESTS_FRAMEWORK_MESSAGE_ROUTER_TEST_FAKES_H_
#define TESTS_UNITTESTS_FRAMEWORK_MESSAGE_ROUTER_TEST_FAKES_H_

#include <cstdlib>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"

namespace message_router_test {

// A message the router sent to a renderer, flattened for comparison.
struct SentMessage {
  std::string name;
  int context_id = 0;
  int request_id = 0;
  bool success = false;
  std::string response;  // success only
  int error_code = 0;    // failure only
  std::string error_message;
};

// Apart from IsValid, IsMain, GetIdentifier and SendProcessMessage, every override does nothing,
// returns a fixed value or aborts.
class FakeFrame : public CefFrame {
 public:
  FakeFrame(int64 id, bool is_main) : id_(id), is_main_(is_main) {}

  // Messages addressed to the renderer, in the order SendProcessMessage received them; public so
  // tests can inspect them.
  std::vector<SentMessage> sent;
  // Returned by IsValid; a test can set it false to present a frame that has become invalid.
  bool valid = true;

  bool IsValid() override { return valid; }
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
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadURL(const CefString&) override {}
  void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
  bool IsMain() override { return is_main_; }
  bool IsFocused() override { return false; }
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return "kovrel://index.html"; }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  // Browser-process frames have no script context; nothing here asks.
  CefRefPtr<CefV8Context> GetV8Context() override { std::abort(); }
  void VisitDOM(CefRefPtr<CefDOMVisitor>) override {}
  CefRefPtr<CefURLRequest> CreateURLRequest(
      CefRefPtr<CefRequest>,
      CefRefPtr<CefURLRequestClient>) override {
    return nullptr;
  }
  // Reads the argument list by position: 0 is the context id, 1 the request id and 2 the success
  // flag. On success, 3 is the response text; otherwise 3 is the error code and 4 the error
  // message.
  void SendProcessMessage(CefProcessId target,
                          CefRefPtr<CefProcessMessage> message) override {
    SentMessage m;
    m.name = message->GetName().ToString();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    m.context_id = args->GetInt(0);
    m.request_id = args->GetInt(1);
    m.success = args->GetBool(2);
    if (m.success) {
      m.response = args->GetString(3).ToString();
    } else {
      m.error_code = args->GetInt(3);
      m.error_message = args->GetString(4).ToString();
    }
    // Messages for any other process are read but not recorded.
    if (target == PID_RENDERER)
      sent.push_back(m);
  }

 private:
  const int64 id_;
  const bool is_main_;
  IMPLEMENT_REFCOUNTING(FakeFrame);
};

class FakeBrowser : public CefBrowser {
 public:
  // The main frame's identifier is the browser's times 100, so browser 3 owns frame 300 and frames
  // of different browsers never share an identifier.
  explicit FakeBrowser(int id)
      : id_(id), main_frame_(new FakeFrame(id * 100, true)) {}

  // Returns the concrete frame so tests can reach its sent list, which the CefFrame pointer from
  // GetMainFrame hides.
  CefRefPtr<FakeFrame> main_frame() { return main_frame_; }

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  // Two browsers are the same when their identifiers match; a null browser is never the same.
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    return that && that->GetIdentifier() == id_;
  }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return true; }
  // The main frame is also the focused frame and the only frame counted.
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_.get(); }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_frame_.get(); }
  // Lookups by identifier or by name find nothing, even for the main frame's own identifier.
  CefRefPtr<CefFrame> GetFrame(int64) override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(const CefString&) override { return nullptr; }
  size_t GetFrameCount() override { return 1; }
  void GetFrameIdentifiers(std::vector<int64>&) override {}
  void GetFrameNames(std::vector<CefString>&) override {}

 private:
  const int id_;
  CefRefPtr<FakeFrame> main_frame_;
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

}  // namespace message_router_test

#endif  // TESTS_UNITTESTS_FRAMEWORK_MESSAGE_ROUTER_TEST_FAKES_H_
