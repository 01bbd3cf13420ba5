/*
 * Checks the command-line object against the Windows splitter: fixed and random lines must split
 * into exactly the tokens CommandLineToArgvW gives, through cef_core::SplitCommandLine. Small
 * helpers split a line with the system, list a command line's arguments as wide strings, and build
 * a command line from one string. The remaining tests cover switch spellings and case, the "--"
 * terminator, appending and printing, a full print-and-reparse round trip, copying, Reset,
 * wrappers, argv input and read-only objects.
 */
#include <windows.h>

#include <shellapi.h>

#include <random>
#include <string>
#include <vector>

#include "core/command_line_impl.h"
#include "gtest/gtest.h"
#include "include/cef_command_line.h"

namespace {

// CommandLineToArgvW returns a single block that must be released with LocalFree, so each token is
// copied into the vector before the free.
std::vector<std::wstring> SystemSplit(const std::wstring& line) {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(line.c_str(), &argc);
  std::vector<std::wstring> out;
  for (int i = 0; i < argc; ++i)
    out.push_back(argv[i]);
  ::LocalFree(argv);
  return out;
}

// Converts the argument list into wide strings so it can be compared directly with wide literals
// and with the system splitter's output.
std::vector<std::wstring> Arguments(CefRefPtr<CefCommandLine> cl) {
  CefCommandLine::ArgumentList list;
  cl->GetArguments(list);
  std::vector<std::wstring> out;
  for (const CefString& a : list)
    out.push_back(a.ToWString());
  return out;
}

// Every parse starts from a fresh object, so no state carries over between cases.
CefRefPtr<CefCommandLine> Parse(const std::wstring& line) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->InitFromString(line);
  return cl;
}

// Splitting follows the system's own rules; the system splitter is the
// judge (argv[0] rules included).
TEST(CommandLineSplit, MatchesSystemSplitter) {
  // The lines exercise the quoting rules: backslashes before and not before quotes, doubled and
  // unbalanced quotes, a quoted program path followed directly by text, tabs and trailing blanks,
  // and non-ASCII text.
  const wchar_t* const kLines[] = {
      L"prog a b c",
      L"prog \"a b\" c",
      L"\"C:\\Program Files\\k.exe\" --x=1",
      L"\"C:\\dir with space\\k.exe\"tail a",
      L"prog a\\\\b c\\d",
      L"prog \"a\\\\\" b",
      L"prog \"a\\\"b\" c",
      L"prog a\\\\\\\"b",
      L"prog \"\"",
      L"prog \"\" \"\"",
      L"prog \"a\"\"b\"",
      L"prog \"a\"\" b\"",
      L"prog \"a\"\"\"b\"",
      L"prog \"\"\"\"\"\" x",
      L"prog \"unbalanced quote",
      L"prog unbalanced\" quote here",
      L"prog \t a\t\tb  ",
      L"prog --flag=\"value with spaces\" arg",
      L"prog --path=C:\\dir\\ next",
      L"prog \"trailing backslash\\\\\"",
      L"prog a\"b c\"d",
      L"prog \\\"",
      L"prog \\\\\\",
      L"prog \"\\\\\\\"\"",
      L"prog \x00e9t\x00e9 \x65e5\x672c",
  };
  for (const wchar_t* line : kLines) {
    // The trace names the line, so a failure shows which input split differently.
    SCOPED_TRACE(CefString(line).ToString());
    EXPECT_EQ(SystemSplit(line), cef_core::SplitCommandLine(line));
  }
}

// kAlphabet holds eight characters, so pick's 0..7 never selects the terminating null. The fixed
// seed gives the same 3000 lines on every run, and ASSERT stops at the first mismatch.
TEST(CommandLineSplit, RandomLinesMatchSystemSplitter) {
  // Lines built from the characters that matter to the rules.
  const wchar_t kAlphabet[] = L"ab \t\"\\-=";
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> pick(0, 7);
  std::uniform_int_distribution<int> length(0, 24);
  for (int i = 0; i < 3000; ++i) {
    std::wstring line = L"prog ";
    const int n = length(rng);
    for (int j = 0; j < n; ++j)
      line.push_back(kAlphabet[pick(rng)]);
    SCOPED_TRACE(CefString(line).ToString());
    ASSERT_EQ(SystemSplit(line), cef_core::SplitCommandLine(line));
  }
}

