/*
 * Replays a recorded DevTools conversation to the engine through a Transport whose calls all land
 * on one shared Replay. Parse turns each JSON line into an Entry and links each recorded answer to
 * the entry of the command sent with its id. OnSend marks the first unmatched recorded command
 * with the same method and session and keeps the engine's id for it; Read hands out answers made
 * on the spot first, then recorded browser messages in order, halting at a recorded command not
 * yet matched and, after the stall timeout, reporting and skipping it. One mutex guards all state,
 * and changed_ wakes waiters when a command is matched, the cursor moves or the replay closes.
 */
#include "transcript_player.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace enginetest {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using ReadStatus = devtools::Transport::ReadStatus;

// An empty result means a browser-level message; matching compares this value, so a missing
// sessionId and a non-string one count the same.
std::string SessionOf(const Json& message) {
  auto it = message.find("sessionId");
  return it != message.end() && it->is_string() ? it->get<std::string>()
                                                : std::string();
}

std::string MethodOf(const Json& message) {
  auto it = message.find("method");
  return it != message.end() && it->is_string() ? it->get<std::string>()
                                                : std::string();
}

// Keeps only the first eight characters of a session id, e.g. "session S9" for S9.
std::string Where(const std::string& session) {
  return session.empty() ? std::string("the browser")
                         : "session " + session.substr(0, 8);
}

// Forwards every call to the shared Replay; destroying it closes the replay, so a Read blocked on
// the reader thread returns kClosed.
class ReplayTransport : public devtools::Transport {
 public:
  explicit ReplayTransport(std::shared_ptr<Replay> replay)
      : replay_(std::move(replay)) {}
  ~ReplayTransport() override { replay_->Close(); }

  bool SendText(const std::string& text) override {
    return replay_->OnSend(text);
  }
  ReadStatus ReadMessage(std::string* message) override {
    return replay_->Read(message);
  }
  void Close() override { replay_->Close(); }
  void Abort() override { replay_->Close(); }
  bool is_open() const override { return replay_->is_open(); }
  std::string close_reason() const override { return std::string(); }

 private:
  std::shared_ptr<Replay> replay_;
};

}  // namespace

// Reads the whole file as bytes and, on a parse error, prefixes the message with the path.
std::shared_ptr<Replay> Replay::Load(const std::string& path,
                                     std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open the transcript " + path;
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::shared_ptr<Replay> replay = Parse(text.str(), error);
  if (!replay)
    *error = path + ": " + *error;
  return replay;
}

