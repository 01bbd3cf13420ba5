// Preferences of a request context in real pages: set before a page opens
// and while it shows, kept in the context's cache folder for the next
// context of that folder.

#include <windows.h>

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_request_context.h"

namespace enginetest {
namespace {

const char kPage[] =
    "<!DOCTYPE html><html><body><p id=t>text</p><pre id=m>mono</pre>"
    "<script>document.title = 'scripts ran';</script></body></html>";

std::string TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string folder =
      std::string(base) + "kovrel_prefs_" + std::to_string(GetTickCount());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

CefRefPtr<CefValue> Int(int value) {
  CefRefPtr<CefValue> v = CefValue::Create();
  v->SetInt(value);
  return v;
}

CefRefPtr<CefBrowser> OpenIn(CefRefPtr<RecordingClient> client,
                             CefRefPtr<CefRequestContext> context) {
  CefWindowInfo windowless;
  CefBrowserSettings settings;
  if (!CefBrowserHost::CreateBrowser(windowless, client.get(),
                                     "kovrel://test.page/prefs.html", settings,
                                     nullptr, context) ||
      client->WaitFor("OnAfterCreated").empty() ||
      client->WaitFor("OnLoadEnd main").empty()) {
    return nullptr;
  }
  return client->browser();
}

TEST(PreferencesEngineTest, FontSizesAndScriptsFollowTheContextsPreferences) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/prefs.html", "text/html", kPage);
  const std::string folder = TempFolder();
  CefRequestContextSettings settings;
  settings.cache_path = folder;
  CefRefPtr<CefRequestContext> context =
      CefRequestContext::CreateContext(settings, nullptr);
  ASSERT_TRUE(context);

  CefString error;
  ASSERT_TRUE(context->SetPreference("webkit.webprefs.default_font_size",
                                     Int(24), error));
  EXPECT_FALSE(context->SetPreference("webkit.webprefs.default_font_size",
                                      CefValue::Create(), error));
  EXPECT_NE("", error.ToString());

  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = OpenIn(client, context);
  ASSERT_TRUE(browser);
  EXPECT_EQ("24px", Evaluate(browser,
                             "getComputedStyle(document.getElementById('t'))"
                             ".fontSize"));
  EXPECT_EQ("scripts ran", Evaluate(browser, "document.title"));

  // A change reaches the page that shows already.
  ASSERT_TRUE(context->SetPreference("webkit.webprefs.default_font_size",
                                     Int(30), error));
  std::string size;
  for (int i = 0; i < 50 && size != "30px"; ++i) {
    size = Evaluate(browser,
                    "getComputedStyle(document.getElementById('t')).fontSize");
    if (size != "30px")
      Sleep(100);
  }
  EXPECT_EQ("30px", size);
  CloseTestBrowser(client);

  // Scripts off: the next page's own script does not run.
  CefRefPtr<CefValue> off = CefValue::Create();
  off->SetBool(false);
  ASSERT_TRUE(
      context->SetPreference("webkit.webprefs.javascript_enabled", off, error));
  CefRefPtr<RecordingClient> second = new RecordingClient();
  ASSERT_TRUE(OpenIn(second, context));
  EXPECT_FALSE(second->Has("OnTitleChange scripts ran"));
  CloseTestBrowser(second);

  // The values are in the cache folder for whoever opens it next.
  const std::string file = folder + "\\framework_preferences.json";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
}

// What a context with a cache folder was told is there again for the next
// context of that folder after the framework has ended and started anew, and
// it takes effect in that context's pages.
TEST(PreferencesEngineTest, APreferenceOutlivesAFrameworkRestart) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/prefs.html", "text/html", kPage);
  const std::string folder = TempFolder();
  CefRequestContextSettings settings;
  settings.cache_path = folder;
  {
    CefRefPtr<CefRequestContext> context =
        CefRequestContext::CreateContext(settings, nullptr);
    ASSERT_TRUE(context);
    CefString error;
    ASSERT_TRUE(context->SetPreference("webkit.webprefs.default_font_size",
                                       Int(22), error));
  }

  StopFramework();
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/prefs.html", "text/html", kPage);
  CefRefPtr<CefRequestContext> again =
      CefRequestContext::CreateContext(settings, nullptr);
  ASSERT_TRUE(again);
  CefRefPtr<CefValue> kept =
      again->GetPreference("webkit.webprefs.default_font_size");
  ASSERT_TRUE(kept);
  EXPECT_EQ(22, kept->GetInt());
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = OpenIn(client, again);
  ASSERT_TRUE(browser);
  EXPECT_EQ("22px", Evaluate(browser,
                             "getComputedStyle(document.getElementById('t'))"
                             ".fontSize"));
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
