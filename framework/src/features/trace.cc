#include "include/cef_trace.h"

#include "include/base/cef_logging.h"

// The engine does not record traces yet. Both calls say so instead of
// pretending: callers see false and their callbacks never run.

bool CefBeginTracing(const CefString& categories,
                     CefRefPtr<CefCompletionCallback> callback) {
  LOG(WARNING) << "Tracing is not supported by this browser engine.";
  return false;
}

bool CefEndTracing(const CefString& tracing_file,
                   CefRefPtr<CefEndTracingCallback> callback) {
  // Nothing can be recording, since CefBeginTracing never starts.
  return false;
}