std::shared_ptr<Replay> Replay::Parse(const std::string& text,
                                      std::string* error) {
  // The constructor is private, so make_shared cannot be used here.
  std::shared_ptr<Replay> replay(new Replay());
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Ids are unique per connection, so an answer's command is the one sent
  // with its id.
  std::map<int64_t, int> command_of_id;
  // Blank lines are skipped but still counted, so errors name the line as it stands in the file.
  while (std::getline(lines, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    // Without exceptions, text that is not JSON parses to a discarded value that is no object, so
    // it falls to the "neither" error below.
    Json parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    Entry entry;
    entry.line = number;
    if (parsed.is_object() && parsed.size() == 1 && parsed.contains("send")) {
      entry.sent = true;
      entry.message = parsed["send"];
    } else if (parsed.is_object() && parsed.size() == 1 &&
               parsed.contains("recv")) {
      entry.message = parsed["recv"];
    } else {
      *error = "line " + std::to_string(number) +
               " is neither {\"send\":...} nor {\"recv\":...}";
      return nullptr;
    }
    const Json& message = entry.message;
    if (!message.is_object()) {
      *error = "line " + std::to_string(number) + " holds no message object";
      return nullptr;
    }
    const bool has_id =
        message.contains("id") && message["id"].is_number_integer();
    if (entry.sent) {
      if (!has_id || MethodOf(message).empty()) {
        *error = "line " + std::to_string(number) +
                 ": a command needs an id and a method";
        return nullptr;
      }
      // The index stored is the one this entry gets at push_back below; a later command with the
      // same id replaces it, so later answers go to the newer command.
      command_of_id[message["id"].get<int64_t>()] =
          static_cast<int>(replay->entries_.size());
    } else if (has_id) {
      auto it = command_of_id.find(message["id"].get<int64_t>());
      if (it == command_of_id.end()) {
        *error = "line " + std::to_string(number) +
                 " answers a command that was never sent";
        return nullptr;
      }
      entry.answers = it->second;
    } else if (MethodOf(message).empty()) {
      *error = "line " + std::to_string(number) +
               " is neither an answer nor an event";
      return nullptr;
    }
    replay->entries_.push_back(std::move(entry));
  }
  return replay;
}

// Looks through every recorded message carrying the same requestId: a recorded command with it
// means it was answered, and otherwise it counts only if the browser paused it. In the test, job-1
// was paused and never answered (true), job-2 was answered by continueRequest (false) and job-9
// appears nowhere (false).
bool Replay::AnswersARequestTheRecordingLeftOpen(const Json& command) const {
  if (MethodOf(command).compare(0, 6, "Fetch.") != 0)
    return false;
  const Json params = command.value("params", Json::object());
  auto id = params.find("requestId");
  if (id == params.end() || !id->is_string())
    return false;
  bool paused = false;
  for (const Entry& entry : entries_) {
    const Json recorded = entry.message.value("params", Json::object());
    auto recorded_id = recorded.find("requestId");
    if (recorded_id == recorded.end() || *recorded_id != *id)
      continue;
    if (entry.sent)
      return false;  // answered in the recording: a second answer is a fault
    paused |= MethodOf(entry.message) == "Fetch.requestPaused";
  }
  return paused;
}

// Reopens the replay so a new connection can follow one whose transport closed it;
// shared_from_this needs the replay to be owned by a shared_ptr, as Parse makes it.
std::unique_ptr<devtools::Transport> Replay::NewTransport() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
  }
  return std::make_unique<ReplayTransport>(shared_from_this());
}

// A send after Close fails; text that is not a command is recorded as a failure and gets no
// answer.
bool Replay::OnSend(const std::string& text) {
  Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_)
    return false;
  if (!message.is_object() || !message.contains("id") ||
      !message["id"].is_number_integer() || MethodOf(message).empty()) {
    failures_.push_back("the engine sent something that is not a command: " +
                        text.substr(0, 200));
    return true;
  }
  const int64_t id = message["id"].get<int64_t>();
  const std::string method = MethodOf(message);
  const std::string session = SessionOf(message);
  // The answer carries the engine's own id and session so the connection can route it to the
  // waiting command.
  Json answer = {{"id", id}};
  if (!session.empty())
    answer["sessionId"] = session;
  // After Finish every command is answered at once with an empty result, with no matching and no
  // failure recorded.
  if (finished_) {
    answer["result"] = Json::object();
    immediate_.push_back(answer.dump());
    changed_.notify_all();
    return true;
  }
  // The scan starts at the first entry, not at the cursor, so the engine may send commands ahead
  // of or out of the recorded order; ids play no part.
  for (Entry& entry : entries_) {
    if (entry.sent && !entry.matched && MethodOf(entry.message) == method &&
        SessionOf(entry.message) == session) {
      entry.matched = true;
      entry.live_id = id;
      changed_.notify_all();
      // Parameters are compared as whole JSON values, a missing params counting as an empty object
      // on both sides.
      if (checked_methods_.count(method)) {
        const Json sent = message.value("params", Json::object());
        const Json recorded = entry.message.value("params", Json::object());
        if (sent != recorded) {
          failures_.push_back(method + " to " + Where(session) + " sent " +
                              sent.dump() + " where the transcript (line " +
                              std::to_string(entry.line) + ") has " +
                              recorded.dump());
        }
      }
      return true;
    }
  }
  // Reached only when no recorded command is left to match.
  if (AnswersARequestTheRecordingLeftOpen(message)) {
    // The page went away while the request waited, and whether the engine's
    // answer got out before that is a race the recording happened to lose;
    // the browser answers a late one with this error, and so does the replay.
    answer["error"] = {{"code", -32602},
                       {"message", "Invalid InterceptionId."}};
    immediate_.push_back(answer.dump());
    changed_.notify_all();
    return true;
  }
  std::string params = message.value("params", Json::object()).dump();
  // Long parameters are cut to 160 characters in the failure text.
  if (params.size() > 160)
    params = params.substr(0, 160) + "...";
  failures_.push_back("unexpected command " + method + " to " + Where(session) +
                      " with " + params +
                      ": the transcript has no such command left (" +
                      "replay stands at: " +
                      (cursor_ < entries_.size()
                           ? "line " + std::to_string(entries_[cursor_].line)
                           : std::string("the end")) +
                      ")");
  // An error answer ends the engine's command quickly instead of letting it time out.
  answer["error"] = {{"code", -32601},
                     {"message", "'" + method + "' is not in the transcript"}};
  immediate_.push_back(answer.dump());
  changed_.notify_all();
  return true;
}

