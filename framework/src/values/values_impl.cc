/*
 * Implements the framework's value types. A Slot holds one typed value; ValueImpl wraps one slot,
 * DictionaryImpl a map from string keys to slots, and ListImpl a vector of slots, each behind its
 * own mutex. Getters hand out copies of slots, but nested containers and binaries in them stay
 * references, while Copy goes through CopySlot to duplicate them. Equality goes slot by slot
 * through SlotsEqual, recursing into containers. SlotToJson and JsonToSlot convert to and from
 * nlohmann JSON, turning binaries into base64 and stopping past kMaxJsonDepth; the cef_values
 * functions are the entry points.
 */
#include "values/values_impl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devtools/base64.h"

namespace {

class ValueImpl;
class DictionaryImpl;
class ListImpl;
class BinaryImpl;

// What one slot holds. Containers and binaries are shared by reference, so a
// dictionary fetched from a list and then changed changes the list's entry.
struct Slot {
  // type decides which other field is meaningful; setters fill only that one, so the rest keep
  // their defaults.
  cef_value_type_t type = VTYPE_NULL;
  bool b = false;
  int i = 0;
  double d = 0;
  CefString s;
  CefRefPtr<CefBinaryValue> binary;
  CefRefPtr<CefDictionaryValue> dictionary;
  CefRefPtr<CefListValue> list;
};

// Declared ahead because the classes below use them, while their bodies call methods of all three
// container types.
Slot CopySlot(const Slot& slot);
bool SlotsEqual(const Slot& a, const Slot& b);

class BinaryImpl : public CefBinaryValue {
 public:
  explicit BinaryImpl(std::vector<char> data) : data_(std::move(data)) {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override {
    return that.get() == this;
  }
  // Reads the other value's bytes through its public interface, so any CefBinaryValue can be
  // compared; the empty check avoids indexing an empty vector.
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override {
    if (!that)
      return false;
    std::vector<char> other(that->GetSize());
    if (!other.empty())
      that->GetData(&other[0], other.size(), 0);
    return other == data_;
  }
  CefRefPtr<CefBinaryValue> Copy() override { return new BinaryImpl(data_); }
  size_t GetSize() override { return data_.size(); }
  // Example: 10 bytes, offset 6, buffer of 8 copies 4. An offset at or past the end, or a null
  // buffer, copies nothing.
  size_t GetData(void* buffer, size_t buffer_size, size_t offset) override {
    if (!buffer || offset >= data_.size())
      return 0;
    size_t n = std::min(buffer_size, data_.size() - offset);
    std::memcpy(buffer, data_.data() + offset, n);
    return n;
  }
  const std::vector<char>& data() const { return data_; }

 private:
  // Const, so a binary never changes after creation and sharing it between slots is harmless.
  const std::vector<char> data_;
  IMPLEMENT_REFCOUNTING(BinaryImpl);
};

class ValueImpl : public CefValue {
 public:
  ValueImpl() = default;
  explicit ValueImpl(const Slot& slot) : slot_(slot) {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefValue> that) override;
  // CopySlot duplicates nested containers, so the copy shares nothing with this value.
  CefRefPtr<CefValue> Copy() override {
    return new ValueImpl(CopySlot(slot()));
  }
  cef_value_type_t GetType() override { return slot().type; }
  // Typed getters return false, 0 or an empty string when the stored type differs.
  bool GetBool() override { return slot().type == VTYPE_BOOL && slot().b; }
  int GetInt() override { return slot().type == VTYPE_INT ? slot().i : 0; }
  double GetDouble() override {
    // One snapshot is taken so that type and value come from the same moment; an int is widened,
    // so 7 reads as 7.0.
    Slot s = slot();
    return s.type == VTYPE_DOUBLE ? s.d : s.type == VTYPE_INT ? s.i : 0;
  }
  CefString GetString() override {
    Slot s = slot();
    return s.type == VTYPE_STRING ? s.s : CefString();
  }
  // Hands out the stored reference; null unless this value is a binary.
  CefRefPtr<CefBinaryValue> GetBinary() override { return slot().binary; }
  CefRefPtr<CefDictionaryValue> GetDictionary() override {
    return slot().dictionary;
  }
  CefRefPtr<CefListValue> GetList() override { return slot().list; }
  // A default Slot is VTYPE_NULL with every reference empty, which releases any container held
  // before.
  bool SetNull() override { return Set(Slot()); }
  bool SetBool(bool v) override {
    Slot s;
    s.type = VTYPE_BOOL;
    s.b = v;
    return Set(s);
  }
  bool SetInt(int v) override {
    Slot s;
    s.type = VTYPE_INT;
    s.i = v;
    return Set(s);
  }
  bool SetDouble(double v) override {
    Slot s;
    s.type = VTYPE_DOUBLE;
    s.d = v;
    return Set(s);
  }
  bool SetString(const CefString& v) override {
    Slot s;
    s.type = VTYPE_STRING;
    s.s = v;
    return Set(s);
  }
  bool SetBinary(CefRefPtr<CefBinaryValue> v) override {
    // A null binary, dictionary or list is refused and the old value stays.
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_BINARY;
    s.binary = v;
    return Set(s);
  }
  bool SetDictionary(CefRefPtr<CefDictionaryValue> v) override {
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_DICTIONARY;
    s.dictionary = v;
    return Set(s);
  }
  bool SetList(CefRefPtr<CefListValue> v) override {
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_LIST;
    s.list = v;
    return Set(s);
  }