// Each case gives the line, the narrow name to look up, whether HasSwitch must be true, and the
// expected value, which is empty whenever the switch is absent.
struct SwitchCase {
  const wchar_t* line;
  const char* name;
  bool present;
  const wchar_t* value;
};

TEST(CommandLine, SwitchForms) {
  // Names match without regard to case in both directions; one dash works like two; the value
  // splits at the first '='; quotes around the value are removed; the last repeat wins; after
  // "--", "/x", a lone "-" or an empty name there is no switch; non-ASCII names and values are
  // found.
  const SwitchCase kCases[] = {
      {L"k.exe --url=http://x/", "url", true, L"http://x/"},
      {L"k.exe -url=http://x/", "url", true, L"http://x/"},
      {L"k.exe --use-views", "use-views", true, L""},
      {L"k.exe -use-views", "use-views", true, L""},
      {L"k.exe --URL=Value", "url", true, L"Value"},
      {L"k.exe --url=Value", "URL", true, L"Value"},
      {L"k.exe --Type=Renderer", "type", true, L"Renderer"},
      {L"k.exe --empty=", "empty", true, L""},
      {L"k.exe --a=b=c", "a", true, L"b=c"},
      {L"k.exe \"--p=a b\"", "p", true, L"a b"},
      {L"k.exe --p=\"a b\"", "p", true, L"a b"},
      {L"k.exe --x=1 --x=2", "x", true, L"2"},
      {L"k.exe -- --x=1", "x", false, L""},
      {L"k.exe /x", "x", false, L""},
      {L"k.exe -", "", false, L""},
      {L"k.exe --=v", "", false, L""},
      {L"k.exe --url=a", "unknown-switch", false, L""},
      {L"k.exe --n\x00e9=\x65e5\x672c", "n\xc3\xa9", true, L"\x65e5\x672c"},
  };
  for (const SwitchCase& c : kCases) {
    SCOPED_TRACE(CefString(c.line).ToString());
    CefRefPtr<CefCommandLine> cl = Parse(c.line);
    EXPECT_EQ(c.present, cl->HasSwitch(c.name));
    EXPECT_EQ(std::wstring(c.value), cl->GetSwitchValue(c.name).ToWString());
  }
}

TEST(CommandLine, ProgramArgumentsAndTerminator) {
  CefRefPtr<CefCommandLine> cl =
      Parse(L"\"C:\\a b\\k.exe\" one --s=1 two -- --three -t four");
  // The quotes around the program path are stripped, keeping the space inside it.
  EXPECT_EQ(L"C:\\a b\\k.exe", cl->GetProgram().ToWString());
  EXPECT_TRUE(cl->HasSwitch("s"));
  EXPECT_FALSE(cl->HasSwitch("three"));
  EXPECT_FALSE(cl->HasSwitch("t"));
  // The "--s=1" between arguments is taken out while "one" and "two" keep their order; after "--"
  // even dash-prefixed tokens are arguments, and "--" itself is not listed.
  EXPECT_EQ(
      (std::vector<std::wstring>{L"one", L"two", L"--three", L"-t", L"four"}),
      Arguments(cl));
  EXPECT_TRUE(cl->HasArguments());
}

TEST(CommandLine, SwitchMapHoldsLastValueUnderLowerCaseNames) {
  // "--A=1" and "--a=2" fold into the one key "a", where the later value 2 wins; "--b" has an
  // empty value, so the map holds exactly two entries.
  CefRefPtr<CefCommandLine> cl = Parse(L"k.exe --A=1 --b --a=2");
  CefCommandLine::SwitchMap map;
  cl->GetSwitches(map);
  ASSERT_EQ(2u, map.size());
  EXPECT_EQ(CefString("2"), map[CefString("a")]);
  EXPECT_EQ(CefString(""), map[CefString("b")]);
}