// Recorded commands that are matched are passed over; the first unmatched one stops delivery of
// everything after it. A recorded answer goes out with its command's live id in place of the
// recorded id.
bool Replay::NextDeliverable(std::string* out) {
  while (cursor_ < entries_.size()) {
    Entry& entry = entries_[cursor_];
    if (entry.sent) {
      if (!entry.matched)
        return false;
      ++cursor_;
      continue;
    }
    ++cursor_;
    changed_.notify_all();
    if (entry.answers < 0) {
      *out = entry.message.dump();
      return true;
    }
    const Entry& command = entries_[entry.answers];
    // A command skipped after the stall keeps live_id 0, so its recorded answer is dropped here.
    if (command.live_id == 0)
      continue;  // its command never came; already reported
    Json answer = entry.message;
    answer["id"] = command.live_id;
    *out = answer.dump();
    return true;
  }
  return false;
}

// Answers made on the spot go out even after Close, so they are drained before kClosed is
// returned.
devtools::Transport::ReadStatus Replay::Read(std::string* message) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!immediate_.empty()) {
      *message = std::move(immediate_.front());
      immediate_.pop_front();
      return ReadStatus::kMessage;
    }
    if (closed_)
      return ReadStatus::kClosed;
    if (NextDeliverable(message))
      return ReadStatus::kMessage;
    // With every entry delivered there is nothing to time out; notify_all lets WaitUntilPlayed see
    // the end before this thread blocks until an answer is made or the replay closes.
    if (cursor_ >= entries_.size()) {
      changed_.notify_all();
      changed_.wait(lock);
      continue;
    }
    // Waiting for the engine to send the command at the cursor.
    const size_t waiting_for = cursor_;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(stall_timeout_ms_);
    // Wakes early when the command at the cursor is matched, the cursor moves, an answer is made
    // or the replay closes.
    changed_.wait_until(lock, deadline, [&] {
      return closed_ || !immediate_.empty() || cursor_ != waiting_for ||
             entries_[waiting_for].matched;
    });
    // The stall is reported only if none of those happened before the deadline.
    if (cursor_ == waiting_for && !entries_[waiting_for].matched && !closed_ &&
        immediate_.empty()) {
      Entry& missing = entries_[waiting_for];
      failures_.push_back("the engine never sent " + MethodOf(missing.message) +
                          " to " + Where(SessionOf(missing.message)) +
                          " (transcript line " + std::to_string(missing.line) +
                          "); skipped after " +
                          std::to_string(stall_timeout_ms_) + " ms");
      missing.matched = true;  // with no live id: its answer is dropped
    }
  }
}

// Skipped commands count as matched, so a replay that reported missing commands can still finish
// playing.
bool Replay::WaitUntilPlayed(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    if (cursor_ < entries_.size())
      return false;
    for (const Entry& entry : entries_) {
      if (entry.sent && !entry.matched)
        return false;
    }
    return true;
  });
}

void Replay::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

std::vector<std::string> Replay::Failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

std::string Replay::Describe() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::ostringstream out;
  out << "replayed " << cursor_ << " of " << entries_.size() << " entries";
  if (cursor_ < entries_.size()) {
    const Entry& entry = entries_[cursor_];
    out << "; waiting at line " << entry.line << " for the engine to send "
        << MethodOf(entry.message);
  }
  return out.str();
}

// Wakes a blocked Read, which returns kClosed once the answers made here are drained.
void Replay::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool Replay::is_open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !closed_;
}

}  // namespace enginetest
