/*
 * Implements CEF's script values for a renderer that reaches the page's script through a PageLink.
 * A value is either local, with no context, holding its own primitive, properties, elements,
 * buffer or handler, or a proxy for a page object known by page_id_ within a V8ContextImpl. ToPage
 * moves a local object into the page, binding it and clearing its local contents, after which
 * reads and writes travel as page ops: RunOnPage queues those that need no answer and runs the
 * rest through the link. FromPage builds values from the page's answers, keeping any snapshot,
 * which reads reuse while the link's epoch is unchanged.
 */
#include "renderer/v8_value_impl.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "include/base/cef_logging.h"
#include "renderer/page_link.h"
#include "renderer/v8_context_impl.h"
#include "renderer/v8_exception_impl.h"

namespace renderer {

using Kind = V8ValueImpl::Kind;
using ipc::PageValue;
using PageType = ipc::PageValue::Type;
using Verb = ipc::PageOp::Verb;

namespace {

// Downcasts with no kind check, so every CefV8Value passed in is taken to be a V8ValueImpl; null
// gives null.
CefRefPtr<V8ValueImpl> Impl(CefRefPtr<CefV8Value> value) {
  return static_cast<V8ValueImpl*>(value.get());
}

// 2.0 is whole; 2.5, infinities and NaN are not.
bool IsWhole(double number) {
  return std::isfinite(number) && std::floor(number) == number;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

}  // namespace renderer

using renderer::V8ValueImpl;
using Kind = renderer::V8ValueImpl::Kind;

// Values created here have no context, so they stay local until ToPage moves them into a page.
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  return new V8ValueImpl(Kind::kUndefined);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  return new V8ValueImpl(Kind::kNull);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kBool);
  v->bool_value_ = value;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kInt);
  v->number_ = value;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kUInt);
  v->number_ = value;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kDouble);
  v->number_ = value;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& date) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kDate);
  // Stored as milliseconds: 1.5 seconds becomes 1500, and GetDateValue divides back.
  v->number_ = date.GetDoubleT() * 1000.0;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kString);
  v->string_ = value;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(
    CefRefPtr<CefV8Accessor> accessor,
    CefRefPtr<CefV8Interceptor> interceptor) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kObject);
  // user_created_ marks the values whose external memory count AdjustExternallyAllocatedMemory
  // keeps.
  v->user_created_ = true;
  v->accessor_ = accessor;
  v->interceptor_ = interceptor;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kArray);
  v->user_created_ = true;
  // A negative length gives an empty array; each slot starts null, which reads as a hole.
  v->array_length_ = length < 0 ? 0 : length;
  v->elements_.resize(v->array_length_);
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(
    void* buffer,
    size_t length,
    CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback) {
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kArrayBuffer);
  v->user_created_ = true;
  // The pointer is kept, not copied; the release callback gets it back when the bytes are copied
  // into a page or, if that never happens, when this value is destroyed.
  v->buffer_ = buffer;
  v->buffer_length_ = length;
  v->release_callback_ = release_callback;
  return v.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(
    const CefString& name,
    CefRefPtr<CefV8Handler> handler) {
  // With no handler no value is made and the caller gets null.
  if (!handler) {
    LOG(ERROR) << "A function needs a handler";
    return nullptr;
  }
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kFunction);
  v->user_created_ = true;
  v->function_name_ = name;
  v->handler_ = handler;
  return v.get();
}

