// Applying a page's preferences: names from nesting, conversions of text,
// skipped equal values, the framework's refusals and the answer text.

#include <map>
#include <string>

#include "gtest/gtest.h"
#include "include/cef_command_line.h"
#include "include/cef_parser.h"
#include "tests/kovrel/browser/preferences_query_handler.h"

namespace client {
namespace {

// Registered names with values; refuses another type as a framework would.
class FakeTarget : public PreferenceTarget {
 public:
  // Five registered names, each holding the JSON value that fixes which type Set will accept for
  // it. a.bool holds true and a.int holds 16, which the equal-value cases rely on.
  FakeTarget() {
    Put("a.bool", "true");
    Put("a.int", "16");
    Put("a.double", "1.5");
    Put("a.text", "\"x\"");
    Put("b", "3");
  }
  bool Has(const std::string& name) override { return values.count(name); }
  // Hands out a copy, so the code under test can change a stored value only through Set.
  CefRefPtr<CefValue> Get(const std::string& name) override {
    return values.count(name) ? values[name]->Copy() : nullptr;
  }
  bool Set(const std::string& name,
           CefRefPtr<CefValue> value,
           std::string* error) override {
    // Only the type is checked. Any int passes for a.int, while a string offered for a.bool is
    // refused with this text, which the answer then shows before the name.
    if (value->GetType() != values[name]->GetType()) {
      *error = "Wrong type";
      return false;
    }
    values[name] = value->Copy();
    return true;
  }
  // Serialises the current value so a case can compare it as text; a string shows with its quotes,
  // e.g. "y".
  std::string Json(const std::string& name) {
    return CefWriteJSON(values[name], JSON_WRITER_DEFAULT);
  }
  std::map<std::string, CefRefPtr<CefValue>> values;

 private:
  void Put(const std::string& name, const std::string& json) {
    values[name] = CefParseJSON(json, JSON_PARSER_RFC);
  }
};

TEST(ApplyPreferencesTest, ConversionsNamesAndAnswers) {
  // Conversions the table expects: "false" and "0" become false for a bool, "20px" becomes 20 for
  // an int and "2.25" a double, while a string preference takes text as is. A nested dictionary is
  // named by joining its keys with dots, as in a.missing.deeper.
  struct Case {
    const char* preferences;
    bool ok;
    const char* message;
    const char* name;  // checked afterwards, with its JSON value
    const char* value;
  } cases[] = {
      {"{\"a\": {\"bool\": \"false\"}}", true,
       "Successfully changed 1 preferences; a.bool", "a.bool", "false"},
      {"{\"a\": {\"bool\": \"0\", \"int\": \"20px\"}}", true,
       "Successfully changed 2 preferences; a.bool, a.int", "a.int", "20"},
      {"{\"a\": {\"double\": \"2.25\"}}", true,
       "Successfully changed 1 preferences; a.double", "a.double", "2.25"},
      {"{\"a\": {\"text\": \"y\"}}", true,
       "Successfully changed 1 preferences; a.text", "a.text", "\"y\""},
      // Equal to what is there: nothing to do.
      {"{\"a\": {\"bool\": \"1\", \"int\": 16}}", true,
       "No preferences changed.", "a.int", "16"},
      {"{}", true, "No preferences changed.", "b", "3"},
      // Text that is no bool stays text, which the framework refuses.
      {"{\"a\": {\"bool\": \"yes\"}}", false,
       "Wrong type: a.bool\nNo preferences changed.", "a.bool", "true"},
      // Keys are walked in order; the walk stops at the first error.
      {"{\"a\": {\"int\": 30, \"text\": 5}, \"b\": 4}", false,
       "Successfully changed 1 preferences; a.int\nWrong type: a.text", "b",
       "3"},
      {"{\"c\": 1}", false,
       "Trying to create an unregistered preference: c\nNo preferences "
       "changed.",
       "b", "3"},
      {"{\"a\": {\"missing\": {\"deeper\": 1}}}", false,
       "Trying to create an unregistered preference: a.missing.deeper\nNo "
       "preferences changed.",
       "b", "3"},
  };
  // Each case gets a fresh target, so a value set by one case never shows in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferences);
    FakeTarget target;
    CefRefPtr<CefValue> preferences =
        CefParseJSON(c.preferences, JSON_PARSER_RFC);
    // Guards against a malformed table entry, not against the handler.
    ASSERT_TRUE(preferences);
    std::string message;
    EXPECT_EQ(c.ok, ApplyPreferences(&target, preferences->GetDictionary(),
                                     &message));
    EXPECT_EQ(c.message, message);
    // In the ordering case b stays 3: the walk never reached b after a.text failed, though a.int
    // had already taken 30.
    EXPECT_EQ(c.value, target.Json(c.name));
  }
}

// Each command line is built from one whole string, program name first. Both --proxy-pac-url and
// --no-proxy-server count as a configured proxy, and a switch not given reports false.
TEST(PreferencesStateTest, SwitchesReported) {
  struct Case {
    const wchar_t* command_line;
    const char* state;
  } cases[] = {
      {L"kovrel.exe",
       "{\"allow_running_insecure_content\":false,\"proxy_configured\":false,"
       "\"spellcheck_disabled\":false}"},
      {L"kovrel.exe --disable-spell-checking --proxy-pac-url=x "
       L"--allow-running-insecure-content",
       "{\"allow_running_insecure_content\":true,\"proxy_configured\":true,"
       "\"spellcheck_disabled\":true}"},
      {L"kovrel.exe --no-proxy-server",
       "{\"allow_running_insecure_content\":false,\"proxy_configured\":true,"
       "\"spellcheck_disabled\":false}"},
  };
  for (const Case& c : cases) {
    CefRefPtr<CefCommandLine> command_line =
        CefCommandLine::CreateCommandLine();
    command_line->InitFromString(c.command_line);
    // StateOf answers with a JSON object as text, compared whole, so key order and the absence of
    // spaces matter.
    EXPECT_EQ(c.state, PreferencesQueryHandler::StateOf(command_line));
  }
}

}  // namespace
}  // namespace client
