/*
 * Tests CefResourceManager the way the engine drives it: each fixture starts CEF, creates a
 * manager and registers providers, and Load offers a request on the IO thread through
 * OnBeforeResourceLoad. If the manager continues at once the handler is fetched immediately;
 * otherwise RecordingCallback fetches it when the manager calls Continue, and RunResourceHandler
 * then reads body, MIME type and status. ScriptedProvider lets a lambda decide each request and
 * logs every call, cancellation and deletion into a shared Journal, so tests can check both the
 * order in which providers were asked and when the manager freed them.
 */
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/context.h"
#include "framework/framework_test_util.h"
#include "gtest/gtest.h"
#include "include/cef_app.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_resource_manager.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "resources/request_impl.h"
#include "resources/resource_handler_runner.h"

namespace {

using framework_test::LogCapture;
using framework_test::Signal;

// Runs |work| on the IO thread and waits for it.
void OnIo(std::function<void()> work) {
  // |work| and |done| are captured by reference, which holds only because this function blocks
  // until the task has set the signal.
  Signal done;
  ASSERT_TRUE(CefPostTask(TID_IO, base::Closure([&] {
                            work();
                            done.Set();
                          })));
  ASSERT_TRUE(done.Wait());
}

// What the manager made of one request.
struct Outcome {
  bool finished = false;
  bool allowed = false;
  // Set only when OnBeforeResourceLoad itself returns RV_CONTINUE, in which case the callback is
  // never used.
  bool answered_at_once = false;  // RV_CONTINUE
  // Body, MIME type and status below are filled only when a handler came back; otherwise they keep
  // their defaults.
  CefRefPtr<CefResourceHandler> handler;
  std::string body;
  std::string mime_type;
  int status = 0;
};

// Plays the engine's side of an asynchronous decision: records the verdict and signals the waiting
// test thread.
class RecordingCallback : public CefRequestCallback {
 public:
  // |manager| may be null, as in the destruction test, so that the callback does not hold the
  // manager alive; then no handler is requested.
  RecordingCallback(CefRefPtr<CefResourceManager> manager,
                    CefRefPtr<CefRequest> request,
                    Outcome* outcome,
                    Signal* done)
      : manager_(manager), request_(request), outcome_(outcome), done_(done) {}
  void Continue(bool allow) override {
    outcome_->allowed = allow;
    // The engine asks for the handler on the IO thread once continued.
    if (manager_)
      outcome_->handler =
          manager_->GetResourceHandler(nullptr, nullptr, request_);
    outcome_->finished = true;
    done_->Set();
  }
  // A cancel leaves |allowed| false and |handler| null, which is how tests tell it apart from a
  // continue.
  void Cancel() override {
    outcome_->finished = true;
    done_->Set();
  }

 private:
  CefRefPtr<CefResourceManager> manager_;
  CefRefPtr<CefRequest> request_;
  Outcome* outcome_;
  Signal* done_;
  IMPLEMENT_REFCOUNTING(RecordingCallback);
};

// Gives every request a distinct identifier; atomic so that requests built on different threads
// never share one.
std::atomic<uint64_t> g_next_id{1000};

CefRefPtr<CefRequestImpl> MakeRequest(const std::string& url) {
  CefRefPtr<CefRequestImpl> request = new CefRequestImpl();
  request->SetURL(url);
  request->SetMethod("GET");
  request->SetIdentifier(g_next_id++);
  return request;
}

// Offers |url| to |manager| as the engine does and reads the answer.
Outcome Load(CefRefPtr<CefResourceManager> manager,
             const std::string& url,
             int timeout_ms = 5000) {
  Outcome outcome;
  Signal done;
  CefRefPtr<CefRequestImpl> request = MakeRequest(url);
  OnIo([&] {
    // The callback is created fresh per request and captures the locals by pointer, which stay
    // valid because the test thread waits on |done| below.
    cef_return_value_t rv = manager->OnBeforeResourceLoad(
        nullptr, nullptr, request.get(),
        new RecordingCallback(manager, request.get(), &outcome, &done));
    if (rv == RV_CONTINUE) {
      outcome.answered_at_once = true;
      outcome.allowed = true;
      outcome.handler =
          manager->GetResourceHandler(nullptr, nullptr, request.get());
      outcome.finished = true;
      done.Set();
    }
  });
  // On timeout the outcome is returned unfinished; the test fails but does not hang.
  EXPECT_TRUE(done.Wait(timeout_ms)) << url;
  if (outcome.handler) {
    // The handler is read to completion with its own five-second limit, outside the IO task.
    cef_resources::HandlerOutcome read = cef_resources::RunResourceHandler(
        outcome.handler, request.get(), std::chrono::milliseconds(5000));
    EXPECT_EQ(ERR_NONE, read.error);
    outcome.body = read.body;
    outcome.mime_type = read.response->GetMimeType().ToString();
    outcome.status = read.response->GetStatus();
  }
  return outcome;
}

// Shared record of what providers saw.
struct Journal {
  // Guarded because providers may log from the IO thread or from detached threads while the test
  // thread reads.
  std::mutex mutex;
  std::vector<std::string> entries;
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(entry);
  }
  // Returns a copy so callers can inspect it without holding the lock.
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
  }
};

