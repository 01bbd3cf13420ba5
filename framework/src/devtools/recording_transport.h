// Writes down the conversation of a connection, one JSON line per message
// with its direction, so that a run against the real browser can be played
// back later without it. Secrets the application hands the browser
// (credentials, cookies) are blanked before they reach the file.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_RECORDING_TRANSPORT_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_RECORDING_TRANSPORT_H_

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "devtools/transport.h"

namespace devtools {

// The environment variable naming the file a recording is written to.
extern const wchar_t kTranscriptVariable[];

class RecordingTransport : public Transport {
 public:
  // Takes |file| (opened for writing) and closes it when destroyed.
  RecordingTransport(std::unique_ptr<Transport> inner, FILE* file);
  ~RecordingTransport() override;

  // One line as written to the file: {"send":<message>} or
  // {"recv":<message>}, with secrets blanked. Messages that are not JSON
  // are kept as strings.
  static std::string Line(const char* direction, const std::string& text);

  bool SendText(const std::string& text) override;
  ReadStatus ReadMessage(std::string* message) override;
  void Close() override { inner_->Close(); }
  void Abort() override { inner_->Abort(); }
  bool is_open() const override { return inner_->is_open(); }
  std::string close_reason() const override { return inner_->close_reason(); }

 private:
  void Write(const char* direction, const std::string& text);

  std::unique_ptr<Transport> inner_;
  std::mutex mutex_;  // one line at a time from the sending and reading threads
  FILE* file_;
};

// |transport| wrapped in a recorder when kTranscriptVariable names a file
// that can be created; |transport| itself otherwise.
std::unique_ptr<Transport> RecordIfAsked(std::unique_ptr<Transport> transport);

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_RECORDING_TRANSPORT_H_
