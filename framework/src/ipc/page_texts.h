// The page script's forms (page_protocol_codec.h) as the text the browser
// process passes between the page and the renderer: the browser reads and
// writes them without handling their JSON itself.

#ifndef KOVREL_FRAMEWORK_IPC_PAGE_TEXTS_H_
#define KOVREL_FRAMEWORK_IPC_PAGE_TEXTS_H_

#include <string>

#include "ipc/page_protocol.h"

namespace ipc {

// A request as the page posted it; false when it is not one.
bool ParsePageRequest(const std::string& text, PageRequest* out);
// An answer as the page reads it.
std::string PageAnswerText(const PageAnswer& answer);
// The script expression that runs |ops| in the document whose secret is
// |key|; its value is the outcome (ParsePageOutcome).
std::string PageOpsExpression(const std::string& key, const PageOps& ops);
// The outcome the page gave as JSON text; gone when it is not one.
PageOutcome ParsePageOutcome(const std::string& text);
// The settings object the page script starts with.
std::string PageScriptSettings(bool report_exceptions);

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_PAGE_TEXTS_H_