  // Returns a copy taken under the lock, so callers never touch slot_ while another thread sets
  // it.
  Slot slot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slot_;
  }

 private:
  // The whole slot is replaced, so the references of the previous type are dropped.
  bool Set(const Slot& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    slot_ = s;
    return true;
  }
  std::mutex mutex_;
  Slot slot_;
  IMPLEMENT_REFCOUNTING(ValueImpl);
};

// Builds a slot from any CefValue through its public getters; containers and binaries come across
// as references, and a null value or unknown type gives a null slot.
Slot SlotOf(CefRefPtr<CefValue> value) {
  if (!value)
    return Slot();
  Slot s;
  s.type = value->GetType();
  switch (s.type) {
    case VTYPE_BOOL:
      s.b = value->GetBool();
      break;
    case VTYPE_INT:
      s.i = value->GetInt();
      break;
    case VTYPE_DOUBLE:
      s.d = value->GetDouble();
      break;
    case VTYPE_STRING:
      s.s = value->GetString();
      break;
    case VTYPE_BINARY:
      s.binary = value->GetBinary();
      break;
    case VTYPE_DICTIONARY:
      s.dictionary = value->GetDictionary();
      break;
    case VTYPE_LIST:
      s.list = value->GetList();
      break;
    default:
      s.type = VTYPE_NULL;
  }
  return s;
}

bool ValueImpl::IsEqual(CefRefPtr<CefValue> that) {
  // A null argument is never equal.
  return that && SlotsEqual(slot(), SlotOf(that));
}

class DictionaryImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override {
    return that.get() == this;
  }
  // The key lists must match in full, then each value is compared through SlotsEqual.
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override {
    if (!that)
      return false;
    KeyList mine, theirs;
    GetKeys(mine);
    that->GetKeys(theirs);
    if (mine != theirs)
      return false;
    for (const CefString& key : mine) {
      if (!SlotsEqual(Get(key), SlotOf(that->GetValue(key))))
        return false;
    }
    return true;
  }
  // exclude_empty_children drops only direct children that are empty dictionaries or lists; deeper
  // ones are copied with false, so {a:{}, b:[1], c:{d:{}}} keeps b and c, and c keeps d.
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryImpl> copy = new DictionaryImpl();
    // The lock is taken after creating copy and holds across the loop, so the copy reflects one
    // state of slots_.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : slots_) {
      Slot s = CopySlot(entry.second);
      if (exclude_empty_children &&
          ((s.type == VTYPE_DICTIONARY && s.dictionary->GetSize() == 0) ||
           (s.type == VTYPE_LIST && s.list->GetSize() == 0))) {
        continue;
      }
      copy->slots_[entry.first] = s;
    }
    return copy.get();
  }
  size_t GetSize() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.size();
  }
  bool Clear() override {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.clear();
    return true;
  }
  bool HasKey(const CefString& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.count(key.ToString()) != 0;
  }
  // Keys come out in std::map order, sorted by their bytes.
  bool GetKeys(KeyList& keys) override {
    std::lock_guard<std::mutex> lock(mutex_);
    keys.clear();
    for (auto& entry : slots_)
      keys.push_back(entry.first);
    return true;
  }
  bool Remove(const CefString& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.erase(key.ToString()) != 0;
  }
  cef_value_type_t GetType(const CefString& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = slots_.find(key.ToString());
    // VTYPE_INVALID tells a missing key from one that holds VTYPE_NULL.
    return it == slots_.end() ? VTYPE_INVALID : it->second.type;
  }
  // The returned value holds a copy of the slot: setting it does not change this dictionary, but
  // changing a container fetched from it does.
  CefRefPtr<CefValue> GetValue(const CefString& key) override {
    if (!HasKey(key))
      return nullptr;
    return new ValueImpl(Get(key));
  }
  bool GetBool(const CefString& key) override {
    // A missing key gives a default slot, so these getters return false, 0, an empty string or
    // null.
    Slot s = Get(key);
    return s.type == VTYPE_BOOL && s.b;
  }
  int GetInt(const CefString& key) override {
    Slot s = Get(key);
    return s.type == VTYPE_INT ? s.i : 0;
  }
  double GetDouble(const CefString& key) override {
    Slot s = Get(key);
    return s.type == VTYPE_DOUBLE ? s.d : s.type == VTYPE_INT ? s.i : 0;
  }
  CefString GetString(const CefString& key) override {
    Slot s = Get(key);
    return s.type == VTYPE_STRING ? s.s : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    return Get(key).binary;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    return Get(key).dictionary;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    return Get(key).list;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override {
    // A null value is refused; otherwise the slot is taken through SlotOf, so containers are
    // stored by reference.
    return value && Put(key, SlotOf(value));
  }
  bool SetNull(const CefString& key) override { return Put(key, Slot()); }
  bool SetBool(const CefString& key, bool v) override {
    Slot s;
    s.type = VTYPE_BOOL;
    s.b = v;
    return Put(key, s);
  }
  bool SetInt(const CefString& key, int v) override {
    Slot s;
    s.type = VTYPE_INT;
    s.i = v;
    return Put(key, s);
  }
  bool SetDouble(const CefString& key, double v) override {
    Slot s;
    s.type = VTYPE_DOUBLE;
    s.d = v;
    return Put(key, s);
  }
  bool SetString(const CefString& key, const CefString& v) override {
    Slot s;
    s.type = VTYPE_STRING;
    s.s = v;
    return Put(key, s);
  }
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> v) override {
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_BINARY;
    s.binary = v;
    return Put(key, s);
  }
  bool SetDictionary(const CefString& key,
                     CefRefPtr<CefDictionaryValue> v) override {
    // Storing this dictionary inside itself is refused; only that direct case is checked.
    if (!v || v.get() == this)
      return false;
    Slot s;
    s.type = VTYPE_DICTIONARY;
    s.dictionary = v;
    return Put(key, s);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> v) override {
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_LIST;
    s.list = v;
    return Put(key, s);
  }

 private:
  Slot Get(const CefString& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = slots_.find(key.ToString());
    return it == slots_.end() ? Slot() : it->second;
  }
  // Inserts a new key or replaces the slot already there.
  bool Put(const CefString& key, const Slot& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[key.ToString()] = s;
    return true;
  }
  std::mutex mutex_;
  std::map<std::string, Slot> slots_;
  IMPLEMENT_REFCOUNTING(DictionaryImpl);
};

class ListImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefListValue> that) override {
    return that.get() == this;
  }
  bool IsEqual(CefRefPtr<CefListValue> that) override {
    // Sizes must match first, then entries are compared by index.
    if (!that || that->GetSize() != GetSize())
      return false;
    for (size_t i = 0; i < GetSize(); ++i) {
      if (!SlotsEqual(Get(i), SlotOf(that->GetValue(i))))
        return false;
    }
    return true;
  }
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListImpl> copy = new ListImpl();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Slot& s : slots_)
      copy->slots_.push_back(CopySlot(s));
    return copy.get();
  }
  // Growing fills new entries with null slots; shrinking drops the tail.
  bool SetSize(size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.resize(size);
    return true;
  }
  size_t GetSize() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.size();
  }
  bool Clear() override { return SetSize(0); }
  bool Remove(size_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= slots_.size())
      return false;
    // Later entries shift down: removing 1 from [a, b, c] leaves [a, c].
    slots_.erase(slots_.begin() + index);
    return true;
  }
  cef_value_type_t GetType(size_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < slots_.size() ? slots_[index].type : VTYPE_INVALID;
  }
  // As in the dictionary, the returned value holds a copy of the slot, not a link back into the
  // list.
  CefRefPtr<CefValue> GetValue(size_t index) override {
    if (index >= GetSize())
      return nullptr;
    return new ValueImpl(Get(index));
  }
  bool GetBool(size_t index) override {
    Slot s = Get(index);
    return s.type == VTYPE_BOOL && s.b;
  }
  int GetInt(size_t index) override {
    Slot s = Get(index);
    return s.type == VTYPE_INT ? s.i : 0;
  }
  double GetDouble(size_t index) override {
    Slot s = Get(index);
    return s.type == VTYPE_DOUBLE ? s.d : s.type == VTYPE_INT ? s.i : 0;
  }
  CefString GetString(size_t index) override {
    Slot s = Get(index);
    return s.type == VTYPE_STRING ? s.s : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override {
    return Get(index).binary;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override {
    return Get(index).dictionary;
  }
  CefRefPtr<CefListValue> GetList(size_t index) override {
    return Get(index).list;
  }
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override {
    return value && Put(index, SlotOf(value));
  }
  bool SetNull(size_t index) override { return Put(index, Slot()); }
  bool SetBool(size_t index, bool v) override {
    Slot s;
    s.type = VTYPE_BOOL;
    s.b = v;
    return Put(index, s);
  }
  bool SetInt(size_t index, int v) override {
    Slot s;
    s.type = VTYPE_INT;
    s.i = v;
    return Put(index, s);
  }
  bool SetDouble(size_t index, double v) override {
    Slot s;
    s.type = VTYPE_DOUBLE;
    s.d = v;
    return Put(index, s);
  }
  bool SetString(size_t index, const CefString& v) override {
    Slot s;
    s.type = VTYPE_STRING;
    s.s = v;
    return Put(index, s);
  }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> v) override {
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_BINARY;
    s.binary = v;
    return Put(index, s);
  }
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> v) override {
    if (!v)
      return false;
    Slot s;
    s.type = VTYPE_DICTIONARY;
    s.dictionary = v;
    return Put(index, s);
  }
  bool SetList(size_t index, CefRefPtr<CefListValue> v) override {
    // Storing this list inside itself is refused; only that direct case is checked.
    if (!v || v.get() == this)
      return false;
    Slot s;
    s.type = VTYPE_LIST;
    s.list = v;
    return Put(index, s);
  }

 private:
  Slot Get(size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < slots_.size() ? slots_[index] : Slot();
  }
  bool Put(size_t index, const Slot& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Writing past the end grows the list: Put(5) on a list of 2 gives size 6 with entries 2 to 4
    // null.
    if (index >= slots_.size())
      slots_.resize(index + 1);
    slots_[index] = s;
    return true;
  }
  std::mutex mutex_;
  std::vector<Slot> slots_;
  IMPLEMENT_REFCOUNTING(ListImpl);
};

