/*
 * Tests ClientRenderDelegate against a FakeFramework whose lambdas replace the delegate's
 * crash-key and message-router hooks and record each call. OnWebKitInitialized sets the crash
 * keys, only when crash reporting is enabled, and creates the single message router. Later
 * context, process-message and focus callbacks are then checked for whether they reach that router
 * or the frame. A parameterized table moves focus through sequences of nodes and checks which
 * FocusedNodeChanged messages the main frame sends to the browser process.
 */
#include "tests/kovrel/renderer/client_render_delegate.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"
#include "tests/unittests/kovrel/renderer_test_fakes.h"

namespace client {
namespace {

// Stands in for the framework's crash-key functions and message router.
struct FakeFramework {
  // Each lambda captures this, so the FakeFramework must outlive any delegate built from these
  // calls. Every create_message_router call returns the same router, which lets tests inspect what
  // the delegate did with it.
  ClientRenderDelegate::FrameworkCalls Calls() {
    ClientRenderDelegate::FrameworkCalls calls;
    calls.crash_reporting_enabled = [this] { return crash_reporting; };
    calls.set_crash_key_value = [this](const std::string& key,
                                       const std::string& value) {
      crash_keys.emplace_back(key, value);
    };
    // Records the query and cancel function names of each router the delegate asks for, as one
    // pair per call.
    calls.create_message_router = [this](const CefMessageRouterConfig& config) {
      router_configs.emplace_back(config.js_query_function.ToString(),
                                  config.js_cancel_function.ToString());
      return router;
    };
    return calls;
  }

  // Off by default, so tests that do not set it expect no crash keys at all.
  bool crash_reporting = false;
  std::vector<std::pair<std::string, std::string>> crash_keys;
  std::vector<std::pair<std::string, std::string>> router_configs;
  CefRefPtr<fakes::FakeMessageRouter> router = new fakes::FakeMessageRouter();
};

// EXPECT_EQ compares the vectors element by element, so both the order and the count of these six
// keys are checked.
const std::vector<std::pair<std::string, std::string>> kRendererCrashKeys = {
    {"testkey_small1", "value1_small_renderer"},
    {"testkey_small2", "value2_small_renderer"},
    {"testkey_medium1", "value1_medium_renderer"},
    {"testkey_medium2", "value2_medium_renderer"},
    {"testkey_large1", "value1_large_renderer"},
    {"testkey_large2", "value2_large_renderer"},
};

const std::vector<std::pair<std::string, std::string>> kDefaultRouter = {
    {"cefQuery", "cefQueryCancel"}};

TEST(ClientRenderDelegateTest, SetsCrashKeysAndInstallsTheQueryChannel) {
  FakeFramework framework;
  framework.crash_reporting = true;
  CefRefPtr<ClientRenderDelegate> delegate =
      new ClientRenderDelegate(framework.Calls());

  // The delegate is given no app object here and must still set keys and create the router.
  delegate->OnWebKitInitialized(nullptr);

  EXPECT_EQ(kRendererCrashKeys, framework.crash_keys);
  EXPECT_EQ(kDefaultRouter, framework.router_configs);
}

TEST(ClientRenderDelegateTest, NoCrashKeysWhenReportingIsOffButQueriesWork) {
  FakeFramework framework;
  CefRefPtr<ClientRenderDelegate> delegate =
      new ClientRenderDelegate(framework.Calls());

  delegate->OnWebKitInitialized(nullptr);

  EXPECT_TRUE(framework.crash_keys.empty());
  EXPECT_EQ(kDefaultRouter, framework.router_configs);
}

class ClientRenderDelegateRouterTest : public testing::Test {
 protected:
  // framework_ is declared first, so it exists before Calls() is taken for delegate_, and it is
  // destroyed after the fixture drops delegate_.
  ClientRenderDelegateRouterTest()
      : delegate_(new ClientRenderDelegate(framework_.Calls())),
        browser_(new fakes::FakeBrowser(1, "kovrel://index.html")),
        context_(new fakes::FakeV8Context(nullptr)) {}

