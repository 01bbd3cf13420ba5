/*
 * Builds the renderer-process side of the test engine: CreateTestRendererApp returns an app whose
 * render process handler, once WebKit starts, creates two message routers (default names and
 * appAsk/appAskCancel) and one TestFunctions handler. In every new script context the handler
 * attaches both routers and installs read-only globals whose calls TestFunctions dispatches by
 * name, throwing in the page on bad input. Context release and incoming process messages go to
 * both routers, the default one first. Focus changes are reported to the browser process as a
 * kFocusMessage carrying whether the node is editable and its tag name.
 */
#include "test_renderer_app.h"

#include <string>

#include "include/cef_render_process_handler.h"
#include "include/cef_v8.h"
#include "include/wrapper/cef_message_router.h"
#include "renderer/v8_context_impl.h"

namespace enginetest {

// Name of the message sent to the browser process on each focus change.
const char kFocusMessage[] = "Test.FocusedNode";
const wchar_t kRendererKindVariable[] = L"KOVREL_TEST_RENDERER";
// Page-side function names of the second router; the first router keeps the default config.
const char kCustomQueryFunction[] = "appAsk";
const char kCustomCancelFunction[] = "appAskCancel";

namespace {

// Native functions the test pages call.
class TestFunctions : public CefV8Handler {
 public:
  // Returning true means the name was handled; setting exception with true makes the page's call
  // throw that message. Unknown names return false.
  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    if (name == "nativeAdd") {
      // Both arguments must pass IsDouble; otherwise the call throws.
      if (arguments.size() != 2 || !arguments[0]->IsDouble() ||
          !arguments[1]->IsDouble()) {
        exception = "nativeAdd needs two numbers";
        return true;
      }
      retval = CefV8Value::CreateDouble(arguments[0]->GetDoubleValue() +
                                        arguments[1]->GetDoubleValue());
      return true;
    }
    if (name == "nativeBrowser") {
      // The browser as this renderer process knows it.
      CefRefPtr<CefBrowser> browser =
          CefV8Context::GetCurrentContext()->GetBrowser();
      retval = CefV8Value::CreateString(
          browser ? std::to_string(browser->GetIdentifier()) +
                        (browser->IsPopup() ? " popup" : " window")
                  : std::string("none"));
      return true;
    }
    if (name == "nativeDescribe") {
      // Reads the fields of an object argument and builds a new object.
      CefRefPtr<CefV8Value> input = arguments.empty() ? nullptr : arguments[0];
      CefRefPtr<CefV8Value> out = CefV8Value::CreateObject(nullptr, nullptr);
      CefRefPtr<CefV8Value> list = CefV8Value::CreateArray(2);
      // Example: {name: 'a', count: 3} gives list ['a', 6]; a non-object leaves list an array of
      // length 2 with nothing set.
      if (input && input->IsObject()) {
        list->SetValue(0, input->GetValue("name"));
        list->SetValue(1, CefV8Value::CreateInt(
                              input->GetValue("count")->GetIntValue() * 2));
      }
      out->SetValue("list", list, V8_PROPERTY_ATTRIBUTE_NONE);
      out->SetValue("isArray",
                    CefV8Value::CreateBool(input && input->IsArray()),
                    V8_PROPERTY_ATTRIBUTE_NONE);
      retval = out;
      return true;
    }
    if (name == "nativeCall") {
      // Calls the page function it is given, inside the call.
      if (arguments.size() != 2 || !arguments[0]->IsFunction()) {
        exception = "nativeCall needs a function and a value";
        return true;
      }
      CefV8ValueList args = {arguments[1]};
      CefRefPtr<CefV8Value> result =
          arguments[0]->ExecuteFunction(nullptr, args);
      if (!result) {
        exception = "callback threw: " +
                    arguments[0]->GetException()->GetMessage().ToString();
        return true;
      }
      retval = result;
      return true;
    }
    if (name == "nativeEval") {
      CefRefPtr<CefV8Value> result;
      CefRefPtr<CefV8Exception> error;
      CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
      if (!context || arguments.size() != 1 ||
          !context->Eval(arguments[0]->GetStringValue(), "", 0, result,
                         error)) {
        exception = error ? error->GetMessage() : CefString("no context");
        return true;
      }
      retval = result;
      return true;
    }
    if (name == "nativeDocumentKey") {
      // The calling document's secret, which no page can otherwise read:
      // lets a test hand it to another frame that tries to pass as it.
      CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
      // The static_cast takes the current context to be a renderer::V8ContextImpl; a null context
      // yields an empty string.
      auto* page = static_cast<renderer::V8ContextImpl*>(context.get());
      retval = CefV8Value::CreateString(page ? page->key() : std::string());
      return true;
    }
    if (name == "nativeThrow") {
      // The page sees an exception with the first argument's text, or "thrown" without one.
      exception = arguments.empty() ? CefString("thrown")
                                    : arguments[0]->GetStringValue();
      return true;
    }
    return false;
  }