// A provider whose OnRequest is a function; records every call.
class ScriptedProvider : public CefResourceManager::Provider {
 public:
  typedef std::function<bool(scoped_refptr<CefResourceManager::Request>)>
      Script;
  ScriptedProvider(const std::string& name, Journal* journal, Script script)
      : name_(name), journal_(journal), script_(std::move(script)) {}
  // The deletion entry shows exactly when the manager releases the provider, relative to its other
  // entries.
  ~ScriptedProvider() override { journal_->Add(name_ + ":deleted"); }

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    // Logs the URL the provider is given before the script runs; with no script the provider
    // passes the request on by returning false.
    journal_->Add(name_ + ":" + request->url());
    return script_ ? script_(request) : false;
  }
  void OnRequestCanceled(
      scoped_refptr<CefResourceManager::Request> request) override {
    journal_->Add(name_ + ":canceled");
  }

 private:
  std::string name_;
  Journal* journal_;
  Script script_;
};

CefRefPtr<CefResourceHandler> TextHandler(const std::string& text) {
  return new CefStreamResourceHandler(
      "text/plain", CefStreamReader::CreateForData(
                        const_cast<char*>(text.data()), text.size()));
}

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engine hooks are cleared before CEF starts so that no hooks set elsewhere affect these
    // tests.
    cef_core::SetEngineHooksForTesting(nullptr);
    ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              CefSettings(), nullptr, nullptr));
    manager_ = new CefResourceManager();
  }
  void TearDown() override {
    manager_ = nullptr;
    // Let the manager's destruction on the IO thread finish first.
    OnIo([] {});
    CefShutdown();
  }

  // Every scripted provider logs into the fixture's single journal, so one Get shows the whole
  // order across providers.
  void AddScripted(const std::string& name,
                   int order,
                   const std::string& identifier,
                   ScriptedProvider::Script script = nullptr) {
    manager_->AddProvider(new ScriptedProvider(name, &journal_, script), order,
                          identifier);
  }

  CefRefPtr<CefResourceManager> manager_;
  Journal journal_;
};

TEST_F(ResourceManagerTest, WithoutProvidersTheRequestContinuesAtOnce) {
  Outcome outcome = Load(manager_, "http://tests/a.html");
  EXPECT_TRUE(outcome.answered_at_once);
  EXPECT_FALSE(outcome.handler);
}

