// Telling which sent key event the page's report stands for, and reading
// that report, which comes from page script and so is checked.

#include "engine/browser/sent_keys.h"

#include "gtest/gtest.h"

namespace enginetest {
namespace {

using engine::PageKey;
using engine::ParsePageKey;
using engine::SentKeys;

// Builds the event as it was sent; for a char event the character is taken from the code as well,
// so Key(KEYEVENT_CHAR, 'a', ...) carries 'a' both as windows_key_code and as character.
CefKeyEvent Key(cef_key_event_type_t type, int code, int native = 0) {
  CefKeyEvent event;
  event.type = type;
  event.windows_key_code = code;
  event.native_key_code = native;
  if (type == KEYEVENT_CHAR)
    event.character = static_cast<char16>(code);
  return event;
}

// Builds a report as ParsePageKey would give it, with modifiers and the editable flag left at
// their defaults unless a test sets them.
PageKey Report(cef_key_event_type_t type, int key_code, int char_code = 0) {
  PageKey key;
  key.type = type;
  key.key_code = key_code;
  key.char_code = char_code;
  return key;
}

// Only the key-down is noted with a message, so only the taken down event has has_message set; the
// char and key-up were noted with nullptr.
TEST(SentKeysTest, AReportTakesTheSentEventWithItsNativeCodeAndMessage) {
  SentKeys keys;
  MSG message = {};
  message.message = WM_KEYDOWN;
  message.wParam = 'A';
  keys.Note(Key(KEYEVENT_RAWKEYDOWN, 'A', 0x1e0001), &message);
  keys.Note(Key(KEYEVENT_CHAR, 'a', 0x1e0001), nullptr);
  keys.Note(Key(KEYEVENT_KEYUP, 'A', 0xc01e0001), nullptr);

  SentKeys::Sent down = keys.Take(Report(KEYEVENT_RAWKEYDOWN, 'A'));
  EXPECT_EQ(KEYEVENT_RAWKEYDOWN, down.event.type);
  EXPECT_EQ(0x1e0001, down.event.native_key_code);
  ASSERT_TRUE(down.has_message);
  EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), down.message.message);

  // A keypress matches by its character, not by the key's code.
  SentKeys::Sent press = keys.Take(Report(KEYEVENT_CHAR, 65, 'a'));
  EXPECT_EQ(KEYEVENT_CHAR, press.event.type);
  EXPECT_EQ('a', press.event.character);
  EXPECT_FALSE(press.has_message);

  SentKeys::Sent up = keys.Take(Report(KEYEVENT_KEYUP, 'A'));
  // 0xc01e0001 does not fit a positive int, so the expected value is cast the same way the stored
  // native_key_code holds it.
  EXPECT_EQ(static_cast<int>(0xc01e0001), up.event.native_key_code);
}

// Three key-downs are noted with native codes 1, 2 and 3 so that each taken event shows which
// noted one it came from.
TEST(SentKeysTest, EventsThePageNeverReportedAreDroppedWithTheMatch) {
  SentKeys keys;
  keys.Note(Key(KEYEVENT_RAWKEYDOWN, 'X', 1), nullptr);
  keys.Note(Key(KEYEVENT_RAWKEYDOWN, 'Y', 2), nullptr);
  keys.Note(Key(KEYEVENT_RAWKEYDOWN, 'X', 3), nullptr);

  EXPECT_EQ(2,
            keys.Take(Report(KEYEVENT_RAWKEYDOWN, 'Y')).event.native_key_code);
  // The first X went before Y and is gone; the second one is next.
  EXPECT_EQ(3,
            keys.Take(Report(KEYEVENT_RAWKEYDOWN, 'X')).event.native_key_code);
  // Nothing kept: the event is made from the report alone.
  PageKey report = Report(KEYEVENT_RAWKEYDOWN, 'X');
  report.modifiers = EVENTFLAG_SHIFT_DOWN;
  report.editable = true;
  SentKeys::Sent made = keys.Take(report);
  // The made event takes its key code, modifiers and editable flag from the report and has native
  // code 0 and no message.
  EXPECT_EQ('X', made.event.windows_key_code);
  EXPECT_EQ(0, made.event.native_key_code);
  EXPECT_EQ(static_cast<uint32>(EVENTFLAG_SHIFT_DOWN), made.event.modifiers);
  EXPECT_EQ(1, made.event.focus_on_editable_field);
  EXPECT_FALSE(made.has_message);
}

// The Z event is the oldest of 201 noted; after the 200 newer ones it is no longer kept, so Take
// builds the event from the report and native_key_code is 0.
TEST(SentKeysTest, KeepsOnlyTheNewestEvents) {
  SentKeys keys;
  keys.Note(Key(KEYEVENT_RAWKEYDOWN, 'Z', 7), nullptr);
  for (int i = 0; i < 200; ++i)
    keys.Note(Key(KEYEVENT_RAWKEYDOWN, 'A', i), nullptr);
  EXPECT_EQ(0,
            keys.Take(Report(KEYEVENT_RAWKEYDOWN, 'Z')).event.native_key_code);
}

// A report is five comma-separated fields: a type letter (d, u, p), key code, char code, modifier
// bits and an editable flag. Modifier 1 reads as shift and 14 as control, alt and command, while
// 16 is refused; also refused are an unknown letter, four or six fields, trailing text, a negative
// or too-large code, and empty text.
TEST(SentKeysTest, ReadsWellFormedReportsOnly) {
  const struct {
    const char* text;
    bool ok;
    cef_key_event_type_t type;
    int key_code;
    int char_code;
    uint32 modifiers;
    bool editable;
  } kCases[] = {
      {"d,65,0,0,1", true, KEYEVENT_RAWKEYDOWN, 65, 0, 0, true},
      {"u,9,0,1,0", true, KEYEVENT_KEYUP, 9, 0, EVENTFLAG_SHIFT_DOWN, false},
      {"p,0,97,14,0", true, KEYEVENT_CHAR, 0, 97,
       EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN | EVENTFLAG_COMMAND_DOWN,
       false},
      {"x,65,0,0,0", false},
      {"d,65,0,0", false},
      {"d,65,0,0,0,7", false},
      {"d,65,0,0,0x", false},
      {"d,-1,0,0,0", false},
      {"d,70000,0,0,0", false},
      {"d,65,0,16,0", false},
      {"", false},
  };
  // Refused cases set only text and ok, so their other fields are zero and are not checked.
  for (const auto& c : kCases) {
    PageKey key;
    EXPECT_EQ(c.ok, ParsePageKey(c.text, &key)) << c.text;
    if (!c.ok)
      continue;
    EXPECT_EQ(c.type, key.type) << c.text;
    EXPECT_EQ(c.key_code, key.key_code) << c.text;
    EXPECT_EQ(c.char_code, key.char_code) << c.text;
    EXPECT_EQ(c.modifiers, key.modifiers) << c.text;
    EXPECT_EQ(c.editable, key.editable) << c.text;
  }
}

}  // namespace
}  // namespace enginetest
