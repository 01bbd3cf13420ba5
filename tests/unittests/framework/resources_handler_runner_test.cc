/*
 * Drives cef_resources::RunResourceHandler against ScriptedHandler, a CefResourceHandler whose
 * Open, ProcessRequest, header, Read and ReadResponse steps are std::function members a test can
 * replace, and checks the HandlerOutcome it returns: error, response, body and redirect URL. Later
 * plays a handler that finishes a deferred step from another thread after 20 ms, so the runner has
 * to wait on callbacks and not only on return values. The cancels and reads counters let each test
 * check how often the runner called Cancel and Read. The abandonment tests share a
 * HandlerAbandonment between the test thread and the run, so a request can be given up from
 * outside.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "include/cef_resource_handler.h"
#include "resources/resource_handler_runner.h"

namespace {

using cef_resources::HandlerAbandonment;
using cef_resources::HandlerOutcome;
using cef_resources::RunResourceHandler;
using std::chrono::milliseconds;

// A handler whose steps are given as functions; unset steps keep the
// framework's defaults.
class ScriptedHandler : public CefResourceHandler {
 public:
  // When open is left empty, Open falls through to the CefResourceHandler default, and tests that
  // set only process_request expect the runner to go on to ProcessRequest.
  std::function<bool(bool&, CefRefPtr<CefCallback>)> open;
  std::function<bool(CefRefPtr<CefCallback>)> process_request;
  // The default answer is 200 text/plain with length -1, an unknown length, so the runner must
  // keep reading until the handler reports the end.
  std::function<void(CefRefPtr<CefResponse>, int64&, CefString&)> headers =
      [](CefRefPtr<CefResponse> response, int64& length, CefString&) {
        response->SetStatus(200);
        response->SetMimeType("text/plain");
        length = -1;
      };
  std::function<bool(void*, int, int&, CefRefPtr<CefResourceReadCallback>)>
      read;
  std::function<bool(void*, int, int&, CefRefPtr<CefCallback>)> read_response;
  // Atomic because Cancel can arrive on another thread while a step is still running; the
  // abandonment test polls it from inside Open.
  std::atomic<int> cancels{0};
  std::atomic<int> reads{0};

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    return open ? open(handle_request, callback)
                : CefResourceHandler::Open(request, handle_request, callback);
  }
  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    return process_request
               ? process_request(callback)
               : CefResourceHandler::ProcessRequest(request, callback);
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64& length,
                          CefString& redirect) override {
    headers(response, length, redirect);
  }
  bool Read(void* out,
            int size,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    // Counted before dispatch, so calls that fall to the default Read are counted too; tests
    // expect 0 where the body must come from ReadResponse or must not be read at all.
    ++reads;
    return read ? read(out, size, bytes_read, callback)
                : CefResourceHandler::Read(out, size, bytes_read, callback);
  }
  bool ReadResponse(void* out,
                    int size,
                    int& bytes_read,
                    CefRefPtr<CefCallback> callback) override {
    return read_response ? read_response(out, size, bytes_read, callback)
                         : CefResourceHandler::ReadResponse(
                               out, size, bytes_read, callback);
  }
  void Cancel() override { ++cancels; }

  // Serves |body| at once, |chunk| bytes per Read.
  void ServeAtOnce(const std::string& body, int chunk) {
    // The offset lives in a shared_ptr so the lambda stored in read keeps its position across
    // calls. Each call copies min(remaining, size, chunk) bytes: with a buffer of at least 5000
    // bytes, a 204807-byte body arrives as 40 pieces of 5000, then 4807, then false.
    auto offset = std::make_shared<size_t>(0);
    read = [body, chunk, offset](void* out, int size, int& bytes_read,
                                 CefRefPtr<CefResourceReadCallback>) {
      bytes_read = 0;
      // Returning false with bytes_read 0 reports the end of the body; the tests expect the whole
      // body to have been collected at that point.
      if (*offset >= body.size())
        return false;
      size_t n = std::min<size_t>(
          {body.size() - *offset, size_t(size), size_t(chunk)});
      std::memcpy(out, body.data() + *offset, n);
      *offset += n;
      bytes_read = static_cast<int>(n);
      return true;
    };
  }

 private:
  IMPLEMENT_REFCOUNTING(ScriptedHandler);
};

// Uses a fresh request and a 5-second step timeout unless told otherwise, and passes no
// abandonment.
HandlerOutcome RunIt(CefRefPtr<ScriptedHandler> handler,
                     milliseconds timeout = milliseconds(5000)) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("kovrel://index.html/");
  return RunResourceHandler(handler.get(), request, timeout);
}

// Answers synchronously in Open: handled, with no callback to wait for.
bool AnswerAtOnce(bool& handle_request, CefRefPtr<CefCallback>) {
  handle_request = true;
  return true;
}

// Calls |fn| on another thread shortly, as a handler finishing later would.
void Later(std::function<void()> fn) {
  // fn is captured by value and the thread is detached, so anything fn uses must stay alive on its
  // own; the refcounted callbacks captured in the tests do.
  std::thread([fn] {
    std::this_thread::sleep_for(milliseconds(20));
    fn();
  }).detach();
}

TEST(ResourcesHandlerRunnerTest, CollectsAnImmediateAnswerAcrossReads) {
  // Larger than one read buffer, served in odd-sized pieces.
  std::string body(200 * 1024 + 7, '\0');
  // i*31 truncated to char gives varied bytes, zeros included, so a lost, repeated or reordered
  // piece changes the body.
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<char>(i * 31);
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
  handler->open = AnswerAtOnce;
  handler->ServeAtOnce(body, 5000);

  HandlerOutcome outcome = RunIt(handler);
  EXPECT_EQ(ERR_NONE, outcome.error);
  EXPECT_EQ(200, outcome.response->GetStatus());
  EXPECT_EQ("text/plain", outcome.response->GetMimeType().ToString());
  EXPECT_EQ(body, outcome.body);
  // A run that ends normally must not call Cancel.
  EXPECT_EQ(0, handler->cancels.load());
}

// Every case must end with its own error and an empty body, and must call Cancel exactly once.
TEST(ResourcesHandlerRunnerTest, HandlerRefusalsFailTheRequest) {
  struct Case {
    const char* name;
    std::function<void(ScriptedHandler*)> setup;
    cef_errorcode_t error;
  } cases[] = {
      {"open cancels",
       [](ScriptedHandler* h) {
         // handle_request true with a false return means the request is cancelled at once.
         h->open = [](bool& handle_request, CefRefPtr<CefCallback>) {
           handle_request = true;
           return false;
         };
       },
       ERR_ABORTED},
      {"deferred open cancelled",
       [](ScriptedHandler* h) {
         // A deferred Open (handle_request false, returning true) that is later cancelled through
         // its callback from another thread.
         h->open = [](bool& handle_request, CefRefPtr<CefCallback> callback) {
           handle_request = false;
           Later([callback] { callback->Cancel(); });
           return true;
         };
       },
       ERR_ABORTED},
      {"older protocol refuses",
       [](ScriptedHandler* h) {
         // open stays unset, so the runner reaches ProcessRequest, whose false return refuses the
         // request.
         h->process_request = [](CefRefPtr<CefCallback>) { return false; };
       },
       ERR_ABORTED},
      {"headers report an error",
       [](ScriptedHandler* h) {
         h->open = AnswerAtOnce;
         // An error set on the response in GetResponseHeaders becomes the outcome's error.
         h->headers = [](CefRefPtr<CefResponse> response, int64&, CefString&) {
           response->SetError(ERR_FILE_NOT_FOUND);
         };
       },
       ERR_FILE_NOT_FOUND},
      {"read not implemented",
       [](ScriptedHandler* h) { h->open = AnswerAtOnce; }, ERR_FAILED},
      {"deferred read fails",
       [](ScriptedHandler* h) {
         h->open = AnswerAtOnce;
         // Defers the read with bytes_read 0, then continues with a negative error code, which
         // must fail the run with that code.
         h->read = [](void*, int, int& bytes_read,
                      CefRefPtr<CefResourceReadCallback> callback) {
           bytes_read = 0;
           Later([callback] { callback->Continue(ERR_CONNECTION_RESET); });
           return true;
         };
       },
       ERR_CONNECTION_RESET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
    c.setup(handler.get());
    HandlerOutcome outcome = RunIt(handler);
    EXPECT_EQ(c.error, outcome.error);
    EXPECT_TRUE(outcome.body.empty());
    // Cancel is expected once even when the refusal came from the handler itself.
    EXPECT_EQ(1, handler->cancels.load());
  }
}

// Open and both reads finish on detached threads; the runner must wait for each callback before
// its next step.
TEST(ResourcesHandlerRunnerTest, WaitsForDeferredStepsFromOtherThreads) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
  handler->open = [](bool& handle_request, CefRefPtr<CefCallback> callback) {
    handle_request = false;
    Later([callback] { callback->Continue(); });
    return true;
  };
  // First read arrives later into the runner's buffer, then the end.
  auto calls = std::make_shared<int>(0);
  handler->read = [calls](void* out, int size, int& bytes_read,
                          CefRefPtr<CefResourceReadCallback> callback) {
    bytes_read = 0;
    // The first call leaves the data to be written 20 ms later into out, the runner's buffer,
    // which must still be valid when Continue(5) arrives.
    if ((*calls)++ == 0) {
      Later([out, callback] {
        std::memcpy(out, "later", 5);
        callback->Continue(5);
      });
      return true;
    }
    // *calls was already raised to 2 by the test above, so this is the second call; Continue(0)
    // marks the end of the body.
    if (*calls == 2) {
      Later([callback] { callback->Continue(0); });
      return true;
    }
    // Any third call means the runner read past the end.
    ADD_FAILURE() << "read after the end";
    return false;
  };

  HandlerOutcome outcome = RunIt(handler);
  EXPECT_EQ(ERR_NONE, outcome.error);
  EXPECT_EQ("later", outcome.body);
  EXPECT_EQ(0, handler->cancels.load());
}

// Without open, the body must come through ReadResponse: true with bytes_read 0 means wait for
// callback->Continue and then call again. reads staying 0 shows Read is never used on this path.
TEST(ResourcesHandlerRunnerTest, OlderProtocolIsReadWithReadResponse) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
  handler->process_request = [](CefRefPtr<CefCallback> callback) {
    Later([callback] { callback->Continue(); });
    return true;
  };
  auto step = std::make_shared<int>(0);
  handler->read_response = [step](void* out, int, int& bytes_read,
                                  CefRefPtr<CefCallback> callback) {
    switch ((*step)++) {
      case 0:
        std::memcpy(out, "ab", 2);
        bytes_read = 2;
        return true;
      case 1:  // Nothing yet; ready shortly.
        bytes_read = 0;
        Later([callback] { callback->Continue(); });
        return true;
      case 2:
        std::memcpy(out, "cd", 2);
        bytes_read = 2;
        return true;
      // Returning false ends the body after "abcd".
      default:
        bytes_read = 0;
        return false;
    }
  };

  HandlerOutcome outcome = RunIt(handler);
  EXPECT_EQ(ERR_NONE, outcome.error);
  EXPECT_EQ("abcd", outcome.body);
  EXPECT_EQ(0, handler->reads.load());
}

// A redirect with status 302 ends the answer: the body must stay unread even though one is
// available.
TEST(ResourcesHandlerRunnerTest, RedirectEndsTheAnswerWithoutABody) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
  handler->open = AnswerAtOnce;
  handler->headers = [](CefRefPtr<CefResponse> response, int64& length,
                        CefString& redirect) {
    response->SetStatus(302);
    redirect = "kovrel://index.html/";
  };
  handler->ServeAtOnce("never read", 100);

  HandlerOutcome outcome = RunIt(handler);
  EXPECT_EQ(ERR_NONE, outcome.error);
  EXPECT_EQ("kovrel://index.html/", outcome.redirect_url);
  EXPECT_EQ("", outcome.body);
  // No Read call at all after a redirect.
  EXPECT_EQ(0, handler->reads.load());
}

// Open defers and never answers. With a 100 ms step timeout the run must end with ERR_TIMED_OUT
// and one Cancel.
TEST(ResourcesHandlerRunnerTest, ASilentHandlerTimesOutInsteadOfHanging) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
  handler->open = [](bool& handle_request, CefRefPtr<CefCallback> callback) {
    handle_request = false;
    return true;  // And never calls back.
  };
  auto start = std::chrono::steady_clock::now();
  HandlerOutcome outcome = RunIt(handler, milliseconds(100));
  EXPECT_EQ(ERR_TIMED_OUT, outcome.error);
  EXPECT_EQ(1, handler->cancels.load());
  // The 3-second bound still catches a run that waits without limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
}

// A run whose request is given up ends with ERR_ABORTED and calls the
// handler's Cancel exactly once, at once, even while the handler is still
// inside Open - where a long piece of work (a folder walk) watches for it.
TEST(ResourcesHandlerRunnerTest, AbandonedRunCancelsTheHandlerOnceAndEnds) {
  // abandon_before calls Abandon before the run starts; otherwise Abandon comes 20 ms into the
  // run.
  struct Case {
    const char* name;
    std::function<void(ScriptedHandler*)> setup;
    bool abandon_before;
  } cases[] = {
      {"while Open works",
       [](ScriptedHandler* handler) {
         handler->open = [handler](bool& handle_request,
                                   CefRefPtr<CefCallback>) {
           // Works until cancelled; a runner that never cancels makes this
           // case fail instead of hang.
           auto give_up =
               std::chrono::steady_clock::now() + milliseconds(30000);
           // Leaves only once Cancel has been seen, so the runner must call Cancel while Open is
           // still running.
           while (handler->cancels == 0 &&
                  std::chrono::steady_clock::now() < give_up) {
             std::this_thread::sleep_for(milliseconds(1));
           }
           handle_request = true;
           return true;
         };
         // Once Open returns, a body is available, yet the run must still end aborted with an
         // empty body.
         handler->ServeAtOnce("partial", 100);
       },
       false},
      {"while a deferred step waits",
       [](ScriptedHandler* handler) {
         handler->open = [](bool& handle_request, CefRefPtr<CefCallback>) {
           handle_request = false;
           return true;  // and never calls back
         };
       },
       false},
      {"before the run began",
       [](ScriptedHandler* handler) {
         handler->open = [](bool& handle_request, CefRefPtr<CefCallback>) {
           ADD_FAILURE() << "opened after the request was given up";
           handle_request = true;
           return true;
         };
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
    c.setup(handler.get());
    // Held in a shared_ptr so the detached Later thread and the run can both keep it alive.
    auto abandonment = std::make_shared<HandlerAbandonment>();
    if (c.abandon_before)
      abandonment->Abandon();
    else
      Later([abandonment] { abandonment->Abandon(); });
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL("kovrel://data18.js/");
    // A step timeout far beyond the abandonment: only it can end the run.
    HandlerOutcome outcome = RunResourceHandler(
        handler.get(), request, milliseconds(30000), abandonment);
    // Every case ends aborted, whatever step the run had reached.
    EXPECT_EQ(ERR_ABORTED, outcome.error);
    EXPECT_TRUE(outcome.body.empty());
    EXPECT_EQ(1, handler->cancels.load());
  }
}

// Abandoning after RunResourceHandler has returned must not reach the finished handler: no Cancel,
// and the outcome is unchanged.
TEST(ResourcesHandlerRunnerTest, GivingUpAFinishedRunLeavesItsHandlerAlone) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler();
  handler->open = AnswerAtOnce;
  handler->ServeAtOnce("whole", 100);
  auto abandonment = std::make_shared<HandlerAbandonment>();
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("kovrel://index.html/");
  HandlerOutcome outcome = RunResourceHandler(handler.get(), request,
                                              milliseconds(5000), abandonment);
  abandonment->Abandon();
  EXPECT_EQ(ERR_NONE, outcome.error);
  EXPECT_EQ("whole", outcome.body);
  EXPECT_EQ(0, handler->cancels.load());
}

}  // namespace
