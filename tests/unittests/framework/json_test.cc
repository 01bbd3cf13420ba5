// JSON text to values and back, as extension manifests and page queries use
// it: the value types numbers become, the reader's options and error
// messages, and the writer's options.

#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "include/cef_parser.h"

namespace {

// Converts the CefString result to std::string. Later tests use an empty string as the sign that
// the writer refused the value (binary data, null, too deep).
std::string Write(CefRefPtr<CefValue> value,
                  cef_json_writer_options_t options = JSON_WRITER_DEFAULT) {
  return CefWriteJSON(value, options).ToString();
}

// Each input is parsed in strict mode, written, and compared with the expected text. The written
// text is then parsed again and must equal the first value, so writer output stays readable by the
// reader.
TEST(JsonTest, RoundTripsWithSortedKeysAndKeptTypes) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {R"({"b":[1,2.5,"x",true,null],"a":{"c":-3}})",
       R"({"a":{"c":-3},"b":[1,2.5,"x",true,null]})"},
      {" [ 1.0 , -0.5e1 ] ", "[1.0,-5.0]"},
      {R"("\u00e9\n\"\\")", R"("é\n\"\\")"},
      {R"({"":{}, "l":[]})", R"({"":{},"l":[]})"},
      {"4294967296", "4294967296.0"},
      {"null", "null"},
      {"false", "false"},
  };
  for (const auto& c : kCases) {
    CefRefPtr<CefValue> value = CefParseJSON(c.in, JSON_PARSER_RFC);
    ASSERT_TRUE(value) << c.in;
    const std::string written = Write(value);
    EXPECT_EQ(c.out, written) << c.in;
    CefRefPtr<CefValue> again = CefParseJSON(written, JSON_PARSER_RFC);
    ASSERT_TRUE(again) << written;
    EXPECT_TRUE(again->IsEqual(value)) << written;
  }
}

// 2147483647 and -2147483648 are the int limits, and one step past either becomes a double. The
// loop reads GetDouble for both types, so it expects an int value to report its number through
// GetDouble too.
TEST(JsonTest, NumbersBecomeIntsOnlyWithinThirtyTwoBits) {
  const struct {
    const char* in;
    cef_value_type_t type;
    double value;
  } kCases[] = {
      {"2147483647", VTYPE_INT, 2147483647.0},
      {"-2147483648", VTYPE_INT, -2147483648.0},
      {"2147483648", VTYPE_DOUBLE, 2147483648.0},
      {"-2147483649", VTYPE_DOUBLE, -2147483649.0},
      // Above the signed 64-bit range: must not wrap into a small int.
      {"18446744073709551615", VTYPE_DOUBLE, 18446744073709551615.0},
      {"1.0", VTYPE_DOUBLE, 1.0},
      {"1e2", VTYPE_DOUBLE, 100.0},
  };
  for (const auto& c : kCases) {
    CefRefPtr<CefValue> value = CefParseJSON(c.in, JSON_PARSER_RFC);
    ASSERT_TRUE(value) << c.in;
    EXPECT_EQ(c.type, value->GetType()) << c.in;
    EXPECT_DOUBLE_EQ(c.value, value->GetDouble()) << c.in;
  }
}

// Each input is tried in both modes. `rfc` says whether strict parsing accepts it, and `allowing`
// whether JSON_PARSER_ALLOW_TRAILING_COMMAS does. A trailing comma may be followed by spaces or
// line breaks before its bracket.
TEST(JsonTest, TrailingCommasOnlyWhenAllowed) {
  const struct {
    const char* in;
    bool rfc;
    bool allowing;
  } kCases[] = {
      {"[1,2,]", false, true},
      {R"({"a":1,})", false, true},
      {"{\"a\":[1 ,\n ] ,\r\n}", false, true},
      {"[1,2]", true, true},
      // Commas that stand for nothing are never a trailing comma.
      {"[1,,]", false, false},
      {"[,]", false, false},
      {"{,}", false, false},
      {"[1,,2]", false, false},
      // Inside a string a comma before a bracket is text.
      {R"(["a,]", "\",}"])", true, true},
  };
  for (const auto& c : kCases) {
    // !! turns the returned refptr into a bool for the comparison.
    EXPECT_EQ(c.rfc, !!CefParseJSON(c.in, JSON_PARSER_RFC)) << c.in;
    EXPECT_EQ(c.allowing,
              !!CefParseJSON(c.in, JSON_PARSER_ALLOW_TRAILING_COMMAS))
        << c.in;
  }
  // Trailing commas in the inner list, the dictionary and the outer list are all dropped. The
  // string "a,]" is kept as text, and the written form has no trailing comma left.
  CefRefPtr<CefValue> value = CefParseJSON(R"(["a,]",{"k":[1,],},])",
                                           JSON_PARSER_ALLOW_TRAILING_COMMAS);
  ASSERT_TRUE(value);
  EXPECT_EQ(R"(["a,]",{"k":[1]}])", Write(value));
}