// Orders 10, 0, 10, 5 and -1 give the asking order e, b, d, a, c: lowest order first, and a before
// c because it was added first. None answers, so the request is allowed with no handler.
TEST_F(ResourceManagerTest, ProvidersAreAskedByOrderThenByInsertion) {
  AddScripted("a", 10, "");
  AddScripted("b", 0, "");
  AddScripted("c", 10, "");
  AddScripted("d", 5, "");
  AddScripted("e", -1, "");
  Outcome outcome = Load(manager_, "http://tests/x");
  EXPECT_FALSE(outcome.answered_at_once);
  EXPECT_TRUE(outcome.allowed);
  EXPECT_FALSE(outcome.handler);
  EXPECT_EQ((std::vector<std::string>{"e:http://tests/x", "b:http://tests/x",
                                      "d:http://tests/x", "a:http://tests/x",
                                      "c:http://tests/x"}),
            journal_.Get());
}

// The content provider at order 1 matches although the URL carries a query and a fragment, because
// providers see the URL without them, as the journal entry shows. "late" at order 2 is never
// asked, and the empty MIME type is resolved from the .html extension.
TEST_F(ResourceManagerTest, TheFirstProviderThatAnswersEndsTheSearch) {
  AddScripted("pass", 0, "");
  manager_->AddContentProvider("http://tests/page.html", "<p>hi</p>", "", 1,
                               "");
  AddScripted("late", 2, "");
  Outcome outcome = Load(manager_, "http://tests/page.html?x=1#top");
  ASSERT_TRUE(outcome.handler);
  EXPECT_EQ("<p>hi</p>", outcome.body);
  EXPECT_EQ("text/html", outcome.mime_type);
  EXPECT_EQ(200, outcome.status);
  EXPECT_EQ((std::vector<std::string>{"pass:http://tests/page.html"}),
            journal_.Get());

  // Another URL passes the content provider by.
  outcome = Load(manager_, "http://tests/other.html");
  EXPECT_FALSE(outcome.handler);
  // The content provider matches only its own URL, so the search reaches the last provider.
  EXPECT_EQ("late:http://tests/other.html", journal_.Get().back());
}

// Removing "drop" deletes "two" and "three" at once, before any load; "one" and "four" stay, and
// providers with other identifiers are untouched.
TEST_F(ResourceManagerTest, RemoveProvidersTakesOnlyThatIdentifier) {
  AddScripted("one", 0, "keep");
  AddScripted("two", 1, "drop");
  AddScripted("three", 2, "drop");
  AddScripted("four", 3, "");
  manager_->RemoveProviders("drop");
  Load(manager_, "http://tests/r");
  EXPECT_EQ(
      (std::vector<std::string>{"two:deleted", "three:deleted",
                                "one:http://tests/r", "four:http://tests/r"}),
      journal_.Get());

  // With every provider gone, the manager again continues at once.
  manager_->RemoveAllProviders();
  Outcome outcome = Load(manager_, "http://tests/r");
  EXPECT_TRUE(outcome.answered_at_once);
}

// The holder returns true and keeps the request without answering, so it is held until something
// moves it on.
TEST_F(ResourceManagerTest, RemovingAProviderMovesItsHeldRequestOn) {
  scoped_refptr<CefResourceManager::Request> kept;
  AddScripted("holder", 0, "holder",
              [&](scoped_refptr<CefResourceManager::Request> request) {
                kept = request;  // and never answers
                return true;
              });
  manager_->AddContentProvider("http://tests/h", "next", "text/plain", 1, "");
  Outcome outcome;
  Signal done;
  CefRefPtr<CefRequestImpl> request = MakeRequest("http://tests/h");
  OnIo([&] {
    EXPECT_EQ(
        RV_CONTINUE_ASYNC,
        manager_->OnBeforeResourceLoad(
            nullptr, nullptr, request.get(),
            new RecordingCallback(manager_, request.get(), &outcome, &done)));
  });
  // A short wait that times out shows the request is still held.
  EXPECT_FALSE(done.Wait(100));
  // Removing the holder cancels its request, deletes it, and lets the next provider answer
  // instead.
  manager_->RemoveProviders("holder");
  ASSERT_TRUE(done.Wait());
  ASSERT_TRUE(outcome.handler);
  EXPECT_EQ((std::vector<std::string>{"holder:http://tests/h",
                                      "holder:canceled", "holder:deleted"}),
            journal_.Get());
  // A late answer from the removed provider changes nothing.
  kept->Continue(TextHandler("stale"));
  // Flushes the IO thread so that anything posted by the stale Continue has run before the check.
  OnIo([] {});
  OnIo([&] {
    // The handler was already handed out when the callback fired, and the stale answer does not
    // put another in place.
    EXPECT_FALSE(manager_->GetResourceHandler(nullptr, nullptr, request.get()));
  });
}