namespace renderer {

V8ValueImpl::V8ValueImpl(Kind kind) : kind_(kind) {}

// Two cleanups, each conditional: a release op for a negative page id, queued only while the
// context is still valid, and the return of a buffer that never moved into a page.
V8ValueImpl::~V8ValueImpl() {
  // The page's table entry is only ours to drop when the page handed it to
  // us; objects we moved there may still be referenced by the page.
  if (context_ && page_id_ < 0 && context_->IsValid()) {
    ipc::PageOp release;
    release.verb = Verb::kRelease;
    release.released.push_back(page_id_);
    context_->Queue(std::move(release));
  }
  // A buffer moved into a page was already released in ToPage and nulled, so only an unmoved
  // buffer, with no context, goes back here.
  if (kind_ == Kind::kArrayBuffer && release_callback_ && buffer_ &&
      !context_) {
    release_callback_->ReleaseBuffer(buffer_);
  }
}

// ---------------------------------------------------------------------------
// Values crossing into and out of the page

CefRefPtr<V8ValueImpl> V8ValueImpl::FromPage(V8ContextImpl* context,
                                             const PageValue& d) {
  // Primitives become fresh local values with no context; only page objects become proxies bound
  // to |context|.
  switch (d.type) {
    case PageType::kNull:
      return new V8ValueImpl(Kind::kNull);
    case PageType::kBool: {
      CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kBool);
      v->bool_value_ = d.boolean;
      return v;
    }
    case PageType::kInt:
    case PageType::kUInt:
    case PageType::kDouble:
    case PageType::kDate: {
      CefRefPtr<V8ValueImpl> v =
          new V8ValueImpl(d.type == PageType::kInt      ? Kind::kInt
                          : d.type == PageType::kUInt   ? Kind::kUInt
                          : d.type == PageType::kDouble ? Kind::kDouble
                                                        : Kind::kDate);
      v->number_ = d.number;
      return v;
    }
    case PageType::kString: {
      CefRefPtr<V8ValueImpl> v = new V8ValueImpl(Kind::kString);
      v->string_ = d.text;
      return v;
    }
    case PageType::kPageObject:
      break;
    default:
      // The page never hands over objects of ours.
      return new V8ValueImpl(Kind::kUndefined);
  }
  using ObjectKind = PageValue::ObjectKind;
  // An object kind other than function, array or buffer is treated as a plain object.
  Kind kind = d.object_kind == ObjectKind::kFunction      ? Kind::kFunction
              : d.object_kind == ObjectKind::kArray       ? Kind::kArray
              : d.object_kind == ObjectKind::kArrayBuffer ? Kind::kArrayBuffer
                                                          : Kind::kObject;
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(kind);
  v->context_ = context;
  v->page_id_ = d.id;
  if (kind == Kind::kFunction)
    v->function_name_ = d.text;
  if (kind == Kind::kArray) {
    // The length always comes from d.number, but elements and has_snapshot_ are set only when the
    // page described them, so an undescribed array proxy asks the page for both its length and its
    // elements.
    v->array_length_ = static_cast<int>(d.number);
    if (d.described) {
      for (const PageValue& item : d.items)
        v->elements_.push_back(FromPage(context, item).get());
      v->has_snapshot_ = true;
    }
  }
  if (kind == Kind::kArrayBuffer)
    v->buffer_length_ = static_cast<size_t>(d.number);
  if (kind == Kind::kObject && d.described) {
    for (const ipc::PageProperty& entry : d.properties) {
      Property property;
      property.value = FromPage(context, entry.value).get();
      v->properties_.emplace_back(entry.name, property);
    }
    v->has_snapshot_ = true;
    // Only a complete snapshot lets KnownAbsent answer a missing key without asking the page.
    v->snapshot_complete_ = d.complete;
  }
  PageLink* link = PageLink::Get();
  // The stamp pairs with SnapshotUsable: once the link's epoch moves on, the snapshot is ignored;
  // with no link the epoch is 0 and SnapshotUsable is false anyway.
  v->snapshot_epoch_ = link ? link->epoch() : 0;
  return v;
}

