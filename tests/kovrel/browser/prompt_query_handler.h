#ifndef KOVREL_BROWSER_PROMPT_QUERY_HANDLER_H_
#define KOVREL_BROWSER_PROMPT_QUERY_HANDLER_H_

#include <string>

#include "include/wrapper/cef_message_router.h"

namespace client {

// Takes the answers of the prompts that the frame-rate and device-scale
// commands open: "Prompt.<type>:<entered text>", where a cancelled prompt
// enters "null".
class PromptQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  PromptQueryHandler() {}

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

 private:
  DISALLOW_COPY_AND_ASSIGN(PromptQueryHandler);
};

// Splits a prompt answer into its type and the entered text. False when
// |request| is not a prompt answer.
bool ParsePromptAnswer(const std::string& request,
                       std::string* type,
                       std::string* result);

// Script that asks the user for a value with the page's prompt() and sends
// the answer back as a prompt query. |label| and |default_value| are placed
// in single-quoted script strings and are escaped for them.
std::string PromptScript(const std::string& type,
                         const std::string& label,
                         const std::string& default_value);

}  // namespace client

#endif  // KOVREL_BROWSER_PROMPT_QUERY_HANDLER_H_