TEST_F(ResourceManagerTest, UrlFilterMapsWhatProvidersSeeNotTheRequest) {
  std::vector<std::string> seen_request_urls;
  std::vector<bool> had_filter;
  // The filter receives the full URL including "?q=1" and maps it to a URL that has a query and
  // fragment of its own.
  manager_->SetUrlFilter(
      CefResourceManager::UrlFilter([](const std::string& url) {
        // Sees the whole URL, query included.
        return url.find("?q=1") != std::string::npos
                   ? std::string("http://tests/mapped?z#y")
                   : url;
      }));
  AddScripted(
      "p", 0, "", [&](scoped_refptr<CefResourceManager::Request> request) {
        seen_request_urls.push_back(request->request()->GetURL().ToString());
        // |url_filter()| is non-null while a filter is set and null once it is reset, which
        // |had_filter| records per load.
        had_filter.push_back(!request->url_filter().is_null());
        return false;
      });
  Load(manager_, "http://tests/f?q=1");
  // What the providers see is mapped and has no query or fragment; the
  // request keeps the page's URL.
  EXPECT_EQ("p:http://tests/mapped", journal_.Get()[0]);
  EXPECT_EQ("http://tests/f?q=1", seen_request_urls[0]);

  // An empty UrlFilter removes the mapping; the URL is then only stripped of its fragment.
  manager_->SetUrlFilter(CefResourceManager::UrlFilter());
  Load(manager_, "http://tests/g#frag");
  EXPECT_EQ("p:http://tests/g", journal_.Get()[1]);
  EXPECT_EQ((std::vector<bool>{true, false}), had_filter);
}

// Answers from a thread of its own after a while.
ScriptedProvider::Script AnswerLater(
    std::function<void(scoped_refptr<CefResourceManager::Request>)> answer) {
  // Returns true so the provider keeps the request, then answers after 50 ms from a detached
  // thread; |request| is captured by value to keep it alive until then.
  return [answer](scoped_refptr<CefResourceManager::Request> request) {
    std::thread([answer, request] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      answer(request);
    }).detach();
    return true;
  };
}