PageValue V8ValueImpl::ToPage(V8ContextImpl* context,
                              CefRefPtr<CefV8Value> base) {
  // A null value crosses as undefined.
  CefRefPtr<V8ValueImpl> value = Impl(base);
  if (!value)
    return PageValue::Undefined();
  PageValue out;
  switch (value->kind_) {
    case Kind::kUndefined:
      return out;
    case Kind::kNull:
      return PageValue::Of(PageType::kNull);
    case Kind::kBool:
      out.type = PageType::kBool;
      out.boolean = value->bool_value_;
      return out;
    case Kind::kInt:
    case Kind::kUInt:
    case Kind::kDouble:
    case Kind::kDate:
      out.type = value->kind_ == Kind::kInt      ? PageType::kInt
                 : value->kind_ == Kind::kUInt   ? PageType::kUInt
                 : value->kind_ == Kind::kDouble ? PageType::kDouble
                                                 : PageType::kDate;
      out.number = value->number_;
      return out;
    case Kind::kString:
      out.type = PageType::kString;
      out.text = value->string_.ToString();
      return out;
    default:
      break;
  }
  // A value bound to a context crosses as a reference to its page id; a mismatch with |context| is
  // logged but the id is still sent.
  if (value->context_) {
    if (value->context_.get() != context)
      LOG(WARNING) << "An object of one document was handed to another";
    return PageValue::Reference(value->page_id_);
  }
  // An object held here moves into the page now.
  PageLink* link = PageLink::Get();
  // Without a link every moved object gets id 1.
  const long long id = link ? link->NextObjectId() : 1;
  // Binding happens before the contents convert, so an element or property that points back at
  // this value crosses as a reference instead of recursing forever.
  value->context_ = context;
  value->page_id_ = id;
  out.id = id;
  switch (value->kind_) {
    case Kind::kFunction:
      out.type = PageType::kNewFunction;
      // The context keeps the function under this id so the page's calls find its handler, which
      // also keeps the value alive until MarkGone.
      out.function_id = context->AddFunction(value);
      out.text = value->function_name_.ToString();
      return out;
    case Kind::kArray: {
      out.type = PageType::kNewArray;
      // Slots beyond elements_ and null holes both cross as undefined: length 3 with only slot 0
      // set sends that value and two undefineds.
      for (int i = 0; i < value->array_length_; ++i) {
        out.items.push_back(i < static_cast<int>(value->elements_.size())
                                ? ToPage(context, value->elements_[i])
                                : PageValue::Undefined());
      }
      // Local elements are dropped; from now on element reads and writes go to the page.
      value->elements_.clear();
      return out;
    }
    case Kind::kArrayBuffer: {
      out.type = PageType::kNewArrayBuffer;
      // The bytes are copied into text; a null buffer sends an empty one.
      out.text.assign(static_cast<const char*>(value->buffer_),
                      value->buffer_ ? value->buffer_length_ : 0);
      // The page gets its own copy: our buffer is free again.
      if (value->release_callback_ && value->buffer_)
        value->release_callback_->ReleaseBuffer(value->buffer_);
      value->buffer_ = nullptr;
      return out;
    }
    default: {
      out.type = PageType::kNewObject;
      for (auto& entry : value->properties_) {
        // Accessor properties hold no value; each becomes a getter and a setter native function
        // bound to the accessor and the property name.
        if (entry.second.by_accessor) {
          // The page's getter and setter call back into the accessor.
          class AccessorBridge : public CefV8Handler {
           public:
            AccessorBridge(CefRefPtr<CefV8Accessor> accessor,
                           std::string name,
                           bool setter)
                : accessor_(accessor), name_(name), setter_(setter) {}
            bool Execute(const CefString&,
                         CefRefPtr<CefV8Value> object,
                         const CefV8ValueList& arguments,
                         CefRefPtr<CefV8Value>& retval,
                         CefString& exception) override {
              // The setter passes the first argument, or undefined when called with none; both
              // always report handled, so failures surface only through |exception|.
              if (setter_) {
                CefRefPtr<CefV8Value> argument =
                    arguments.empty() ? CefV8Value::CreateUndefined()
                                      : arguments[0];
                accessor_->Set(name_, object, argument, exception);
                return true;
              }
              accessor_->Get(name_, object, retval, exception);
              return true;
            }

           private:
            CefRefPtr<CefV8Accessor> accessor_;
            std::string name_;
            bool setter_;
            IMPLEMENT_REFCOUNTING(AccessorBridge);
          };
          // With no accessor on the object the property is left out entirely.
          if (!value->accessor_)
            continue;
          CefRefPtr<CefV8Value> getter = CefV8Value::CreateFunction(
              entry.first,
              new AccessorBridge(value->accessor_, entry.first, false));
          CefRefPtr<CefV8Value> setter = CefV8Value::CreateFunction(
              entry.first,
              new AccessorBridge(value->accessor_, entry.first, true));
          ipc::PageAccessor accessor;
          accessor.name = entry.first;
          // Each bridge function moves into the page the same way as any other function, taking
          // its own function id.
          accessor.getter = ToPage(context, getter);
          accessor.setter = ToPage(context, setter);
          accessor.attributes = entry.second.attributes;
          out.accessors.push_back(std::move(accessor));
          continue;
        }
        ipc::PageProperty property;
        property.name = entry.first;
        property.value = ToPage(context, entry.second.value);
        property.attributes = entry.second.attributes;
        out.properties.push_back(std::move(property));
      }
      if (value->interceptor_) {
        LOG(WARNING) << "An object with an interceptor moved into the page "
                        "keeps its properties but no longer asks the "
                        "interceptor";
      }
      // Local properties are dropped; the interceptor stays set but is not consulted once the
      // value is bound.
      value->properties_.clear();
      return out;
    }
  }
}

