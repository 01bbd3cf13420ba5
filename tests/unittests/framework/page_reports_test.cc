// What the page's own scripts report, read before the engine acts on it:
// the text comes from the page, so anything of the wrong shape is refused
// rather than half-used.

#include <string>
#include <vector>

#include "cdp/page_reports.h"
#include "gtest/gtest.h"

namespace {

using cdp::page_reports::ContextMenu;
using cdp::page_reports::ParseContextMenu;
using cdp::page_reports::ParseDraggableRegions;
using cdp::page_reports::ParseIconUrls;
using cdp::page_reports::ParsePageFetch;

// A report must be an array of entries of exactly five integers. A zero or negative width, a
// string or fraction anywhere, or a flat array refuses the whole report.
TEST(PageReportsTest, AMalformedDraggableRegionsReportIsRefused) {
  const struct {
    const char* report;
    bool accepted;
    size_t count;
  } kCases[] = {
      {"[]", true, 0},
      {"[[1,2,3,4,1],[5,6,7,8,0]]", true, 2},
      {"", false, 0},
      {"{}", false, 0},
      {"[[1,2,3,4]]", false, 0},
      {"[[1,2,3,4,1,9]]", false, 0},
      {"[[1,2,0,4,1]]", false, 0},
      {"[[1,2,-3,4,1]]", false, 0},
      {"[[1,\"2\",3,4,1]]", false, 0},
      {"[[1.5,2,3,4,1]]", false, 0},
      {"[1,2,3,4,1]", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.report);
    std::vector<CefDraggableRegion> regions;
    // The region count is checked only for accepted reports.
    EXPECT_EQ(c.accepted, ParseDraggableRegions(c.report, &regions));
    if (c.accepted) {
      EXPECT_EQ(c.count, regions.size());
    }
  }
}

TEST(PageReportsTest,
     DraggableRegionsKeepOrderAndReadTheSameWhateverTheSpacing) {
  std::vector<CefDraggableRegion> regions;
  std::string tight, spaced;
  // The third argument receives a form of the report that ignores spacing. The spaced text gives
  // the same form, while a changed draggable flag gives a different one.
  ASSERT_TRUE(
      ParseDraggableRegions("[[1,2,3,4,1],[5,6,7,8,0]]", &regions, &tight));
  ASSERT_EQ(2u, regions.size());
  // Each entry reads as x, y, width and height, then a draggable flag where 1 is true and 0 false.
  EXPECT_EQ(1, regions[0].bounds.x);
  EXPECT_EQ(2, regions[0].bounds.y);
  EXPECT_EQ(3, regions[0].bounds.width);
  EXPECT_EQ(4, regions[0].bounds.height);
  EXPECT_TRUE(regions[0].draggable);
  EXPECT_EQ(5, regions[1].bounds.x);
  EXPECT_FALSE(regions[1].draggable);
  ASSERT_TRUE(ParseDraggableRegions(" [ [1, 2, 3, 4, 1], [5,6,7,8,0] ] ",
                                    &regions, &spaced));
  EXPECT_EQ(tight, spaced);
  std::string other;
  ASSERT_TRUE(ParseDraggableRegions("[[1,2,3,4,0]]", &regions, &other));
  EXPECT_NE(tight, other);
}

TEST(PageReportsTest, IconListsKeepTextEntriesOnly) {
  // The vector starts non-empty, showing that a successful parse replaces its contents; the number
  // and null entries are skipped.
  std::vector<std::string> urls = {"left over"};
  ASSERT_TRUE(ParseIconUrls("[\"http://a/1.ico\", 5, null, \"http://a/2.png\"]",
                            &urls));
  EXPECT_EQ((std::vector<std::string>{"http://a/1.ico", "http://a/2.png"}),
            urls);
  // Refused: empty text, an object, a bare string and an unterminated array.
  for (const char* bad : {"", "{}", "\"http://a/1.ico\"", "[\"x\""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseIconUrls(bad, &urls));
  }
}

TEST(PageReportsTest, ContextMenuReportsReadWhatIsThereAndDefaultTheRest) {
  ContextMenu menu;
  // Members are read by type: the fractional x is cut to 10, and editable given as a string is
  // left false instead of refusing the menu.
  ASSERT_TRUE(ParseContextMenu(
      "{\"x\": 10.7, \"y\": 20, \"link\": \"http://a/\", \"image\": true,"
      " \"source\": \"http://a/i.png\", \"editable\": \"yes\","
      " \"spellcheck\": true, \"selection\": \"word\", \"title\": \"T\","
      " \"frameUrl\": \"http://a/f\", \"charset\": \"UTF-8\","
      " \"subframe\": true}",
      &menu));
  EXPECT_EQ(10, menu.x);
  EXPECT_EQ(20, menu.y);
  EXPECT_EQ("http://a/", menu.link);
  EXPECT_EQ("http://a/i.png", menu.source);
  EXPECT_TRUE(menu.image);
  EXPECT_FALSE(menu.editable);  // not a boolean
  EXPECT_TRUE(menu.spellcheck);
  EXPECT_EQ("word", menu.selection);
  EXPECT_EQ("T", menu.title);
  EXPECT_EQ("http://a/f", menu.frame_url);
  EXPECT_EQ("UTF-8", menu.charset);
  EXPECT_TRUE(menu.subframe);

  ContextMenu empty;
  // A wrongly typed link leaves the empty default, and absent members keep their defaults.
  ASSERT_TRUE(ParseContextMenu("{\"link\": 7}", &empty));
  EXPECT_EQ(0, empty.x);
  EXPECT_EQ("", empty.link);
  EXPECT_FALSE(empty.subframe);
  // Empty text, an array, null and cut-off JSON are refused.
  for (const char* bad : {"", "[]", "null", "{\"x\":"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseContextMenu(bad, &empty));
  }
}

// The data member is base64 and is decoded into bytes, and missing data reads as empty. blocked as
// true refuses the answer, while blocked as false does not.
TEST(PageReportsTest, PageFetchAnswersGiveStatusAndBytesUnlessBlocked) {
  const struct {
    const char* answer;
    bool read;
    int status;
    std::string bytes;
  } kCases[] = {
      {"{\"status\": 200, \"data\": \"aGk=\"}", true, 200, "hi"},
      {"{\"status\": 404, \"data\": \"\"}", true, 404, ""},
      {"{\"status\": 200}", true, 200, ""},
      {"{\"status\": 0, \"blocked\": true}", false, 0, ""},
      {"{\"status\": 200, \"blocked\": false, \"data\": \"aGk=\"}", true, 200,
       "hi"},
      {"[]", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    // Both outputs start with values that a successful read must overwrite.
    int status = -1;
    std::string bytes = "left over";
    ASSERT_EQ(c.read, ParsePageFetch(c.answer, &status, &bytes));
    if (c.read) {
      EXPECT_EQ(c.status, status);
      EXPECT_EQ(c.bytes, bytes);
    }
  }
}

}  // namespace
