#ifndef KOVREL_BROWSER_PREFERENCES_QUERY_HANDLER_H_
#define KOVREL_BROWSER_PREFERENCES_QUERY_HANDLER_H_

#include <functional>
#include <string>

#include "include/cef_command_line.h"
#include "include/cef_request_context.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

// Where a preferences change goes; the browser's request context in use.
class PreferenceTarget {
 public:
  virtual ~PreferenceTarget() {}
  virtual bool Has(const std::string& name) = 0;
  virtual CefRefPtr<CefValue> Get(const std::string& name) = 0;
  // False with the framework's reason in |*error|.
  virtual bool Set(const std::string& name,
                   CefRefPtr<CefValue> value,
                   std::string* error) = 0;
};

// Applies |preferences| to |target| key by key, nested objects naming
// "parent.child"; a string given for a preference of another type is
// converted first, a value equal to the current one is skipped. Returns
// whether it went without error; |*message| tells what changed and what
// went wrong, for the page.
bool ApplyPreferences(PreferenceTarget* target,
                      CefRefPtr<CefDictionaryValue> preferences,
                      std::string* message);

// The preferences page: {"name": "preferences_get", "include_defaults":
// bool}, {"name": "preferences_set", "preferences": object} and {"name":
// "preferences_state"} read and change the browser's request context's
// preferences and report the command line's related switches.
class PreferencesQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  PreferencesQueryHandler();

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

  // The state answer for |command_line|, as JSON.
  static std::string StateOf(CefRefPtr<CefCommandLine> command_line);

 private:
  DISALLOW_COPY_AND_ASSIGN(PreferencesQueryHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_PREFERENCES_QUERY_HANDLER_H_
