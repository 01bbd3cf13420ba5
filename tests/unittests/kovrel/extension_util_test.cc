/*
 * Checks the path and manifest helpers of extension_util through table-driven cases.
 * RelativeToResourcesDir and IsBuiltInExtension are tried against a fixed resource directory and
 * against the running program's own directory. Other cases cover JoinPath's separator handling,
 * the built-in resource path and origin, and ParseManifest accepting only well-formed, non-empty
 * JSON objects. ResourcesDir and Upper build inputs at run time, so the built-in cases hold
 * wherever the test binary lives.
 */
#include "tests/shared/browser/extension_util.h"

#include "gtest/gtest.h"

namespace client {
namespace extension_util {
namespace {

// Ends in a backslash, so a whole match leaves a relative name with no leading separator, as in
// the first case where only set_page_color remains.
const char kResources[] = "C:\\Program Files\\Kovrel\\";

struct RelativeCase {
  const char* path;
  const char* expected;
};

class RelativeToResourcesDirTest : public testing::TestWithParam<RelativeCase> {
};

TEST_P(RelativeToResourcesDirTest, StripsTheDirectoryInAnyCaseAndTurnsSlashes) {
  EXPECT_EQ(GetParam().expected,
            RelativeToResourcesDir(GetParam().path, kResources));
}

// The second case mixes upper and lower case against kResources and is still stripped. A path on
// another drive, or one that is already relative, is kept whole with its backslashes turned to
// slashes.
INSTANTIATE_TEST_SUITE_P(
    Table,
    RelativeToResourcesDirTest,
    testing::Values(
        RelativeCase{"C:\\Program Files\\Kovrel\\set_page_color",
                     "set_page_color"},
        RelativeCase{"c:\\PROGRAM FILES\\kovrel\\a\\b.json", "a/b.json"},
        RelativeCase{"D:\\ext\\x", "D:/ext/x"},
        RelativeCase{"set_page_color\\icon.png", "set_page_color/icon.png"},
        // The directory must match whole, not as a prefix of a name.
        RelativeCase{"C:\\Program Files\\Kovrel2\\x",
                     "C:/Program Files/Kovrel2/x"}));

// An empty directory strips nothing; only the backslash becomes a forward slash.
TEST(RelativeToResourcesDirTest, WithoutAResourcesDirOnlySlashesChange) {
  EXPECT_EQ("a/b", RelativeToResourcesDir("a\\b", ""));
}

struct BuiltInCase {
  std::string path;
  bool built_in;
};

class IsBuiltInExtensionTest : public testing::TestWithParam<BuiltInCase> {};

TEST_P(IsBuiltInExtensionTest, OnlyTheNamedExtensionAndItsFiles) {
  EXPECT_EQ(GetParam().built_in, IsBuiltInExtension(GetParam().path));
}

// Keeps everything up to and including the last backslash of the GetModuleFileNameW result, taking
// only the reported length, then converts it to UTF-8 through CefString.
std::string ResourcesDir() {
  // The directory of the running program, as the framework reports it.
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length);
  return CefString(dir.substr(0, dir.find_last_of(L'\\') + 1)).ToString();
}

// Goes through unsigned char because toupper needs a non-negative value; the upper-cased directory
// shows that the resources prefix matches in any case.
std::string Upper(std::string value) {
  for (char& c : value)
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return value;
}

// set_page_color and files under it count, with either separator, bare or under the resources
// directory in any case. The extension name itself must match exactly, so set_page_colors,
// SET_PAGE_COLOR, another parent folder and the empty string are refused.
INSTANTIATE_TEST_SUITE_P(
    Table,
    IsBuiltInExtensionTest,
    testing::Values(BuiltInCase{"set_page_color", true},
                    BuiltInCase{"set_page_color/popup.html", true},
                    BuiltInCase{"set_page_color\\icon.png", true},
                    BuiltInCase{ResourcesDir() + "set_page_color", true},
                    BuiltInCase{Upper(ResourcesDir()) + "set_page_color", true},
                    BuiltInCase{"set_page_colors", false},
                    BuiltInCase{"SET_PAGE_COLOR", false},
                    BuiltInCase{"other\\set_page_color", false},
                    BuiltInCase{"", false}));

// The backslash becomes a slash under an extensions/ prefix, and an id becomes a chrome-extension
// origin ending in a slash.
TEST(ExtensionUtilTest, BuiltInResourcePathAndOrigin) {
  EXPECT_EQ("extensions/set_page_color/manifest.json",
            BuiltInResourcePath("set_page_color\\manifest.json"));
  EXPECT_EQ("chrome-extension://abcdef/", ExtensionOrigin("abcdef"));
}

struct JoinCase {
  const char* first;
  const char* second;
  const char* expected;
};

class JoinPathTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, ExactlyOneBackslashBetweenTheParts) {
  EXPECT_EQ(GetParam().expected, JoinPath(GetParam().first, GetParam().second));
}

// A backslash is added only when both parts are non-empty, and it is never doubled when either
// side already brings one.
INSTANTIATE_TEST_SUITE_P(Table,
                         JoinPathTest,
                         testing::Values(JoinCase{"a", "b", "a\\b"},
                                         JoinCase{"a\\", "b", "a\\b"},
                                         JoinCase{"a", "\\b", "a\\b"},
                                         JoinCase{"a\\", "\\b", "a\\b"},
                                         JoinCase{"", "b", "b"},
                                         JoinCase{"a", "", "a"},
                                         JoinCase{"", "", ""}));

// The second argument names where the manifest came from; nested dictionaries and integer fields
// must come through intact.
TEST(ParseManifestTest, GivesTheDictionaryTheWindowsRead) {
  CefRefPtr<CefDictionaryValue> manifest = ParseManifest(
      R"({"name":"Set Page Color","manifest_version":2,
          "browser_action":{"default_popup":"popup.html",
                            "default_icon":"icon.png"}})",
      "extensions/set_page_color/manifest.json");
  ASSERT_TRUE(manifest);
  CefRefPtr<CefDictionaryValue> action =
      manifest->GetDictionary("browser_action");
  ASSERT_TRUE(action);
  EXPECT_EQ("popup.html", action->GetString("default_popup").ToString());
  EXPECT_EQ(2, manifest->GetInt("manifest_version"));
}

// Empty text, an empty object, an array, a bare string, a trailing comma, truncated input and
// trailing text after the object all give a null result.
TEST(ParseManifestTest, RefusesAnythingButANonEmptyDictionary) {
  const char* const kTexts[] = {
      "", "{}", "[]", "\"text\"", "{\"a\":1,}", "{\"a\":", "{\"a\":1} x",
  };
  for (const char* text : kTexts)
    EXPECT_FALSE(ParseManifest(text, "manifest.json")) << text;
}

}  // namespace
}  // namespace extension_util
}  // namespace client