TEST(JsonTest, ErrorsNameLineAndColumn) {
  const struct {
    const char* in;
    const char* position;
  } kCases[] = {
      {R"({"a":x})", "Line: 1, column: 6, "},
      // An unexpected token is named where it ends.
      {"{\n  \"a\": 1\n  \"b\": 2}", "Line: 3, column: 5, "},
      {"[1,2,]", "Line: 1, column: 6, "},
      {"// note\n{}", "Line: 1, column: 1, "},
      {R"({"a":1} x)", "Line: 1, column: 9, "},
      {"[NaN]", "Line: 1, column: 2, "},
      {"", "Line: 1, column: 1, "},
  };
  for (const auto& c : kCases) {
    // Presetting "stale" shows that the call overwrites the error on failure and, below, clears it
    // on success.
    CefString error = "stale";
    EXPECT_FALSE(CefParseJSONAndReturnError(c.in, JSON_PARSER_RFC, error))
        << c.in;
    const std::string text = error.ToString();
    // find returning 0 means the position starts the message, not merely appears in it. The
    // following check asks for more than three characters after it.
    EXPECT_EQ(0u, text.find(c.position)) << c.in << " gave " << text;
    // A reason follows the position.
    EXPECT_GT(text.size(), std::string(c.position).size() + 3) << c.in;
  }

  CefString error = "stale";
  EXPECT_TRUE(CefParseJSONAndReturnError("{}", JSON_PARSER_RFC, error));
  EXPECT_TRUE(error.empty());
}

TEST(JsonTest, NestingIsBounded) {
  // nested(2) is "[[]]": n opening brackets, then n closing ones.
  const auto nested = [](int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  EXPECT_TRUE(CefParseJSON(nested(64), JSON_PARSER_RFC));

  CefString error;
  // The 65th '[' is at column 65, and that is where the limit is reported.
  EXPECT_FALSE(CefParseJSONAndReturnError(nested(65), JSON_PARSER_RFC, error));
  EXPECT_EQ("Line: 1, column: 65, Too much nesting (more than 64 levels).",
            error.ToString());
  // Far deeper input is refused without exhausting the stack.
  EXPECT_FALSE(CefParseJSON(nested(200000), JSON_PARSER_RFC));
}

// The first 9 bytes are exactly {"a":[1]}, so a length-bounded parse stops there and never reaches
// the garbage. Given the full length, the trailing text makes the parse fail. A null pointer with
// size 0 gives null.
TEST(JsonTest, BytesNeedNoTerminator) {
  const char text[] = R"({"a":[1]}garbage)";
  CefRefPtr<CefValue> value = CefParseJSON(text, 9, JSON_PARSER_RFC);
  ASSERT_TRUE(value);
  EXPECT_EQ(R"({"a":[1]})", Write(value));
  EXPECT_FALSE(CefParseJSON(text, sizeof(text) - 1, JSON_PARSER_RFC));
  EXPECT_FALSE(CefParseJSON(nullptr, 0, JSON_PARSER_RFC));
}

// Pretty printing sorts keys, indents three spaces per level, ends lines with "\r\n", and writes
// lists on one line with spaces inside the brackets. Empty containers stay {} and []. Parsing the
// result gives back an equal value.
TEST(JsonTest, PrettyPrintIndentsMembersAndKeepsListsOnOneLine) {
  CefRefPtr<CefValue> value = CefParseJSON(
      R"({"b":[1,2],"a":1,"c":{},"d":{"e":true},"f":[]})", JSON_PARSER_RFC);
  ASSERT_TRUE(value);
  const std::string pretty = Write(value, JSON_WRITER_PRETTY_PRINT);
  EXPECT_EQ(
      "{\r\n"
      "   \"a\": 1,\r\n"
      "   \"b\": [ 1, 2 ],\r\n"
      "   \"c\": {},\r\n"
      "   \"d\": {\r\n"
      "      \"e\": true\r\n"
      "   },\r\n"
      "   \"f\": []\r\n"
      "}\r\n",
      pretty);
  CefRefPtr<CefValue> again = CefParseJSON(pretty, JSON_PARSER_RFC);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->IsEqual(value));
}

