/*
 * Matches each key event the page reports back to a native event that was sent to it, so the
 * report can carry its original Windows message. Note keeps a bounded queue of sent events. Take
 * finds the oldest match and erases it with everything older, or builds an event from the report
 * alone. ParsePageKey reads the report's text.
 */
#include "engine/browser/sent_keys.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {

bool SameType(cef_key_event_type_t sent, cef_key_event_type_t reported) {
  // A reported raw keydown matches a sent raw keydown or a sent keydown.
  if (reported == KEYEVENT_RAWKEYDOWN)
    return sent == KEYEVENT_RAWKEYDOWN || sent == KEYEVENT_KEYDOWN;
  return sent == reported;
}

bool Matches(const CefKeyEvent& sent, const PageKey& key) {
  if (!SameType(sent.type, key.type))
    return false;
  if (key.type == KEYEVENT_CHAR)
    return sent.character == key.char_code;
  return sent.windows_key_code == key.key_code;
}

}  // namespace

void SentKeys::Note(const CefKeyEvent& event, const MSG* message) {
  Sent sent;
  sent.event = event;
  if (message) {
    sent.has_message = true;
    sent.message = *message;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  sent_.push_back(sent);
  // Only the newest kKept events stay; the oldest is dropped first.
  while (sent_.size() > kKept)
    sent_.pop_front();
}

SentKeys::Sent SentKeys::Take(const PageKey& key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < sent_.size(); ++i) {
      if (!Matches(sent_[i].event, key))
        continue;
      Sent found = sent_[i];
      // Everything up to and including the match is erased, so a later report cannot match an
      // earlier sent event.
      sent_.erase(sent_.begin(), sent_.begin() + i + 1);
      found.event.focus_on_editable_field = key.editable;
      return found;
    }
  }
  // With no match, the event is built from the report alone and has no message.
  Sent made;
  made.event.type = key.type;
  made.event.windows_key_code = key.key_code;
  made.event.character = static_cast<char16>(key.char_code);
  made.event.unmodified_character = made.event.character;
  made.event.modifiers = key.modifiers;
  made.event.focus_on_editable_field = key.editable;
  return made;
}

bool ParsePageKey(const std::string& text, PageKey* key) {
  char type = 0;
  int key_code = 0, char_code = 0, flags = 0, editable = 0;
  char extra = 0;
  // The text must be exactly type,key,char,flags,editable; any trailing character fills extra,
  // makes sscanf return 6, and is rejected. For example, 'd,65,0,2,1' is a raw keydown of 65 with
  // control held, in an editable field.
  if (sscanf(text.c_str(), "%c,%d,%d,%d,%d%c", &type, &key_code, &char_code,
             &flags, &editable, &extra) != 5 ||
      key_code < 0 || key_code > 0xffff || char_code < 0 ||
      char_code > 0xffff || flags < 0 || flags > 15) {
    return false;
  }
  switch (type) {
    case 'd':
      key->type = KEYEVENT_RAWKEYDOWN;
      break;
    case 'u':
      key->type = KEYEVENT_KEYUP;
      break;
    case 'p':
      key->type = KEYEVENT_CHAR;
      break;
    default:
      return false;
  }
  key->key_code = key_code;
  key->char_code = char_code;
  key->modifiers = 0;
  if (flags & 1)
    key->modifiers |= EVENTFLAG_SHIFT_DOWN;
  if (flags & 2)
    key->modifiers |= EVENTFLAG_CONTROL_DOWN;
  if (flags & 4)
    key->modifiers |= EVENTFLAG_ALT_DOWN;
  if (flags & 8)
    key->modifiers |= EVENTFLAG_COMMAND_DOWN;
  key->editable = editable != 0;
  return true;
}

}  // namespace engine