// ---------------------------------------------------------------------------
// Type checks and primitive values

bool V8ValueImpl::IsValid() {
  // Bound values also become invalid once their context is marked gone.
  return valid_ && (!context_ || context_->IsValid());
}

bool V8ValueImpl::IsInt() {
  if (kind_ == Kind::kInt)
    return true;
  // E.g. a double 5.0 counts as an int, but a uint 3000000000 does not.
  return (kind_ == Kind::kUInt || kind_ == Kind::kDouble) && IsWhole(number_) &&
         number_ >= -2147483648.0 && number_ <= 2147483647.0;
}

bool V8ValueImpl::IsUInt() {
  if (kind_ == Kind::kUInt)
    return true;
  // An int -1 or a double 0.5 is not a uint; a double 4294967295.0 is.
  return (kind_ == Kind::kInt || kind_ == Kind::kDouble) && IsWhole(number_) &&
         number_ >= 0 && number_ <= 4294967295.0;
}

bool V8ValueImpl::IsDouble() {
  // Dates hold a number but are not reported as doubles.
  return kind_ == Kind::kInt || kind_ == Kind::kUInt || kind_ == Kind::kDouble;
}

bool V8ValueImpl::IsObject() {
  // Dates count as objects here, though CheckObject still refuses property calls on them.
  return kind_ == Kind::kObject || kind_ == Kind::kArray ||
         kind_ == Kind::kFunction || kind_ == Kind::kArrayBuffer ||
         kind_ == Kind::kDate;
}

// Proxies in one context compare by page id, so two FromPage results for the same page object
// count as the same; local primitives compare by kind and value, so int 1 and double 1 differ.
bool V8ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
  CefRefPtr<V8ValueImpl> other = Impl(that);
  if (!other)
    return false;
  if (other.get() == this)
    return true;
  // Two values standing for the same page object.
  if (context_ && other->context_ == context_ && kind_ != Kind::kDate)
    return page_id_ == other->page_id_;
  if (!IsObject() && !other->IsObject() && kind_ == other->kind_) {
    switch (kind_) {
      case Kind::kUndefined:
      case Kind::kNull:
        return true;
      case Kind::kBool:
        return bool_value_ == other->bool_value_;
      case Kind::kString:
        return string_ == other->string_;
      default:
        return number_ == other->number_;
    }
  }
  return false;
}

// Non-bools read as false.
bool V8ValueImpl::GetBoolValue() {
  return kind_ == Kind::kBool && bool_value_;
}

int32 V8ValueImpl::GetIntValue() {
  if (!IsDouble() || !std::isfinite(number_))
    return 0;
  // Truncates toward zero through 64 bits: 3.7 gives 3 and -3.7 gives -3; non-numbers and
  // non-finite numbers give 0.
  return static_cast<int32>(static_cast<long long>(number_));
}

uint32 V8ValueImpl::GetUIntValue() {
  if (!IsDouble() || !std::isfinite(number_))
    return 0;
  // Same truncation, then converted to 32 bits unsigned: -1.0 gives 4294967295.
  return static_cast<uint32>(static_cast<long long>(number_));
}

double V8ValueImpl::GetDoubleValue() {
  return IsDouble() ? number_ : 0;
}

CefTime V8ValueImpl::GetDateValue() {
  CefTime time;
  // A non-date gives a default CefTime.
  if (kind_ == Kind::kDate)
    time.SetDoubleT(number_ / 1000.0);
  return time;
}

CefString V8ValueImpl::GetStringValue() {
  return kind_ == Kind::kString ? string_ : CefString();
}

bool V8ValueImpl::ClearException() {
  // Always succeeds; clearing only forgets the last recorded exception.
  exception_ = nullptr;
  return true;
}

