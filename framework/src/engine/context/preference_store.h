// The preferences of one storage: a fixed set of registered names, each with
// a type and a default, and the values set over them. A storage with a cache
// folder keeps its values in a file there, so they outlive the process.
//
// Registered names and what they do in pages:
//   webkit.webprefs.default_font_size        int  16  size of proportional text
//   webkit.webprefs.default_fixed_font_size  int  13  size of monospace text
//   webkit.webprefs.javascript_enabled       bool true  whether scripts run
// A page applies them when it starts and again whenever one changes.

#ifndef KOVREL_FRAMEWORK_ENGINE_CONTEXT_PREFERENCE_STORE_H_
#define KOVREL_FRAMEWORK_ENGINE_CONTEXT_PREFERENCE_STORE_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_values.h"

namespace engine {

class PreferenceStore {
 public:
  struct Registration {
    const char* name;
    cef_value_type_t type;
    CefRefPtr<CefValue> (*make_default)();
  };
  static const std::vector<Registration>& Registered();

  // |file| (a Windows path) holds the values set, read now and written on
  // every change; empty keeps them in memory only.
  explicit PreferenceStore(const std::string& file);

  bool Has(const std::string& name) const;
  // A copy of the value, the default when none was set; null when |name| is
  // not registered.
  CefRefPtr<CefValue> Get(const std::string& name) const;
  // Every value set (with |include_defaults| every registered one), nested
  // by the dots of the names.
  CefRefPtr<CefDictionaryValue> GetAll(bool include_defaults) const;
  bool CanSet(const std::string& name) const;
  // Sets |name| to |value|; a null value restores the default. False with
  // the reason in |*error| for an unknown name or a value of another type.
  bool Set(const std::string& name,
           CefRefPtr<CefValue> value,
           std::string* error);

  // |observer| hears the name of each changed preference, on the thread
  // that changed it. Returns a key for RemoveObserver.
  int AddObserver(std::function<void(const std::string& name)> observer);
  void RemoveObserver(int key);

 private:
  const Registration* Find(const std::string& name) const;
  void Load();
  void Save() const;  // caller holds mutex_

  const std::string file_;
  mutable std::mutex mutex_;
  std::map<std::string, CefRefPtr<CefValue>> values_;
  std::map<int, std::function<void(const std::string&)>> observers_;
  int next_observer_ = 1;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_CONTEXT_PREFERENCE_STORE_H_
