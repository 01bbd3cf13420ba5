#ifndef TESTS_UNITTESTS_KOVREL_RENDERER_TEST_FAKES_H_
#define TESTS_UNITTESTS_KOVREL_RENDERER_TEST_FAKES_H_

#include <string>
#include <vector>

#include "include/cef_dom.h"
#include "include/cef_v8.h"
#include "include/wrapper/cef_message_router.h"

namespace client {
namespace fakes {

// A focused node that is editable or not, and nothing else.
class FakeDomNode : public CefDOMNode {
 public:
  // Everything but editability is fixed: an INPUT element with no name, value or attributes.
  explicit FakeDomNode(bool editable) : editable_(editable) {}

  Type GetType() override { return DOM_NODE_TYPE_ELEMENT; }
  bool IsText() override { return false; }
  bool IsElement() override { return true; }
  bool IsEditable() override { return editable_; }
  bool IsFormControlElement() override { return true; }
  CefString GetFormControlElementType() override {
    // The form control type follows editability, so a check by type and a check by IsEditable
    // agree.
    return editable_ ? "text" : "button";
  }
  bool IsSame(CefRefPtr<CefDOMNode> that) override {
    // Identity, not content: two nodes built with the same flag are still different.
    return that.get() == this;
  }
  CefString GetName() override { return CefString(); }
  CefString GetValue() override { return CefString(); }
  CefString GetElementTagName() override { return "INPUT"; }
  bool HasElementAttributes() override { return false; }
  bool HasElementAttribute(const CefString&) override { return false; }
  CefString GetElementAttribute(const CefString&) override {
    return CefString();
  }
  void GetElementAttributes(AttributeMap&) override {}

 private:
  const bool editable_;
  IMPLEMENT_REFCOUNTING(FakeDomNode);
};

// A script context whose window object is a value the test made itself;
// there is no page behind it, so nothing can run in it.
class FakeV8Context : public CefV8Context {
 public:
  explicit FakeV8Context(CefRefPtr<CefV8Value> global) : global_(global) {}

  bool IsValid() override { return true; }
  // Returns null for both browser and frame, so code that follows these from the context gets
  // nothing.
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame() override { return nullptr; }
  CefRefPtr<CefV8Value> GetGlobal() override { return global_; }
  // Entering fails, and Eval reports failure without touching its outputs, so any attempt to run
  // script here does nothing.
  bool Enter() override { return false; }
  bool Exit() override { return false; }
  bool IsSame(CefRefPtr<CefV8Context> that) override {
    return that.get() == this;
  }
  bool Eval(const CefString&,
            const CefString&,
            int,
            CefRefPtr<CefV8Value>&,
            CefRefPtr<CefV8Exception>&) override {
    return false;
  }

 private:
  CefRefPtr<CefV8Value> global_;
  IMPLEMENT_REFCOUNTING(FakeV8Context);
};

// Records what reaches the renderer side of the page query channel.
class FakeMessageRouter : public CefMessageRouterRendererSide {
 public:
  // Each hook appends the context or message it was given, in arrival order.
  std::vector<CefRefPtr<CefV8Context>> created;
  std::vector<CefRefPtr<CefV8Context>> released;
  std::vector<CefRefPtr<CefProcessMessage>> messages;
  // Gets one entry per call to any of the three recording hooks, so its order interleaves created,
  // released and message calls. Index it by overall call count, not by position in one list.
  std::vector<CefRefPtr<CefFrame>> frames;
  // Whether OnProcessMessageReceived takes the message.
  bool takes_messages = false;

  int GetPendingCount(CefRefPtr<CefBrowser>, CefRefPtr<CefV8Context>) override {
    // Always reports no pending queries.
    return 0;
  }
  void OnContextCreated(CefRefPtr<CefBrowser>,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    created.push_back(context);
    frames.push_back(frame);
  }
  void OnContextReleased(CefRefPtr<CefBrowser>,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    released.push_back(context);
    frames.push_back(frame);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>,
                                CefRefPtr<CefFrame> frame,
                                cef_process_id_t,
                                CefRefPtr<CefProcessMessage> message) override {
    messages.push_back(message);
    frames.push_back(frame);
    // The answer is whatever the test set, false unless changed.
    return takes_messages;
  }

 private:
  IMPLEMENT_REFCOUNTING(FakeMessageRouter);
};

}  // namespace fakes
}  // namespace client

#endif  // TESTS_UNITTESTS_KOVREL_RENDERER_TEST_FAKES_H_