  FakeFramework framework_;
  CefRefPtr<ClientRenderDelegate> delegate_;
  CefRefPtr<fakes::FakeBrowser> browser_;
  CefRefPtr<CefV8Context> context_;
};

TEST_F(ClientRenderDelegateRouterTest, ContextsGoToTheRouter) {
  delegate_->OnWebKitInitialized(nullptr);
  CefRefPtr<CefFrame> frame = browser_->main_frame.get();

  delegate_->OnContextCreated(nullptr, browser_.get(), frame, context_);
  delegate_->OnContextReleased(nullptr, browser_.get(), frame, context_);

  // Creation and release each pass through the same context, and the router sees the frame once
  // for each, giving {frame, frame}.
  ASSERT_EQ(1u, framework_.router->created.size());
  EXPECT_EQ(context_.get(), framework_.router->created[0].get());
  ASSERT_EQ(1u, framework_.router->released.size());
  EXPECT_EQ(context_.get(), framework_.router->released[0].get());
  EXPECT_EQ((std::vector<CefRefPtr<CefFrame>>{frame, frame}),
            framework_.router->frames);
}

TEST_F(ClientRenderDelegateRouterTest, MessagesAreTheRoutersAnswer) {
  delegate_->OnWebKitInitialized(nullptr);
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create("cefQueryMsg");

  // The delegate returns whatever the router answers. The router starts out refusing and then
  // accepts, and it records both messages, so the second entry is this message.
  EXPECT_FALSE(delegate_->OnProcessMessageReceived(nullptr, browser_.get(),
                                                   browser_->main_frame.get(),
                                                   PID_BROWSER, message));
  framework_.router->takes_messages = true;
  EXPECT_TRUE(delegate_->OnProcessMessageReceived(nullptr, browser_.get(),
                                                  browser_->main_frame.get(),
                                                  PID_BROWSER, message));

  ASSERT_EQ(2u, framework_.router->messages.size());
  EXPECT_EQ(message.get(), framework_.router->messages[1].get());
}

TEST_F(ClientRenderDelegateRouterTest, NothingReachesARouterNotYetMade) {
  // Callbacks before the script engine is ready are dropped, not a crash.
  delegate_->OnContextCreated(nullptr, browser_.get(),
                              browser_->main_frame.get(), context_);
  // OnWebKitInitialized has not run, so no router exists yet. The message is reported as
  // unhandled.
  EXPECT_FALSE(delegate_->OnProcessMessageReceived(
      nullptr, browser_.get(), browser_->main_frame.get(), PID_BROWSER,
      CefProcessMessage::Create("cefQueryMsg")));
  EXPECT_TRUE(framework_.router->created.empty());
  EXPECT_TRUE(framework_.router->messages.empty());
}

// Focus moves through a sequence of nodes ('t' text field, 'b' button,
// '-' no node); the browser process hears only of changes of editability.
struct FocusCase {
  // One character per focus move: 't' is an editable node, 'b' a non-editable node, '-' no node.
  const char* moves;
  // The bool argument of each FocusedNodeChanged message, in the order the messages were sent.
  std::vector<bool> sent;
};

class FocusTest : public testing::TestWithParam<FocusCase> {};

TEST_P(FocusTest, ReportsOnlyChangesOfEditability) {
  FakeFramework framework;
  CefRefPtr<ClientRenderDelegate> delegate =
      new ClientRenderDelegate(framework.Calls());
  CefRefPtr<fakes::FakeBrowser> browser =
      new fakes::FakeBrowser(1, "kovrel://index.html");
  CefRefPtr<fakes::FakeFrame> frame = browser->main_frame;
  delegate->OnWebKitInitialized(nullptr);

  for (const char* move = GetParam().moves; *move; ++move) {
    CefRefPtr<CefDOMNode> node;
    // '-' leaves node null, which the delegate treats as a move to no editable node.
    if (*move != '-')
      node = new fakes::FakeDomNode(*move == 't');
    delegate->OnFocusedNodeChanged(nullptr, browser.get(), frame.get(), node);
  }

  std::vector<bool> sent;
  // Each message must be named ClientRenderer.FocusedNodeChanged, go to PID_BROWSER, and carry
  // exactly one bool.
  for (size_t i = 0; i < frame->sent.size(); ++i) {
    CefRefPtr<CefProcessMessage> message = frame->sent[i];
    EXPECT_EQ("ClientRenderer.FocusedNodeChanged",
              message->GetName().ToString());
    EXPECT_EQ(PID_BROWSER, frame->sent_to[i]);
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    ASSERT_EQ(1u, arguments->GetSize());
    EXPECT_EQ(VTYPE_BOOL, arguments->GetType(0));
    sent.push_back(arguments->GetBool(0));
  }
  EXPECT_EQ(GetParam().sent, sent) << GetParam().moves;
  // The query channel never sees these.
  EXPECT_TRUE(framework.router->messages.empty());
}

// Only changes are sent, starting from not editable. For "bbtbt", the first two 'b' moves send
// nothing, 't' sends true, 'b' sends false and the last 't' sends true, giving {true, false,
// true}. "b" and "-" send nothing, and "tt" sends true once.
INSTANTIATE_TEST_SUITE_P(
    Table,
    FocusTest,
    testing::Values(FocusCase{"t", {true}},
                    FocusCase{"tt", {true}},
                    FocusCase{"ttb", {true, false}},
                    FocusCase{"b", {}},
                    FocusCase{"-", {}},
                    FocusCase{"t-", {true, false}},
                    FocusCase{"bbtbt", {true, false, true}},
                    FocusCase{"t-b-t", {true, false, true}}));

TEST(ClientRenderDelegateFocusTest, FocusOutsideAnyFrameWaitsForTheNextFrame) {
  FakeFramework framework;
  CefRefPtr<ClientRenderDelegate> delegate =
      new ClientRenderDelegate(framework.Calls());
  CefRefPtr<fakes::FakeBrowser> browser =
      new fakes::FakeBrowser(1, "kovrel://index.html");
  CefRefPtr<fakes::FakeFrame> frame = browser->main_frame;

  // A null frame means no message can be sent. The state stays not editable, so the next editable
  // focus in a real frame is still a change and sends true.
  delegate->OnFocusedNodeChanged(nullptr, browser.get(), nullptr,
                                 new fakes::FakeDomNode(true));
  EXPECT_TRUE(frame->sent.empty());
  // Nothing was reported, so the browser process still has to hear it.
  delegate->OnFocusedNodeChanged(nullptr, browser.get(), frame.get(),
                                 new fakes::FakeDomNode(true));
  ASSERT_EQ(1u, frame->sent.size());
  EXPECT_TRUE(frame->sent[0]->GetArgumentList()->GetBool(0));
}

}  // namespace
}  // namespace client
