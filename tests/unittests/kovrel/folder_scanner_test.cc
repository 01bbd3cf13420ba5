/*
 * Tests the folder walk that writes tree text and gathers per-extension statistics, after first
 * checking the ExtensionKey hash and ExtensionCounter grouping. Folder tests build a real tree
 * with ScanFixture and give FolderScanner a ScanEnvironment from TestEnvironment. They then read
 * back the ScriptText and the counter, using FolderHead, FileEntry and kFolderEnd to rebuild the
 * exact text the walk writes. Later tests cover the window-title side: the spinner counters in the
 * environment, titles offered through a ProgressTitleSink, the ProgressTitleRelay that keeps a
 * blocked window from holding up the walk, and WalkControl cancelling a walk. Tests that need
 * links or odd names are made by shell and run only when UnderWine is true.
 */
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/kovrel/browser/extension_stats.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/browser/script_text.h"
#include "tests/kovrel/browser/walk_control.h"
#include "tests/unittests/kovrel/scan_fixture_win.h"
#include "tests/unittests/kovrel/scan_test_support_win.h"

namespace {

using client::ExtensionCounter;
using client::ExtensionKey;
using client::ExtensionStats;
using client::FolderScanner;
using client::ScriptText;
using kovrel_test::ScanFixture;
using kovrel_test::TestEnvironment;
using kovrel_test::TitleRecorder;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint64_t kMiB = 1024 * 1024;
// Four gibibytes plus five bytes, a size that needs more than 32 bits and still has to come back
// exact.
constexpr uint64_t kBeyond4GiB = (uint64_t{1} << 32) + 5;

// Copies the whole text out, marking the calling test failed if the copy does not succeed.
std::string TreeText(ScriptText& text) {
  std::string copy;
  EXPECT_TRUE(text.CopyTo(copy));
  return copy;
}

// Entry text of a folder whose walk found |bytes_text| MiB.
std::string FolderHead(const std::string& name, const std::string& size) {
  // The size is padded with spaces so that number and padding together take 33 characters; "0.00"
  // therefore gets 29 spaces, and the expected text has to match them exactly.
  return "{\n\"name\": \"" + name + "\",\n\"size\": " + size +
         std::string(33 - size.size(), ' ') + ",\n\"children\": [\n";
}

// File entries have no padding, and a trailing comma follows the size before the closing brace.
std::string FileEntry(const std::string& name, const std::string& size) {
  return "{\n\"name\": \"" + name + "\",\n\"size\": " + size + ",\n},\n";
}

// Closes a folder's children array and its object; placed straight after FolderHead, it marks a
// folder written with nothing inside.
const char kFolderEnd[] = "]\n},\n";

// The key starts at 0 and becomes key * 33 + byte for each byte, with A to Z folded to lower case,
// so "ab" gives 97 * 33 + 98 = 3299. In the two-byte case the bytes count as -61 and -87, giving
// -61 * 33 - 87 = -2100, which wraps to 2^64 - 2100.
TEST(ExtensionKeyTest, HashesBytesWithAsciiLettersFolded) {
  struct Case {
    const char* extension;
    uint64_t key;
  } cases[] = {
      {"", 0},
      {"a", 97},
      {"A", 97},
      {"ab", 97 * 33 + 98},
      {"Ab", 97 * 33 + 98},
      {"1_", 49 * 33 + 95},
      // Bytes above 0x7F count as negative values and are not folded.
      {"\xC3\xA9", 18446744073709549516ull},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.key, ExtensionKey(c.extension)) << c.extension;
  // Only ASCII letters fold: Cyrillic capitals keep their own key.
  EXPECT_NE(ExtensionKey("\xD0\xA2"), ExtensionKey("\xD1\x82"));
}

// Only the text after the last dot counts, a name that starts with a dot uses what follows it, and
// a name with no dot goes to key 0. A group takes the spelling of its first file, so TXT stays
// upper case. "ar" and "c0" both hash to 3315 (97 * 33 + 114 and 99 * 33 + 48), so they merge
// under the first spelling, "c0". The totals are 7 files and 10 + 30 + 7 + 3 + 0 + 4 + 6 = 60
// bytes.
TEST(ExtensionCounterTest, GroupsByLastExtensionNamedByFirstSpelling) {
  ExtensionCounter counter;
  counter.AddFile("a.TXT", 10);
  counter.AddFile("b.txt", 30);
  counter.AddFile("archive.tar.gz", 7);
  counter.AddFile(".profile", 3);
  counter.AddFile("README", 0);
  counter.AddFile("x.c0", 4);
  counter.AddFile("y.AR", 6);  // "ar" and "c0" share a key

  const auto& table = counter.table();
  ASSERT_EQ(5u, table.size());
  const ExtensionStats& txt = table.at(ExtensionKey("txt"));
  EXPECT_EQ("TXT", txt.name);
  EXPECT_EQ(2u, txt.count);
  EXPECT_EQ(40u, txt.sum);
  EXPECT_EQ(10u, txt.min);
  EXPECT_EQ(30u, txt.max);
  EXPECT_EQ("gz", table.at(ExtensionKey("gz")).name);
  EXPECT_EQ("profile", table.at(ExtensionKey("profile")).name);

  const ExtensionStats& none = table.at(0);
  EXPECT_EQ("[No-Ext]", none.name);
  EXPECT_EQ(1u, none.count);
  EXPECT_EQ(0u, none.sum);

  ASSERT_EQ(ExtensionKey("ar"), ExtensionKey("c0"));
  const ExtensionStats& shared = table.at(ExtensionKey("c0"));
  EXPECT_EQ("c0", shared.name);
  EXPECT_EQ(2u, shared.count);
  EXPECT_EQ(4u, shared.min);
  EXPECT_EQ(6u, shared.max);

  EXPECT_EQ(7u, counter.total_files());
  EXPECT_EQ(60u, counter.total_bytes());
}

// min and max both come from the single file, rather than from a starting zero or a starting
// maximum.
TEST(ExtensionCounterTest, SingleFileGroupHasItsSizeAsMinAndMax) {
  ExtensionCounter counter;
  counter.AddFile("only.bin", 123);
  const ExtensionStats& group = counter.table().at(ExtensionKey("bin"));
  EXPECT_EQ(123u, group.min);
  EXPECT_EQ(123u, group.max);
  EXPECT_EQ(1u, group.count);
}

// A trailing dot leaves an empty extension, which hashes to 0 and so shares the no-extension
// group. While only such names are present, the group keeps the empty first spelling. A plain name
// added later renames the group to [No-Ext] and lowers min to 1.
TEST(ExtensionCounterTest, NamesEndingInDotKeepTheirSmallestAndLargest) {
  ExtensionCounter counter;
  counter.AddFile("a.", 5);
  counter.AddFile("b.", 100);
  counter.AddFile("c.", 50);
  const ExtensionStats& group = counter.table().at(0);
  EXPECT_EQ("", group.name);
  EXPECT_EQ(5u, group.min);
  EXPECT_EQ(100u, group.max);
  EXPECT_EQ(3u, group.count);

  counter.AddFile("plain", 1);
  EXPECT_EQ("[No-Ext]", counter.table().at(0).name);
  EXPECT_EQ(1u, counter.table().at(0).min);
}

// An empty root writes no text, returns zero bytes and leaves the counter with no groups.
TEST(FolderScannerTest, EmptyFolderAddsNothing) {
  ScanFixture fixture;
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  EXPECT_EQ(0u, scanner.WriteTreeEntries(fixture.root(), &text));
  EXPECT_EQ(0u, text.size());

  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  EXPECT_TRUE(counter.table().empty());
  EXPECT_EQ(0u, counter.total_files());
}

TEST(FolderScannerTest, SumsExactBytesOfTheWholeTree) {
  ScanFixture fixture;
  fixture.AddFile("a.txt", 10);
  fixture.AddFile("sub\\b.BIN", 3 * kMiB);
  fixture.AddFile("sub\\deeper\\zero.dat", 0);
  fixture.AddFile("sub\\deeper\\c.bin", 17);
  fixture.AddFile("disk.iso", kBeyond4GiB);
  fixture.AddFolder("empty");
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  // The returned total stays exact past 32 bits, while the text shows mebibytes to two decimals: 4
  // GiB + 5 bytes prints 4096.00 and 3 MiB prints 3.00.
  const uint64_t total = 10 + 3 * kMiB + 0 + 17 + kBeyond4GiB;
  ScriptText text;
  EXPECT_EQ(total, scanner.WriteTreeEntries(fixture.root(), &text));
  std::string tree = TreeText(text);
  EXPECT_THAT(tree, HasSubstr(FileEntry("disk.iso", "4096.00")));
  EXPECT_THAT(tree, HasSubstr(FileEntry("b.BIN", "3.00")));
  // Small and empty files still show as one mebibyte.
  EXPECT_THAT(tree, HasSubstr(FileEntry("zero.dat", "1.00")));
  // Folders get no minimum: deeper holds only 17 bytes and shows 0.00, while sub, with 3 MiB and
  // 17 bytes, shows 3.00.
  EXPECT_THAT(tree, HasSubstr(FolderHead("deeper", "0.00")));
  EXPECT_THAT(tree, HasSubstr(FolderHead("sub", "3.00")));
  EXPECT_THAT(tree, HasSubstr(FolderHead("empty", "0.00") + kFolderEnd));

  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  EXPECT_EQ(total, counter.total_bytes());
  // The zero-byte file is still counted, making five files; the empty folder adds neither a file
  // nor a group.
  EXPECT_EQ(5u, counter.total_files());
  const ExtensionStats& bin = counter.table().at(ExtensionKey("bin"));
  EXPECT_EQ(2u, bin.count);
  EXPECT_EQ(17u, bin.min);
  EXPECT_EQ(3 * kMiB, bin.max);
  EXPECT_EQ(kBeyond4GiB, counter.table().at(ExtensionKey("iso")).sum);
  EXPECT_EQ(0u, counter.table().at(ExtensionKey("dat")).sum);
  EXPECT_EQ(1u, counter.table().at(ExtensionKey("dat")).count);
}

TEST(FolderScannerTest, WritesFolderEntriesAroundTheirContent) {
  ScanFixture fixture;
  fixture.AddFile("d\\e\\f.txt", 5 * kMiB / 2);
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  // 5 MiB / 2 shows as 2.50 on the file and on both folders above it. Entries nest in walk order,
  // with one kFolderEnd per folder.
  EXPECT_EQ(5 * kMiB / 2, scanner.WriteTreeEntries(fixture.root(), &text));
  EXPECT_EQ(FolderHead("d", "2.50") + FolderHead("e", "2.50") +
                FileEntry("f.txt", "2.50") + kFolderEnd + kFolderEnd,
            TreeText(text));
}

TEST(FolderScannerTest, NamesOutsideAsciiArriveAsUtf8) {
  ScanFixture fixture;
  const std::string cyrillic = "\xD0\xB6\xD1\x83\xD0\xBA";  // жук
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  fixture.AddFile(cyrillic + ".txt", 1);
  fixture.AddFile(japanese + "\\a." + cyrillic, 2);
  fixture.AddFile(japanese + "\\b.\xD0\x96\xD0\xA3\xD0\x9A", 3);  // ЖУК
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  EXPECT_EQ(6u, scanner.WriteTreeEntries(fixture.root(), &text));
  std::string tree = TreeText(text);
  EXPECT_THAT(tree, HasSubstr(FileEntry(cyrillic + ".txt", "1.00")));
  EXPECT_THAT(tree, HasSubstr(FolderHead(japanese, "0.00")));

  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  // A group's name is its extension as UTF-8. There are three groups: txt, the lower-case
  // extension and the capital one.
  EXPECT_EQ(cyrillic, counter.table().at(ExtensionKey(cyrillic)).name);
  // Letters outside ASCII are not folded, so the capitals form a group of
  // their own.
  EXPECT_EQ(3u, counter.table().size());
}

TEST(FolderScannerTest, WalksPathsBeyondTheClassicLengthLimit) {
  ScanFixture fixture;
  std::string deep;
  // Twelve levels of 30-character names push the path past 300 characters, beyond the classic
  // MAX_PATH of 260.
  for (int i = 0; i < 12; ++i)
    deep += (deep.empty() ? "" : "\\") + std::string(30, 'a' + i);
  ASSERT_GT(fixture.Path(deep).size(), 300u);
  fixture.AddFile(deep + "\\far.bin", 2 * kMiB);
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  EXPECT_EQ(2 * kMiB, scanner.WriteTreeEntries(fixture.root(), &text));
  EXPECT_THAT(TreeText(text), HasSubstr(FileEntry("far.bin", "2.00")));
  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  EXPECT_EQ(1u, counter.total_files());
}

TEST(FolderScannerTest, FolderLinksAreListedEmptyAndNeverFollowed) {
  if (!ScanFixture::UnderWine())
    GTEST_SKIP() << "links are made from the Linux side";
  ScanFixture fixture;
  fixture.AddFile("real\\data.bin", 100);
  // up points back to the parent, alias to a sibling folder and everything to the file-system
  // root, so following any of them would loop or wander far.
  ASSERT_EQ(0, fixture.RunShell("ln -s .. real/up && ln -s real alias && "
                                "ln -s / real/everything"));
  TestEnvironment environment;
  TitleRecorder recorder;
  environment.window = recorder.window();
  // A walk that follows the links would go on for a very long time; cut it
  // short so that the test fails instead.
  environment.offered.SetFlagAfter(50, &environment.quit);
  FolderScanner scanner(environment.Get());

  ScriptText text;
  EXPECT_EQ(100u, scanner.WriteTreeEntries(fixture.root(), &text));
  std::string tree = TreeText(text);
  // Each link still appears as a folder shown as 0.00 with no children.
  for (const char* link : {"up", "alias", "everything"})
    EXPECT_THAT(tree, HasSubstr(FolderHead(link, "0.00") + kFolderEnd));
  // Only the real folder is entered.
  EXPECT_EQ(1u, environment.offered.titles().size());

  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  EXPECT_EQ(1u, counter.total_files());
  EXPECT_EQ(100u, counter.total_bytes());
}

TEST(FolderScannerTest, FolderThatCannotBeListedIsEmpty) {
  if (!ScanFixture::UnderWine())
    GTEST_SKIP() << "made from the Linux side";
  ScanFixture fixture;
  fixture.AddFile("ok\\seen.txt", 4);
  // Windows reads the backslash in this Linux name as a separator, so the
  // folder shows up in its parent but cannot be opened.
  ASSERT_EQ(0, fixture.RunShell("mkdir 'lock\\ed' && "
                                "head -c 9 /dev/zero > 'lock\\ed/hidden.txt'"));
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  EXPECT_EQ(4u, scanner.WriteTreeEntries(fixture.root(), &text));
  std::string tree = TreeText(text);
  // The backslash in the name is written escaped, as two backslashes.
  EXPECT_THAT(tree, HasSubstr(FolderHead("lock\\\\ed", "0.00") + kFolderEnd));
  EXPECT_THAT(tree, Not(HasSubstr("hidden.txt")));

  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  // Only seen.txt is counted; the 9-byte file inside the unopenable folder is never reached.
  EXPECT_EQ(1u, counter.total_files());
}

TEST(FolderScannerTest, FolderWithoutPermissionsCountsWhatCanBeListed) {
  if (!ScanFixture::UnderWine())
    GTEST_SKIP() << "made from the Linux side";
  ScanFixture fixture;
  fixture.AddFile("closed\\inside.txt", 6);
  ASSERT_EQ(0, fixture.RunShell("chmod 000 closed"));
  // Whether the folder can be listed depends on who runs the test (root
  // reads it anyway); the walk must agree with the file system either way.
  WIN32_FIND_DATAW entry;
  HANDLE probe = FindFirstFileW(
      kovrel_test::Wide(fixture.Path("closed\\*")).c_str(), &entry);
  // A valid handle means the current user can list the folder, so the probe handle is closed at
  // once.
  bool listable = probe != INVALID_HANDLE_VALUE;
  if (listable)
    FindClose(probe);
  TestEnvironment environment;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  // When the folder can be listed, inside.txt's 6 bytes count; otherwise the folder is written as
  // an empty entry and adds nothing.
  EXPECT_EQ(listable ? 6u : 0u,
            scanner.WriteTreeEntries(fixture.root(), &text));
  std::string tree = TreeText(text);
  if (listable) {
    EXPECT_THAT(tree, HasSubstr(FileEntry("inside.txt", "1.00")));
  } else {
    EXPECT_THAT(tree, HasSubstr(FolderHead("closed", "0.00") + kFolderEnd));
  }
}

TEST(FolderScannerTest, QuitBeforeTheWalkOpensNothing) {
  ScanFixture fixture;
  fixture.AddFile("a\\b.txt", 3);
  TestEnvironment environment;
  // With quit already set, even the root is not listed, so no text is written at all.
  environment.quit = true;
  FolderScanner scanner(environment.Get());

  ScriptText text;
  EXPECT_EQ(0u, scanner.WriteTreeEntries(fixture.root(), &text));
  EXPECT_EQ(0u, text.size());
  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);
  EXPECT_EQ(0u, counter.total_files());
}

