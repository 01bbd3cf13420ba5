/*
 * Records one browser-wide trace through the browser target's Tracing domain. CefBeginTracing
 * subscribes to dataCollected and tracingComplete, then sends Tracing.start. CefEndTracing keeps
 * the output path and callback and sends Tracing.end. The events gathered until tracingComplete
 * are written on the user-visible file thread, and the callback then runs on the UI thread. All
 * state lives in one Recording under its mutex. Its active and stopping flags allow only begin
 * followed by end, and a refused command undoes the state and the subscriptions.
 */
#include "include/cef_trace.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cdp/session.h"
#include "cdp/tracing.h"
#include "cdp/typed_connection.h"
#include "engine/browser/engine_channel.h"
#include "engine/engine.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

// One recording at a time, of the whole browser: its events arrive in
// batches while it stops and are written out as one JSON trace file.

namespace {

struct Recording {
  std::mutex mutex;
  bool active = false;    // between a successful begin and its end
  bool stopping = false;  // end asked for, events still arriving
  // Event handler ids from the engine connection, handed to Unsubscribe when the recording ends or
  // fails.
  std::vector<int> subscriptions;
  std::vector<std::string> events;  // serialized trace events
  std::wstring path;
  CefRefPtr<CefEndTracingCallback> callback;
};

Recording& TheRecording() {
  // A function-local static, so it is built once, on first use, even when threads race.
  static Recording recording;
  return recording;
}

std::wstring DefaultTracePath() {
  wchar_t dir[MAX_PATH + 1] = {};
  // GetTempPathW returns the directory with its trailing backslash and without the terminator. If
  // it fails, the length is 0 and the file name stands alone as a relative path.
  DWORD length = GetTempPathW(MAX_PATH, dir);
  std::wstring path(dir, length);
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t name[64];
  swprintf(name, 64, L"trace-%04u%02u%02u-%02u%02u%02u-%lu.json", now.wYear,
           now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
           GetCurrentProcessId());
  return path + name;
}

// Writes a JSON object whose traceEvents array holds each serialized event as-is, with commas
// between them. Any failed write makes the result false.
bool WriteTrace(const std::wstring& path,
                const std::vector<std::string>& events) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file)
    return false;
  bool ok = fputs("{\"traceEvents\":[", file) >= 0;
  for (size_t i = 0; ok && i < events.size(); ++i) {
    if (i)
      ok = fputc(',', file) != EOF;
    ok = ok && fwrite(events[i].data(), 1, events[i].size(), file) ==
                   events[i].size();
  }
  ok = ok && fputs("]}\n", file) >= 0;
  // fclose runs even after an earlier failure, so the file is always closed, and its own result is
  // folded into |ok|.
  ok = fclose(file) == 0 && ok;
  return ok;
}

// Ends the recording's subscriptions to the browser's events.
void Unsubscribe(const std::vector<int>& subscriptions) {
  if (engine::Engine* engine = engine::Engine::Get()) {
    for (int id : subscriptions)
      engine->connection()->RemoveEventHandler(id);
  }
}

void OnDataCollected(const cdp::tracing::DataCollected& event,
                     const std::string& session) {
  // Only events of the browser session, whose id is empty, belong to the recording; events from
  // page sessions are ignored.
  if (!session.empty())
    return;
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  // Data that arrives outside a recording is dropped.
  if (!recording.active)
    return;
  for (const std::string& data : event.value)
    recording.events.push_back(data);
}

