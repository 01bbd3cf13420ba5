/*
 * Wraps another transport and appends to a file one JSON line for each message sent and each whole
 * message received, tagged with its direction. Line parses the text, blanks values under
 * credential and cookie keys at any depth, and dumps the result as one line. Write takes a mutex
 * because sends and reads come from different threads, and it flushes after every line.
 */
#include "devtools/recording_transport.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace devtools {

const wchar_t kTranscriptVariable[] = L"KOVREL_PROTOCOL_TRANSCRIPT";

namespace {

using Json = nlohmann::json;

// The key is lowered first, so "Cookie" and "SET-COOKIE" match as well.
bool IsSecretKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return key == "password" || key == "username" || key == "authorization" ||
         key == "proxy-authorization" || key == "cookie" ||
         key == "set-cookie" || key == "cookies";
}

// Header lists come both as objects and as [{"name":..,"value":..}].
void Blank(Json& value) {
  if (value.is_object()) {
    // Covers the name/value form: {"name":"Cookie","value":"x"} gets its value replaced. The loop
    // below then recurses into the strings and leaves them alone.
    if (value.contains("name") && value["name"].is_string() &&
        value.contains("value") && IsSecretKey(value["name"])) {
      value["value"] = "<secret>";
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
      // Any non-null value under a secret key, objects and arrays included, becomes the marker as
      // a whole. Null values are kept as they are.
      if (IsSecretKey(it.key()) && !it->is_null())
        *it = "<secret>";
      else
        Blank(*it);
    }
  } else if (value.is_array()) {
    for (Json& element : value)
      Blank(element);
  }
}

}  // namespace

RecordingTransport::RecordingTransport(std::unique_ptr<Transport> inner,
                                       FILE* file)
    : inner_(std::move(inner)), file_(file) {}

RecordingTransport::~RecordingTransport() {
  if (file_)
    fclose(file_);
}

std::string RecordingTransport::Line(const char* direction,
                                     const std::string& text) {
  Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Text that is not JSON is recorded as a JSON string, so every line stays valid JSON.
  if (message.is_discarded())
    message = text;
  Blank(message);
  return Json{{direction, std::move(message)}}.dump(
      -1, ' ', false, Json::error_handler_t::replace);
}

void RecordingTransport::Write(const char* direction, const std::string& text) {
  const std::string line = Line(direction, text) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  fwrite(line.data(), 1, line.size(), file_);
  fflush(file_);
}

bool RecordingTransport::SendText(const std::string& text) {
  Write("send", text);
  return inner_->SendText(text);
}

Transport::ReadStatus RecordingTransport::ReadMessage(std::string* message) {
  ReadStatus status = inner_->ReadMessage(message);
  if (status == ReadStatus::kMessage)
    Write("recv", *message);
  return status;
}

std::unique_ptr<Transport> RecordIfAsked(std::unique_ptr<Transport> transport) {
  wchar_t path[MAX_PATH] = L"";
  DWORD length = GetEnvironmentVariableW(kTranscriptVariable, path, MAX_PATH);
  // A path too long for the buffer makes GetEnvironmentVariableW return the size it needs, which
  // is at least MAX_PATH. The transport is then left unwrapped.
  if (!transport || length == 0 || length >= MAX_PATH)
    return transport;
  FILE* file = _wfopen(path, L"wb");
  if (!file)
    return transport;
  return std::make_unique<RecordingTransport>(std::move(transport), file);
}

}  // namespace devtools