// Each nested binary, dictionary and list is copied, and dictionaries keep empty children, so the
// result shares no reference with the input.
Slot CopySlot(const Slot& slot) {
  Slot s = slot;
  if (s.binary)
    s.binary = s.binary->Copy();
  if (s.dictionary)
    s.dictionary = s.dictionary->Copy(false);
  if (s.list)
    s.list = s.list->Copy();
  return s;
}

bool SlotsEqual(const Slot& a, const Slot& b) {
  // Types must match first, so int 1 and double 1.0 are not equal.
  if (a.type != b.type)
    return false;
  switch (a.type) {
    case VTYPE_BOOL:
      return a.b == b.b;
    case VTYPE_INT:
      return a.i == b.i;
    case VTYPE_DOUBLE:
      // Plain == on doubles, so a NaN is never equal to itself.
      return a.d == b.d;
    case VTYPE_STRING:
      return a.s == b.s;
    case VTYPE_BINARY:
      return a.binary->IsEqual(b.binary);
    case VTYPE_DICTIONARY:
      return a.dictionary->IsEqual(b.dictionary);
    case VTYPE_LIST:
      return a.list->IsEqual(b.list);
    default:
      // Null and other untyped slots are equal when their types match.
      return true;
  }
}

nlohmann::json SlotToJson(const Slot& s, int depth);

}  // namespace

CefRefPtr<CefValue> CefValue::Create() {
  return new ValueImpl();
}
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data,
                                                 size_t size) {
  // Null data or zero size gives null, so no empty binary can be made here; the bytes are copied.
  if (!data || !size)
    return nullptr;
  const char* bytes = static_cast<const char*>(data);
  return new BinaryImpl(std::vector<char>(bytes, bytes + size));
}
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new DictionaryImpl();
}
CefRefPtr<CefListValue> CefListValue::Create() {
  return new ListImpl();
}

