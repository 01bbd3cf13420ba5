/*
 * Serves JSON queries from the preferences test page through the message router. OnQuery checks
 * the frame's URL and dispatches on the request's "name". A get dumps the request context's
 * preferences. A set passes the dictionary to ApplyPreferences through a ContextTarget wrapping
 * that context. A state query reports command-line switches. ApplyPreferences walks nested
 * dictionaries with Apply, fits string values to each preference's current type with Converted,
 * and turns the changed names and any error into one message.
 */
#include "tests/kovrel/browser/preferences_query_handler.h"

#include <cstdlib>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "tests/kovrel/browser/query_request.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

const char kTestPath[] = "/preferences";

// Forwards each call to the request context; Set copies the framework's reason into |*error| only
// when the set fails.
class ContextTarget : public PreferenceTarget {
 public:
  explicit ContextTarget(CefRefPtr<CefRequestContext> context)
      : context_(context) {}

  bool Has(const std::string& name) override {
    return context_->HasPreference(name);
  }
  CefRefPtr<CefValue> Get(const std::string& name) override {
    return context_->GetPreference(name);
  }
  bool Set(const std::string& name,
           CefRefPtr<CefValue> value,
           std::string* error) override {
    CefString reason;
    if (context_->SetPreference(name, value, reason))
      return true;
    *error = reason;
    return false;
  }

 private:
  CefRefPtr<CefRequestContext> context_;
};

// A string from the page becomes the type the preference has, where the
// text says so; otherwise it stays a string (and the set is refused).
CefRefPtr<CefValue> Converted(CefRefPtr<CefValue> value,
                              cef_value_type_t wanted) {
  // Values that are not strings, and strings bound for string preferences, pass through untouched;
  // so do kinds other than bool, int and double.
  if (value->GetType() != VTYPE_STRING || wanted == VTYPE_STRING)
    return value;
  const std::string text = value->GetString();
  CefRefPtr<CefValue> result = CefValue::Create();
  switch (wanted) {
    case VTYPE_BOOL:
      // Only these four spellings convert: "yes" for a bool preference comes back as the original
      // string.
      if (text == "true" || text == "1")
        result->SetBool(true);
      else if (text == "false" || text == "0")
        result->SetBool(false);
      else
        return value;
      return result;
    case VTYPE_INT:
      // atoi and atof never fail: "abc" becomes 0 and "12px" becomes 12, so numeric preferences
      // always get a converted value.
      result->SetInt(std::atoi(text.c_str()));
      return result;
    case VTYPE_DOUBLE:
      result->SetDouble(std::atof(text.c_str()));
      return result;
    default:
      return value;
  }
}

// Returns false with |*error| set when the walk must stop.
bool Apply(PreferenceTarget* target,
           const std::string& prefix,
           CefRefPtr<CefDictionaryValue> preferences,
           std::vector<std::string>* changed,
           std::string* error) {
  CefDictionaryValue::KeyList keys;
  preferences->GetKeys(keys);
  // Keys are applied in the dictionary's order and nothing is rolled back, so changes made before
  // an error stay applied.
  for (const CefString& key : keys) {
    const std::string name = prefix + key.ToString();
    CefRefPtr<CefValue> value = preferences->GetValue(key);
    // A registered name is set as a whole even when its value is a dictionary; recursion only
    // happens for names the target does not know.
    if (target->Has(name)) {
      CefRefPtr<CefValue> current = target->Get(name);
      // When Get returns null, there is no conversion and no equality skip; the raw value goes
      // straight to Set.
      if (current)
        value = Converted(value, current->GetType());
      if (current && current->IsEqual(value))
        continue;
      std::string reason;
      if (!target->Set(name, value, &reason)) {
        *error = reason + ": " + name;
        return false;
      }
      changed->push_back(name);
    } else if (value->GetType() == VTYPE_DICTIONARY) {
      if (!Apply(target, name + ".", value->GetDictionary(), changed, error))
        return false;
    } else {
      *error = "Trying to create an unregistered preference: " + name;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ApplyPreferences(PreferenceTarget* target,
                      CefRefPtr<CefDictionaryValue> preferences,
                      std::string* message) {
  std::vector<std::string> changed;
  std::string error;
  // Example: with "x" and "y" changed and then a failure, the message is "Successfully changed 2
  // preferences; x, y", a newline, then the error. With nothing changed and no error, it is just
  // "No preferences changed."
  const bool ok = Apply(target, std::string(), preferences, &changed, &error);
  message->clear();
  if (!changed.empty()) {
    *message = "Successfully changed " + std::to_string(changed.size()) +
               " preferences; ";
    for (size_t i = 0; i < changed.size(); ++i)
      *message += (i > 0 ? ", " : "") + changed[i];
  }
  if (!ok)
    *message += (message->empty() ? "" : "\n") + error;
  if (changed.empty())
    *message +=
        std::string(message->empty() ? "" : "\n") + "No preferences changed.";
  return ok;
}

PreferencesQueryHandler::PreferencesQueryHandler() {}

std::string PreferencesQueryHandler::StateOf(
    CefRefPtr<CefCommandLine> command_line) {
  CefRefPtr<CefDictionaryValue> state = CefDictionaryValue::Create();
  // A null command line reports every flag as false.
  auto has = [&](const char* name) {
    return command_line && command_line->HasSwitch(name);
  };
  state->SetBool("spellcheck_disabled", has("disable-spell-checking"));
  state->SetBool("proxy_configured",
                 has("no-proxy-server") || has("proxy-auto-detect") ||
                     has("proxy-pac-url") || has("proxy-server"));
  state->SetBool("allow_running_insecure_content",
                 has("allow-running-insecure-content"));
  return query_request::WriteJson(state);
}

bool PreferencesQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame,
                                      int64 query_id,
                                      const CefString& request,
                                      bool persistent,
                                      CefRefPtr<Callback> callback) {
  // Returning false leaves queries from other pages, and unknown names, to the router's other
  // handlers.
  if (!test_runner::IsTestUrl(frame->GetURL(), kTestPath))
    return false;
  CefRefPtr<CefDictionaryValue> message =
      query_request::ParseJsonObject(request, callback);
  if (!message ||
      !query_request::RequireKey(message, "name", VTYPE_STRING, callback)) {
    // The query counts as handled even when it is malformed; the helpers were given the callback
    // to answer it.
    return true;
  }
  const std::string name = message->GetString("name");
  if (name == "preferences_get") {
    if (!query_request::RequireKey(message, "include_defaults", VTYPE_BOOL,
                                   callback)) {
      return true;
    }
    CefRefPtr<CefRequestContext> context =
        browser->GetHost()->GetRequestContext();
    callback->Success(query_request::WriteJson(
        context->GetAllPreferences(message->GetBool("include_defaults"))));
  } else if (name == "preferences_set") {
    if (!query_request::RequireKey(message, "preferences", VTYPE_DICTIONARY,
                                   callback)) {
      return true;
    }
    ContextTarget target(browser->GetHost()->GetRequestContext());
    std::string answer;
    if (ApplyPreferences(&target, message->GetDictionary("preferences"),
                         &answer)) {
      callback->Success(answer);
    } else {
      // Every failed set uses code 1, and its text still lists the preferences changed before the
      // failure.
      callback->Failure(1, answer);
    }
  } else if (name == "preferences_state") {
    callback->Success(StateOf(CefCommandLine::GetGlobalCommandLine()));
  } else {
    return false;
  }
  return true;
}

}  // namespace client
