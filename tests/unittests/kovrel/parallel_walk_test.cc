/*
 * Checks that walking a folder tree with listing threads produces exactly the same tree and
 * extension scripts as the single-threaded walk, on fixtures ranging from an empty root to deep,
 * odd-named and looping trees. It also checks that no thread outlives a walk, whether the walk
 * ends normally, through the quit flag, through a failing text, or at a root that is missing.
 * Generate builds both scripts, Threads builds the options, and QuitAfter raises the quit flag
 * from inside the walk.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/kovrel/browser/data_scripts_writer.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/folder_visitor.h"
#include "tests/unittests/kovrel/scan_fixture_win.h"
#include "tests/unittests/kovrel/scan_test_support_win.h"

namespace {

using client::FolderScanner;
using client::FolderVisitor;
using client::ScriptGeneration;
using client::WalkOptions;
using kovrel_test::BuildGeneratedTree;
using kovrel_test::kGeneratedFolders;
using kovrel_test::ScanFixture;
using kovrel_test::TestEnvironment;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Scripts {
  std::string tree;
  std::string extensions;
};

// Each script gets its own ScriptGeneration, so the tree text and the extension text come from two
// separate walks over the same environment.
Scripts Generate(const std::string& folder, const WalkOptions& options) {
  TestEnvironment environment;
  Scripts scripts;
  ScriptGeneration(folder, environment.Get(), client::ScriptText::kDefaultLimit,
                   options)
      .BuildTree(scripts.tree);
  ScriptGeneration(folder, environment.Get(), client::ScriptText::kDefaultLimit,
                   options)
      .BuildExtensions(scripts.extensions);
  return scripts;
}

// Threads(0) is the single-threaded reference walk; the default read-ahead is 4 << 20, which is 4
// MiB.
WalkOptions Threads(int threads, size_t read_ahead_bytes = 4 << 20) {
  WalkOptions options;
  options.listing_threads = threads;
  options.read_ahead_bytes = read_ahead_bytes;
  return options;
}

TEST(ParallelWalkTest, ScriptsMatchTheSingleThreadedWalkOnEveryFixture) {
  struct Case {
    const char* name;
    bool needs_wine;  // made from the Linux side
    std::function<void(ScanFixture*)> build;
  } cases[] = {
      {"empty root", false, [](ScanFixture*) {}},
      {"empty folders", false,
       [](ScanFixture* f) {
         // Empty folders, some nested and some not, with one file among them.
         for (const char* folder : {"e1", "e2\\e3", "e2\\e4\\e5", "e6"})
           f->AddFolder(folder);
         f->AddFile("e2\\between.txt", 12);
       }},
      {"names outside ASCII", false,
       [](ScanFixture* f) {
         // Names with bytes above 0x7F, at the root and two levels down, with the extension in
         // three letter cases.
         f->AddFile("\xD0\xB6\xD1\x83\xD0\xBA.TXT", 7);
         f->AddFile("\xE6\x97\xA5\xE6\x9C\xAC\\a.txt", 3 << 20);
         f->AddFile("\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x93\x81\\b.Txt", 1);
       }},
      {"paths beyond MAX_PATH", false,
       [](ScanFixture* f) {
         std::string deep;
         // Twelve names of 30 letters joined by 11 separators reach 371 characters, past
         // MAX_PATH's 260, with a file at every level.
         for (int i = 0; i < 12; ++i) {
           deep += (deep.empty() ? "" : "\\") + std::string(30, 'a' + i);
           f->AddFile(deep + "\\level" + std::to_string(i) + ".bin", i * 1000);
         }
       }},
      {"names that need escaping", true,
       [](ScanFixture* f) {
         // These are made through the shell because the names hold quotes, a backslash, a newline
         // and non-ASCII bytes.
         ASSERT_EQ(
             0,
             f->RunShell("mkdir -p 'q\"uote/in\\side' && "
                         "head -c 3 /dev/zero > 'q\"uote/say \"hi\".q\"x' && "
                         "head -c 4 /dev/zero > \"$(printf 'line\\nbr.t')\" && "
                         "head -c 5 /dev/zero > "
                         "\"$(printf 'sep\\342\\200\\250.txt')\""));
       }},
      {"link loops", true,
       [](ScanFixture* f) {
         f->AddFile("real\\data.bin", 100);
         // The links point up, sideways, at the filesystem root, at nothing, and at a file; the
         // walk must not loop through them.
         ASSERT_EQ(0, f->RunShell("ln -s .. real/up && ln -s real alias && "
                                  "ln -s / real/everything && "
                                  "ln -s missing dangling && "
                                  "ln -s data.bin real/file-link"));
       }},
      {"generated tree of thousands of folders", false, BuildGeneratedTree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fixtures that need the Linux side are skipped unless the test runs under Wine.
    if (c.needs_wine && !ScanFixture::UnderWine())
      continue;
    ScanFixture fixture;
    c.build(&fixture);
    // A fixture that failed to build ends the whole test instead of comparing a partial tree.
    if (testing::Test::HasFatalFailure())
      return;
    Scripts single = Generate(fixture.root(), Threads(0));
    // The reference walk must succeed itself, or matching it would prove nothing.
    ASSERT_THAT(single.tree, StartsWith("var _error = 0;"));
    ASSERT_THAT(single.extensions, StartsWith("var _error = 0;"));
    // One thread, two, and two that keep waiting for the walk to catch up.
    for (const WalkOptions& options :
         {Threads(1), Threads(2), Threads(2, 16 * 1024)}) {
      SCOPED_TRACE(testing::Message()
                   << options.listing_threads << " threads, read-ahead "
                   << options.read_ahead_bytes);
      Scripts parallel = Generate(fixture.root(), options);
      // Plain == keeps a failure down to the short message instead of printing both scripts.
      EXPECT_TRUE(single.tree == parallel.tree) << "tree scripts differ";
      EXPECT_TRUE(single.extensions == parallel.extensions)
          << "extension scripts differ";
    }
  }
}

TEST(ParallelWalkTest, GeneratedTreeIsWalkedWhole) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  std::atomic<uint64_t> listed{0};
  WalkOptions options = Threads(2);
  // folders_listed counts every folder listing the walk makes, across all threads.
  options.folders_listed = &listed;
  std::string tree;
  TestEnvironment environment;
  ScriptGeneration(fixture.root(), environment.Get(),
                   client::ScriptText::kDefaultLimit, options)
      .BuildTree(tree);
  // Every folder once, the root included, and nothing through the links.
  EXPECT_EQ(static_cast<uint64_t>(kGeneratedFolders + 1), listed.load());
  EXPECT_THAT(tree, HasSubstr("\"name\": \"c12\""));
  // 977 x (1 + ... + 16)^2 bytes in the .BIN files, 16 x (1 + ... + 16)
  // in the others: the root's size.
  EXPECT_THAT(tree, HasSubstr("\"size\": 17.24 "));
}

// Raises the quit flag as the walk enters its |after|th folder and notes
// how many folders had been listed by then.
class QuitAfter : public FolderVisitor {
 public:
  QuitAfter(int after,
            std::atomic<bool>* quit,
            const std::atomic<uint64_t>* listed)
      : after_(after), quit_(quit), listed_(listed) {}

  void EnterFolder(std::string_view) override {
    // The listed count is read at the moment of the quit, so the test can bound how many listings
    // come after it.
    if (++entered_ == after_) {
      listed_at_quit_ = listed_->load();
      *quit_ = true;
    }
  }
  void LeaveFolder(uint64_t) override {}
  void File(std::string_view, uint64_t) override {}

  uint64_t listed_at_quit() const { return listed_at_quit_; }

 private:
  int after_;
  int entered_ = 0;
  std::atomic<bool>* quit_;
  const std::atomic<uint64_t>* listed_;
  uint64_t listed_at_quit_ = 0;
};

TEST(ParallelWalkTest, QuitStopsEveryListingThreadAndLeavesNoThread) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  const std::vector<DWORD> before = kovrel_test::ProcessThreads();
  // If ProcessThreads returns nothing, threads cannot be counted here, and the equality checks
  // below would prove nothing.
  ASSERT_FALSE(before.empty()) << "threads cannot be counted here";

  for (int threads : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << threads << " listing threads");
    std::atomic<uint64_t> listed{0};
    WalkOptions options = Threads(threads);
    options.folders_listed = &listed;
    TestEnvironment environment;
    // Raises the quit flag on entering the 20th folder.
    QuitAfter visitor(20, &environment.quit, &listed);
    FolderScanner(environment.Get(), options)
        .WalkTree(fixture.root(), &visitor);
    // After the quit each listing thread ends the listing it has begun and
    // perhaps one it took as the flag went up; the walk lists nothing more.
    EXPECT_LE(listed.load(), visitor.listed_at_quit() + 2 * threads);
    // The walk must stop well short of the whole tree.
    EXPECT_LT(listed.load(), static_cast<uint64_t>(kGeneratedFolders));
    // Every listing thread has ended by the time WalkTree returns.
    EXPECT_EQ(before.size(), kovrel_test::ProcessThreads().size());
  }
}

TEST(ParallelWalkTest, NoThreadIsLeftAfterAGeneration) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  const std::vector<DWORD> before = kovrel_test::ProcessThreads();
  ASSERT_FALSE(before.empty()) << "threads cannot be counted here";

  Scripts scripts = Generate(fixture.root(), Threads(2));
  EXPECT_THAT(scripts.tree, StartsWith("var _error = 0;"));
  EXPECT_EQ(before.size(), kovrel_test::ProcessThreads().size());

  // A text that fails stops the walk half-way; its threads go as well.
  TestEnvironment environment;
  std::string small;
  // A text limit of 4096 is too small for this tree, so the text fails partway through.
  ScriptGeneration(fixture.root(), environment.Get(), 4096, Threads(2))
      .BuildTree(small);
  // A failed text begins with var _error = 1 instead of 0.
  EXPECT_THAT(small, StartsWith("var _error = 1;"));
  EXPECT_EQ(before.size(), kovrel_test::ProcessThreads().size());

  // A folder that is not there: the root cannot be listed.
  Generate(fixture.Path("missing"), Threads(2));
  // Even a walk that fails at its root leaves the thread count as it was.
  EXPECT_EQ(before.size(), kovrel_test::ProcessThreads().size());
}

}  // namespace
