#include "tests/kovrel/browser/folder_analysis_handler_rules.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/folder_analysis_state.h"

namespace client {
namespace folder_analysis {
namespace {

TEST(FolderAnalysisHandlerRulesTest, CollapsesPageSeparators) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      // A drive root already ends in a backslash.
      {"C:\\\\\\dir\\\\file.txt", "C:\\dir\\file.txt"},
      {"C:\\data\\\\sub\\\\file.txt", "C:\\data\\sub\\file.txt"},
      {"C:\\data", "C:\\data"},
      // Four in a row: the first three become two, then pairs become one.
      {"C:\\\\\\\\x", "C:\\\\x"},
      {"", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.out, CollapsePageSeparators(c.in)) << c.in;
}

TEST(FolderAnalysisHandlerRulesTest, OnlyPlainAbsolutePathsAreSafe) {
  const struct {
    const char* path;
    bool safe;
  } kCases[] = {
      {"C:\\dir\\file.txt", true},
      {"z:\\", true},
      {"\\\\server\\share\\file", true},
      {"C:\\dir with spaces\\a,b.txt", true},
      {"C:\\caf\xC3\xA9\\menu.txt", true},
      {"", false},
      {"dir\\file.txt", false},
      {"C:dir", false},
      {"\\dir", false},
      {"\\\\\\x", false},
      // Could close the quoted argument and add a switch of its own.
      {"C:\\a\" /root,C:\\b", false},
      {"C:\\a\nb", false},
      {"C:\\a\tb", false},
      {"C:\\a\x7F", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.safe, IsSafeExplorerPath(c.path)) << c.path;
}

TEST(FolderAnalysisHandlerRulesTest, ExplorerParametersQuoteThePath) {
  EXPECT_EQ(L"/select,\"C:\\dir\\file.txt\"",
            ExplorerSelectParameters("C:\\dir\\file.txt"));
  // UTF-8 from the page arrives as the same characters, not as ANSI bytes.
  EXPECT_EQ(L"/select,\"C:\\caf\u00e9\"",
            ExplorerSelectParameters("C:\\caf\xC3\xA9"));
}

TEST(FolderAnalysisHandlerRulesTest, PositionValues) {
  const struct {
    const char* request;
    std::vector<int> values;
  } kCases[] = {
      {"WindowTest.Position:10,20,50,60", {10, 20, 50, 60}},
      {"WindowTest.Position:-5,7,300,400", {-5, 7, 300, 400}},
      {"WindowTest.Position:1, 2, 3, 4", {1, 2, 3, 4}},
      {"WindowTest.Position:10,20,30", {10, 20, 30}},
      {"WindowTest.Position:1,x,3,4", {1}},
      {"WindowTest.Position:1,2,3,4,5", {1, 2, 3, 4, 5}},
      // Any separator character is skipped, not checked.
      {"WindowTest.Position?1,2,3,4", {1, 2, 3, 4}},
      {"WindowTest.Position:", {}},
      {"WindowTest.Position", {}},
      {"WindowTest.Position:,1,2,3,4", {}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.values, ParsePositionValues(c.request)) << c.request;
}

TEST(FolderAnalysisHandlerRulesTest, FitsRequestIntoWorkArea) {
  const CefRect work(0, 40, 1280, 984);
  const struct {
    CefRect request;
    CefRect fitted;
  } kCases[] = {
      // Too small: raised to 100 x 100 at the offset from the work area.
      {CefRect(10, 20, 50, 60), CefRect(10, 60, 100, 100)},
      {CefRect(100, 100, 800, 600), CefRect(100, 140, 800, 600)},
      // Negative offsets are clamped to the work area's corner.
      {CefRect(-50, -50, 200, 200), CefRect(0, 40, 200, 200)},
      // Too large: the work area's size, at its origin.
      {CefRect(0, 0, 5000, 5000), CefRect(0, 40, 1280, 984)},
      // Hanging over the right and bottom edges: pulled back in.
      {CefRect(1200, 900, 200, 200), CefRect(1080, 824, 200, 200)},
      // Touching the edge exactly counts as over it.
      {CefRect(1180, 0, 100, 100), CefRect(1180, 40, 100, 100)},
  };
  for (const auto& c : kCases) {
    const CefRect r = FitToWorkArea(work, c.request);
    EXPECT_EQ(c.fitted, r) << c.request.x << "," << c.request.y << " -> " << r.x
                           << "," << r.y << " " << r.width << "x" << r.height;
  }
}

class FolderDialogResultTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = selected_folder;
    selected_folder = "C:\\previous";
    choices_.mode = kOpenFolderMode;
  }
  void TearDown() override { selected_folder = saved_; }

  FolderDialogChoices choices_;
  std::string saved_;
};

TEST_F(FolderDialogResultTest, DriveRootKeepsItsSingleBackslash) {
  EXPECT_EQ("C:\\", ApplyDialogResult(choices_, 0, {CefString("C:\\")}));
  EXPECT_EQ("C:\\", selected_folder);
  EXPECT_EQ(L"C:\\", choices_.last_file);
}

TEST_F(FolderDialogResultTest, FolderGetsTrailingBackslashOnlyInLastFile) {
  EXPECT_EQ("C:\\data",
            ApplyDialogResult(choices_, 3, {CefString("C:\\data")}));
  EXPECT_EQ("C:\\data", selected_folder);
  EXPECT_EQ(L"C:\\data\\", choices_.last_file);
  // The filter index is not remembered in folder mode.
  EXPECT_EQ(0, choices_.last_selected_filter);
}

TEST_F(FolderDialogResultTest, CancelAnswersEmptyAndKeepsEverything) {
  choices_.last_file = L"D:\\x\\";
  EXPECT_EQ("", ApplyDialogResult(choices_, 0, {}));
  EXPECT_EQ("C:\\previous", selected_folder);
  EXPECT_EQ(L"D:\\x\\", choices_.last_file);
}

TEST_F(FolderDialogResultTest, NonAsciiFolderIsStoredAsUtf8) {
  ApplyDialogResult(choices_, 0, {CefString(L"C:\\donn\u00e9es")});
  EXPECT_EQ(
      "C:\\donn\xC3\xA9"
      "es",
      selected_folder);
  EXPECT_EQ(L"C:\\donn\u00e9es\\", choices_.last_file);
}

TEST_F(FolderDialogResultTest, OtherModesRememberFilterAndJoinPaths) {
  choices_.mode = 1;
  EXPECT_EQ("C:\\a.txt|C:\\b.txt",
            ApplyDialogResult(
                choices_, 2, {CefString("C:\\a.txt"), CefString("C:\\b.txt")}));
  EXPECT_EQ(2, choices_.last_selected_filter);
  EXPECT_EQ(L"C:\\a.txt", choices_.last_file);
  EXPECT_EQ("C:\\previous", selected_folder);
}

}  // namespace
}  // namespace folder_analysis
}  // namespace client
