/*
 * Unit tests pin down how CefString converts between UTF-8 and wide text, through its constructors
 * and methods and through CefUTF8ToWide and CefWideToUTF8. Valid text must round-trip exactly.
 * Malformed input in either direction becomes the replacement character: the rest is kept and the
 * conversion is reported as failed. Further tests cover embedded NULs, null pointers, implicit
 * conversions, comparisons and ASCII import.
 */
#include <map>
#include <string>

#include "gtest/gtest.h"
#include "include/internal/cef_string.h"

namespace {

// Pairs a UTF-8 byte string with its expected wide text, written as UTF-16 code units with
// surrogate pairs included.
struct Utf8Case {
  const char* utf8;
  std::wstring utf16;
};

TEST(CefString, ConvertsValidUtf8BothWays) {
  const Utf8Case kCases[] = {
      {"", L""},
      {"plain ascii", L"plain ascii"},
      {"caf\xc3\xa9", L"caf\x00e9"},
      {"\xe6\x97\xa5\xe6\x9c\xac", L"\x65e5\x672c"},
      // U+1F600 and U+10FFFF need surrogate pairs.
      {"\xf0\x9f\x98\x80", L"\xd83d\xde00"},
      {"\xf4\x8f\xbf\xbf", L"\xdbff\xdfff"},
      {"a\xf0\x9f\x98\x80z", L"a\xd83d\xde00z"},
      {"\xef\xbf\xbd", L"\xfffd"},
  };
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    CefString from_utf8(c.utf8);
    EXPECT_EQ(c.utf16, from_utf8.ToWString());
    // Checks the reverse direction too, so every valid case must round-trip byte for byte.
    EXPECT_EQ(std::string(c.utf8), CefString(c.utf16).ToString());
  }
}

TEST(CefString, InvalidUtf8BecomesReplacementWithoutLosingTheRest) {
  const Utf8Case kCases[] = {
      {"a\xffz", L"a\xfffdz"},
      {"a\x80z", L"a\xfffdz"},
      // Truncated sequences: the following ASCII survives.
      {"a\xc3z", L"a\xfffdz"},
      {"a\xe6\x97z", L"a\xfffdz"},
      {"end\xf0\x9f\x98", L"end\xfffd"},
      // Overlong form of "/", encoded surrogate, beyond U+10FFFF.
      {"\xc0\xaf", L"\xfffd"},
      {"\xed\xa0\x80", L"\xfffd"},
      {"\xf4\x90\x80\x80", L"\xfffd"},
  };
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    std::wstring wide;
    // The free function reports malformed input with false but still fills |wide|, which the next
    // line checks.
    EXPECT_FALSE(CefUTF8ToWide(c.utf8, &wide));
    EXPECT_EQ(c.utf16, wide);
    EXPECT_EQ(c.utf16, CefString(c.utf8).ToWString());
  }
}

TEST(CefString, UnpairedSurrogatesBecomeReplacementInUtf8) {
  const std::wstring kCases[] = {std::wstring(L"a\xd800z"),
                                 std::wstring(L"a\xdc00z"),
                                 std::wstring(L"a\xd800")};
  for (const std::wstring& wide : kCases) {
    std::string utf8;
    EXPECT_FALSE(CefWideToUTF8(wide, &utf8));
    EXPECT_NE(std::string::npos, utf8.find("\xef\xbf\xbd"));
    EXPECT_EQ('a', utf8[0]);
  }
}

TEST(CefString, EmbeddedNulIsKept) {
  // The explicit length keeps the NUL; built from the literal alone, the string would stop at 'a'.
  const std::string with_nul("a\0b", 3);
  CefString s(with_nul);
  EXPECT_EQ(3u, s.length());
  EXPECT_EQ(with_nul, s.ToString());
}

TEST(CefString, NullPointersGiveEmptyStrings) {
  const char* null_utf8 = nullptr;
  const wchar_t* null_wide = nullptr;
  EXPECT_TRUE(CefString(null_utf8).empty());
  EXPECT_TRUE(CefString(null_wide).empty());
  CefString s("x");
  s = null_utf8;
  EXPECT_TRUE(s.empty());
}

TEST(CefString, ImplicitConversionsAndComparisons) {
  CefString s("abc");
  std::string utf8 = s;
  std::wstring wide = s;
  EXPECT_EQ("abc", utf8);
  EXPECT_EQ(L"abc", wide);
  EXPECT_TRUE(s == "abc");
  EXPECT_TRUE(s == L"abc");
  EXPECT_TRUE(s != "abd");
  EXPECT_TRUE(CefString("a") < CefString("b"));
  s.clear();
  EXPECT_TRUE(s.empty());

  std::map<CefString, int> map;
  map["k"] = 1;
  // A key inserted from UTF-8 is found with wide text, so ordering and equality compare the
  // converted contents.
  EXPECT_EQ(1, map[CefString(L"k")]);
}

TEST(CefString, FromAsciiMarksHighBytes) {
  CefString s;
  EXPECT_TRUE(s.FromASCII("ok"));
  EXPECT_EQ(L"ok", s.ToWString());
  // A byte above 0x7F makes FromASCII return false and store the replacement character in its
  // place.
  EXPECT_FALSE(s.FromASCII("\xe9"));
  EXPECT_EQ(L"\xfffd", s.ToWString());
}

}  // namespace
