/*
 * Tests check how ClientAppRenderer fans renderer callbacks out to its delegate set.
 * RecordingDelegate appends one Call per callback to a vector shared with the test, holding its
 * own address, the app and the object arguments. The fixture builds three such delegates, plus a
 * fake browser, frame, V8 context, DOM node, dictionary and message. Expected call lists are built
 * in address order, because that order, not insertion order, decides which delegate runs first.
 * Notifications must reach every delegate, while GetLoadHandler and OnProcessMessageReceived stop
 * at the first delegate that answers.
 */
#include "tests/kovrel/renderer/client_app_renderer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_load_handler.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"
#include "tests/unittests/kovrel/renderer_test_fakes.h"

namespace client {
namespace {

// One delegate operation as a delegate saw it: the application object and
// the object arguments, by address.
struct Call {
  const void* delegate;
  std::string operation;
  const void* app;
  std::vector<const void*> arguments;

  // Compares by address only; an argument recorded as null matches an expected null.
  bool operator==(const Call& other) const {
    return delegate == other.delegate && operation == other.operation &&
           app == other.app && arguments == other.arguments;
  }
};

// Lets gtest print a Call when an EXPECT_EQ on call lists fails.
std::ostream& operator<<(std::ostream& out, const Call& call) {
  out << call.operation << " on " << call.delegate << " (app " << call.app
      << ",";
  for (const void* argument : call.arguments)
    out << " " << argument;
  return out << ")";
}

// A bare handler whose only role is to be a distinct object that GetLoadHandler can return.
class LoadHandler : public CefLoadHandler {
  IMPLEMENT_REFCOUNTING(LoadHandler);
};

class RecordingDelegate : public ClientAppRenderer::Delegate {
 public:
  explicit RecordingDelegate(std::vector<Call>* calls) : calls_(calls) {}

  // What GetLoadHandler returns; null by default, meaning this delegate has none.
  CefRefPtr<CefLoadHandler> load_handler;
  // What OnProcessMessageReceived returns, so a test can choose which delegates take a message.
  bool takes_messages = false;

  void OnWebKitInitialized(CefRefPtr<ClientAppRenderer> app) override {
    Record("OnWebKitInitialized", app, {});
  }
  void OnBrowserCreated(CefRefPtr<ClientAppRenderer> app,
                        CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefDictionaryValue> extra_info) override {
    Record("OnBrowserCreated", app, {browser.get(), extra_info.get()});
  }
  void OnBrowserDestroyed(CefRefPtr<ClientAppRenderer> app,
                          CefRefPtr<CefBrowser> browser) override {
    Record("OnBrowserDestroyed", app, {browser.get()});
  }
  CefRefPtr<CefLoadHandler> GetLoadHandler(
      CefRefPtr<ClientAppRenderer> app) override {
    Record("GetLoadHandler", app, {});
    return load_handler;
  }
  void OnContextCreated(CefRefPtr<ClientAppRenderer> app,
                        CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    Record("OnContextCreated", app,
           {browser.get(), frame.get(), context.get()});
  }
  void OnContextReleased(CefRefPtr<ClientAppRenderer> app,
                         CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    Record("OnContextReleased", app,
           {browser.get(), frame.get(), context.get()});
  }
  void OnUncaughtException(CefRefPtr<ClientAppRenderer> app,
                           CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context,
                           CefRefPtr<CefV8Exception> exception,
                           CefRefPtr<CefV8StackTrace> stack_trace) override {
    Record("OnUncaughtException", app,
           {browser.get(), frame.get(), context.get(), exception.get(),
            stack_trace.get()});
  }
  void OnFocusedNodeChanged(CefRefPtr<ClientAppRenderer> app,
                            CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override {
    Record("OnFocusedNodeChanged", app,
           {browser.get(), frame.get(), node.get()});
  }
  bool OnProcessMessageReceived(CefRefPtr<ClientAppRenderer> app,
                                CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    Record("OnProcessMessageReceived", app,
           {browser.get(), frame.get(), message.get()});
    // Every message in these tests comes from the browser process.
    EXPECT_EQ(PID_BROWSER, source_process);
    // Returned after recording, so the call is counted whether or not the delegate takes the
    // message.
    return takes_messages;
  }

 private:
  void Record(const std::string& operation,
              CefRefPtr<ClientAppRenderer> app,
              std::vector<const void*> arguments) {
    // The address is taken through the Delegate base, the same pointer the set holds, so recorded
    // and expected calls compare equal.
    calls_->push_back(Call{static_cast<ClientAppRenderer::Delegate*>(this),
                           operation, app.get(), std::move(arguments)});
  }

  // Not owned: points at the fixture's or test's vector, which must outlive every call.
  std::vector<Call>* calls_;
  IMPLEMENT_REFCOUNTING(RecordingDelegate);
};

class ClientAppRendererTest : public testing::Test {
 protected:
  // Members are initialized in declaration order, and frame_ reads browser_'s main frame, so
  // browser_ must stay declared before frame_.
  ClientAppRendererTest()
      : browser_(new fakes::FakeBrowser(1, "kovrel://index.html")),
        frame_(browser_->main_frame),
        context_(new fakes::FakeV8Context(nullptr)),
        node_(new fakes::FakeDomNode(true)),
        extra_info_(CefDictionaryValue::Create()),
        message_(CefProcessMessage::Create("Test.Message")) {
    ClientAppRenderer::DelegateSet set;
    // Allocated one after another, so insertion order is likely address
    // order too; inserting them backwards keeps the two apart.
    for (int i = 0; i < 3; ++i)
      delegates_.push_back(new RecordingDelegate(&calls_));
    for (auto it = delegates_.rbegin(); it != delegates_.rend(); ++it)
      set.insert(it->get());
    app_ = new ClientAppRenderer(set);

    // The order the application must visit them in.
    std::sort(delegates_.begin(), delegates_.end(),
              [](const CefRefPtr<RecordingDelegate>& a,
                 const CefRefPtr<RecordingDelegate>& b) {
                // std::less gives a total order on pointers, the address order the app visits, so
                // delegates_[0] is the first delegate called.
                return std::less<ClientAppRenderer::Delegate*>()(a.get(),
                                                                 b.get());
              });
  }