namespace {

// Deep structures are cut off rather than recursing without bound.
const int kMaxDepth = cef_values::kMaxJsonDepth;

// Past kMaxDepth the result is JSON null: a container at kMaxDepth still converts, but its
// children, at depth + 1, become null.
nlohmann::json SlotToJson(const Slot& s, int depth) {
  if (depth > kMaxDepth)
    return nullptr;
  switch (s.type) {
    case VTYPE_BOOL:
      return s.b;
    case VTYPE_INT:
      return s.i;
    case VTYPE_DOUBLE:
      return s.d;
    case VTYPE_STRING:
      return s.s.ToString();
    case VTYPE_BINARY: {
      std::string bytes(s.binary->GetSize(), '\0');
      if (!bytes.empty())
        s.binary->GetData(&bytes[0], bytes.size(), 0);
      // Binaries become base64 strings, so reading the JSON back gives a string, not a binary.
      return devtools::Base64Encode(bytes);
    }
    case VTYPE_DICTIONARY: {
      nlohmann::json object = nlohmann::json::object();
      CefDictionaryValue::KeyList keys;
      s.dictionary->GetKeys(keys);
      for (const CefString& key : keys)
        object[key.ToString()] =
            SlotToJson(SlotOf(s.dictionary->GetValue(key)), depth + 1);
      return object;
    }
    case VTYPE_LIST: {
      nlohmann::json array = nlohmann::json::array();
      for (size_t i = 0; i < s.list->GetSize(); ++i)
        array.push_back(SlotToJson(SlotOf(s.list->GetValue(i)), depth + 1));
      return array;
    }
    default:
      return nullptr;
  }
}

// Past kMaxDepth, and for JSON null, the slot stays VTYPE_NULL.
Slot JsonToSlot(const nlohmann::json& j, int depth) {
  Slot s;
  if (depth > kMaxDepth)
    return s;
  if (j.is_boolean()) {
    s.type = VTYPE_BOOL;
    s.b = j.get<bool>();
  } else if (j.is_number_unsigned() && j.get<uint64_t>() <= INT32_MAX) {
    // Checked apart from signed numbers: read as signed, a value above the
    // signed range would wrap into a small negative int.
    s.type = VTYPE_INT;
    s.i = static_cast<int>(j.get<uint64_t>());
  } else if (j.is_number_integer() && !j.is_number_unsigned() &&
             j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX) {
    s.type = VTYPE_INT;
    s.i = static_cast<int>(j.get<int64_t>());
  } else if (j.is_number()) {
    s.type = VTYPE_DOUBLE;
    s.d = j.get<double>();
  } else if (j.is_string()) {
    s.type = VTYPE_STRING;
    s.s = j.get<std::string>();
  } else if (j.is_object()) {
    s.type = VTYPE_DICTIONARY;
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    for (auto it = j.begin(); it != j.end(); ++it)
      d->SetValue(it.key(), new ValueImpl(JsonToSlot(it.value(), depth + 1)));
    s.dictionary = d;
  } else if (j.is_array()) {
    s.type = VTYPE_LIST;
    CefRefPtr<CefListValue> l = CefListValue::Create();
    // SetValue at index i appends, because Put grows the list to fit.
    for (size_t i = 0; i < j.size(); ++i)
      l->SetValue(i, new ValueImpl(JsonToSlot(j[i], depth + 1)));
    s.list = l;
  }
  return s;
}

}  // namespace

namespace cef_values {

// A null dictionary gives an empty JSON object rather than null.
nlohmann::json DictionaryToJson(CefRefPtr<CefDictionaryValue> dictionary) {
  if (!dictionary)
    return nlohmann::json::object();
  Slot s;
  s.type = VTYPE_DICTIONARY;
  s.dictionary = dictionary;
  return SlotToJson(s, 0);
}

// A null list gives an empty JSON array.
nlohmann::json ListToJson(CefRefPtr<CefListValue> list) {
  if (!list)
    return nlohmann::json::array();
  Slot s;
  s.type = VTYPE_LIST;
  s.list = list;
  return SlotToJson(s, 0);
}

// A null value gives JSON null.
nlohmann::json ValueToJson(CefRefPtr<CefValue> value) {
  if (!value)
    return nullptr;
  return SlotToJson(SlotOf(value), 0);
}

CefRefPtr<CefValue> JsonToValue(const nlohmann::json& json) {
  // A value is always returned; JSON null gives one of type VTYPE_NULL.
  return new ValueImpl(JsonToSlot(json, 0));
}

CefRefPtr<CefDictionaryValue> JsonToDictionary(const nlohmann::json& object) {
  Slot s = JsonToSlot(object, 0);
  // Input that is not an object gives a new empty dictionary, never null.
  return s.type == VTYPE_DICTIONARY ? s.dictionary
                                    : CefDictionaryValue::Create();
}

CefRefPtr<CefListValue> JsonToList(const nlohmann::json& array) {
  Slot s = JsonToSlot(array, 0);
  // Input that is not an array gives a new empty list, never null.
  return s.type == VTYPE_LIST ? s.list : CefListValue::Create();
}

}  // namespace cef_values
