/*
 * Tests the builders that walk a folder and emit JavaScript describing it: the bounded ScriptText
 * buffer with slots filled later, the escaping and number formatting helpers, and
 * ScriptGeneration's tree and extension scripts over ScanFixture folders. Small fixtures are
 * compared against the full expected script, and larger ones by substring. The failure forms are
 * _error 1 for a script over its byte limit and _error 2 when no folder was chosen. The file ends
 * with a sample writer that runs only when KOVREL_SCRIPT_SAMPLES names a folder. It saves each
 * sample's two scripts plus an .expect listing of what was created, for a separate check to
 * evaluate.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/kovrel/browser/data_scripts.h"
#include "tests/kovrel/browser/data_scripts_writer.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/script_format.h"
#include "tests/kovrel/browser/script_text.h"
#include "tests/unittests/kovrel/scan_fixture_win.h"
#include "tests/unittests/kovrel/scan_test_support_win.h"

namespace {

using client::EscapeForScript;
using client::ScriptGeneration;
using client::ScriptText;
using client::TwoDecimals;
using kovrel_test::Doubled;
using kovrel_test::ScanFixture;
using kovrel_test::TestEnvironment;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr uint64_t kMiB = 1024 * 1024;

// Folder sizes in the tree script take 33 characters, number first and spaces after, so "2.50"
// becomes itself followed by 29 spaces. The number must be at most 33 characters long.
std::string Padded(const std::string& number) {
  return number + std::string(33 - number.size(), ' ');
}

// The script starts as "left over", so the full-equality checks also prove that BuildTree replaces
// the string rather than appending to it. Each call gets its own TestEnvironment.
std::string TreeScript(const std::string& folder,
                       size_t limit = ScriptText::kDefaultLimit) {
  TestEnvironment environment;
  ScriptGeneration generation(folder, environment.Get(), limit);
  std::string script = "left over";
  generation.BuildTree(script);
  return script;
}

std::string ExtensionScript(const std::string& folder,
                            size_t limit = ScriptText::kDefaultLimit) {
  TestEnvironment environment;
  ScriptGeneration generation(folder, environment.Get(), limit);
  std::string script = "left over";
  generation.BuildExtensions(script);
  return script;
}

// Fails the current test if CopyTo reports failure, and still returns what was copied.
std::string Text(const ScriptText& text) {
  std::string copy;
  EXPECT_TRUE(text.CopyTo(copy));
  return copy;
}

// Slot positions are byte offsets into the whole text, which is why the same offsets work with
// expected.replace. Writing 3000 pieces with a 33-byte slot after each puts some slots across
// chunk borders, and each slot i is filled with i * 7.
TEST(ScriptTextTest, FillsSlotsWhereverChunksEnd) {
  ScriptText text;
  std::string expected;
  std::vector<size_t> slots;
  // Enough text for several chunks, with slots straddling their borders.
  for (int i = 0; i < 3000; ++i) {
    std::string piece = "entry " + std::to_string(i) + " ";
    text.Write(piece);
    expected += piece;
    slots.push_back(text.ReserveSlot(33));
    expected += std::string(33, ' ');
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    std::string number = std::to_string(i * 7);
    text.Fill(slots[i], number);
    expected.replace(slots[i], number.size(), number);
  }
  EXPECT_FALSE(text.failed());
  EXPECT_EQ(expected.size(), text.size());
  EXPECT_EQ(expected, Text(text));
}

// Exactly 10 bytes fit a limit of 10, and the eleventh byte fails the text. Once failed, the text
// reports size 0, and later writes, including an empty one, leave it failed.
TEST(ScriptTextTest, WriteBeyondTheLimitFailsAndLaterWritesAreIgnored) {
  ScriptText text(10);
  text.Write("0123456789");
  EXPECT_FALSE(text.failed());
  EXPECT_EQ("0123456789", Text(text));

  text.Write('x');
  EXPECT_TRUE(text.failed());
  text.Write("");
  text.Write("more");
  EXPECT_TRUE(text.failed());
  EXPECT_EQ(0u, text.size());
}

TEST(ScriptTextTest, OversizedSingleWriteFailsWhole) {
  ScriptText text(100);
  text.Write("start");
  // 5 + 96 = 101 bytes is one more than the limit of 100, and that single write fails the text.
  text.Write(std::string(96, 'a'));
  EXPECT_TRUE(text.failed());
}

TEST(EscapeForScriptTest, KeepsPlainTextAndEscapesWhatWouldBreakALiteral) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"plain name.txt", "plain name.txt"},
      {"C:\\data", "C:\\\\data"},
      {"C:\\", "C:\\\\"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
      {std::string("nul\0x", 5), "nul\\u0000x"},
      {"\x01\x1f\x7f", "\\u0001\\u001f\x7f"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", "\\u2028|\\u2029"},
      // Other characters of the same lead byte stay as they are.
      {"\xE2\x80\xA6\xE2\x82\xAC", "\xE2\x80\xA6\xE2\x82\xAC"},
      {"\xD0\xB6\xD1\x83\xD0\xBA", "\xD0\xB6\xD1\x83\xD0\xBA"},
      // A cut-off sequence at the end is left alone.
      {"end\xE2\x80", "end\xE2\x80"},
  };
  for (const Case& c : cases) {
    // A fresh scratch string is used for every case, so no case can see another's leftovers.
    std::string scratch;
    EXPECT_EQ(c.out, EscapeForScript(c.in, scratch)) << c.in;
  }
}

// The test assumes the process runs in the C locale, where snprintf's "%.2f" is the reference.
// Halfway values such as 0.005 and 0.125 test rounding of the binary value. The loop adds ToMiB of
// 501 byte counts, from 0 up to under 50 MiB in steps of 104729.
TEST(TwoDecimalsTest, MatchesPrintfInTheCLocale) {
  std::vector<double> values = {0.0,    0.004, 0.005,        0.015,
                                0.125,  0.375, 1.0,          2.5,
                                99.995, 100.0, 4096.0000048, 1e13 + 0.125};
  for (uint64_t bytes = 0; bytes < 50 * kMiB; bytes += 104729)
    values.push_back(client::ToMiB(bytes));
  for (double value : values) {
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%.2f", value);
    EXPECT_EQ(expected, TwoDecimals(value).text()) << value;
  }
}

TEST(PercentageTest, ShareOfNothingIsZero) {
  // A share of a zero total is 0, not a division result.
  EXPECT_EQ(0.0, client::Percentage(0, 0));
  EXPECT_EQ(100.0, client::Percentage(7, 7));
  EXPECT_EQ(25.0, client::Percentage(1, 4));
}

// A 10-byte file is listed with size 1.00, while the root, padded to its slot, is 0.00.
// Backslashes in the path appear doubled, and every entry ends with "},".
TEST(DataScriptsTest, TreeScriptOfOneSmallFile) {
  ScanFixture fixture;
  fixture.AddFile("a.txt", 10);
  std::string path = Doubled(fixture.root());
  EXPECT_EQ(
      "var _error = 0;\n"
      "var _path = \"" +
          path +
          "\";\n"
          "var _data1 =\n"
          "{\n"
          "\"name\": \"" +
          path +
          "\",\n"
          "\"size\": " +
          Padded("0.00") +
          ",\n"
          "\"children\": [\n"
          "{\n"
          "\"name\": \"a.txt\",\n"
          "\"size\": 1.00,\n"
          "},\n"
          "]\n"
          "};\n",
      TreeScript(fixture.root()));
}

// "value" is in MiB and "size" is in bytes. The Sum row's name carries escaped quotes, and _data1
// groups the files under "root" with each extension's share in its label.
TEST(DataScriptsTest, ExtensionScriptOfOneSmallFile) {
  ScanFixture fixture;
  fixture.AddFile("a.txt", 10);
  std::string path = Doubled(fixture.root());
  EXPECT_EQ(
      "var _error = 0;\n"
      "var _path = \"" +
          path +
          "\";\n"
          "var _data =\n"
          "[\n"
          "{\n"
          "\"name\": \"txt\",\n"
          "\"value\": 0.00,\n"
          "\"size\": 10,\n"
          "\"min\": 0.00,\n"
          "\"max\": 0.00,\n"
          "\"avg\": 0.00,\n"
          "\"count\": 1,\n"
          "\"psize\": \"100.00%\",\n"
          "},\n"
          "{\n"
          "\"name\": \"\\\"Sum\\\"\",\n"
          "\"value\": 0.00,\n"
          "\"size\": 10,\n"
          "\"count\": 1,\n"
          "\"psize\": \"100.00%\",\n"
          "},\n"
          "];\n"
          "var _data1 =\n"
          "{\n"
          "\"name\": \"root\",\n"
          "\"children\": [\n"
          "{\n"
          "\"name\": \"txt\",\n"
          "\"children\": [\n"
          "{\n"
          "\"name\": \"txt (100.00%)\",\n"
          "\"size\": 1,\n"
          "},\n"
          "]\n"
          "},\n"
          "]\n"
          "};\n",
      ExtensionScript(fixture.root()));
}

TEST(DataScriptsTest, EmptyFolderScripts) {
  ScanFixture fixture;
  std::string path = Doubled(fixture.root());
  EXPECT_EQ("var _error = 0;\nvar _path = \"" + path +
                "\";\nvar _data1 =\n{\n\"name\": \"" + path +
                "\",\n\"size\": " + Padded("0.00") +
                ",\n\"children\": [\n]\n};\n",
            TreeScript(fixture.root()));
  // With no files, only the Sum row remains. Its share is 0.00% because Percentage(0, 0) is 0.
  EXPECT_EQ("var _error = 0;\nvar _path = \"" + path +
                "\";\nvar _data =\n[\n{\n\"name\": \"\\\"Sum\\\"\",\n"
                "\"value\": 0.00,\n\"size\": 0,\n\"count\": 0,\n"
                "\"psize\": \"0.00%\",\n},\n];\nvar _data1 =\n{\n"
                "\"name\": \"root\",\n\"children\": [\n]\n};\n",
            ExtensionScript(fixture.root()));
}

TEST(DataScriptsTest, ThreeMiBFileAndLargerGroups) {
  ScanFixture fixture;
  fixture.AddFile("big.dat", 3 * kMiB);
  fixture.AddFile("sub\\more.dat", 5 * kMiB / 2);
  fixture.AddFile("sub\\note.txt", 1000);
  std::string tree = TreeScript(fixture.root());
  EXPECT_THAT(tree, HasSubstr("\"name\": \"big.dat\",\n\"size\": 3.00,\n},\n"));
  EXPECT_THAT(
      tree,
      HasSubstr("\"name\": \"sub\",\n\"size\": " + Padded("2.50") + ",\n"));
  std::string root_size = "\"size\": " + Padded("5.50") + ",\n";
  EXPECT_THAT(tree, HasSubstr("\"name\": \"" + Doubled(fixture.root()) +
                              "\",\n" + root_size));

  std::string extensions = ExtensionScript(fixture.root());
  // The two .dat files are 3 MiB and 2.5 MiB, together 5767168 bytes, which is 5.50 MiB, with min
  // 2.50, max 3.00 and avg 2.75. The total is 5768168 bytes, so .dat has 99.98% and the 1000-byte
  // .txt has 0.02%.
  const uint64_t total = 3 * kMiB + 5 * kMiB / 2 + 1000;
  EXPECT_THAT(extensions,
              HasSubstr("{\n\"name\": \"dat\",\n\"value\": 5.50,\n"
                        "\"size\": 5767168,\n\"min\": 2.50,\n"
                        "\"max\": 3.00,\n\"avg\": 2.75,\n\"count\": 2,\n"
                        "\"psize\": \"99.98%\",\n},\n"));
  EXPECT_THAT(extensions,
              HasSubstr("\"name\": \"dat (99.98%)\",\n\"size\": 5,\n"));
  EXPECT_THAT(extensions,
              HasSubstr("\"name\": \"txt (0.02%)\",\n\"size\": 1,\n"));
  EXPECT_THAT(extensions,
              HasSubstr("\"value\": 5.50,\n\"size\": " + std::to_string(total) +
                        ",\n\"count\": 3,\n\"psize\": "
                        "\"100.00%\",\n},\n];\n"));
}

TEST(DataScriptsTest, OnlyEmptyFilesGiveZeroPercentNotNan) {
  ScanFixture fixture;
  fixture.AddFile("a.log", 0);
  fixture.AddFile("b.log", 0);
  std::string extensions = ExtensionScript(fixture.root());
  // Both files are empty, so the total is 0 and every share must be 0.00%; no "nan" may appear
  // anywhere.
  EXPECT_THAT(extensions, HasSubstr("\"count\": 2,\n\"psize\": \"0.00%\",\n"));
  EXPECT_THAT(extensions, HasSubstr("\"name\": \"log (0.00%)\",\n"));
  EXPECT_THAT(extensions, Not(HasSubstr("nan")));
}

TEST(DataScriptsTest, RowsFollowAscendingKeys) {
  ScanFixture fixture;
  // Files without extension have key 0; "a" is 97, "b" 98, "aa" 3299.
  fixture.AddFile("z.b", 1);
  fixture.AddFile("y.a", 1);
  fixture.AddFile("noext", 1);
  fixture.AddFile("x.aa", 1);
  std::string extensions = ExtensionScript(fixture.root());
  // The closing quote in each search pattern keeps "a" from matching inside "aa".
  size_t none = extensions.find("\"name\": \"[No-Ext]\"");
  size_t a = extensions.find("\"name\": \"a\"");
  size_t b = extensions.find("\"name\": \"b\"");
  size_t aa = extensions.find("\"name\": \"aa\"");
  // Only the last position is asserted. A missing earlier name gives npos, the largest size_t,
  // which also makes the ordering checks below fail.
  ASSERT_NE(std::string::npos, aa);
  EXPECT_LT(none, a);
  EXPECT_LT(a, b);
  EXPECT_LT(b, aa);
}

TEST(DataScriptsTest, DriveRootKeepsItsBackslashDoubled) {
  // Runs only when UnderWine reports true.
  if (!ScanFixture::UnderWine())
    GTEST_SKIP() << "walks a whole drive";
  // Wine's drive C is small: only the prefix's own folders.
  std::string tree = TreeScript("C:\\");
  // The drive root's single backslash is written as two, both in _path and in the root name.
  EXPECT_THAT(tree, StartsWith("var _error = 0;\nvar _path = \"C:\\\\\";\n"
                               "var _data1 =\n{\n\"name\": \"C:\\\\\",\n"));
  EXPECT_THAT(tree, HasSubstr("\"name\": \"windows\",\n"));
  EXPECT_THAT(ExtensionScript("C:\\"),
              StartsWith("var _error = 0;\nvar _path = \"C:\\\\\";\n"));
}

TEST(DataScriptsTest, UnusualNamesStayInsideTheirStrings) {
  if (!ScanFixture::UnderWine())
    GTEST_SKIP() << "such names are made from the Linux side";
  ScanFixture fixture;
  // These names contain characters that cannot be made through the Windows API, so the fixture
  // creates them with a shell command.
  ASSERT_EQ(
      0, fixture.RunShell(
             "head -c 3 /dev/zero > 'say \"hi\\there.q\"x' && "
             "head -c 4 /dev/zero > \"$(printf 'line\\nbreak.t\\tb')\" && "
             "head -c 5 /dev/zero > \"$(printf 'sep\\342\\200\\250.txt')\""));
  std::string tree = TreeScript(fixture.root());
  EXPECT_THAT(tree, HasSubstr("\"name\": \"say \\\"hi\\\\there.q\\\"x\",\n"));
  EXPECT_THAT(tree, HasSubstr("\"name\": \"line\\nbreak.t\\tb\",\n"));
  EXPECT_THAT(tree, HasSubstr("\"name\": \"sep\\u2028.txt\",\n"));

  std::string extensions = ExtensionScript(fixture.root());
  // The extension is what follows the last dot, for example q"x for the first file. Its 3 bytes
  // out of 3 + 4 + 5 = 12 give 25.00%.
  EXPECT_THAT(extensions, HasSubstr("\"name\": \"q\\\"x\",\n"));
  EXPECT_THAT(extensions, HasSubstr("\"name\": \"q\\\"x (25.00%)\",\n"));
  EXPECT_THAT(extensions, HasSubstr("\"name\": \"t\\tb\",\n"));
}

TEST(DataScriptsTest, PathOutsideAsciiIsWrittenAsUtf8) {
  ScanFixture fixture;
  const std::string name = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // папка
  fixture.AddFile(name + "\\a.txt", 10);
  std::string folder = fixture.Path(name);
  std::string tree = TreeScript(folder);
  // The non-ASCII folder bytes are expected unchanged in _path, apart from the doubled
  // backslashes.
  EXPECT_THAT(tree, StartsWith("var _error = 0;\nvar _path = \"" +
                               Doubled(folder) + "\";\n"));
  EXPECT_THAT(tree, HasSubstr("\"name\": \"a.txt\""));
}

TEST(DataScriptsTest, TrailingBackslashesOnlyAffectTheWalk) {
  ScanFixture fixture;
  fixture.AddFile("a.txt", 10);
  std::string tree = TreeScript(fixture.root() + "\\\\");
  // Both trailing backslashes survive into _path as four, while the walk still finds a.txt inside
  // the folder.
  EXPECT_THAT(tree, StartsWith("var _error = 0;\nvar _path = \"" +
                               Doubled(fixture.root()) + "\\\\\\\\\";\n"));
  EXPECT_THAT(tree, HasSubstr("\"name\": \"a.txt\""));
}

TEST(DataScriptsTest, OversizedScriptBecomesTheErrorVariant) {
  ScanFixture fixture;
  for (int i = 0; i < 30; ++i)
    fixture.AddFile("folder" + std::to_string(i) + "\\file.txt", 10);
  std::string path = Doubled(fixture.root());
  const std::string expected =
      "var _error = 1;\nvar _path = \"" + path + "\";\n";
  // Fits the head, not the entries.
  EXPECT_EQ(expected, TreeScript(fixture.root(), 500));
  EXPECT_EQ(expected, ExtensionScript(fixture.root(), 300));
  // With room enough the same tree is a normal script.
  EXPECT_THAT(TreeScript(fixture.root(), 1 << 20),
              StartsWith("var _error = 0;\n"));
}

TEST(DataScriptsTest, MissingChoiceIsAnErrorWithoutWalking) {
  TestEnvironment environment;
  kovrel_test::TitleRecorder recorder;
  environment.window = recorder.window();
  // An empty folder string gives _error 2 and an empty path for both builders.
  const std::string expected = "var _error = 2;\nvar _path = \"\";\n";
  for (bool tree : {true, false}) {
    ScriptGeneration generation("", environment.Get());
    std::string script;
    if (tree)
      generation.BuildTree(script);
    else
      generation.BuildExtensions(script);
    EXPECT_EQ(expected, script);
  }
  // No title was recorded on the environment's window for either build.
  EXPECT_TRUE(recorder.titles().empty());
}

TEST(DataScriptsTest, MissingFolderIsAnEmptyTree) {
  ScanFixture fixture;
  std::string gone = fixture.Path("not-there");
  // A folder that does not exist produces the same script as an empty one, with _error 0.
  EXPECT_EQ("var _error = 0;\nvar _path = \"" + Doubled(gone) +
                "\";\nvar _data1 =\n{\n\"name\": \"" + Doubled(gone) +
                "\",\n\"size\": " + Padded("0.00") +
                ",\n\"children\": [\n]\n};\n",
            TreeScript(gone));
}

TEST(DataScriptsTest, SimultaneousGenerationsKeepTheirOwnResults) {
  ScanFixture first;
  ScanFixture second;
  for (int i = 0; i < 40; ++i) {
    first.AddFile("d" + std::to_string(i) + "\\one.aaa", 1000 + i);
    second.AddFile("e" + std::to_string(i) + "\\two.bbb", 2000 + i);
  }
  // Reference scripts are built one after another first. The four threads then alternate between
  // the two fixtures by parity, and each builds both scripts five times, giving 40 comparisons
  // that must all match.
  const std::string first_tree = TreeScript(first.root());
  const std::string first_extensions = ExtensionScript(first.root());
  const std::string second_tree = TreeScript(second.root());
  const std::string second_extensions = ExtensionScript(second.root());

  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const ScanFixture& fixture = t % 2 ? second : first;
      for (int round = 0; round < 5; ++round) {
        if (TreeScript(fixture.root()) != (t % 2 ? second_tree : first_tree))
          ++mismatches;
        if (ExtensionScript(fixture.root()) !=
            (t % 2 ? second_extensions : first_extensions))
          ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, mismatches.load());
}

TEST(DataScriptsTest, BuildFunctionsWalkTheChosenFolderAndKeepTheResults) {
  ScanFixture fixture;
  fixture.AddFile("a.txt", 10);
  fixture.AddFile("b.TXT", 20);
  // selected_folder is global state. It is saved and restored at the end so that other tests see
  // their own value.
  const std::string saved = client::selected_folder;
  client::selected_folder = fixture.root() + "\\";

  std::string extensions;
  client::BuildExtensionScript(extensions);
  // The trailing backslash added to the folder shows up doubled at the end of _path.
  EXPECT_THAT(extensions, StartsWith("var _error = 0;\nvar _path = \"" +
                                     Doubled(fixture.root()) + "\\\\\";\n"));
  EXPECT_EQ(extensions, client::LastScriptText());
  client::ExtensionResults results = client::LastExtensionResults();
  EXPECT_EQ(30u, results.total_bytes);
  EXPECT_EQ(2u, results.total_files);
  ASSERT_EQ(1u, results.extension_table.size());
  // a.txt and b.TXT fall into one table entry with count 2, so extensions are grouped regardless
  // of letter case.
  EXPECT_EQ(2u, results.extension_table.begin()->second.count);

  std::string tree;
  client::BuildTreeScript(tree);
  EXPECT_THAT(tree, HasSubstr("\"name\": \"b.TXT\""));
  EXPECT_EQ(tree, client::LastScriptText());
  // The tree script leaves the extension results alone.
  EXPECT_EQ(30u, client::LastExtensionResults().total_bytes);

  client::selected_folder.clear();
  client::BuildTreeScript(tree);
  // With no folder chosen, the tree script is the _error 2 form.
  EXPECT_EQ("var _error = 2;\nvar _path = \"\";\n", tree);
  client::selected_folder = saved;
}

}  // namespace

// Samples for the script check, which evaluates every generated script as
// JavaScript and compares what it defines with the fixture it came from.

struct SampleEntry {
  char kind;  // 'F' file, 'D' folder, 'E' folder shown empty (link, locked)
  // UTF-8 with "/" between parts: the one character no name can hold on
  // either side of Wine.
  std::string path;
  // In bytes; 0 for folders.
  uint64_t size;
};

struct Sample {
  std::string name;
  std::vector<SampleEntry> entries;
  // Made from the Linux side (Wine only); its results are in |entries|.
  std::string shell;
};

// Two lowercase hex digits per byte, high nibble first; for example, "a" becomes "61".
std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// A path as hex parts joined by "/", which no escaping can disturb.
std::string HexPath(const std::string& path) {
  std::string result;
  size_t start = 0;
  // Hexes each part between slashes and keeps the slashes. When find returns npos, substr takes
  // the rest of the string. For example, "sub/deep" becomes "737562/64656570", and an empty path
  // gives "".
  while (true) {
    size_t end = path.find('/', start);
    result += Hex(path.substr(start, end - start));
    if (end == std::string::npos)
      return result;
    result += '/';
    start = end + 1;
  }
}

// Creates the file or truncates an existing one. The five-argument call inside resolves to the
// Win32 WriteFile, because this overload takes two arguments.
void WriteFile(const std::wstring& path, const std::string& content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
            nullptr);
  CloseHandle(file);
  ASSERT_EQ(content.size(), written);
}

// Sample paths use "/" between parts. The fixture expects backslashes.
std::string WindowsForm(std::string path) {
  for (char& c : path) {
    if (c == '/')
      c = '\\';
  }
  return path;
}

std::vector<Sample> Samples() {
  const std::string cyrillic = "\xD0\xB6\xD1\x83\xD0\xBA";  // жук
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  const std::string upper =
      "\xD0\xA2\xD0\x95\xD0\x9A\xD0\xA1\xD0\xA2";  // ТЕКСТ
  // The mixed sample covers mixed-case and repeated dots, a dotfile, a name without an extension,
  // a trailing dot, nested and empty folders, non-ASCII names, and a file of 2^32 + 5 bytes whose
  // size does not fit in 32 bits.
  std::vector<Sample> samples = {
      {"one_file", {{'F', "a.txt", 10}}, ""},
      {"empty", {}, ""},
      {"zero_bytes", {{'F', "a.log", 0}, {'F', "b.log", 0}}, ""},
      {"mixed",
       {{'F', "a.TXT", 10},
        {'F', "b.txt", 2000},
        {'F', "archive.tar.gz", 70000},
        {'F', ".profile", 3},
        {'F', "README", 0},
        {'F', "trailing.", 5},
        {'D', "sub", 0},
        {'D', "sub/deep", 0},
        {'F', "sub/deep/zero.dat", 0},
        {'F', "sub/big.iso", (uint64_t{1} << 32) + 5},
        {'F', "sub/three.bin", 3 * kMiB},
        {'F', "sub/half.BIN", kMiB / 2 + 3},
        {'D', "empty", 0},
        {'F', cyrillic + ".txt", 1},
        {'D', japanese, 0},
        {'F', japanese + "/doc." + upper, 12345},
        {'F', japanese + "/many.dots.in.name.md", 77}},
       ""},
  };
  // linux_names is added only when UnderWine reports true. Its 'D' entry is still made by
  // AddFolder before the shell runs, so real exists before real/data.bin is written.
  if (ScanFixture::UnderWine()) {
    samples.push_back(
        {"linux_names",
         {{'D', "real", 0},
          {'F', "real/data.bin", 100},
          {'E', "real/up", 0},
          {'E', "alias", 0},
          {'E', "lock\\ed", 0},
          {'F', "say \"hi\\there.q\"x", 3},
          {'F', "line\nbreak.t\tb", 4},
          {'F', "sep\xE2\x80\xA8 and\xE2\x80\xA9.txt", 5},
          {'F', "ctl\x01.bin", 6}},
         "head -c 100 /dev/zero > real/data.bin && "
         "ln -s .. real/up && ln -s real alias && mkdir 'lock\\ed' && "
         "touch 'lock\\ed/hidden' && "
         "head -c 3 /dev/zero > 'say \"hi\\there.q\"x' && "
         "head -c 4 /dev/zero > \"$(printf 'line\\nbreak.t\\tb')\" && "
         "head -c 5 /dev/zero > "
         "\"$(printf 'sep\\342\\200\\250 and\\342\\200\\251.txt')\" && "
         "head -c 6 /dev/zero > \"$(printf 'ctl\\001.bin')\""});
  }
  return samples;
}

TEST(ScriptSamplesTest, WritesEveryScriptWithWhatItMustDescribe) {
  const char* target = std::getenv("KOVREL_SCRIPT_SAMPLES");
  // An unset or empty variable skips the test, so ordinary runs write nothing.
  if (!target || !*target)
    GTEST_SKIP() << "only for the script check, which names the folder";
  std::wstring folder = kovrel_test::WindowsPath(target);
  if (folder.empty())
    folder = kovrel_test::Wide(target);
  // The result is not checked, so a folder that already exists is accepted.
  CreateDirectoryW(folder.c_str(), nullptr);

  std::string list;
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    ScanFixture fixture;
    for (const SampleEntry& entry : sample.entries) {
      // Folders are made first in every sample, so files and shell commands can place things
      // inside them.
      if (entry.kind == 'D')
        fixture.AddFolder(WindowsForm(entry.path));
    }
    if (sample.shell.empty()) {
      for (const SampleEntry& entry : sample.entries) {
        if (entry.kind == 'F')
          fixture.AddFile(WindowsForm(entry.path), entry.size);
      }
    } else {
      ASSERT_EQ(0, fixture.RunShell(sample.shell));
    }

    // The .expect file starts with the hexed root, followed by one line per entry: kind, hexed
    // path and size.
    std::string expect = "root " + Hex(fixture.root()) + "\n";
    for (const SampleEntry& entry : sample.entries) {
      expect += std::string(1, entry.kind) + " " + HexPath(entry.path) + " " +
                std::to_string(entry.size) + "\n";
    }
    std::string tree = TreeScript(fixture.root());
    std::string extensions = ExtensionScript(fixture.root());
    // Only scripts with _error 0 are saved as samples; any other result stops this sample with a
    // failure.
    ASSERT_THAT(tree, StartsWith("var _error = 0;"));
    ASSERT_THAT(extensions, StartsWith("var _error = 0;"));

    std::wstring base = folder + L"\\" + kovrel_test::Wide(sample.name);
    WriteFile(base + L".tree.js", tree);
    WriteFile(base + L".ext.js", extensions);
    WriteFile(base + L".expect", expect);
    list += sample.name + "\n";
  }
  // Error forms are scripts too.
  WriteFile(folder + L"\\too_large.js", TreeScript("C:\\no\\such", 10));
  WriteFile(folder + L"\\no_folder.js", TreeScript(""));
  // One sample name per line, written last so that it lists only samples whose files were all
  // saved.
  WriteFile(folder + L"\\samples.list", list);
}