bool V8ValueImpl::SetRethrowExceptions(bool rethrow) {
  rethrow_ = rethrow;
  return true;
}

void V8ValueImpl::SetException(const std::string& message) {
  // Replaces any earlier exception, so only the latest failure is kept.
  exception_ = new V8ExceptionImpl(message);
}

// ---------------------------------------------------------------------------
// Properties

bool V8ValueImpl::CheckObject(const char* what) {
  // Dates pass IsObject but have no properties here, so they are refused like primitives.
  if (!IsObject() || kind_ == Kind::kDate) {
    LOG(ERROR) << what << " called on a value that is not an object";
    return false;
  }
  if (!IsValid()) {
    LOG(ERROR) << what << " called on a value whose document is gone";
    return false;
  }
  return true;
}

bool V8ValueImpl::SnapshotUsable() const {
  PageLink* link = PageLink::Get();
  // False for local values, after any write cleared the flag, or once the link's epoch differs
  // from the one stamped in FromPage.
  return has_snapshot_ && link && link->epoch() == snapshot_epoch_;
}

bool V8ValueImpl::KnownAbsent(const std::string& key) const {
  // What every plain object inherits is still the page's to answer.
  static const char* const kInherited[] = {
      "constructor",      "__defineGetter__",
      "__defineSetter__", "hasOwnProperty",
      "__lookupGetter__", "__lookupSetter__",
      "isPrototypeOf",    "propertyIsEnumerable",
      "toString",         "valueOf",
      "__proto__",        "toLocaleString"};
  // Without a complete snapshot absence is unknown, so the page is asked.
  if (!snapshot_complete_)
    return false;
  for (const char* inherited : kInherited) {
    // Names inherited by every plain object may exist even when missing from the snapshot.
    if (key == inherited)
      return false;
  }
  return true;
}

V8ValueImpl::Property* V8ValueImpl::FindLocal(const std::string& key) {
  // Linear search for the first match; properties_ keeps insertion order, which GetKeys reports.
  for (auto& entry : properties_) {
    if (entry.first == key)
      return &entry.second;
  }
  return nullptr;
}

ipc::PageOp V8ValueImpl::OpOnThis(Verb verb) const {
  ipc::PageOp op;
  op.verb = verb;
  // Ops always target this value's page id, so they mean something only for bound values.
  op.target = page_id_;
  return op;
}

ipc::PageOp V8ValueImpl::OpOnThis(Verb verb, const std::string& name) const {
  ipc::PageOp op = OpOnThis(verb);
  op.name = name;
  return op;
}

ipc::PageOp V8ValueImpl::OpOnThis(Verb verb, int index) const {
  ipc::PageOp op = OpOnThis(verb);
  op.by_index = true;
  op.index = index;
  return op;
}

CefRefPtr<CefV8Value> V8ValueImpl::RunOnPage(ipc::PageOp op, bool want_result) {
  PageLink* link = PageLink::Get();
  if (!link || !context_ || !context_->IsValid()) {
    SetException("The page of this object is gone");
    return nullptr;
  }
  // Ops that need no answer are queued and answered at once with a true bool, so callers treat
  // queuing as success.
  if (!want_result) {
    context_->Queue(std::move(op));
    return CefV8Value::CreateBool(true);
  }
  PageValue result;
  std::string exception;
  // Failure records the page's error text on this value and returns null.
  if (!link->Run(context_.get(), {std::move(op)}, &result, &exception)) {
    SetException(exception);
    return nullptr;
  }
  return FromPage(context_.get(), result).get();
}

bool V8ValueImpl::HasValue(const CefString& key) {
  if (!CheckObject("HasValue"))
    return false;
  const std::string name = key.ToString();
  // Local objects answer from their own properties only, accessor ones included; the interceptor
  // is not asked.
  if (!context_)
    return FindLocal(name) != nullptr;
  if (SnapshotUsable() && kind_ == Kind::kObject) {
    // The snapshot holds the own enumerable properties only; anything else
    // is asked of the page unless the snapshot is known to be complete.
    if (FindLocal(name))
      return true;
    if (KnownAbsent(name))
      return false;
  }
  CefRefPtr<CefV8Value> result = RunOnPage(OpOnThis(Verb::kHas, name), true);
  return result && result->GetBoolValue();
}

