/*
 * Turns a page's console calls and uncaught exceptions, received as protocol events, into one text
 * line each. Both session handlers end in Report, which picks a severity from the event type, maps
 * the source to an app URL and posts to the UI thread. There the client's display handler gets the
 * message first, and the log gets it when there is no handler or it returns false.
 */
#include "engine/browser/console.h"

#include "cdp/runtime.h"
#include "engine/network/url_mapping.h"
#include "include/base/cef_logging.h"

namespace engine {

void Console::Subscribe(cdp::Session& session) {
  session.On<cdp::runtime::ConsoleApiCalled>(
      [this](const cdp::runtime::ConsoleApiCalled& e) {
        std::string message;
        for (const cdp::runtime::RemoteObject& arg : e.args) {
          if (!message.empty())
            message += " ";
          message += cdp::runtime::Describe(arg);
        }
        // Protocol line numbers count from 0, so 1 is added; without a stack the source is empty
        // and the line is 0.
        Report(e.type, message, e.has_stack ? e.url : std::string(),
               e.has_stack ? e.line_number + 1 : 0);
      });
  session.On<cdp::runtime::ExceptionThrown>(
      [this](const cdp::runtime::ExceptionThrown& e) {
        Report(
            "error",
            "Uncaught " + (e.has_exception ? cdp::runtime::Describe(e.exception)
                                           : e.text),
            e.url, e.line_number + 1);
      });
}

void Console::Report(const std::string& type,
                     const std::string& message,
                     const std::string& engine_source,
                     int line) {
  cef_log_severity_t level = LOGSEVERITY_INFO;
  // An assert counts as an error; any other type, such as log or info, stays at info.
  if (type == "error" || type == "assert")
    level = LOGSEVERITY_ERROR;
  else if (type == "warning")
    level = LOGSEVERITY_WARNING;
  else if (type == "debug")
    level = LOGSEVERITY_DEBUG;
  std::string source = ToAppUrl(engine_source);
  PageHost* host = host_;
  host_->PostUi([host, level, message, source, line] {
    auto handler = host->handlers().display();
    if (!handler || !handler->OnConsoleMessage(host->browser(), level, message,
                                               source, line)) {
      LOG(INFO) << "Console: \"" << message << "\", source: " << source << " ("
                << line << ")";
    }
  });
}

}  // namespace engine