// By default, whole doubles keep ".0" (3.0, 10000000000.0) so they read back as doubles. With the
// omit flag they are written like ints; by the 32-bit rule tested above, 3 would then read back as
// an int, while 10000000000 would still read back as a double.
TEST(JsonTest, DoubleTypePreservationCanBeOmitted) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetDouble(0, 3.0);
  list->SetDouble(1, -2.5);
  list->SetDouble(2, 1e10);
  list->SetInt(3, 7);
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetList(list);
  EXPECT_EQ("[3.0,-2.5,10000000000.0,7]", Write(value));
  EXPECT_EQ("[3,-2.5,10000000000,7]",
            Write(value, JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION));
}

TEST(JsonTest, BinaryValuesFailTheWriteUnlessOmitted) {
  const char bytes[] = {1, 2, 3};
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetBinary("blob", CefBinaryValue::Create(bytes, sizeof(bytes)));
  dictionary->SetString("name", "x");
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetBinary(0, CefBinaryValue::Create(bytes, sizeof(bytes)));
  list->SetInt(1, 5);
  dictionary->SetList("list", list);
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(dictionary);

  // A binary value anywhere, here even inside the nested list, makes the whole default write fail
  // with "".
  EXPECT_EQ("", Write(value));
  // With JSON_WRITER_OMIT_BINARY_VALUES the "blob" key disappears and the list loses its binary
  // entry, so 5 moves from index 1 to index 0.
  EXPECT_EQ(R"({"list":[5],"name":"x"})",
            Write(value, JSON_WRITER_OMIT_BINARY_VALUES));
}

TEST(JsonTest, UnwritableValuesGiveNullOrNothing) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetDouble(0, std::numeric_limits<double>::infinity());
  list->SetDouble(1, std::numeric_limits<double>::quiet_NaN());
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetList(list);
  // Infinity and NaN have no JSON form and are written as null, which keeps the text valid.
  EXPECT_EQ("[null,null]", Write(value));

  EXPECT_EQ("", Write(nullptr));

  // Values built in code are not bounded by a parser: the writer stops at
  // the nesting limit instead of recursing on.
  const auto chain = [](int levels) {
    // chain(1) is {"leaf":1} and chain(2) is {"d":{"leaf":1}}. Each further level wraps the
    // previous dictionary under "d".
    CefRefPtr<CefDictionaryValue> inner = CefDictionaryValue::Create();
    inner->SetInt("leaf", 1);
    for (int i = 1; i < levels; ++i) {
      CefRefPtr<CefDictionaryValue> outer = CefDictionaryValue::Create();
      outer->SetDictionary("d", inner);
      inner = outer;
    }
    CefRefPtr<CefValue> value = CefValue::Create();
    value->SetDictionary(inner);
    return value;
  };
  // The writer's limit is the same 64 levels as the parser's, so 64 writes and 65 gives "".
  EXPECT_NE("", Write(chain(64)));
  EXPECT_EQ("", Write(chain(65)));
  EXPECT_EQ("", Write(chain(500)));
}

TEST(JsonTest, InvalidUtf8IsRefusedOnReadAndReplacedOnWrite) {
  // Text handed over as bytes is read as UTF-8 and must be that.
  const char bad[] = "\"a\xff\"";
  // 0xff can never occur in UTF-8, so byte input holding it is refused.
  EXPECT_FALSE(CefParseJSON(bad, sizeof(bad) - 1, JSON_PARSER_RFC));
  // c3 a9 is the UTF-8 form of é, which the string read back must hold.
  const char good[] = "\"a\xc3\xa9\"";
  CefRefPtr<CefValue> accented =
      CefParseJSON(good, sizeof(good) - 1, JSON_PARSER_RFC);
  ASSERT_TRUE(accented);
  EXPECT_EQ(L"a\u00e9", accented->GetString().ToWString());

  CefRefPtr<CefValue> value = CefValue::Create();
  // The literal is split because "\xffb" would be read as one hex escape that swallows the b.
  value->SetString(
      std::string("a\xff"
                  "b"));
  // The invalid byte may not be written as is: the output must be non-empty and parse again in
  // strict mode.
  const std::string written = Write(value);
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(CefParseJSON(written, JSON_PARSER_RFC)) << written;
}

}  // namespace
