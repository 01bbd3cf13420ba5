// Unpacked extensions: one made by the test loads into the browser process,
// its page runs in a browser, and it unloads; folders that hold no usable
// extension fail with a reason.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_extension.h"
#include "include/cef_extension_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// Turns each of the three extension callbacks into a queued event string tagged with the thread it
// ran on, and keeps the latest extension it was handed; a test pops events with Next in arrival
// order, e.g. "loaded on UI" or "failed <code> on UI".
class RecordingExtensionHandler : public CefExtensionHandler {
 public:
  void OnExtensionLoadFailed(cef_errorcode_t result) override {
    // A failure carries no extension, so extension_ keeps whatever an earlier load stored.
    Note("failed " + std::to_string(result), nullptr);
  }
  void OnExtensionLoaded(CefRefPtr<CefExtension> extension) override {
    Note("loaded", extension);
  }
  void OnExtensionUnloaded(CefRefPtr<CefExtension> extension) override {
    Note("unloaded", extension);
  }

  // The next event (with "on UI" or "off UI" after it); "" on timeout.
  std::string Next(int timeout_ms = 30000) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers an event noted before the wait began and spurious wakeups; wait_for
    // returns false only if the queue is still empty when the timeout ends.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [this] { return !events_.empty(); })) {
      return std::string();
    }
    // Oldest first, so a test sees callbacks in the order they were noted.
    std::string event = events_.front();
    events_.erase(events_.begin());
    return event;
  }
  CefRefPtr<CefExtension> extension() {
    std::lock_guard<std::mutex> lock(mutex_);
    return extension_;
  }

 private:
  void Note(const std::string& what, CefRefPtr<CefExtension> extension) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The tag is computed inside the callback, so it tells the thread the framework called on, not
    // the waiting test's thread.
    events_.push_back(what + (CefCurrentlyOn(TID_UI) ? " on UI" : " off UI"));
    if (extension)
      extension_ = extension;
    changed_.notify_all();
  }

  // Guards events_ and extension_; changed_ is signalled after every Note.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  CefRefPtr<CefExtension> extension_;
  IMPLEMENT_REFCOUNTING(RecordingExtensionHandler);
};

// A fresh folder under the temporary folder with |files| (name, text).
std::wstring MakeFolder(
    const std::wstring& name,
    const std::vector<std::pair<std::wstring, std::string>>& files) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id makes the name differ between runs, e.g. "kovrel_bad_json" with pid 4242 gives
  // "<temp>kovrel_bad_json4242"; a failing CreateDirectoryW is not checked, and files that cannot
  // be opened are skipped.
  std::wstring folder =
      std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const auto& file : files) {
    FILE* f = _wfopen((folder + L"\\" + file.first).c_str(), L"wb");
    if (f) {
      fwrite(file.second.data(), 1, file.second.size(), f);
      fclose(f);
    }
  }
  return folder;
}

