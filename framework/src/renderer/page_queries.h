// Query functions that live in the page itself. The page numbers its
// queries, keeps their callbacks and sends each query without waiting, so
// a query costs the page no synchronous call; the renderer still hears of
// every query and cancellation, through the sink of the query's channel,
// and hands answers back to the page without waiting for it either.

#ifndef KOVREL_FRAMEWORK_RENDERER_PAGE_QUERIES_H_
#define KOVREL_FRAMEWORK_RENDERER_PAGE_QUERIES_H_

#include <string>

#include "include/cef_v8.h"

namespace renderer {

// Hears the queries of one channel. Runs on the renderer thread.
class PageQuerySink {
 public:
  virtual ~PageQuerySink() = default;
  // A query a document of |context| sent, numbered |id| by the page.
  virtual void OnPageQuery(CefRefPtr<CefV8Context> context,
                           int id,
                           const std::string& request,
                           bool persistent) = 0;
  // The page cancelled its query |id|; it wants no answer any more.
  virtual void OnPageQueryCanceled(CefRefPtr<CefV8Context> context, int id) = 0;
};

// A channel ties the page's query functions to their sink; the sink stays
// registered until it unregisters (before it is destroyed).
int RegisterQuerySink(PageQuerySink* sink);
void UnregisterQuerySink(int channel);
// Null for a channel nobody holds.
PageQuerySink* QuerySinkOf(int channel);

// Defines |query_name| and |cancel_name| on the window of |context| with
// |attributes| (V8_PROPERTY_ATTRIBUTE_* bits). False when the context is
// not one of this process's documents.
bool InstallPageQueryFunctions(CefRefPtr<CefV8Context> context,
                               int channel,
                               const std::string& query_name,
                               const std::string& cancel_name,
                               int attributes);

// Hands an answer to the callbacks of query |id|: |text| to onSuccess, or
// |error_code| and |text| to onFailure. The page forgets the query unless
// |keep|. Does not wait for the page.
bool AnswerPageQuery(CefRefPtr<CefV8Context> context,
                     int channel,
                     int id,
                     bool success,
                     bool keep,
                     int error_code,
                     const std::string& text);

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_PAGE_QUERIES_H_
