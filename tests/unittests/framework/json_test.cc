// JSON text to framework values and back, as page queries use it.

#include <string>

#include "gtest/gtest.h"
#include "include/cef_parser.h"
#include "include/cef_values.h"

namespace {

TEST(JsonTest, ParsesKindsAndWritesThemBack) {
  CefRefPtr<CefValue> value = CefParseJSON(
      "{\"b\": true, \"i\": 42, \"big\": 4294967296, \"d\": 1.5, "
      "\"s\": \"a\\\"\\u00e9\", \"l\": [1, null], \"o\": {\"k\": \"v\"}}",
      JSON_PARSER_RFC);
  ASSERT_TRUE(value);
  ASSERT_EQ(VTYPE_DICTIONARY, value->GetType());
  CefRefPtr<CefDictionaryValue> d = value->GetDictionary();
  EXPECT_EQ(VTYPE_BOOL, d->GetType("b"));
  EXPECT_EQ(VTYPE_INT, d->GetType("i"));
  EXPECT_EQ(42, d->GetInt("i"));
  // Too big for an integer: a double, not a wrapped number.
  EXPECT_EQ(VTYPE_DOUBLE, d->GetType("big"));
  EXPECT_EQ(4294967296.0, d->GetDouble("big"));
  EXPECT_EQ("a\"\xc3\xa9", d->GetString("s").ToString());
  EXPECT_EQ(VTYPE_NULL, d->GetList("l")->GetType(1));
  EXPECT_EQ("v", d->GetDictionary("o")->GetString("k").ToString());

  const std::string written = CefWriteJSON(value, JSON_WRITER_DEFAULT);
  CefRefPtr<CefValue> again = CefParseJSON(written, JSON_PARSER_RFC);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->IsEqual(value)) << written;
}

TEST(JsonTest, RefusesWhatIsNotJson) {
  const char* inputs[] = {"",    "{",        "{'a': 1}", "[1,]", "{\"a\": 1,}",
                          "nul", "{\"a\" 1}"};
  for (const char* input : inputs)
    EXPECT_FALSE(CefParseJSON(input, JSON_PARSER_RFC)) << input;
  // Trailing commas only when asked for, and never inside strings.
  CefRefPtr<CefValue> value = CefParseJSON("{\"a\": [1, 2,], \"b\": \",]\",}",
                                           JSON_PARSER_ALLOW_TRAILING_COMMAS);
  ASSERT_TRUE(value);
  EXPECT_EQ(2u, value->GetDictionary()->GetList("a")->GetSize());
  EXPECT_EQ(",]", value->GetDictionary()->GetString("b").ToString());
  EXPECT_EQ("", CefWriteJSON(nullptr, JSON_WRITER_DEFAULT).ToString());
}

TEST(JsonTest, ScalarsAtTheTop) {
  CefRefPtr<CefValue> value = CefParseJSON("\"text\"", JSON_PARSER_RFC);
  ASSERT_TRUE(value);
  EXPECT_EQ(VTYPE_STRING, value->GetType());
  EXPECT_EQ("\"text\"", CefWriteJSON(value, JSON_WRITER_DEFAULT).ToString());
}

}  // namespace