bool V8ValueImpl::HasValue(int index) {
  if (!CheckObject("HasValue") || index < 0)
    return false;
  if (!context_) {
    // Local arrays treat a null slot as a hole; other local kinds have no indexed values.
    return kind_ == Kind::kArray && index < array_length_ &&
           elements_[index] != nullptr;
  }
  CefRefPtr<CefV8Value> result = RunOnPage(OpOnThis(Verb::kHas, index), true);
  return result && result->GetBoolValue();
}

bool V8ValueImpl::DeleteValue(const CefString& key) {
  if (!CheckObject("DeleteValue"))
    return false;
  const std::string name = key.ToString();
  if (!context_) {
    for (auto it = properties_.begin(); it != properties_.end(); ++it) {
      if (it->first == name) {
        // A local delete fails only on DONTDELETE; a missing name counts as deleted.
        if (it->second.attributes & V8_PROPERTY_ATTRIBUTE_DONTDELETE)
          return false;
        properties_.erase(it);
        return true;
      }
    }
    return true;
  }
  // Drops the snapshot before the page changes, so later reads ask the page.
  has_snapshot_ = false;
  CefRefPtr<CefV8Value> result = RunOnPage(OpOnThis(Verb::kDelete, name), true);
  return result && result->GetBoolValue();
}

