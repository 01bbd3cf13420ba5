#ifndef KOVREL_BROWSER_BINDING_QUERY_HANDLER_H_
#define KOVREL_BROWSER_BINDING_QUERY_HANDLER_H_

#include <string>

#include "include/wrapper/cef_message_router.h"

namespace client {

// The binding page's round trip: "BindingTest" and a separator, then text
// that comes back reversed.
class BindingQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  BindingQueryHandler() {}

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

 private:
  DISALLOW_COPY_AND_ASSIGN(BindingQueryHandler);
};

// |text| reversed character by character: a UTF-8 sequence stays whole, so
// text beyond ASCII comes back readable.
std::string ReverseCharacters(const std::string& text);

}  // namespace client

#endif  // KOVREL_BROWSER_BINDING_QUERY_HANDLER_H_
