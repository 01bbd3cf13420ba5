// Process messages as JSON for the renderer pipe. Every value type of the
// framework's lists and dictionaries survives the trip: ints stay ints,
// doubles stay doubles, binary data goes as base64.

#ifndef KOVREL_FRAMEWORK_IPC_VALUE_CODEC_H_
#define KOVREL_FRAMEWORK_IPC_VALUE_CODEC_H_

#include <nlohmann/json.hpp>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace ipc {

nlohmann::json EncodeMessage(CefRefPtr<CefProcessMessage> message);
// Null for a description that is not a well-formed message.
CefRefPtr<CefProcessMessage> DecodeMessage(const nlohmann::json& json);

nlohmann::json EncodeDictionary(CefRefPtr<CefDictionaryValue> dictionary);
CefRefPtr<CefDictionaryValue> DecodeDictionary(const nlohmann::json& json);

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_VALUE_CODEC_H_
