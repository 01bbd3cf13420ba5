/*
 * Keeps a process-wide, mutex-guarded table from channel numbers to query sinks, and turns the
 * installing of query functions and the delivery of answers into operations queued on a page
 * context. Channel numbers count up from 1 and are never handed out again, so a channel that was
 * unregistered resolves to null. Both page-facing calls refuse any context that is not a valid
 * V8ContextImpl and report success once the operation is queued.
 */
#include "renderer/page_queries.h"

#include <map>
#include <mutex>

#include "renderer/renderer_runtime.h"
#include "renderer/v8_context_impl.h"

namespace renderer {

namespace {

std::mutex g_sinks_mutex;
std::map<int, PageQuerySink*> g_sinks;
int g_next_channel = 0;

V8ContextImpl* PageContextOf(const CefRefPtr<CefV8Context>& context) {
  // Contexts of another implementation, or ones no longer valid, give null, which callers report
  // as false.
  V8ContextImpl* page = dynamic_cast<V8ContextImpl*>(context.get());
  return page && page->IsValid() ? page : nullptr;
}

}  // namespace

int RegisterQuerySink(PageQuerySink* sink) {
  std::lock_guard<std::mutex> lock(g_sinks_mutex);
  // The first channel is 1, so 0 never names a sink.
  const int channel = ++g_next_channel;
  g_sinks[channel] = sink;
  return channel;
}

void UnregisterQuerySink(int channel) {
  std::lock_guard<std::mutex> lock(g_sinks_mutex);
  g_sinks.erase(channel);
}

PageQuerySink* QuerySinkOf(int channel) {
  std::lock_guard<std::mutex> lock(g_sinks_mutex);
  auto it = g_sinks.find(channel);
  return it == g_sinks.end() ? nullptr : it->second;
}

bool InstallPageQueryFunctions(CefRefPtr<CefV8Context> context,
                               int channel,
                               const std::string& query_name,
                               const std::string& cancel_name,
                               int attributes) {
  V8ContextImpl* page = PageContextOf(context);
  if (!page)
    return false;
  ipc::PageOp op;
  op.verb = ipc::PageOp::Verb::kQueryFunctions;
  op.channel = channel;
  op.name = query_name;
  op.cancel_name = cancel_name;
  op.attributes = attributes;
  // True means the definition is queued, not that the window already has the functions.
  page->Queue(std::move(op));
  return true;
}

bool AnswerPageQuery(CefRefPtr<CefV8Context> context,
                     int channel,
                     int id,
                     bool success,
                     bool keep,
                     int error_code,
                     const std::string& text) {
  V8ContextImpl* page = PageContextOf(context);
  if (!page)
    return false;
  // Only the query's number and channel go back to the page, which keeps the callbacks and matches
  // them itself.
  ipc::PageOp op;
  op.verb = ipc::PageOp::Verb::kQueryAnswer;
  op.channel = channel;
  op.query_id = id;
  op.success = success;
  op.keep = keep;
  op.error_code = error_code;
  op.text = text;
  page->Queue(std::move(op));
  // Answers that come while the renderer handles a message leave with what
  // that message queued; one given from anywhere else leaves now.
  if (RendererRuntime* runtime = RendererRuntime::Get())
    runtime->FlushSoon();
  return true;
}

}  // namespace renderer
