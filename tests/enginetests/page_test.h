// A test fixture for tests against one page: a browser of the test's client
// opened on a test page, closed after the test, and what the client recorded
// shown when the test fails.

#ifndef KOVREL_TESTS_ENGINETESTS_PAGE_TEST_H_
#define KOVREL_TESTS_ENGINETESTS_PAGE_TEST_H_

#include <cstdio>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"

namespace enginetest {

// |Client| is a RecordingClient.
template <class Client>
class PageTest : public ::testing::Test {
 protected:
  // Makes |client| client_ and opens |url| in a browser of it, browser_;
  // returns once the page has loaded.
  void OpenPage(CefRefPtr<Client> client, const std::string& url) {
    client_ = client;
    browser_ = CreateTestBrowser(client_.get(), url);
    ASSERT_TRUE(browser_);
    ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));
  }

  // The callbacks that came, or did not, most often tell why a test failed.
  void TearDown() override {
    if (HasFailure()) {
      for (const std::string& line : client_->Lines())
        printf("  recorded: %s\n", line.c_str());
    }
    CloseTestBrowser(client_.get());
    browser_ = nullptr;
  }

  // The value of |expression| in the page as a string, or "threw <message>"
  // when it throws.
  std::string Eval(const std::string& expression) {
    return Evaluate(browser_, "(() => { try { return String(" + expression +
                                  "); } catch (e) { return 'threw ' + "
                                  "e.message; } })()");
  }

  CefRefPtr<Client> client_;
  CefRefPtr<CefBrowser> browser_;
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_PAGE_TEST_H_
