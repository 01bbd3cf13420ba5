/*
 * Holds one storage's preference values over a fixed table of registered names, types and default
 * factories. The constructor reads the file once. Set checks the name and type, changes values_
 * and rewrites the whole file under mutex_, then calls the observers outside the lock. Get and
 * GetAll fill gaps from the defaults; GetAll nests dotted names into dictionaries, while the file
 * keeps them flat. Names not in the table are never stored, read back or written.
 */
#include "engine/context/preference_store.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "include/base/cef_logging.h"
#include "include/cef_parser.h"

namespace engine {

namespace {

// Default factories make a fresh value on each call, so callers may change what Get hands them.
CefRefPtr<CefValue> IntValue(int value) {
  CefRefPtr<CefValue> v = CefValue::Create();
  v->SetInt(value);
  return v;
}

CefRefPtr<CefValue> BoolValue(bool value) {
  CefRefPtr<CefValue> v = CefValue::Create();
  v->SetBool(value);
  return v;
}

std::wstring Wide(const std::string& text) {
  return CefString(text).ToWString();
}

// Puts |value| into |root| under the dotted |name|.
void SetNested(CefRefPtr<CefDictionaryValue> root,
               const std::string& name,
               CefRefPtr<CefValue> value) {
  CefRefPtr<CefDictionaryValue> node = root;
  size_t begin = 0;
  size_t dot;
  while ((dot = name.find('.', begin)) != std::string::npos) {
    const std::string part = name.substr(begin, dot - begin);
    CefRefPtr<CefDictionaryValue> child = node->GetDictionary(part);
    if (!child) {
      node->SetDictionary(part, CefDictionaryValue::Create());
      child = node->GetDictionary(part);
    }
    node = child;
    begin = dot + 1;
  }
  // The value is copied, so the result shares nothing with values_ or a default.
  node->SetValue(name.substr(begin), value->Copy());
}

}  // namespace

const std::vector<PreferenceStore::Registration>&
PreferenceStore::Registered() {
  // Built once on first call and never changed afterwards, so Find reads it without mutex_.
  static const std::vector<Registration> registered = {
      {"webkit.webprefs.default_font_size", VTYPE_INT,
       [] { return IntValue(16); }},
      {"webkit.webprefs.default_fixed_font_size", VTYPE_INT,
       [] { return IntValue(13); }},
      {"webkit.webprefs.javascript_enabled", VTYPE_BOOL,
       [] { return BoolValue(true); }},
  };
  return registered;
}

PreferenceStore::PreferenceStore(const std::string& file) : file_(file) {
  Load();
}

const PreferenceStore::Registration* PreferenceStore::Find(
    const std::string& name) const {
  // A linear scan; the table has three entries.
  for (const Registration& registration : Registered()) {
    if (name == registration.name)
      return &registration;
  }
  return nullptr;
}

bool PreferenceStore::Has(const std::string& name) const {
  return Find(name) != nullptr;
}

CefRefPtr<CefValue> PreferenceStore::Get(const std::string& name) const {
  const Registration* registration = Find(name);
  if (!registration)
    return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(name);
  // Hands out a copy, so callers cannot change the stored value behind Save and the observers.
  return it != values_.end() ? it->second->Copy()
                             : registration->make_default();
}

CefRefPtr<CefDictionaryValue> PreferenceStore::GetAll(
    bool include_defaults) const {
  CefRefPtr<CefDictionaryValue> all = CefDictionaryValue::Create();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Registration& registration : Registered()) {
    auto it = values_.find(registration.name);
    // Example: with only default_font_size set to 20 and include_defaults false, the result is
    // {webkit:{webprefs:{default_font_size:20}}}; with true, the other two names appear with 13
    // and true.
    if (it != values_.end())
      SetNested(all, registration.name, it->second);
    else if (include_defaults)
      SetNested(all, registration.name, registration.make_default());
  }
  return all;
}

bool PreferenceStore::CanSet(const std::string& name) const {
  return Has(name);
}

bool PreferenceStore::Set(const std::string& name,
                          CefRefPtr<CefValue> value,
                          std::string* error) {
  const Registration* registration = Find(name);
  if (!registration) {
    *error = "Trying to modify an unregistered preference";
    return false;
  }
  // A null value skips the type check, since it means removing the name.
  if (value && value->GetType() != registration->type) {
    *error = "Trying to modify a preference with a value of another type";
    return false;
  }
  // Observers are copied under the lock and called after it is released, so an observer may call
  // back into the store without deadlocking on mutex_.
  std::vector<std::function<void(const std::string&)>> observers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value)
      values_[name] = value->Copy();
    else
      values_.erase(name);
    // The file is rewritten on every successful Set; a failed write is only logged, and the value
    // in memory is kept.
    Save();
    for (const auto& entry : observers_)
      observers.push_back(entry.second);
  }
  for (const auto& observer : observers)
    observer(name);
  return true;
}

int PreferenceStore::AddObserver(
    std::function<void(const std::string& name)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keys start at 1 and are not reused, so removing one observer never affects another.
  const int key = next_observer_++;
  observers_[key] = std::move(observer);
  return key;
}

void PreferenceStore::RemoveObserver(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.erase(key);
}

void PreferenceStore::Load() {
  // Runs only from the constructor, before the store is shared, so values_ is filled without
  // mutex_; with no file the store starts with defaults only.
  if (file_.empty())
    return;
  std::ifstream in(Wide(file_).c_str(), std::ios::binary);
  if (!in)
    return;  // nothing set yet
  std::stringstream text;
  text << in.rdbuf();
  CefRefPtr<CefValue> root = CefParseJSON(text.str(), JSON_PARSER_RFC);
  if (!root || root->GetType() != VTYPE_DICTIONARY) {
    LOG(WARNING) << "Preferences in " << file_
                 << " are unreadable; the defaults apply";
    return;
  }
  // The file is flat: one key per dotted name. What is no longer
  // registered, or has another type now, is left out.
  CefRefPtr<CefDictionaryValue> stored = root->GetDictionary();
  for (const Registration& registration : Registered()) {
    // A missing key has a type that matches no registered one, so names absent from the file stay
    // unset.
    if (stored->GetType(registration.name) == registration.type)
      values_[registration.name] = stored->GetValue(registration.name)->Copy();
  }
}

void PreferenceStore::Save() const {
  if (file_.empty())
    return;
  CefRefPtr<CefDictionaryValue> flat = CefDictionaryValue::Create();
  // Only values that were set are written; defaults never reach the file, so names left unset
  // follow the current defaults.
  for (const auto& entry : values_)
    flat->SetValue(entry.first, entry.second->Copy());
  CefRefPtr<CefValue> root = CefValue::Create();
  root->SetDictionary(flat);
  const std::string text = CefWriteJSON(root, JSON_WRITER_PRETTY_PRINT);
  // Written beside and then moved over the old file, so that a crash in
  // the middle leaves the old values rather than half a file.
  const std::wstring target = Wide(file_);
  const std::wstring temporary = target + L".new";
  {
    std::ofstream out(temporary.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
    // The stream state after writing catches a failed open as well as a failed write; the old file
    // is left untouched.
    if (!out) {
      LOG(ERROR) << "Preferences could not be written to " << file_;
      return;
    }
  }
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite the old file; if the move fails, the
  // temporary file is deleted.
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    LOG(ERROR) << "Preferences could not be written to " << file_;
    DeleteFileW(temporary.c_str());
  }
}

}  // namespace engine
