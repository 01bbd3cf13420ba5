// Key events handed to the page, kept until the page says what it made of
// them, so that a key it declined reaches the keyboard handler as the event
// that was sent (with its native code and window message), not as the page
// retells it.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_SENT_KEYS_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_SENT_KEYS_H_

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>

#include "include/internal/cef_types_browser.h"

namespace engine {

// What the page reports of one key event it dispatched.
struct PageKey {
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;  // RAWKEYDOWN, KEYUP, CHAR
  int key_code = 0;                                 // DOM keyCode
  int char_code = 0;                                // keypress only
  uint32 modifiers = 0;                             // cef_event_flags_t
  bool editable = false;  // the focus was on an editable field
};

class SentKeys {
 public:
  struct Sent {
    CefKeyEvent event;
    bool has_message = false;
    MSG message = {};
  };

  // |message| is the window message the event came from, if any.
  void Note(const CefKeyEvent& event, const MSG* message);

  // The sent event |key| stands for: the oldest kept one of its type and
  // code. Events sent before it that the page never reported (a key whose
  // event went nowhere) are dropped with it. Without a match, an event made
  // from the page's report and no message.
  Sent Take(const PageKey& key);

 private:
  // Enough for a burst of typing between two reports.
  static constexpr size_t kKept = 64;

  std::mutex mutex_;
  std::deque<Sent> sent_;
};

// Parses the keyboard hook's report "<type>,<keyCode>,<charCode>,<flags>,
// <editable>", where type is "d", "u" or "p" (down, up, press) and flags
// are shift 1, ctrl 2, alt 4, meta 8. False when malformed.
bool ParsePageKey(const std::string& text, PageKey* key);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_SENT_KEYS_H_