// Each case answers the held request differently from another thread and checks the body served
// and whether the second provider was asked.
TEST_F(ResourceManagerTest, AnswersMayComeLaterFromAnotherThread) {
  struct Case {
    const char* name;
    std::function<void(scoped_refptr<CefResourceManager::Request>)> answer;
    bool next_asked;
    const char* body;
  };
  const Case cases[] = {
      {"handler",
       [](scoped_refptr<CefResourceManager::Request> r) {
         r->Continue(TextHandler("later"));
       },
       false, "later"},
      {"pass-on",
       [](scoped_refptr<CefResourceManager::Request> r) {
         // Continuing with no handler passes the request to the next provider, which then answers
         // with "fallback".
         r->Continue(nullptr);
       },
       true, "fallback"},
      {"stop", [](scoped_refptr<CefResourceManager::Request> r) { r->Stop(); },
       false, ""},
      {"answered-twice",
       [](scoped_refptr<CefResourceManager::Request> r) {
         // Only the first answer counts; the second Continue and the Stop are ignored.
         r->Continue(TextHandler("first"));
         r->Continue(TextHandler("second"));
         r->Stop();
       },
       false, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no providers and its own journal, so the journal sizes count only this
    // case's calls.
    manager_->RemoveAllProviders();
    Journal journal;
    manager_->AddProvider(
        new ScriptedProvider("async", &journal, AnswerLater(c.answer)), 0, "");
    manager_->AddProvider(
        new ScriptedProvider("next", &journal,
                             [](scoped_refptr<CefResourceManager::Request> r) {
                               r->Continue(TextHandler("fallback"));
                               return true;
                             }),
        1, "");
    Outcome outcome = Load(manager_, "http://tests/async");
    EXPECT_TRUE(outcome.allowed);
    EXPECT_EQ(c.body, outcome.body);
    // The size is read before removal, so the providers' deletion entries are not counted.
    EXPECT_EQ(c.next_asked ? 2u : 1u, journal.Get().size());
    manager_->RemoveAllProviders();
    // Lets the removal's work on the IO thread run while |journal|, which the deleted providers
    // write to, is still in scope.
    OnIo([] {});
  }
}

TEST_F(ResourceManagerTest, PassingWithoutTakingMakesLaterAnswersStale) {
  // A provider that answers yet returns false is passed by; its answer
  // must not override the next provider's.
  AddScripted("rude", 0, "", [](scoped_refptr<CefResourceManager::Request> r) {
    r->Continue(TextHandler("rude"));
    return false;
  });
  manager_->AddContentProvider("http://tests/s", "polite", "text/plain", 1, "");
  EXPECT_EQ("polite", Load(manager_, "http://tests/s").body);
}

// With no MIME type given, the default resolver maps the extension case-insensitively (.css,
// .PNG), and unknown or missing extensions fall back to text/html; a given MIME type always wins.
TEST_F(ResourceManagerTest, MimeTypesComeFromTheResolver) {
  manager_->AddContentProvider("http://tests/a.css", "x", "", 0, "");
  manager_->AddContentProvider("http://tests/b.PNG", "x", "", 0, "");
  manager_->AddContentProvider("http://tests/c.unknownext", "x", "", 0, "");
  manager_->AddContentProvider("http://tests/d", "x", "", 0, "");
  manager_->AddContentProvider("http://tests/e.css", "x", "text/x-given", 0,
                               "");
  EXPECT_EQ("text/css", Load(manager_, "http://tests/a.css").mime_type);
  EXPECT_EQ("image/png", Load(manager_, "http://tests/b.PNG").mime_type);
  EXPECT_EQ("text/html", Load(manager_, "http://tests/c.unknownext").mime_type);
  EXPECT_EQ("text/html", Load(manager_, "http://tests/d").mime_type);
  EXPECT_EQ("text/x-given", Load(manager_, "http://tests/e.css").mime_type);

  manager_->SetMimeTypeResolver(
      CefResourceManager::MimeTypeResolver([](const std::string& url) {
        return "application/x-" + url.substr(13);
      }));
  EXPECT_EQ("application/x-a.css",
            Load(manager_, "http://tests/a.css").mime_type);
  // A MIME type given to the content provider still overrides the custom resolver.
  EXPECT_EQ("text/x-given", Load(manager_, "http://tests/e.css").mime_type);
}

// The archive provider does not serve its archive: it logs an error containing "not supported" and
// the request reaches the content provider at order 1.
TEST_F(ResourceManagerTest, ArchivesAreRefusedWithAnErrorAndPassedOn) {
  LogCapture log;
  manager_->AddArchiveProvider("http://tests/zip/", "C:\\a.zip", "", 0, "");
  manager_->AddContentProvider("http://tests/zip/x.html", "after", "", 1, "");
  EXPECT_EQ("after", Load(manager_, "http://tests/zip/x.html").body);
  EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "not supported"));
}

TEST_F(ResourceManagerTest, DestroyingTheManagerCancelsHeldRequests) {
  AddScripted("holder", 0, "",
              [](scoped_refptr<CefResourceManager::Request>) { return true; });
  Outcome outcome;
  Signal done;
  CefRefPtr<CefRequestImpl> request = MakeRequest("http://tests/held");
  OnIo([&] {
    // As in the engine, the request's callback does not keep the manager.
    manager_->OnBeforeResourceLoad(
        nullptr, nullptr, request.get(),
        new RecordingCallback(nullptr, request.get(), &outcome, &done));
  });
  EXPECT_FALSE(done.Wait(100));
  // Dropping the last reference destroys the manager, which cancels the held request: the callback
  // sees Cancel, so |allowed| stays false, and the holder logs its cancel before its deletion.
  manager_ = nullptr;  // the last reference: destroyed on the IO thread
  ASSERT_TRUE(done.Wait());
  EXPECT_FALSE(outcome.allowed);
  EXPECT_EQ((std::vector<std::string>{"holder:http://tests/held",
                                      "holder:canceled", "holder:deleted"}),
            journal_.Get());
}

