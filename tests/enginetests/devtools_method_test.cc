// Protocol methods the application sends through ExecuteDevToolsMethod reach
// the page as they stand.

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_values.h"

namespace enginetest {
namespace {

// Parameters for Network.emulateNetworkConditions. Only offline changes between calls; latency and
// both throughputs stay zero.
CefRefPtr<CefDictionaryValue> NetworkConditions(bool offline) {
  CefRefPtr<CefDictionaryValue> params = CefDictionaryValue::Create();
  params->SetBool("offline", offline);
  params->SetDouble("latency", 0);
  params->SetDouble("downloadThroughput", 0);
  params->SetDouble("uploadThroughput", 0);
  return params;
}

// navigator.onLine once it has settled on |expected|, or its last value.
std::string OnLineBecomes(CefRefPtr<CefBrowser> browser,
                          const std::string& expected) {
  std::string value;
  // Reads at most 30 times and sleeps 100 ms only after a mismatch, so a failure takes about three
  // seconds. The last value read is returned, so a failing expectation shows what the page
  // reported.
  for (int i = 0; i < 30 && value != expected; ++i) {
    value = Evaluate(browser, "navigator.onLine");
    if (value != expected)
      Sleep(100);
  }
  return value;
}

TEST(DevToolsMethodTest, OfflineEmulationMakesThePageSeeNoNetwork) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<RecordingClient> client = new RecordingClient();
  SetTestPage("/net.html", "text/html",
              "<html><body><script>addEventListener('offline', () => "
              "console.log('went offline'));</script></body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/net.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadEnd main 200"));
  ASSERT_EQ("true", Evaluate(browser, "navigator.onLine"));

  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // Passing id 0 leaves the id to the framework; any nonzero return means the message was sent.
  EXPECT_NE(0,
            host->ExecuteDevToolsMethod(0, "Network.emulateNetworkConditions",
                                        NetworkConditions(true)));
  EXPECT_EQ("false", OnLineBecomes(browser, "false"));
  EXPECT_NE("", client->WaitFor("OnConsoleMessage 2 went offline"));

  // A given message id is the one returned.
  EXPECT_EQ(77,
            host->ExecuteDevToolsMethod(77, "Network.emulateNetworkConditions",
                                        NetworkConditions(false)));
  EXPECT_EQ("true", OnLineBecomes(browser, "true"));

  // Nothing to send: refused.
  EXPECT_EQ(0, host->ExecuteDevToolsMethod(0, "", nullptr));
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
