/*
 * Checks how ProgressTitleRelay paces progress titles into a window. Titles offered faster than
 * they can be shown collapse to the newest, those shown keep their order, and a page title applied
 * directly outranks progress offered before it. Walks get a generation from NewGeneration.
 * EndGeneration still lets the walk's last offered title through but drops later ones, while
 * Retire puts back the newest page title in place of the walk's progress. Each test drives the
 * window's thread itself by pumping messages, through Settle or a PumpUntil wait, and reads what
 * the window showed from TitleRecorder.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/unittests/kovrel/scan_test_support_win.h"

namespace {

using client::ProgressTitleRelay;
using kovrel_test::PumpUntil;
using kovrel_test::TitleRecorder;

// The page of |recorder| shows |title|, as the root window applies it.
void ApplyPageTitle(ProgressTitleRelay* relay,
                    TitleRecorder* recorder,
                    const wchar_t* title) {
  // The text goes into the window before the relay hears of it, so in every test here the
  // recorder's first entry is the page title.
  SetWindowTextW(recorder->window(), title);
  relay->OnPageTitle(recorder->window(), title);
}

// Lets every delivery that is due happen; a paced one comes within a frame.
void Settle() {
  // The predicate never holds, so this always waits the full four display intervals instead of
  // returning early.
  PumpUntil([] { return false; }, 4 * ProgressTitleRelay::kDisplayIntervalMs);
}

// True when every item of part appears in whole in the same order, gaps allowed. Each search
// starts just past the previous match: {b, d} is found in {a, b, c, d} but {d, b} is not, and an
// empty part always passes.
bool IsSubsequence(const std::vector<std::wstring>& part,
                   const std::vector<std::wstring>& whole) {
  auto it = whole.begin();
  for (const std::wstring& item : part) {
    it = std::find(it, whole.end(), item);
    if (it == whole.end())
      return false;
    ++it;
  }
  return true;
}

TEST(ProgressTitleRelayTest, WindowShowsOnlyTheNewestOfTitlesOfferedMeanwhile) {
  ProgressTitleRelay relay;
  TitleRecorder recorder;
  ApplyPageTitle(&relay, &recorder, L"Tree Size");
  // Three offers with no pumping in between, all under generation 0; only the newest may reach the
  // window.
  for (const wchar_t* title : {L"one", L"two", L"three"})
    relay.Offer(recorder.window(), 0, title);
  Settle();
  std::vector<std::wstring> expected = {L"Tree Size", L"three"};
  EXPECT_EQ(expected, recorder.titles());
}

TEST(ProgressTitleRelayTest,
     TitlesShownWhileOfferedKeepTheirOrderAndEndWithTheLast) {
  ProgressTitleRelay relay;
  TitleRecorder recorder;
  ApplyPageTitle(&relay, &recorder, L"Tree Size");
  std::vector<std::wstring> offered;
  // Draining messages after each offer lets the relay deliver some titles along the way. Any
  // in-order selection of the 500 is acceptable, as long as the last one ends up shown.
  for (int i = 0; i < 500; ++i) {
    offered.push_back(L"folder " + std::to_wstring(i));
    relay.Offer(recorder.window(), 0, offered.back());
    // The window's thread is free in between, as it is in the application.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&message);
  }
  ASSERT_TRUE(
      PumpUntil([&] { return recorder.text() == offered.back(); }, 5000));
  Settle();
  // Skips the recorder's first entry, the page title set before the loop.
  std::vector<std::wstring> shown(recorder.titles().begin() + 1,
                                  recorder.titles().end());
  EXPECT_TRUE(IsSubsequence(shown, offered));
  EXPECT_EQ(offered.back(), shown.back());
}

TEST(ProgressTitleRelayTest,
     PageTitleIsNeverReplacedByProgressOfferedBeforeIt) {
  ProgressTitleRelay relay;
  TitleRecorder recorder;
  ApplyPageTitle(&relay, &recorder, L"Kovrel - Tree Size");
  uint64_t walk = relay.NewGeneration();
  relay.Offer(recorder.window(), walk, L"Kovrel - Parsing / last");
  relay.EndGeneration(walk);
  // The page's own title arrives before the window's thread got round to
  // the walk's last progress title.
  ApplyPageTitle(&relay, &recorder, L"Kovrel - Tree Size - Z:\\data");
  Settle();
  EXPECT_EQ(L"Kovrel - Tree Size - Z:\\data", recorder.text());
  // Two entries: both page titles, with no progress title between or after them.
  EXPECT_EQ(2u, recorder.titles().size());
}

TEST(ProgressTitleRelayTest, LastTitleOfAFinishedWalkIsShown) {
  ProgressTitleRelay relay;
  TitleRecorder recorder;
  ApplyPageTitle(&relay, &recorder, L"Kovrel - Tree Size");
  uint64_t walk = relay.NewGeneration();
  relay.Offer(recorder.window(), walk, L"Kovrel - Parsing / first");
  Settle();
  relay.Offer(recorder.window(), walk, L"Kovrel - Parsing / last");
  relay.EndGeneration(walk);
  Settle();
  // An ended walk still shows its last offered title once that title is delivered.
  EXPECT_EQ(L"Kovrel - Parsing / last", recorder.text());
  // Nothing of the walk comes after its end.
  relay.Offer(recorder.window(), walk, L"Kovrel - Parsing / late");
  Settle();
  EXPECT_EQ(L"Kovrel - Parsing / last", recorder.text());
}

// A walk whose page is gone, in the orders in which its cancellation, its
// titles and the next page's title can reach the window.
TEST(ProgressTitleRelayTest, RetiredWalkNeverLeavesItsProgressInTheWindow) {
  enum Step { kOffer, kShow, kRetire, kStartPage };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const wchar_t* final_title;
  } cases[] = {
      {"cancelled before the next page's title",
       {kOffer, kShow, kRetire, kShow, kStartPage, kOffer, kShow},
       L"Start"},
      {"next page's title before the cancel",
       {kOffer, kShow, kStartPage, kOffer, kShow, kRetire, kShow},
       L"Start"},
      {"cancelled with a title not yet shown",
       {kOffer, kShow, kOffer, kRetire, kShow},
       L"Tree Size"},
      {"cancelled while showing nothing of it",
       {kRetire, kOffer, kShow},
       L"Tree Size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressTitleRelay relay;
    TitleRecorder recorder;
    ApplyPageTitle(&relay, &recorder, L"Tree Size");
    uint64_t walk = relay.NewGeneration();
    int offered = 0;
    for (Step step : c.steps) {
      switch (step) {
        case kOffer:
          relay.Offer(recorder.window(), walk,
                      L"Kovrel - Parsing / " + std::to_wstring(++offered));
          break;
        case kShow:
          Settle();
          break;
        case kRetire:
          relay.Retire(walk);
          break;
        case kStartPage:
          ApplyPageTitle(&relay, &recorder, L"Start");
          break;
      }
    }
    // Retiring leaves the newest page title in the window. That is Start when one was applied
    // during the walk, otherwise Tree Size, whether a walk title was on screen or still pending at
    // the retire.
    EXPECT_EQ(c.final_title, recorder.text());
  }
}

TEST(ProgressTitleRelayTest, RetiringOneWalkLeavesAnotherWalksTitleAlone) {
  ProgressTitleRelay relay;
  TitleRecorder recorder;
  ApplyPageTitle(&relay, &recorder, L"Tree Size");
  uint64_t old_walk = relay.NewGeneration();
  // Two distinct generations; retiring the older must not touch a title the newer one has put up.
  uint64_t new_walk = relay.NewGeneration();
  relay.Offer(recorder.window(), old_walk, L"old");
  Settle();
  relay.Offer(recorder.window(), new_walk, L"new");
  Settle();
  relay.Retire(old_walk);
  Settle();
  EXPECT_EQ(L"new", recorder.text());
}

}  // namespace