TEST(FolderScannerTest, QuitDuringTheWalkFinishesTheOpenListingOnly) {
  ScanFixture fixture;
  fixture.AddFile("top.txt", 5);
  fixture.AddFile("first\\x.txt", 7);
  fixture.AddFile("second\\y.txt", 9);
  TestEnvironment environment;
  TitleRecorder recorder;
  environment.window = recorder.window();
  // The flag goes up while the first folder is being entered.
  environment.offered.SetFlagAfter(1, &environment.quit);
  FolderScanner scanner(environment.Get());

  ScriptText text;
  // Only top.txt's 5 bytes count. The root listing is finished, so first and second are still
  // written, but as empty folders that were never opened.
  EXPECT_EQ(5u, scanner.WriteTreeEntries(fixture.root(), &text));
  std::string tree = TreeText(text);
  EXPECT_THAT(tree, HasSubstr(FileEntry("top.txt", "1.00")));
  EXPECT_THAT(tree, HasSubstr(FolderHead("first", "0.00") + kFolderEnd));
  EXPECT_THAT(tree, HasSubstr(FolderHead("second", "0.00") + kFolderEnd));
  EXPECT_THAT(tree, Not(HasSubstr("x.txt")));
  EXPECT_THAT(tree, Not(HasSubstr("y.txt")));
}

