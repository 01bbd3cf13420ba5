// The renderer process's script values. A value is either held here
// (primitives, and objects the application created that the page has not
// received yet) or stands for an object of one page: then it carries that
// document's context and the object's number in the document's table, and
// reading or writing it reaches into the page.

#ifndef KOVREL_FRAMEWORK_RENDERER_V8_VALUE_IMPL_H_
#define KOVREL_FRAMEWORK_RENDERER_V8_VALUE_IMPL_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_v8.h"
#include "ipc/page_protocol.h"

namespace renderer {

class V8ContextImpl;

class V8ValueImpl : public CefV8Value {
 public:
  enum class Kind {
    kUndefined,
    kNull,
    kBool,
    kInt,
    kUInt,
    kDouble,
    kDate,
    kString,
    kObject,
    kArray,
    kFunction,
    kArrayBuffer,
  };

  explicit V8ValueImpl(Kind kind);
  ~V8ValueImpl() override;

  // A value the page gave. Objects of the page become values standing for
  // them.
  static CefRefPtr<V8ValueImpl> FromPage(V8ContextImpl* context,
                                         const ipc::PageValue& value);
  // |value| as the page of |context| is to receive it. Objects held here
  // move into the page with it: from then on they are the page's.
  static ipc::PageValue ToPage(V8ContextImpl* context,
                               CefRefPtr<CefV8Value> value);

  Kind kind() const { return kind_; }
  // 0 while held here; the page's number otherwise (0 is also the window,
  // told apart by in_page()).
  long long page_id() const { return page_id_; }
  bool in_page() const { return context_ != nullptr; }
  V8ContextImpl* page_context() const { return context_.get(); }
  // Native functions: the number the page's stub calls.
  int function_id() const { return function_id_; }
  void set_this_is_window() { context_is_window_ = true; }

  // Called by the context when its document goes away.
  void Invalidate() { valid_ = false; }

  // CefV8Value methods.
  bool IsValid() override;
  bool IsUndefined() override { return kind_ == Kind::kUndefined; }
  bool IsNull() override { return kind_ == Kind::kNull; }
  bool IsBool() override { return kind_ == Kind::kBool; }
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override;
  bool IsDate() override { return kind_ == Kind::kDate; }
  bool IsString() override { return kind_ == Kind::kString; }
  bool IsObject() override;
  bool IsArray() override { return kind_ == Kind::kArray; }
  bool IsArrayBuffer() override { return kind_ == Kind::kArrayBuffer; }
  bool IsFunction() override { return kind_ == Kind::kFunction; }
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override;
  int32 GetIntValue() override;
  uint32 GetUIntValue() override;
  double GetDoubleValue() override;
  CefTime GetDateValue() override;
  CefString GetStringValue() override;
  bool IsUserCreated() override { return user_created_; }
  bool HasException() override { return exception_ != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return exception_; }
  bool ClearException() override;
  bool WillRethrowExceptions() override { return rethrow_; }
  bool SetRethrowExceptions(bool rethrow) override;
  bool HasValue(const CefString& key) override;
  bool HasValue(int index) override;
  bool DeleteValue(const CefString& key) override;
  bool DeleteValue(int index) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  bool SetValue(const CefString& key,
                CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override;
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
  bool SetValue(const CefString& key,
                AccessControl settings,
                PropertyAttribute attribute) override;
  bool GetKeys(std::vector<CefString>& keys) override;
  bool SetUserData(CefRefPtr<CefBaseRefCounted> user_data) override;
  CefRefPtr<CefBaseRefCounted> GetUserData() override { return user_data_; }
  int GetExternallyAllocatedMemory() override { return external_memory_; }
  int AdjustExternallyAllocatedMemory(int change_in_bytes) override;
  int GetArrayLength() override;
  CefRefPtr<CefV8ArrayBufferReleaseCallback> GetArrayBufferReleaseCallback()
      override {
    return release_callback_;
  }
  bool NeuterArrayBuffer() override;
  CefString GetFunctionName() override { return function_name_; }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override { return handler_; }
  CefRefPtr<CefV8Value> ExecuteFunction(
      CefRefPtr<CefV8Value> object,
      const CefV8ValueList& arguments) override;
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(
      CefRefPtr<CefV8Context> context,
      CefRefPtr<CefV8Value> object,
      const CefV8ValueList& arguments) override;

 private:
  friend class CefV8Value;

  struct Property {
    CefRefPtr<CefV8Value> value;
    int attributes = 0;
    bool by_accessor = false;
  };

  bool CheckObject(const char* what);
  // Runs |op| on this page object; null (with the exception kept) when
  // the page threw or is gone.
  CefRefPtr<CefV8Value> RunOnPage(ipc::PageOp op, bool want_result);
  // An op of |verb| on this page object, by name or by index.
  ipc::PageOp OpOnThis(ipc::PageOp::Verb verb) const;
  ipc::PageOp OpOnThis(ipc::PageOp::Verb verb, const std::string& name) const;
  ipc::PageOp OpOnThis(ipc::PageOp::Verb verb, int index) const;
  bool SnapshotUsable() const;
  bool KnownAbsent(const std::string& key) const;
  Property* FindLocal(const std::string& key);
  void SetException(const std::string& message);

  Kind kind_;
  bool valid_ = true;
  bool bool_value_ = false;
  double number_ = 0;  // int, uint, double and date (ms since the epoch)
  CefString string_;

  // Objects.
  bool user_created_ = false;
  CefRefPtr<V8ContextImpl> context_;  // set while in the page
  long long page_id_ = 0;
  bool context_is_window_ = false;
  std::vector<std::pair<std::string, Property>> properties_;
  std::vector<CefRefPtr<CefV8Value>> elements_;
  int array_length_ = 0;
  CefRefPtr<CefV8Accessor> accessor_;
  CefRefPtr<CefV8Interceptor> interceptor_;
  CefRefPtr<CefBaseRefCounted> user_data_;
  int external_memory_ = 0;
  // What the page showed of the object when it handed it over, usable
  // until page script runs again.
  bool has_snapshot_ = false;
  // The snapshot lists every own property of a plain object.
  bool snapshot_complete_ = false;
  int snapshot_epoch_ = 0;

  // Functions.
  CefString function_name_;
  CefRefPtr<CefV8Handler> handler_;
  int function_id_ = 0;

  // Array buffers.
  void* buffer_ = nullptr;
  size_t buffer_length_ = 0;
  CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback_;

  CefRefPtr<CefV8Exception> exception_;
  bool rethrow_ = false;

  IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_V8_VALUE_IMPL_H_
