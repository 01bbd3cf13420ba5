/*
 * Shared helpers for diagnostic-page queries: read the request as a JSON object, check its keys
 * and their types, and write dictionaries back out as JSON. Each check answers the query with
 * Failure code 1 itself, so a caller only has to return when it gets null or false.
 */
#include "tests/kovrel/browser/query_request.h"

#include "include/cef_parser.h"

namespace client {
namespace query_request {

CefRefPtr<CefDictionaryValue> ParseJsonObject(const CefString& request,
                                              CefRefPtr<Callback> callback) {
  CefRefPtr<CefValue> value = CefParseJSON(request, JSON_PARSER_RFC);
  // Valid JSON that is not an object, such as an array or a number, fails the same way as text
  // that does not parse.
  if (!value || value->GetType() != VTYPE_DICTIONARY) {
    callback->Failure(1, "Incorrect message format");
    return nullptr;
  }
  return value->GetDictionary();
}

bool RequireKey(CefRefPtr<CefDictionaryValue> message,
                const std::string& key,
                cef_value_type_t type,
                CefRefPtr<Callback> callback) {
  // A key that is present but has the wrong type fails just like a missing key.
  if (message->HasKey(key) && message->GetType(key) == type)
    return true;
  callback->Failure(1, "Missing or incorrectly formatted message key: " + key);
  return false;
}

std::string WriteJson(CefRefPtr<CefDictionaryValue> object) {
  // CefWriteJSON takes a CefValue, so the dictionary is wrapped in one first.
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(object);
  return CefWriteJSON(value, JSON_WRITER_DEFAULT);
}

}  // namespace query_request
}  // namespace client