TEST(FolderScannerTest, StopsOpeningFoldersOnceTheTextHasFailed) {
  ScanFixture fixture;
  for (int i = 0; i < 20; ++i)
    fixture.AddFile("f" + std::to_string(i) + "\\g\\h.txt", 1);
  TestEnvironment environment;
  TitleRecorder recorder;
  environment.window = recorder.window();
  FolderScanner scanner(environment.Get());

  // With ScriptText built from 200, the text fails partway through. After that, far fewer than the
  // tree's 40 folders (20 f folders, each with a g inside) may offer a title.
  ScriptText text(200);
  scanner.WriteTreeEntries(fixture.root(), &text);
  EXPECT_TRUE(text.failed());
  EXPECT_LT(environment.offered.titles().size(), 40u);
}

TEST(ProgressTitleTest, SpinnerTurnsEvery256Folders) {
  struct Case {
    uint32_t count;
    const wchar_t* title;
  } cases[] = {
      {1, L"Kovrel - Parsing / x"},    {255, L"Kovrel - Parsing / x"},
      {256, L"Kovrel - Parsing - x"},  {511, L"Kovrel - Parsing - x"},
      {512, L"Kovrel - Parsing \\ x"}, {768, L"Kovrel - Parsing | x"},
      {1023, L"Kovrel - Parsing | x"}, {1024, L"Kovrel - Parsing / x"},
      {1280, L"Kovrel - Parsing - x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.title, FolderScanner::ProgressTitle(c.count, L"x")) << c.count;
  }
}

// Without a window the tree spinner stays at 254, so nothing is counted. With a window, the tree
// walk moves the spinner to 255 for one and to 256 for two, so two's title shows -. The extension
// walk starts at 511 and reaches 512 and 513, and both give \.
TEST(FolderScannerTest, TitleShowsEachFolderEnteredWithItsOwnCounter) {
  ScanFixture fixture;
  fixture.AddFile("one\\two\\f.txt", 1);
  TestEnvironment environment;
  environment.tree_spinner = 254;
  environment.extension_spinner = 511;
  TitleRecorder recorder;
  FolderScanner scanner(environment.Get());

  // Nothing is shown, and nothing counted, without a window.
  ScriptText ignored;
  scanner.WriteTreeEntries(fixture.root(), &ignored);
  EXPECT_EQ(254u, environment.tree_spinner.load());

  environment.window = recorder.window();
  ScriptText text;
  scanner.WriteTreeEntries(fixture.root(), &text);
  ExtensionCounter counter;
  scanner.CollectExtensionStats(fixture.root(), &counter);

  std::vector<std::wstring> expected = {
      L"Kovrel - Parsing / one", L"Kovrel - Parsing - two",
      L"Kovrel - Parsing \\ one", L"Kovrel - Parsing \\ two"};
  EXPECT_EQ(expected, environment.offered.titles());
  EXPECT_EQ(256u, environment.tree_spinner.load());
  EXPECT_EQ(513u, environment.extension_spinner.load());
}

// Hands each title to the relay as the application does, and keeps a copy
// of every one the walk computed.
class TeeTitles : public client::ProgressTitleSink {
 public:
  // Wraps another sink so the real relay still receives every title while this copy records them.
  explicit TeeTitles(client::ProgressTitleSink* next) : next_(next) {}
  // The copy is taken before the title is moved on to next_.
  void Offer(HWND window, uint64_t generation, std::wstring title) override {
    offered.Offer(window, generation, title);
    next_->Offer(window, generation, std::move(title));
  }
  kovrel_test::OfferedTitles offered;

 private:
  client::ProgressTitleSink* next_;
};

TEST(FolderScannerTest,
     BlockedWindowThreadNeitherHoldsUpTheWalkNorLosesItsLastTitle) {
  constexpr int kFolders = 300;
  ScanFixture fixture;
  for (int i = 0; i < kFolders; ++i)
    fixture.AddFile("f" + std::to_string(i) + "\\a.txt", 1);
  client::ProgressTitleRelay relay;
  TeeTitles tee(&relay);

  // The window's thread shows the page's title, then handles no message
  // until the walk is over.
  std::atomic<HWND> window{nullptr};
  std::vector<std::wstring> shown;
  std::wstring final_text;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::wstring newest;
  // Creates the window and registers the page title with the relay before publishing the handle.
  // It then blocks on release, so no message is handled while the walk runs. Afterwards it pumps
  // messages until the newest offered title shows or ten seconds pass.
  std::thread owner([&] {
    TitleRecorder recorder;
    SetWindowTextW(recorder.window(), L"Tree Size");
    relay.OnPageTitle(recorder.window(), L"Tree Size");
    window = recorder.window();
    WaitForSingleObject(release, INFINITE);
    kovrel_test::PumpUntil([&] { return recorder.text() == newest; }, 10000);
    shown = recorder.titles();
    final_text = recorder.text();
  });
  // Spins until the owner thread has published its window, which the walk needs before it can
  // start.
  while (!window)
    Sleep(1);

  TestEnvironment environment;
  environment.window = window.load();
  client::ScanEnvironment scan = environment.Get();
  scan.progress_titles = &tee;
  std::atomic<uint64_t> bytes{0};
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread walker([&] {
    ScriptText text;
    bytes = FolderScanner(scan).WriteTreeEntries(fixture.root(), &text);
    SetEvent(done);
  });
  // Waits at most a minute; a walk held up by the blocked window would time out here and be
  // reported below.
  DWORD waited = WaitForSingleObject(done, 60000);
  walker.join();
  std::vector<std::wstring> offered = tee.offered.titles();
  ASSERT_FALSE(offered.empty());
  // newest must be set before release is signalled, because the owner thread reads it only after
  // its wait ends.
  newest = offered.back();
  SetEvent(release);
  owner.join();
  CloseHandle(done);
  CloseHandle(release);

  EXPECT_EQ(WAIT_OBJECT_0, waited) << "the walk waited for the window";
  EXPECT_EQ(static_cast<uint64_t>(kFolders), bytes.load());
  // Every folder was counted and got its title computed...
  EXPECT_EQ(static_cast<uint32_t>(kFolders), environment.tree_spinner.load());
  EXPECT_EQ(static_cast<size_t>(kFolders), offered.size());
  // ...but the window, once free, shows only the newest one.
  std::vector<std::wstring> expected = {L"Tree Size", newest};
  // Once free, the window shows the page title and then only the newest walk title; the 299 titles
  // in between are dropped, not queued.
  EXPECT_EQ(expected, shown);
  EXPECT_EQ(newest, final_text);
}

TEST(FolderScannerTest,
     CancelledWalkStopsAtTheNextFolderAndWithdrawsItsTitles) {
  ScanFixture fixture;
  for (int i = 0; i < 20; ++i)
    fixture.AddFile("f" + std::to_string(i) + "\\g\\a.txt", 1);
  client::ProgressTitleRelay relay;
  TitleRecorder recorder;
  SetWindowTextW(recorder.window(), L"Tree Size");
  relay.OnPageTitle(recorder.window(), L"Tree Size");
  TestEnvironment environment;
  environment.window = recorder.window();
  client::WalkControl control(&relay);
  TeeTitles tee(&relay);
  // WalkControl wraps the environment so that Cancel can stop the walk, while titles still reach
  // the relay through the tee.
  client::ScanEnvironment scan = control.Environment(environment.Get());
  scan.progress_titles = &tee;
  // The page goes away while the third folder is being entered.
  tee.offered.CallAfter(3, [&] { control.Cancel(); });

  ScriptText text;
  uint64_t bytes = FolderScanner(scan).WriteTreeEntries(fixture.root(), &text);
  // Cancel fires on the third offered title, so the walk stops before opening any folder after
  // that point.
  EXPECT_TRUE(control.cancelled());
  // Only the folder entered before (its sub-folder was the second title)
  // was listed; the rest of the open listing is written without opening.
  EXPECT_EQ(1u, bytes);
  // Whatever the window showed of the walk, it ends with its page's title.
  kovrel_test::PumpUntil([] { return false; }, 100);
  // The short pump lets the window handle the relay's pending change back to the page title after
  // the cancelled walk.
  EXPECT_EQ(L"Tree Size", recorder.text());

  // A walk of a request cancelled before it began opens nothing.
  size_t offered = tee.offered.titles().size();
  ScriptText again;
  // The already-cancelled environment stops the new walk at once, returning zero and offering no
  // new title.
  EXPECT_EQ(0u, FolderScanner(scan).WriteTreeEntries(fixture.root(), &again));
  EXPECT_EQ(offered, tee.offered.titles().size());
}

}  // namespace