void OnTracingComplete(const cdp::tracing::TracingComplete&,
                       const std::string& session) {
  if (!session.empty())
    return;
  Recording& recording = TheRecording();
  std::vector<std::string> events;
  std::wstring path;
  CefRefPtr<CefEndTracingCallback> callback;
  std::vector<int> subscriptions;
  {
    std::lock_guard<std::mutex> lock(recording.mutex);
    // A tracingComplete with no end request pending is ignored.
    if (!recording.stopping)
      return;
    // Everything is moved out under the lock, so the write and the unsubscribing run without
    // holding it, and a new CefBeginTracing can start right away.
    events.swap(recording.events);
    path = recording.path;
    callback = recording.callback;
    recording.callback = nullptr;
    subscriptions.swap(recording.subscriptions);
    recording.active = recording.stopping = false;
  }
  Unsubscribe(subscriptions);
  // Writing may take a while for a long recording; not on the reader.
  engine::PostTo(TID_FILE_USER_VISIBLE, [events, path, callback] {
    if (!WriteTrace(path, events)) {
      LOG(ERROR) << "Cannot write the trace file "
                 << CefString(path).ToString();
      return;
    }
    // The callback is reached only after a successful write and always runs on the UI thread.
    if (callback)
      engine::PostTo(TID_UI, [callback, path] {
        callback->OnEndTracingComplete(CefString(path));
      });
  });
}

}  // namespace

// Returns true as soon as Tracing.start is sent, before the browser answers. If the browser
// refuses, the state is reset and OnComplete is never called.
bool CefBeginTracing(const CefString& categories,
                     CefRefPtr<CefCompletionCallback> callback) {
  engine::Engine* engine = engine::Engine::Get();
  if (!engine) {
    LOG(ERROR) << "Tracing needs a running browser engine.";
    return false;
  }
  Recording& recording = TheRecording();
  {
    std::lock_guard<std::mutex> lock(recording.mutex);
    if (recording.active) {
      LOG(WARNING) << "A trace is already being recorded.";
      return false;
    }
    // The recording is marked active and subscribed before start is sent, so no early
    // dataCollected event is dropped.
    recording.active = true;
    recording.events.clear();
    cdp::TypedConnection typed(engine->connection());
    recording.subscriptions = {
        typed.On<cdp::tracing::DataCollected>(OnDataCollected),
        typed.On<cdp::tracing::TracingComplete>(OnTracingComplete)};
  }
  cdp::tracing::Start start;
  start.categories = categories.ToString();
  engine::BrowserTargetSession().SendToBrowser(
      start, [callback](const cdp::Response<cdp::Empty>& r) {
        if (!r.ok) {
          LOG(ERROR) << "The browser refused to start tracing: "
                     << r.error_message;
          Recording& recording = TheRecording();
          std::vector<int> subscriptions;
          {
            std::lock_guard<std::mutex> lock(recording.mutex);
            recording.active = false;
            subscriptions.swap(recording.subscriptions);
          }
          Unsubscribe(subscriptions);
          return;
        }
        if (callback)
          engine::PostTo(TID_UI, [callback] { callback->OnComplete(); });
      });
  return true;
}

// Refuses when there is no engine, no recording, or an end already asked for. An empty
// |tracing_file| selects DefaultTracePath. If the browser cannot stop, the recording is discarded
// along with its callback.
bool CefEndTracing(const CefString& tracing_file,
                   CefRefPtr<CefEndTracingCallback> callback) {
  engine::Engine* engine = engine::Engine::Get();
  Recording& recording = TheRecording();
  {
    std::lock_guard<std::mutex> lock(recording.mutex);
    if (!engine || !recording.active || recording.stopping) {
      LOG(WARNING) << "No trace is being recorded.";
      return false;
    }
    recording.stopping = true;
    recording.path =
        tracing_file.empty() ? DefaultTracePath() : tracing_file.ToWString();
    recording.callback = callback;
  }
  engine::BrowserTargetSession().SendToBrowser(
      cdp::tracing::End(), [](const cdp::Response<cdp::Empty>& r) {
        if (r.ok)
          return;
        LOG(ERROR) << "The browser could not stop tracing: " << r.error_message;
        Recording& recording = TheRecording();
        std::vector<int> subscriptions;
        {
          std::lock_guard<std::mutex> lock(recording.mutex);
          recording.active = recording.stopping = false;
          recording.events.clear();
          recording.callback = nullptr;
          subscriptions.swap(recording.subscriptions);
        }
        Unsubscribe(subscriptions);
      });
  return true;
}
