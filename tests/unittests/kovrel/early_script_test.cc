/*
 * Tests the early script slot, which starts a walk of a folder in the background before any page
 * asks and hands that walk's data script to the first request that matches it. The handed script
 * is compared with one built synchronously by ScriptGeneration. A per-folder counter in
 * WalkOptions tells one walk from two and shows when a walk has stopped. Process thread counts
 * taken before and after show that a mismatched request, a Drop, the quit flag or a cancelled
 * request all stop and join the walk's thread. Further cases check that progress titles are held
 * back until a request arrives and then carry its generation, and which page URLs ask for which
 * script.
 */
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/kovrel/browser/data_scripts_writer.h"
#include "tests/kovrel/browser/early_script_win.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/browser/walk_control.h"
#include "tests/unittests/kovrel/scan_fixture_win.h"
#include "tests/unittests/kovrel/scan_test_support_win.h"

namespace {

using client::DataScript;
using client::EarlyScriptSlot;
using client::ProgressTitleRelay;
using client::ScriptGeneration;
using client::WalkControl;
using client::WalkOptions;
using kovrel_test::BuildGeneratedTree;
using kovrel_test::kGeneratedFolders;
using kovrel_test::ProcessThreads;
using kovrel_test::ScanFixture;
using kovrel_test::TestEnvironment;
using ::testing::StartsWith;

// Default options except for a counter the walk raises once per folder it lists.
WalkOptions Counting(std::atomic<uint64_t>* listed) {
  WalkOptions options;
  options.folders_listed = listed;
  return options;
}

// The script as a request's own walk writes it.
std::string FreshScript(DataScript script, const std::string& folder) {
  TestEnvironment environment;
  std::string text;
  ScriptGeneration generation(folder, environment.Get());
  if (script == DataScript::kTree)
    generation.BuildTree(text);
  else
    generation.BuildExtensions(text);
  return text;
}

// Titles with the generation they were offered under.
class GenerationTitles : public client::ProgressTitleSink {
 public:
  struct Offered {
    uint64_t generation;
    std::wstring title;
  };
  // Locked, because titles are offered from the walk's thread while the test reads them from its
  // own.
  void Offer(HWND, uint64_t generation, std::wstring title) override {
    std::lock_guard<std::mutex> guard(lock_);
    offered_.push_back({generation, std::move(title)});
  }
  // Returns a copy taken under the lock, so the caller can read it while offers continue.
  std::vector<Offered> offered() {
    std::lock_guard<std::mutex> guard(lock_);
    return offered_;
  }

 private:
  std::mutex lock_;
  std::vector<Offered> offered_;
};

// Waits, without a time limit of its own, until |counter| has stopped
// growing across a pause; returns its value then.
uint64_t SettledValue(const std::atomic<uint64_t>& counter) {
  uint64_t last = counter.load();
  for (;;) {
    Sleep(300);
    uint64_t now = counter.load();
    if (now == last)
      return now;
    last = now;
  }
}

// A Take with the same script and folder as Start returns the walk's text, equal to a fresh build.
// The folder count shows that Take waited for the one walk instead of walking again.
TEST(EarlyScriptTest, TheMatchingRequestTakesTheScriptOfTheOneWalk) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  if (testing::Test::HasFatalFailure())
    return;
  ProgressTitleRelay relay;
  for (DataScript script : {DataScript::kTree, DataScript::kExtensions}) {
    SCOPED_TRACE(script == DataScript::kTree ? "tree" : "extensions");
    const std::string expected = FreshScript(script, fixture.root());
    // Checks that the reference really is a script before it is used for comparison.
    ASSERT_THAT(expected, StartsWith("var _error = 0;"));

    TestEnvironment environment;
    std::atomic<uint64_t> listed{0};
    EarlyScriptSlot slot;
    slot.Start(script, fixture.root(), environment.Get(), Counting(&listed));
    WalkControl control(&relay);
    std::string target;
    ASSERT_TRUE(slot.Take(script, fixture.root(), control, target));
    EXPECT_TRUE(target == expected) << "the early script differs";
    // One walk: every folder once, the root included.
    EXPECT_EQ(static_cast<uint64_t>(kGeneratedFolders + 1), listed.load());

    // Taken once: a second request of the same page walks afresh.
    std::string again = "untouched";
    EXPECT_FALSE(slot.Take(script, fixture.root(), control, again));
    EXPECT_EQ("untouched", again);
  }
}

