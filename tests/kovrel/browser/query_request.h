#ifndef KOVREL_BROWSER_QUERY_REQUEST_H_
#define KOVREL_BROWSER_QUERY_REQUEST_H_

#include <string>

#include "include/cef_values.h"
#include "include/wrapper/cef_message_router.h"

namespace client {
namespace query_request {

typedef CefMessageRouterBrowserSide::Callback Callback;

// The JSON object a diagnostic page sent, or null after answering the query
// with Failure(1, "Incorrect message format").
CefRefPtr<CefDictionaryValue> ParseJsonObject(const CefString& request,
                                              CefRefPtr<Callback> callback);

// True when |message| has |key| of |type|; otherwise answers the query with
// Failure(1, "Missing or incorrectly formatted message key: " + key).
bool RequireKey(CefRefPtr<CefDictionaryValue> message,
                const std::string& key,
                cef_value_type_t type,
                CefRefPtr<Callback> callback);

// |object| written as JSON, the form diagnostic answers take.
std::string WriteJson(CefRefPtr<CefDictionaryValue> object);

}  // namespace query_request
}  // namespace client

#endif  // KOVREL_BROWSER_QUERY_REQUEST_H_
