// Recording a performance trace of the whole browser into a file.

#ifndef CEF_INCLUDE_CEF_TRACE_H_
#define CEF_INCLUDE_CEF_TRACE_H_

#include "include/cef_base.h"
#include "include/cef_callback.h"

// Told on the UI thread that the trace file has been written.
class CefEndTracingCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnEndTracingComplete(const CefString& tracing_file) = 0;
};

// Starts recording the |categories| (comma-separated; empty for the
// default set). |callback| hears when recording has started. False when
// tracing cannot start (already running, or not available); the callback
// is then not called. UI thread.
bool CefBeginTracing(const CefString& categories,
                     CefRefPtr<CefCompletionCallback> callback);

// Stops recording and writes the trace to |tracing_file| (a temporary file
// when empty); a null |callback| discards the trace. False when no trace
// is being recorded; the callback is then not called. UI thread.
bool CefEndTracing(const CefString& tracing_file,
                   CefRefPtr<CefEndTracingCallback> callback);

#endif  // CEF_INCLUDE_CEF_TRACE_H_