TEST(EarlyScriptTest, AnyOtherRequestStopsItAndWalksAfresh) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  if (testing::Test::HasFatalFailure())
    return;
  // Gives the second case a folder that exists but differs from the root the walk was started on.
  fixture.AddFile("other\\x.txt", 5);
  // Taken before any slot exists, so a matching count later means the walk's thread has ended.
  const std::vector<DWORD> before = ProcessThreads();
  ASSERT_FALSE(before.empty()) << "threads cannot be counted here";
  ProgressTitleRelay relay;

  struct Case {
    const char* name;
    DataScript asked;
    std::string folder;
  } cases[] = {
      {"the other script of the folder", DataScript::kExtensions,
       fixture.root()},
      {"the script of another folder", DataScript::kTree,
       fixture.Path("other")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnvironment environment;
    std::atomic<uint64_t> listed{0};
    EarlyScriptSlot slot;
    slot.Start(DataScript::kTree, fixture.root(), environment.Get(),
               Counting(&listed));
    WalkControl control(&relay);
    std::string target = "untouched";
    // A request for a different script or folder gets false and an untouched target, and the walk
    // is stopped before Take returns.
    EXPECT_FALSE(slot.Take(c.asked, c.folder, control, target));
    EXPECT_EQ("untouched", target);
    // Stopped and joined before the answer: nothing lists any more, and
    // the slot is empty for the request's own walk.
    const uint64_t at_answer = listed.load();
    EXPECT_EQ(before.size(), ProcessThreads().size());
    EXPECT_EQ(at_answer, SettledValue(listed));
    // After a refused Take the slot is empty: even the script and folder it was started with now
    // get false.
    EXPECT_FALSE(slot.Take(DataScript::kTree, fixture.root(), control, target));
  }
}

TEST(EarlyScriptTest, DroppingStopsTheWalkAndLeavesNoThread) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  if (testing::Test::HasFatalFailure())
    return;
  const std::vector<DWORD> before = ProcessThreads();
  ASSERT_FALSE(before.empty()) << "threads cannot be counted here";

  // Dropped mid-walk as at exit, and by the application's quit flag.
  for (bool by_quit : {false, true}) {
    SCOPED_TRACE(by_quit ? "quit" : "dropped");
    TestEnvironment environment;
    std::atomic<uint64_t> listed{0};
    {
      EarlyScriptSlot slot;
      slot.Start(DataScript::kTree, fixture.root(), environment.Get(),
                 Counting(&listed));
      // Waits until 20 folders are listed so that the stop lands mid-walk.
      while (listed.load() < 20)
        Sleep(1);
      if (by_quit) {
        // The quit flag alone stops the walk. A settled count below the total shows it ended
        // early, before Drop was called.
        environment.quit = true;
        EXPECT_LT(SettledValue(listed),
                  static_cast<uint64_t>(kGeneratedFolders));
      }
      slot.Drop();
      EXPECT_EQ(before.size(), ProcessThreads().size());
    }
    // Read after the slot is destroyed. A settled count below the total shows no walk went on
    // after Drop.
    const uint64_t at_drop = listed.load();
    EXPECT_LT(at_drop, static_cast<uint64_t>(kGeneratedFolders));
    EXPECT_EQ(at_drop, SettledValue(listed));
  }
}

