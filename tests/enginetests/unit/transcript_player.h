// Plays a recorded conversation with the browser back to the engine, in
// place of the browser.
//
// A transcript is a file of JSON lines, {"send":<command>} for what the
// engine sent and {"recv":<message>} for what the browser answered or
// reported, in the order they happened. The player answers each command the
// engine sends with the recorded answer of the matching recorded command:
// the first recorded command not yet matched with the same method and
// session, whatever the ids. Recorded answers and events come out in the
// recorded order; each waits until every command recorded before it has been
// sent, since in the recording it could have been caused by any of them.

#ifndef KOVREL_TESTS_ENGINETESTS_UNIT_TRANSCRIPT_PLAYER_H_
#define KOVREL_TESTS_ENGINETESTS_UNIT_TRANSCRIPT_PLAYER_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools/transport.h"

namespace enginetest {

class Replay : public std::enable_shared_from_this<Replay> {
 public:
  using Json = nlohmann::json;

  // The transcript in |path| (or |text|); null with the reason in |*error|
  // when a line cannot be read.
  static std::shared_ptr<Replay> Load(const std::string& path,
                                      std::string* error);
  static std::shared_ptr<Replay> Parse(const std::string& text,
                                       std::string* error);

  // How long a recorded message waits for a command the engine should have
  // sent before that command is reported missing and skipped.
  void set_stall_timeout_ms(int ms) { stall_timeout_ms_ = ms; }

  // Commands of these methods must also carry the recorded parameters
  // (where what they say matters: a dialog's answer, a page's address).
  void set_checked_methods(std::set<std::string> methods) {
    checked_methods_ = std::move(methods);
  }

  // A transport over this replay, for the connection. One at a time.
  std::unique_ptr<devtools::Transport> NewTransport();

  // Waits until every recorded message has been delivered and every recorded
  // command matched; false on timeout.
  bool WaitUntilPlayed(int timeout_ms);

  // From now on commands are answered with an empty result and not checked:
  // what the engine says while shutting down is no part of the scenario.
  void Finish();

  // What went wrong so far: unexpected commands, commands never sent.
  std::vector<std::string> Failures();
  // Where the replay stands, for failure messages.
  std::string Describe();

  // The transport's side.
  bool OnSend(const std::string& text);
  devtools::Transport::ReadStatus Read(std::string* message);
  void Close();
  bool is_open();

 private:
  struct Entry {
    bool sent = false;  // a command of the engine, else a browser message
    Json message;
    int line = 0;
    bool matched = false;
    int64_t live_id = 0;  // the id the engine gave the matching command
    int answers = -1;     // for an answer: the entry of its command
  };

  Replay() = default;
  // With the lock held: moves past matched commands; true when |*out| holds
  // the next browser message to deliver.
  bool NextDeliverable(std::string* out);
  // True when |command| answers a request the browser paused in the
  // recording and nothing in the recording answered.
  bool AnswersARequestTheRecordingLeftOpen(const Json& command) const;

  std::vector<Entry> entries_;
  int stall_timeout_ms_ = 20000;
  std::set<std::string> checked_methods_;

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t cursor_ = 0;
  size_t stalled_at_ = static_cast<size_t>(-1);
  std::deque<std::string> immediate_;  // answers made here, sent first
  std::vector<std::string> failures_;
  bool finished_ = false;
  bool closed_ = false;
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_UNIT_TRANSCRIPT_PLAYER_H_
