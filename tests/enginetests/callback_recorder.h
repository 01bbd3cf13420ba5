// The part every test client shares: it records callbacks as lines, lets a
// test wait for one, and records the load, display and life-span callbacks
// in one format. Clients add the handlers their tests need on top.
//
// Numbered, each line starts with the number of its browser ("2 OnLoadEnd
// main 200 kovrel://x/"), browsers counted from 1 in the order the client
// first saw them; otherwise lines name no browser.

#ifndef KOVREL_TESTS_ENGINETESTS_CALLBACK_RECORDER_H_
#define KOVREL_TESTS_ENGINETESTS_CALLBACK_RECORDER_H_

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_client.h"

namespace enginetest {

class CallbackRecorder : public CefClient,
                         public CefDisplayHandler,
                         public CefLifeSpanHandler,
                         public CefLoadHandler {
 public:
  enum class Numbering { kNone, kPerBrowser };

  explicit CallbackRecorder(Numbering numbering = Numbering::kNone)
      : numbering_(numbering) {}

  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                            bool isLoading,
                            bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser,
                 CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode,
                   const CefString& errorText,
                   const CefString& failedUrl) override;
  void OnAddressChange(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser,
                     const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                        cef_log_severity_t level,
                        const CefString& message,
                        const CefString& source,
                        int line) override;

  // Waits until a recorded line starts with |prefix|; returns it or "".
  std::string WaitFor(const std::string& prefix, int timeout_ms = 20000);
  // Waits until |line| itself has been recorded; false on timeout.
  bool WaitForLine(const std::string& line, int timeout_ms);
  std::vector<std::string> Lines();
  bool Has(const std::string& prefix);
  // Lines recorded off the framework's UI thread.
  std::vector<std::string> OffUiThread();
  bool all_on_ui_thread();

  // The browser created last, until one of the client's browsers closes.
  CefRefPtr<CefBrowser> browser();
  // Numbered: the |n|th browser; null when there is none (or it closed).
  CefRefPtr<CefBrowser> Browser(int n);

 protected:
  // Adds a line and wakes those who wait for one.
  void Record(const std::string& line);
  // Adds |what| as a line of |browser|'s.
  void Record(CefRefPtr<CefBrowser> browser, const std::string& what);

 private:
  // Numbered: "N " for |browser|, counting it when it is new.
  std::string PrefixOf(CefRefPtr<CefBrowser> browser);

  const Numbering numbering_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<std::string> off_ui_;
  CefRefPtr<CefBrowser> last_;
  std::map<int, int> numbers_;  // browser identifier -> number
  std::map<int, CefRefPtr<CefBrowser>> browsers_;
  IMPLEMENT_REFCOUNTING(CallbackRecorder);
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_CALLBACK_RECORDER_H_