  // The calls expected when the first |count| delegates in address order
  // see |operation| with |arguments|.
  std::vector<Call> InOrder(size_t count,
                            const std::string& operation,
                            std::vector<const void*> arguments) {
    // For example, InOrder(2, "GetLoadHandler", {}) gives two calls, for delegates_[0] and
    // delegates_[1], each with app_ and no arguments.
    std::vector<Call> expected;
    for (size_t i = 0; i < count; ++i) {
      expected.push_back(
          Call{static_cast<ClientAppRenderer::Delegate*>(delegates_[i].get()),
               operation, app_.get(), arguments});
    }
    return expected;
  }

  // Declared before delegates_ and app_, so it is destroyed after them, since each delegate keeps
  // a pointer to it.
  std::vector<Call> calls_;
  std::vector<CefRefPtr<RecordingDelegate>> delegates_;
  CefRefPtr<ClientAppRenderer> app_;
  CefRefPtr<fakes::FakeBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  CefRefPtr<CefV8Context> context_;
  CefRefPtr<CefDOMNode> node_;
  CefRefPtr<CefDictionaryValue> extra_info_;
  CefRefPtr<CefProcessMessage> message_;
};

TEST_F(ClientAppRendererTest, NotificationsReachEveryDelegateInAddressOrder) {
  struct Case {
    std::string operation;
    std::function<void()> notify;
    std::vector<const void*> arguments;
  };
  // A CefBrowser reference to the fake, captured by the lambdas below.
  CefRefPtr<CefBrowser> browser = browser_.get();
  const std::vector<Case> cases = {
      {"OnWebKitInitialized", [&] { app_->OnWebKitInitialized(); }, {}},
      {"OnBrowserCreated",
       [&] { app_->OnBrowserCreated(browser, extra_info_); },
       {browser.get(), extra_info_.get()}},
      {"OnBrowserDestroyed",
       [&] { app_->OnBrowserDestroyed(browser); },
       {browser.get()}},
      {"OnContextCreated",
       [&] { app_->OnContextCreated(browser, frame_, context_); },
       {browser.get(), frame_.get(), context_.get()}},
      {"OnContextReleased",
       [&] { app_->OnContextReleased(browser, frame_, context_); },
       {browser.get(), frame_.get(), context_.get()}},
      {"OnUncaughtException",
       [&] {
         // The null exception and stack trace are passed on as they are and recorded as null
         // arguments.
         app_->OnUncaughtException(browser, frame_, context_, nullptr, nullptr);
       },
       {browser.get(), frame_.get(), context_.get(), nullptr, nullptr}},
      {"OnFocusedNodeChanged",
       [&] { app_->OnFocusedNodeChanged(browser, frame_, node_); },
       {browser.get(), frame_.get(), node_.get()}},
  };
  for (const Case& c : cases) {
    // Cleared per case, so each comparison sees only the calls of one notification.
    calls_.clear();
    c.notify();
    EXPECT_EQ(InOrder(3, c.operation, c.arguments), calls_) << c.operation;
  }
}

TEST_F(ClientAppRendererTest, LoadHandlerIsTheFirstOneADelegateHas) {
  CefRefPtr<CefLoadHandler> second = new LoadHandler();
  CefRefPtr<CefLoadHandler> third = new LoadHandler();
  // delegates_[0] has no handler, so it is asked and passed over; delegates_[1] answers, and
  // delegates_[2] is never asked.
  delegates_[1]->load_handler = second;
  delegates_[2]->load_handler = third;

  EXPECT_EQ(second.get(), app_->GetLoadHandler().get());
  EXPECT_EQ(InOrder(2, "GetLoadHandler", {}), calls_);
}

TEST_F(ClientAppRendererTest, NoLoadHandlerWhenNoDelegateHasOne) {
  EXPECT_FALSE(app_->GetLoadHandler());
  EXPECT_EQ(InOrder(3, "GetLoadHandler", {}), calls_);
}

TEST_F(ClientAppRendererTest, MessageStopsAtTheFirstDelegateThatTakesIt) {
  // delegates_[0] declines and delegates_[1] takes the message, so delegates_[2] is not called
  // although it would take it too.
  delegates_[1]->takes_messages = true;
  delegates_[2]->takes_messages = true;

  EXPECT_TRUE(app_->OnProcessMessageReceived(browser_.get(), frame_,
                                             PID_BROWSER, message_));
  EXPECT_EQ(InOrder(2, "OnProcessMessageReceived",
                    {browser_.get(), frame_.get(), message_.get()}),
            calls_);
}

TEST_F(ClientAppRendererTest, MessageNoDelegateTakesIsNotHandled) {
  // When every delegate declines, all three are called and the result is false.
  EXPECT_FALSE(app_->OnProcessMessageReceived(browser_.get(), frame_,
                                              PID_BROWSER, message_));
  EXPECT_EQ(InOrder(3, "OnProcessMessageReceived",
                    {browser_.get(), frame_.get(), message_.get()}),
            calls_);
}

TEST(ClientAppRendererSetTest, AddressesDecideTheOrderNotInsertion) {
  // Addresses from one array are ordered by index.
  std::vector<Call> calls;
  std::vector<CefRefPtr<RecordingDelegate>> delegates;
  // Four separately allocated delegates, then sorted by address into by_address.
  for (int i = 0; i < 4; ++i)
    delegates.push_back(new RecordingDelegate(&calls));
  std::vector<ClientAppRenderer::Delegate*> by_address;
  for (auto& delegate : delegates)
    by_address.push_back(delegate.get());
  std::sort(by_address.begin(), by_address.end(),
            std::less<ClientAppRenderer::Delegate*>());

  ClientAppRenderer::DelegateSet set;
  // Inserted out of order with index 0 twice: the set keeps four entries and visits them in
  // address order.
  for (size_t i : {2, 0, 3, 1, 0})  // the repeat is kept once
    set.insert(by_address[i]);
  CefRefPtr<ClientAppRenderer> app = new ClientAppRenderer(set);
  app->OnWebKitInitialized();

  ASSERT_EQ(4u, calls.size());
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(by_address[i], calls[i].delegate) << i;
}

TEST(ClientAppRendererSetTest, IsTheRendererHandlerAndNothingElse) {
  CefRefPtr<ClientAppRenderer> app =
      new ClientAppRenderer(ClientAppRenderer::DelegateSet());
  // Cast to the handler interface so both pointers refer to the same subobject before they are
  // compared.
  EXPECT_EQ(static_cast<CefRenderProcessHandler*>(app.get()),
            app->GetRenderProcessHandler().get());
  EXPECT_FALSE(app->GetBrowserProcessHandler());
  EXPECT_FALSE(app->GetResourceBundleHandler());
  // Without delegates every callback is a no-op with the default answers.
  app->OnWebKitInitialized();
  EXPECT_FALSE(app->GetLoadHandler());
  // With no delegates, the message is reported as not handled; a null browser and frame are
  // accepted.
  EXPECT_FALSE(app->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER,
                                             CefProcessMessage::Create("x")));
}

TEST(ClientAppRendererSetTest, OwnDelegatesAddThePageFunctions) {
  // An empty object stands in for the page's global.
  CefRefPtr<CefV8Value> global = CefV8Value::CreateObject(nullptr, nullptr);
  CefRefPtr<CefV8Context> context = new fakes::FakeV8Context(global);
  CefRefPtr<ClientAppRenderer> app = new ClientAppRenderer();

  // The default constructor installs the app's own delegates. Creating a context with a null
  // browser and frame must put the three functions on the context's global object.
  app->OnContextCreated(nullptr, nullptr, context);

  for (const char* name :
       {"GetPerfTests", "RunPerfTest", "PerfTestReturnValue"})
    EXPECT_TRUE(global->GetValue(name)->IsFunction()) << name;
}

}  // namespace
}  // namespace client