bool V8ValueImpl::DeleteValue(int index) {
  if (!CheckObject("DeleteValue") || index < 0)
    return false;
  if (!context_) {
    if (kind_ == Kind::kArray && index < array_length_)
      elements_[index] = nullptr;
    return true;
  }
  has_snapshot_ = false;
  CefRefPtr<CefV8Value> result =
      RunOnPage(OpOnThis(Verb::kDelete, index), true);
  return result && result->GetBoolValue();
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(const CefString& key) {
  if (!CheckObject("GetValue"))
    return nullptr;
  const std::string name = key.ToString();
  if (!context_) {
    // Local order: an interceptor that handles the name decides, then own properties, then
    // accessor properties; a thrown text becomes an exception prefixed "Uncaught Error: " and a
    // null result.
    if (interceptor_) {
      CefRefPtr<CefV8Value> retval;
      CefString exception;
      if (interceptor_->Get(key, this, retval, exception)) {
        if (!exception.empty()) {
          SetException("Uncaught Error: " + exception.ToString());
          return nullptr;
        }
        return retval ? retval : CefV8Value::CreateUndefined();
      }
    }
    Property* property = FindLocal(name);
    if (!property)
      return CefV8Value::CreateUndefined();
    if (property->by_accessor) {
      CefRefPtr<CefV8Value> retval;
      CefString exception;
      if (accessor_)
        accessor_->Get(key, this, retval, exception);
      if (!exception.empty()) {
        SetException("Uncaught Error: " + exception.ToString());
        return nullptr;
      }
      return retval ? retval : CefV8Value::CreateUndefined();
    }
    // Returns the stored value object itself, not a copy.
    return property->value;
  }
  // Bound plain objects answer from a usable snapshot, falling through to the page for names that
  // may exist elsewhere.
  if (SnapshotUsable() && kind_ == Kind::kObject) {
    if (Property* property = FindLocal(name))
      return property->value;
    if (KnownAbsent(name))
      return CefV8Value::CreateUndefined();
  }
  return RunOnPage(OpOnThis(Verb::kGet, name), true);
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(int index) {
  if (!CheckObject("GetValue") || index < 0)
    return nullptr;
  if (!context_) {
    if (interceptor_) {
      CefRefPtr<CefV8Value> retval;
      CefString exception;
      if (interceptor_->Get(index, this, retval, exception)) {
        if (!exception.empty()) {
          SetException("Uncaught Error: " + exception.ToString());
          return nullptr;
        }
        return retval ? retval : CefV8Value::CreateUndefined();
      }
    }
    if (kind_ == Kind::kArray && index < array_length_ && elements_[index])
      return elements_[index];
    return CefV8Value::CreateUndefined();
  }
  // Only indexes inside the captured elements use the snapshot; others ask the page.
  if (SnapshotUsable() && kind_ == Kind::kArray &&
      index < static_cast<int>(elements_.size())) {
    return elements_[index];
  }
  return RunOnPage(OpOnThis(Verb::kGet, index), true);
}

bool V8ValueImpl::SetValue(const CefString& key,
                           CefRefPtr<CefV8Value> value,
                           PropertyAttribute attribute) {
  if (!CheckObject("SetValue") || !value)
    return false;
  const std::string name = key.ToString();
  if (!context_) {
    // Local writes: an interceptor that handles the name decides, and success means no exception
    // text.
    if (interceptor_) {
      CefString exception;
      if (interceptor_->Set(key, this, value, exception))
        return exception.empty();
    }
    Property* property = FindLocal(name);
    if (property && property->by_accessor) {
      CefString exception;
      if (accessor_)
        accessor_->Set(key, this, value, exception);
      return exception.empty();
    }
    // An existing plain property keeps its first attributes; |attribute| applies only to new ones,
    // and READONLY makes the write fail.
    if (property) {
      if (property->attributes & V8_PROPERTY_ATTRIBUTE_READONLY)
        return false;
      property->value = value;
      return true;
    }
    Property fresh;
    fresh.value = value;
    fresh.attributes = attribute;
    properties_.emplace_back(name, fresh);
    return true;
  }
  has_snapshot_ = false;
  ipc::PageOp op = OpOnThis(Verb::kDefine, name);
  // Converting first may move a local value into the page, so the define op can name it.
  op.value = ToPage(context_.get(), value);
  op.attributes = static_cast<int>(attribute);
  // Queued with no answer, so true means only that the op was queued, not that the page accepted
  // it.
  return RunOnPage(std::move(op), false) != nullptr;
}

bool V8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
  if (!CheckObject("SetValue") || !value || index < 0)
    return false;
  if (!context_) {
    if (interceptor_) {
      CefString exception;
      if (interceptor_->Set(index, this, value, exception))
        return exception.empty();
    }
    if (kind_ != Kind::kArray)
      return false;
    // Writing past the end grows the array: index 5 on length 2 gives length 6 with holes at 2 to
    // 4.
    if (index >= array_length_) {
      array_length_ = index + 1;
      elements_.resize(array_length_);
    }
    elements_[index] = value;
    return true;
  }
  has_snapshot_ = false;
  ipc::PageOp op = OpOnThis(Verb::kPut, index);
  op.value = ToPage(context_.get(), value);
  return RunOnPage(std::move(op), false) != nullptr;
}

bool V8ValueImpl::SetValue(const CefString& key,
                           AccessControl settings,
                           PropertyAttribute attribute) {
  if (!CheckObject("SetValue"))
    return false;
  // Accessor properties can only be declared on local objects that have an accessor, since ToPage
  // is where they become page getters and setters.
  if (context_ || !accessor_) {
    LOG(ERROR) << "Only objects created with an accessor, before the page "
                  "has them, can serve properties through it";
    return false;
  }
  Property* property = FindLocal(key.ToString());
  if (!property) {
    properties_.emplace_back(key.ToString(), Property());
    property = &properties_.back().second;
  }
  property->by_accessor = true;
  property->attributes = attribute;
  // Any plain value under this name is dropped in favour of the accessor.
  property->value = nullptr;
  return true;
}

bool V8ValueImpl::GetKeys(std::vector<CefString>& keys) {
  if (!CheckObject("GetKeys"))
    return false;
  // Local values and bound plain objects with a usable snapshot list keys here; bound arrays and
  // all other bound values ask the page.
  if (!context_ || (SnapshotUsable() && kind_ == Kind::kObject)) {
    if (kind_ == Kind::kArray && !context_) {
      for (int i = 0; i < array_length_; ++i) {
        // Holes are not keys: elements at 0 and 2 of a length-3 array give "0" and "2".
        if (elements_[i])
          keys.push_back(std::to_string(i));
      }
      return true;
    }
    for (auto& entry : properties_) {
      // DONTENUM properties stay hidden, accessor ones included.
      if (!(entry.second.attributes & V8_PROPERTY_ATTRIBUTE_DONTENUM))
        keys.push_back(entry.first);
    }
    return true;
  }
  CefRefPtr<CefV8Value> result = RunOnPage(OpOnThis(Verb::kKeys), true);
  // The page's keys must come back as an array; each element is read as a string.
  if (!result || !result->IsArray())
    return false;
  for (int i = 0; i < result->GetArrayLength(); ++i)
    keys.push_back(result->GetValue(i)->GetStringValue());
  return true;
}

bool V8ValueImpl::SetUserData(CefRefPtr<CefBaseRefCounted> user_data) {
  // Dates count as objects here too.
  if (!IsObject())
    return false;
  user_data_ = user_data;
  return true;
}

int V8ValueImpl::AdjustExternallyAllocatedMemory(int change_in_bytes) {
  // Values from the page keep no count and always report 0; otherwise the running total is
  // returned, e.g. +100 then -30 gives 70.
  if (!user_created_)
    return 0;
  external_memory_ += change_in_bytes;
  return external_memory_;
}

int V8ValueImpl::GetArrayLength() {
  if (kind_ != Kind::kArray)
    return 0;
  // A local array or a usable snapshot answers directly; a failed page request gives 0.
  if (!context_ || SnapshotUsable())
    return array_length_;
  CefRefPtr<CefV8Value> result = RunOnPage(OpOnThis(Verb::kLength), true);
  return result ? result->GetIntValue() : 0;
}

bool V8ValueImpl::NeuterArrayBuffer() {
  // Only a local buffer can be detached; the pointer is dropped without calling the release
  // callback.
  if (kind_ != Kind::kArrayBuffer || context_)
    return false;
  buffer_ = nullptr;
  buffer_length_ = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Functions

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunction(
    CefRefPtr<CefV8Value> object,
    const CefV8ValueList& arguments) {
  // Passing no context lets ExecuteFunctionWithContext pick one.
  return ExecuteFunctionWithContext(nullptr, object, arguments);
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunctionWithContext(
    CefRefPtr<CefV8Context> context,
    CefRefPtr<CefV8Value> object,
    const CefV8ValueList& arguments) {
  if (kind_ != Kind::kFunction) {
    LOG(ERROR) << "ExecuteFunction called on a value that is not a function";
    return nullptr;
  }
  // Each call starts with no recorded exception.
  exception_ = nullptr;
  PageLink* link = PageLink::Get();
  CefRefPtr<V8ContextImpl> target;
  // Target order: the given context, then this value's own, then the link's current one; all may
  // be absent.
  if (context)
    target = static_cast<V8ContextImpl*>(context.get());
  else if (context_)
    target = context_;
  else if (link)
    target = link->CurrentContext();
  // A function with a handler runs locally even after moving into a page.
  if (handler_) {
    // A native function: its handler runs here, as the page would make it.
    if (target && link)
      link->Enter(target);
    CefRefPtr<CefV8Value> self = object;
    // With no receiver the target's global stands in as this.
    if (!self && target)
      self = target->GetGlobal();
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    const bool handled =
        handler_->Execute(function_name_, self, arguments, retval, exception);
    if (target && link)
      link->Exit(target.get());
    // A thrown text wins over the handled flag; an unhandled call also fails with null.
    if (!exception.empty()) {
      SetException("Uncaught Error: " + exception.ToString());
      return nullptr;
    }
    if (!handled) {
      SetException("Uncaught Error: Unhandled function");
      return nullptr;
    }
    return retval ? retval : CefV8Value::CreateUndefined();
  }
  // Page functions need a bound, live context and a link.
  if (!context_ || !context_->IsValid() || !link) {
    SetException("The page of this function is gone");
    return nullptr;
  }
  ipc::PageOp call = OpOnThis(Verb::kCall);
  // Arguments convert in order, so local objects move into the page before the call op is built.
  for (const CefRefPtr<CefV8Value>& argument : arguments)
    call.arguments.push_back(ToPage(context_.get(), argument));
  // has_self tells the page whether a receiver was given; an absent one leaves self unset.
  call.has_self = object != nullptr;
  if (object)
    call.self = ToPage(context_.get(), object);
  PageValue result;
  std::string error;
  // Unlike writes, a call always waits for the page's answer.
  if (!link->Run(context_.get(), {std::move(call)}, &result, &error)) {
    SetException(error);
    return nullptr;
  }
  return FromPage(context_.get(), result).get();
}

}  // namespace renderer
