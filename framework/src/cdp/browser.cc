#include "cdp/browser.h"

namespace cdp {
namespace browser {

Json ToJson(const SetDownloadBehavior& command) {
  Json params = {{"behavior", command.behavior},
                 {"eventsEnabled", command.events_enabled}};
  if (!command.download_path.empty())
    params["downloadPath"] = command.download_path;
  if (!command.browser_context_id.empty())
    params["browserContextId"] = command.browser_context_id;
  return params;
}

Json ToJson(const CancelDownload& command) {
  Json params = {{"guid", command.guid}};
  if (!command.browser_context_id.empty())
    params["browserContextId"] = command.browser_context_id;
  return params;
}

}  // namespace browser
}  // namespace cdp