TEST(CommandLine, EmptyStringGivesEmptyCommandLine) {
  CefRefPtr<CefCommandLine> cl = Parse(L"");
  EXPECT_TRUE(cl->GetProgram().empty());
  EXPECT_FALSE(cl->HasSwitches());
  EXPECT_FALSE(cl->HasArguments());
}

TEST(CommandLine, AppendedSwitchesAreFoundAndPrinted) {
  CefRefPtr<CefCommandLine> cl = Parse(L"k.exe arg");
  // Appended names are lower-cased and printed after the program but before the existing argument.
  cl->AppendSwitch("Disable-GPU");
  cl->AppendSwitchWithValue("top-chrome-md", "non-material");
  EXPECT_TRUE(cl->HasSwitch("disable-gpu"));
  EXPECT_EQ(CefString("non-material"), cl->GetSwitchValue("top-chrome-md"));
  EXPECT_EQ(CefString("k.exe --disable-gpu --top-chrome-md=non-material arg"),
            cl->GetCommandLineString());
}

TEST(CommandLine, InvalidAppendsAreRefused) {
  CefRefPtr<CefCommandLine> cl = Parse(L"k.exe");
  // An empty name and a name containing '=' are both refused.
  cl->AppendSwitch("");
  cl->AppendSwitchWithValue("a=b", "c");
  EXPECT_FALSE(cl->HasSwitches());
}

// Whatever goes in comes back out of GetCommandLineString unchanged.
TEST(CommandLine, CommandLineStringRoundTrips) {
  struct Entry {
    const wchar_t* name;
    const wchar_t* value;
  };
  // The values cover quotes, trailing backslashes, an escaped quote, an empty value, a tab, a
  // surrogate pair and extra '=' signs, all of which the printed form must survive.
  const Entry kSwitches[] = {
      {L"plain", L"value"},
      {L"spaces", L"a value with spaces"},
      {L"quote", L"say \"hi\""},
      {L"backslash-end", L"C:\\dir\\"},
      {L"backslash-quote", L"a\\\"b"},
      {L"double-backslash-end", L"x\\\\"},
      {L"empty", L""},
      {L"tab", L"a\tb"},
      {L"unicode", L"\x65e5\x672c \xd83d\xde00"},
      {L"equals", L"a=b=c"},
  };
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->SetProgram("C:\\Program Files\\Kovrel\\Kovrel.exe");
  for (const Entry& e : kSwitches)
    cl->AppendSwitchWithValue(e.name, e.value);
  cl->AppendSwitch("presence");
  // The arguments include an empty one and some that look like switches or the terminator; they
  // must come back as arguments, so printing must keep them from being read as switches.
  const wchar_t* const kArgs[] = {
      L"",   L"plain", L"two words", L"--looks-like",
      L"-x", L"--",    L"end\\",     L"q\"uote"};
  for (const wchar_t* a : kArgs)
    cl->AppendArgument(a);

  CefRefPtr<CefCommandLine> back = Parse(cl->GetCommandLineString());
  EXPECT_EQ(cl->GetProgram(), back->GetProgram());
  CefCommandLine::SwitchMap original, parsed;
  cl->GetSwitches(original);
  back->GetSwitches(parsed);
  EXPECT_EQ(original, parsed);
  EXPECT_EQ(Arguments(cl), Arguments(back));
  // And the system's own splitter agrees on the tokens.
  std::vector<CefString> argv;
  back->GetArgv(argv);
  // Only the token count is compared with the system's split of the printed string.
  EXPECT_EQ(argv.size(),
            SystemSplit(cl->GetCommandLineString().ToWString()).size());
}

