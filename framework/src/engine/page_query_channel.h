// The page side of the query channel (window.cefQuery and
// window.cefQueryCancel), provided by the engine inside the page: the two
// functions reach the engine through a protocol binding, the engine turns
// them into the query process messages the browser-side router reads, and
// the router's answers go back into the page's script context.

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_QUERY_CHANNEL_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_QUERY_CHANNEL_H_

#include <string>

#include "include/cef_process_message.h"

namespace engine {
namespace page_query {

extern const char kBinding[];
// Installs the two functions in every document, before the page's scripts.
extern const char kScript[];

// Query texts longer than this are refused in the page.
constexpr size_t kMaxRequestSize = 16u << 20;

// Turns a binding payload of script context |context_id| into the message
// for the browser side. False (with |*error|) for payloads that are not
// well-formed queries or cancellations.
bool ParseBindingPayload(const std::string& payload,
                         int context_id,
                         CefRefPtr<CefProcessMessage>* message,
                         std::string* error);

// The message that ends every query of a script context that went away.
CefRefPtr<CefProcessMessage> ContextReleasedMessage(int context_id);

// For an answer of the browser side ("cefQueryMsg" towards the page): the
// script that delivers it, and the context to run it in. False for other or
// malformed messages.
bool AnswerScript(CefRefPtr<CefProcessMessage> message,
                  int* context_id,
                  std::string* script);

}  // namespace page_query
}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_QUERY_CHANNEL_H_
