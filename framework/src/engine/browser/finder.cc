/*
 * Runs a page search by evaluating a script in the page over the host's protocol session. The
 * reply's match count, active match and selection rectangle go to the client's find handler on the
 * UI thread. Stop sends its own expression and waits for no reply.
 */
#include "engine/browser/finder.h"

#include <cstdio>

#include "cdp/runtime.h"
#include "engine/page/find_in_page.h"
#include "include/cef_find_handler.h"

namespace engine {

void Finder::Find(int identifier,
                  const std::string& text,
                  bool forward,
                  bool match_case,
                  bool find_next) {
  // The page's answer comes back flat, as "count,active,x,y,width,height".
  cdp::runtime::Evaluate evaluate;
  evaluate.expression =
      "(r => [r.count, r.active].concat(r.rect).join(','))(" +
      find_in_page::FindExpression(text, forward, match_case, find_next) + ")";
  evaluate.return_by_value = true;
  PageHost* host = host_;
  // The reply callback holds this browser reference until it runs, next to the raw host pointer.
  CefRefPtr<CefBrowser> keep = host_->browser();
  host_->session().Send(
      evaluate, [host, keep, identifier](
                    const cdp::Response<cdp::runtime::EvaluateResult>& r) {
        double values[6] = {0, 0, 0, 0, 0, 0};
        int read = 0;
        if (r.ok && r.result.result.value_is_string) {
          read = sscanf(r.result.result.value.c_str(),
                        "%lf,%lf,%lf,%lf,%lf,%lf", &values[0], &values[1],
                        &values[2], &values[3], &values[4], &values[5]);
        }
        // With fewer than two fields read (a failed call or a non-string answer), the handler
        // hears zero matches. For example, "3,1" reads 2 values, giving count 3, active 1 and an
        // empty rect.
        const int count = read >= 2 ? static_cast<int>(values[0]) : 0;
        const int active = read >= 2 ? static_cast<int>(values[1]) : 0;
        CefRect rect;
        if (read == 6) {
          rect =
              CefRect(static_cast<int>(values[2]), static_cast<int>(values[3]),
                      static_cast<int>(values[4]), static_cast<int>(values[5]));
        }
        host->PostUi([host, identifier, count, active, rect] {
          if (CefRefPtr<CefFindHandler> handler = host->handlers().find()) {
            // The last argument marks this result as the final update for the search.
            handler->OnFindResult(host->browser(), identifier, count, rect,
                                  active, true);
          }
        });
      });
}

void Finder::Stop(bool clear_selection) {
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = find_in_page::StopExpression(clear_selection);
  host_->session().Send(evaluate);
}

}  // namespace engine