TEST(EarlyScriptTest, ItsTitlesWaitForTheRequestAndCarryItsGeneration) {
  ScanFixture fixture;
  // A chain, so that the order the folders are entered in is known.
  fixture.AddFolder("first\\second\\last");
  ProgressTitleRelay relay;
  TestEnvironment environment;
  environment.window = reinterpret_cast<HWND>(1);
  GenerationTitles titles;
  // Copies the environment and swaps in a sink that records each title with its generation.
  client::ScanEnvironment base = environment.Get();
  base.progress_titles = &titles;
  std::atomic<uint64_t> listed{0};
  EarlyScriptSlot slot;
  slot.Start(DataScript::kTree, fixture.root(), base, Counting(&listed));
  // All three folders entered; the title of the last is offered next, held
  // back or (if the request comes first) handed on directly.
  while (environment.tree_spinner.load() < 3)
    Sleep(1);
  EXPECT_TRUE(titles.offered().empty())
      << "a title reached the window before any page asked";

  WalkControl control(&relay);
  std::string target;
  ASSERT_TRUE(slot.Take(DataScript::kTree, fixture.root(), control, target));
  EXPECT_THAT(target, StartsWith("var _error = 0;"));
  // Only the newest title was kept, and it goes out as the request's own.
  std::vector<GenerationTitles::Offered> offered = titles.offered();
  ASSERT_EQ(1u, offered.size());
  // The held title goes out under the generation of the requesting control, not any generation
  // from before the request. Its text is the one built for three folders and the name last.
  EXPECT_EQ(control.generation(), offered[0].generation);
  EXPECT_EQ(client::FolderScanner::ProgressTitle(3, L"last"), offered[0].title);
}

// A cancel from another thread while Take is waiting makes Take return true, as if answered, but
// with nothing handed over. The walk stops before finishing, and its thread is joined.
TEST(EarlyScriptTest, ARequestCancelledWhileWaitingStopsTheWalk) {
  ScanFixture fixture;
  BuildGeneratedTree(&fixture);
  if (testing::Test::HasFatalFailure())
    return;
  const std::vector<DWORD> before = ProcessThreads();
  ASSERT_FALSE(before.empty()) << "threads cannot be counted here";
  ProgressTitleRelay relay;
  TestEnvironment environment;
  std::atomic<uint64_t> listed{0};
  EarlyScriptSlot slot;
  slot.Start(DataScript::kTree, fixture.root(), environment.Get(),
             Counting(&listed));
  WalkControl control(&relay);
  std::thread canceller([&] {
    while (listed.load() < 20)
      Sleep(1);
    control.Cancel();
  });
  std::string target = "untouched";
  // Answered (the request is gone), with nothing handed over.
  EXPECT_TRUE(slot.Take(DataScript::kTree, fixture.root(), control, target));
  canceller.join();
  EXPECT_EQ("untouched", target);
  const uint64_t at_answer = listed.load();
  EXPECT_LT(at_answer, static_cast<uint64_t>(kGeneratedFolders));
  EXPECT_EQ(at_answer, SettledValue(listed));
  EXPECT_EQ(before.size(), ProcessThreads().size());
}

TEST(EarlyScriptTest, PagesAndTheScriptsTheyAskFor) {
  struct Case {
    const char* url;
    bool asks;
    DataScript script;
  } cases[] = {
      {"kovrel://TreeSize.html", true, DataScript::kTree},
      {"kovrel://treesize.html/", true, DataScript::kTree},
      {"kovrel://fileexplorer.html", true, DataScript::kTree},
      {"kovrel://fileextension.html", true, DataScript::kExtensions},
      {"kovrel://index.html", false, DataScript::kTree},
      {"https://example.com/", false, DataScript::kTree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Starts from the opposite script, so that a match shows DataScriptOfPage wrote it. Cases also
    // show that page names ignore letter case and a trailing slash, and that index.html and other
    // schemes ask for no script.
    DataScript script = c.script == DataScript::kTree ? DataScript::kExtensions
                                                      : DataScript::kTree;
    EXPECT_EQ(c.asks, client::DataScriptOfPage(c.url, &script));
    if (c.asks) {
      EXPECT_EQ(c.script, script);
    }
  }
}

}  // namespace
