// The page script's JSON form of the page protocol (page_protocol.h), the
// one place it is written. The browser process reads the page's requests
// and results in this form and writes the renderer's answers and ops back
// in it; the renderer pipe embeds it.
//
// Script values are read leniently, as the page script has always been
// trusted to describe them: what cannot be read is undefined, never an
// error. Requests, answers and ops with a field of the wrong type are
// refused (false), and nothing here throws.

#ifndef KOVREL_FRAMEWORK_IPC_PAGE_PROTOCOL_CODEC_H_
#define KOVREL_FRAMEWORK_IPC_PAGE_PROTOCOL_CODEC_H_

#include <string>

#include <nlohmann/json.hpp>

#include "ipc/page_protocol.h"
#include "ipc/page_texts.h"

namespace ipc {

nlohmann::json EncodePageValue(const PageValue& value);
PageValue DecodePageValue(const nlohmann::json& json);

nlohmann::json EncodePageOps(const PageOps& ops);
bool DecodePageOps(const nlohmann::json& json, PageOps* out);

nlohmann::json EncodePageOutcome(const PageOutcome& outcome);
// Anything that is not a value or an exception means the document is gone.
PageOutcome DecodePageOutcome(const nlohmann::json& json);

nlohmann::json EncodePageNode(const PageNode& node);
PageNode DecodePageNode(const nlohmann::json& json);

nlohmann::json EncodePageRequest(const PageRequest& request);
bool DecodePageRequest(const nlohmann::json& json, PageRequest* out);

nlohmann::json EncodePageAnswer(const PageAnswer& answer);
bool DecodePageAnswer(const nlohmann::json& json, PageAnswer* out);

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_PAGE_PROTOCOL_CODEC_H_