// Loads an extension written to a temporary folder into the global context, checks what the
// framework reports about it, opens its popup page in a browser, then unloads it and checks that
// the page no longer runs.
TEST(ExtensionsTest, UnpackedExtensionLoadsShowsItsPageAndUnloads) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  const std::wstring folder = MakeFolder(
      L"kovrel_test_extension",
      {{L"manifest.json",
        R"({"manifest_version": 3, "name": "Kovrel test extension",
            "version": "1.0", "action": {"default_popup": "popup.html"}})"},
       {L"popup.html",
        "<html><body><p>popup</p><script src=popup.js></script></body>"
        "</html>"},
       {L"popup.js",
        "console.log('extension page runs as ' + chrome.runtime.id);"}});

  CefRefPtr<CefRequestContext> context = CefRequestContext::GetGlobalContext();
  CefRefPtr<RecordingExtensionHandler> handler =
      new RecordingExtensionHandler();
  // The result comes back through the handler rather than the call, so the test waits on Next
  // before reading extension().
  context->LoadExtension(folder, nullptr, handler.get());
  ASSERT_EQ("loaded on UI", handler->Next());
  CefRefPtr<CefExtension> extension = handler->extension();
  ASSERT_TRUE(extension);
  const std::string id = extension->GetIdentifier();
  // Chromium's identifiers: 32 letters a to p.
  ASSERT_EQ(32u, id.size());
  // npos means every character lies in a to p.
  EXPECT_EQ(std::string::npos, id.find_first_not_of("abcdefghijklmnop"));
  EXPECT_EQ(folder, extension->GetPath().ToWString());
  ASSERT_TRUE(extension->GetManifest());
  EXPECT_EQ("Kovrel test extension",
            extension->GetManifest()->GetString("name").ToString());
  EXPECT_TRUE(extension->GetLoaderContext()->IsSame(context));
  EXPECT_TRUE(extension->IsLoaded());
  EXPECT_TRUE(context->DidLoadExtension(id));
  EXPECT_TRUE(context->HasExtension(id));
  EXPECT_TRUE(context->GetExtension(id)->IsSame(extension));
  std::vector<CefString> ids;
  context->GetExtensions(ids);
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), CefString(id)));

  // Its page runs in a browser, with the extension's own script and API.
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "chrome-extension://" + id + "/popup.html");
  ASSERT_TRUE(browser);
  // WaitFor gives "" on timeout; the expected line ends with the id, so it shows chrome.runtime.id
  // inside the page equals the identifier the loader reported.
  EXPECT_NE("",
            client->WaitFor("OnConsoleMessage 2 extension page runs as " + id));
  ASSERT_TRUE(browser->GetHost()->GetExtension());
  EXPECT_TRUE(browser->GetHost()->GetExtension()->IsSame(extension));
  CloseTestBrowser(client);

  extension->Unload();
  EXPECT_EQ("unloaded on UI", handler->Next());
  EXPECT_FALSE(extension->IsLoaded());
  EXPECT_FALSE(context->HasExtension(id));
  EXPECT_FALSE(context->GetExtension(id));
  // Gone from the browser process too: its page no longer loads.
  CefRefPtr<RecordingClient> after = new RecordingClient();
  ASSERT_TRUE(
      CreateTestBrowser(after, "chrome-extension://" + id + "/popup.html"));
  // Here absence is the expected outcome, so the wait is cut to three seconds and "" means no such
  // console line arrived.
  EXPECT_EQ("", after->WaitFor("OnConsoleMessage 2 extension page runs", 3000));
  CloseTestBrowser(after);
}

TEST(ExtensionsTest, FoldersWithoutAUsableExtensionFail) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  struct Case {
    const wchar_t* name;
    std::vector<std::pair<std::wstring, std::string>> files;
    std::string expected;
  } cases[] = {
      {L"kovrel_no_manifest",
       {{L"popup.html", "<p>x</p>"}},
       "failed " + std::to_string(ERR_FILE_NOT_FOUND) + " on UI"},
      {L"kovrel_bad_json",
       {{L"manifest.json", "{not json"}},
       "failed " + std::to_string(ERR_FILE_NOT_FOUND) + " on UI"},
      // Read here, refused by Chromium: no name, no version.
      {L"kovrel_refused",
       {{L"manifest.json", R"({"manifest_version": 3})"}},
       "failed " + std::to_string(ERR_FAILED) + " on UI"},
  };
  // Each case gets its own handler, so an event from one case cannot answer the next.
  for (const Case& c : cases) {
    CefRefPtr<RecordingExtensionHandler> handler =
        new RecordingExtensionHandler();
    CefRequestContext::GetGlobalContext()->LoadExtension(
        MakeFolder(c.name, c.files), nullptr, handler.get());
    EXPECT_EQ(c.expected, handler->Next())
        << std::string(c.name, c.name + wcslen(c.name));
  }
}

}  // namespace
}  // namespace enginetest
