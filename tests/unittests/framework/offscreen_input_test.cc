// What the framework reads from the page about input methods and drags.

#include <string>
#include <vector>

#include "cdp/input.h"
#include "engine/offscreen/ime_composition.h"
#include "engine/page/drag_into_page.h"
#include "gtest/gtest.h"
#include "include/cef_drag_data.h"

namespace engine {
namespace {

using devtools::Json;

// ParseBounds reads the page's from/to range and its rectangles as x, y, width, height, and scales
// every edge by the factor given, here 2.0.
TEST(ImeCompositionTest, BoundsAreZoomedIntoViewPixels) {
  CefRange range;
  std::vector<CefRect> bounds;
  ASSERT_TRUE(ImeComposition::ParseBounds(
      R"({"from":2,"to":4,"rects":[[10.5,20,8.25,18],[18.75,20,8,18]]})", 2.0,
      &range, &bounds));
  // The range is taken directly from from and to.
  EXPECT_EQ(CefRange(2, 4), range);
  ASSERT_EQ(2u, bounds.size());
  // Whole pixels that cover the page's box.
  EXPECT_EQ(CefRect(21, 40, 17, 36), bounds[0]);
  // The left edge 18.75 times 2 is 37.5, which rounds down to 37. The right edge 26.75 times 2 is
  // 53.5, which rounds up to 54. The width is therefore 17, although 8 scaled is only 16.
  EXPECT_EQ(CefRect(37, 40, 17, 36), bounds[1]);
}

// Refused: text that is not a JSON object, a missing or negative from, a rectangle that is not
// four numbers, and rects that is not an array.
TEST(ImeCompositionTest, AnswersThatSayNothingUsableAreRefused) {
  const char* answers[] = {
      "",
      "not json",
      "[]",
      R"({"rects":[]})",
      R"({"from":-1,"rects":[]})",
      R"({"from":0,"rects":[[1,2,3]]})",
      R"({"from":0,"rects":[[1,2,3,"4"]]})",
      R"({"from":0,"rects":{}})",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    CefRange range;
    std::vector<CefRect> bounds;
    EXPECT_FALSE(ImeComposition::ParseBounds(answer, 1.0, &range, &bounds));
  }
  // No characters is still an answer: an empty range where the caret is.
  CefRange range;
  std::vector<CefRect> bounds;
  // With to absent, the range ends at from, giving an empty range at position 3.
  EXPECT_TRUE(ImeComposition::ParseBounds(R"({"from":3,"rects":[]})", 1.0,
                                          &range, &bounds));
  EXPECT_EQ(CefRange(3, 3), range);
}

TEST(DragIntoPageTest, APageDragBecomesTheFrameworksDragData) {
  cdp::input::DragIntercepted event;
  // Only the first address of the uri-list becomes the link, and the item of unknown type is
  // dropped. The html item's baseURL becomes the fragment base URL.
  ASSERT_TRUE(cdp::input::FromJson(Json::parse(R"({"data":{"items":[
        {"mimeType":"text/uri-list","data":"http://a.test/x\r\nhttp://b/",
         "title":"Title"},
        {"mimeType":"text/plain","data":"plain"},
        {"mimeType":"text/html","data":"<b>m</b>","baseURL":"http://a.test/"},
        {"mimeType":"application/x-other","data":"ignored"}],
        "files":["/tmp/dir/f.txt"],
        "dragOperationsMask":-1}})"),
                                   &event));
  // The mask is passed through as given; -1 is neither refused nor clamped.
  EXPECT_EQ(-1, event.data.drag_operations_mask);
  CefRefPtr<CefDragData> data = DragDataFromProtocol(event.data);
  EXPECT_TRUE(data->IsLink());
  EXPECT_EQ("http://a.test/x", data->GetLinkURL().ToString());
  EXPECT_EQ("Title", data->GetLinkTitle().ToString());
  EXPECT_EQ("plain", data->GetFragmentText().ToString());
  EXPECT_EQ("<b>m</b>", data->GetFragmentHtml().ToString());
  EXPECT_EQ("http://a.test/", data->GetFragmentBaseURL().ToString());
  std::vector<CefString> files;
  ASSERT_TRUE(data->GetFileNames(files));
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ("/tmp/dir/f.txt", files[0].ToString());

  cdp::input::DragIntercepted missing;
  // An event without a data member is refused.
  EXPECT_FALSE(cdp::input::FromJson(Json::parse("{}"), &missing));
}

// Only the four single names map to operations; a combined name such as copyMove gives none.
TEST(DragIntoPageTest, DropEffectsNameTheFrameworksOperations) {
  EXPECT_EQ(DRAG_OPERATION_COPY, OperationFromDropEffect("copy"));
  EXPECT_EQ(DRAG_OPERATION_LINK, OperationFromDropEffect("link"));
  EXPECT_EQ(DRAG_OPERATION_MOVE, OperationFromDropEffect("move"));
  EXPECT_EQ(DRAG_OPERATION_NONE, OperationFromDropEffect("none"));
  EXPECT_EQ(DRAG_OPERATION_NONE, OperationFromDropEffect("copyMove"));
}

}  // namespace
}  // namespace engine