 private:
  IMPLEMENT_REFCOUNTING(TestFunctions);
};

class TestRenderHandler : public CefRenderProcessHandler {
 public:
  void OnWebKitInitialized() override {
    // Routers and functions_ are made here, before any context exists, because OnContextCreated
    // uses them.
    router_ = CefMessageRouterRendererSide::Create(CefMessageRouterConfig());
    CefMessageRouterConfig custom;
    custom.js_query_function = kCustomQueryFunction;
    custom.js_cancel_function = kCustomCancelFunction;
    custom_router_ = CefMessageRouterRendererSide::Create(custom);
    functions_ = new TestFunctions();
  }

  void OnContextCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    router_->OnContextCreated(browser, frame, context);
    custom_router_->OnContextCreated(browser, frame, context);
    CefRefPtr<CefV8Value> window = context->GetGlobal();
    // Each name becomes a read-only global bound to the one shared TestFunctions, which tells the
    // calls apart by name.
    for (const char* name :
         {"nativeAdd", "nativeDescribe", "nativeCall", "nativeEval",
          "nativeThrow", "nativeBrowser", "nativeDocumentKey"}) {
      window->SetValue(name, CefV8Value::CreateFunction(name, functions_),
                       V8_PROPERTY_ATTRIBUTE_READONLY);
    }
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    router_->OnContextReleased(browser, frame, context);
    custom_router_->OnContextReleased(browser, frame, context);
  }

  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override {
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create(kFocusMessage);
    // A null node sends false and an empty tag.
    message->GetArgumentList()->SetBool(0, node && node->IsEditable());
    message->GetArgumentList()->SetString(
        1, node ? node->GetElementTagName() : CefString());
    frame->SendProcessMessage(PID_BROWSER, message);
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    // The default router gets the message first; the custom router sees it only if the default did
    // not claim it.
    return router_->OnProcessMessageReceived(browser, frame, source_process,
                                             message) ||
           custom_router_->OnProcessMessageReceived(browser, frame,
                                                    source_process, message);
  }

 private:
  CefRefPtr<CefMessageRouterRendererSide> router_;
  CefRefPtr<CefMessageRouterRendererSide> custom_router_;
  CefRefPtr<TestFunctions> functions_;
  IMPLEMENT_REFCOUNTING(TestRenderHandler);
};

class TestRendererApp : public CefApp {
 public:
  // One handler for the app's life, so every GetRenderProcessHandler call returns the same object.
  TestRendererApp() : handler_(new TestRenderHandler()) {}
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override {
    return handler_;
  }

 private:
  CefRefPtr<TestRenderHandler> handler_;
  IMPLEMENT_REFCOUNTING(TestRendererApp);
};

}  // namespace

// Each call makes a new app with its own handler.
CefRefPtr<CefApp> CreateTestRendererApp() {
  return new TestRendererApp();
}

}  // namespace enginetest