// A folder with files, removed again with the test.
class TempFolder {
 public:
  // The process id and a per-process counter keep folders from concurrent test runs and from one
  // run apart.
  TempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"resmgr_" +
            std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(counter_++);
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    // Files are removed first and directories in reverse creation order, because RemoveDirectoryW
    // only removes empty directories; only what was added through this class is removed.
    for (const std::wstring& file : files_)
      ::DeleteFileW(file.c_str());
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it)
      ::RemoveDirectoryW(it->c_str());
    ::RemoveDirectoryW(path_.c_str());
  }
  void AddDir(const std::wstring& relative) {
    dirs_.push_back(path_ + L"\\" + relative);
    ::CreateDirectoryW(dirs_.back().c_str(), nullptr);
  }
  void AddFile(const std::wstring& relative, const std::string& content) {
    files_.push_back(path_ + L"\\" + relative);
    HANDLE file = ::CreateFileW(files_.back().c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()),
                &written, nullptr);
    ::CloseHandle(file);
  }
  // The UTF-8 form is what AddDirectoryProvider takes as its folder path.
  std::string utf8() const { return CefString(path_).ToString(); }
  std::wstring path() const { return path_; }

 private:
  static int counter_;
  std::wstring path_;
  std::vector<std::wstring> dirs_;
  std::vector<std::wstring> files_;
};
int TempFolder::counter_ = 0;

// secret.txt lies in the folder above www, so any URL that reaches it proves the provider left its
// root.
TEST_F(ResourceManagerTest, DirectoryProviderServesFilesAndNeverLeavesIt) {
  TempFolder outside;
  outside.AddFile(L"secret.txt", "secret");
  outside.AddDir(L"www");
  outside.AddDir(L"www\\sub");
  outside.AddFile(L"www\\index.html", "<b>index</b>");
  outside.AddFile(L"www\\sub\\a b.css", "body{}");
  manager_->AddDirectoryProvider("http://tests/files", outside.utf8() + "\\www",
                                 0, "");
  AddScripted("fallback", 1, "");

  // The query is ignored when mapping to a file, and "%20" is decoded to the space in "a b.css".
  Outcome index = Load(manager_, "http://tests/files/index.html?v=2");
  EXPECT_EQ("<b>index</b>", index.body);
  EXPECT_EQ("text/html", index.mime_type);
  Outcome css = Load(manager_, "http://tests/files/sub/a%20b.css");
  EXPECT_EQ("body{}", css.body);
  EXPECT_EQ("text/css", css.mime_type);

  // Each of these either names a missing file or tries to leave the
  // folder; all reach the next provider with no handler.
  const char* refused[] = {
      "http://tests/files/missing.html",
      "http://tests/files/%2e%2e/secret.txt",
      "http://tests/files/%2E%2E%2Fsecret.txt",
      "http://tests/files/..%5csecret.txt",
      "http://tests/files/sub/%2e%2e/%2e%2e/secret.txt",
      "http://tests/files/%5c%5cserver%5cshare",
      "http://tests/files/C:%5cwindows%5cwin.ini",
      "http://tests/files/",
      "http://tests/files/sub",
      "http://tests/files/index.html%00.txt",
      "http://tests/filesX/index.html",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    Outcome outcome = Load(manager_, url);
    EXPECT_FALSE(outcome.handler);
    EXPECT_TRUE(outcome.allowed);
    // The fallback's journal entry shows each refused request was passed on with its URL
    // unchanged.
    EXPECT_EQ(std::string("fallback:") + url, journal_.Get().back());
  }
}

}  // namespace