TEST(CommandLine, VeryLongValueSurvives) {
  // 100000 characters, with a space at 500, a quote at 777 and a trailing backslash, all inside
  // one value that must come back unchanged.
  std::wstring value(100000, L'x');
  value[500] = L' ';
  value[777] = L'"';
  value.back() = L'\\';
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->SetProgram("k.exe");
  cl->AppendSwitchWithValue("long", value);
  CefRefPtr<CefCommandLine> back = Parse(cl->GetCommandLineString());
  EXPECT_EQ(value, back->GetSwitchValue("long").ToWString());
}

TEST(CommandLine, CopyIsIndependentAndWritable) {
  CefRefPtr<CefCommandLine> cl = Parse(L"k.exe --a=1 x");
  CefRefPtr<CefCommandLine> copy = cl->Copy();
  copy->AppendSwitch("b");
  EXPECT_TRUE(copy->HasSwitch("a"));
  EXPECT_TRUE(copy->HasSwitch("b"));
  EXPECT_FALSE(cl->HasSwitch("b"));
  EXPECT_FALSE(copy->IsReadOnly());
}

TEST(CommandLine, ResetKeepsOnlyTheProgram) {
  CefRefPtr<CefCommandLine> cl = Parse(L"k.exe --a=1 x");
  cl->Reset();
  EXPECT_EQ(CefString("k.exe"), cl->GetProgram());
  EXPECT_FALSE(cl->HasSwitches());
  EXPECT_FALSE(cl->HasArguments());
}

TEST(CommandLine, WrapperGoesInFrontOfTheProgram) {
  CefRefPtr<CefCommandLine> cl = Parse(L"k.exe --a=1 x");
  // The wrapper's two words go in front, so "debugger" becomes the program while the original
  // switch and argument are still found.
  cl->PrependWrapper("debugger --args");
  EXPECT_EQ(CefString("debugger"), cl->GetProgram());
  EXPECT_EQ(CefString("1"), cl->GetSwitchValue("a"));
  EXPECT_EQ(std::vector<std::wstring>{L"x"}, Arguments(cl));
  std::vector<CefString> argv;
  cl->GetArgv(argv);
  ASSERT_EQ(6u, argv.size());
  EXPECT_EQ(CefString("--args"), argv[1]);
  EXPECT_EQ(CefString("k.exe"), argv[2]);
  EXPECT_EQ(CefString("debugger --args k.exe --a=1 x"),
            cl->GetCommandLineString());
}

TEST(CommandLine, InitFromArgvTreatsEachEntryAsOneToken) {
  // Each entry stays one token even when it holds spaces or quotes, and narrow non-ASCII names and
  // values are looked up as given.
  const char* const argv[] = {"k.exe", "--name=a b", "plain \"quoted\"",
                              "--\xc3\xa9t\xc3\xa9=\xe6\x97\xa5"};
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->InitFromArgv(4, argv);
  EXPECT_EQ(CefString("a b"), cl->GetSwitchValue("name"));
  EXPECT_EQ(CefString("\xe6\x97\xa5"), cl->GetSwitchValue("\xc3\xa9t\xc3\xa9"));
  EXPECT_EQ(std::vector<std::wstring>{L"plain \"quoted\""}, Arguments(cl));
}

TEST(CommandLine, ReadOnlyCommandLineIgnoresChanges) {
  // Built as the implementation type because SetReadOnly is called on it directly; afterwards
  // appends and a new InitFromString leave the parsed state unchanged.
  CefRefPtr<cef_core::CommandLineImpl> cl = new cef_core::CommandLineImpl();
  cl->InitFromString("k.exe --a=1");
  cl->SetReadOnly();
  cl->AppendSwitch("b");
  cl->AppendArgument("x");
  cl->InitFromString("other.exe");
  EXPECT_TRUE(cl->IsReadOnly());
  EXPECT_FALSE(cl->HasSwitch("b"));
  EXPECT_FALSE(cl->HasArguments());
  EXPECT_EQ(CefString("k.exe"), cl->GetProgram());
}

}  // namespace
