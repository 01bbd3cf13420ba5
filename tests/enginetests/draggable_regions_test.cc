// Draggable regions: a page's app-region styles reach the drag handler as
// rectangles in page coordinates, again when they change.

#include <mutex>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_drag_handler.h"

namespace enginetest {
namespace {

// Each region becomes "[x,y wxh drag]" or "[x,y wxh no-drag]", joined with no separator, so an
// empty list gives an empty string; the close button, for example, gives "[370,5 20x20 no-drag]".
std::string Describe(const std::vector<CefDraggableRegion>& regions) {
  std::string text;
  for (const CefDraggableRegion& r : regions) {
    text += "[" + std::to_string(r.bounds.x) + "," +
            std::to_string(r.bounds.y) + " " + std::to_string(r.bounds.width) +
            "x" + std::to_string(r.bounds.height) +
            (r.draggable ? " drag]" : " no-drag]");
  }
  return text;
}

class RegionsClient : public RecordingClient, public CefDragHandler {
 public:
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  void OnDraggableRegionsChanged(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      const std::vector<CefDraggableRegion>& regions) override {
    // A missing frame counts as "sub"; only a frame that is main is reported as "main".
    Record("OnDraggableRegionsChanged " +
           std::string(frame && frame->IsMain() ? "main " : "sub ") +
           Describe(regions));
  }
};

// The 400x30 bar is draggable, the close button inside it is carved out as no-drag, and a 50x10
// region sits at y=1000 in a 2000px-tall body, below what the view first shows.
const char kPage[] =
    "<html><head><style>"
    "body { margin: 0; height: 2000px }"
    "#bar { position: absolute; left: 0; top: 0; width: 400px;"
    "       height: 30px; -webkit-app-region: drag }"
    "#close { position: absolute; left: 370px; top: 5px; width: 20px;"
    "         height: 20px; app-region: no-drag }"
    "</style></head><body>"
    "<div id=bar><button id=close>x</button></div>"
    "<div style='position:absolute; top:1000px; left:10px; width:50px;"
    "            height:10px; -webkit-app-region: drag'></div>"
    "</body></html>";

TEST(DraggableRegionsTest, TheAppRegionsOfThePageAreReportedAndFollowed) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/regions.html", "text/html", kPage);
  SetTestPage("/plain.html", "text/html",
              "<html><body>no regions here</body></html>");
  CefRefPtr<RegionsClient> client = new RegionsClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/regions.html");
  ASSERT_TRUE(browser);
  // Document order; the region far down the page keeps page (not view)
  // coordinates.
  EXPECT_EQ(
      "OnDraggableRegionsChanged main [0,0 400x30 drag]"
      "[370,5 20x20 no-drag][10,1000 50x10 drag]",
      client->WaitFor("OnDraggableRegionsChanged"));

  // A style change moves the bar: a new report follows.
  browser->GetMainFrame()->ExecuteJavaScript(
      "document.getElementById('bar').style.height = '50px'", "", 0);
  EXPECT_NE("", client->WaitFor("OnDraggableRegionsChanged main "
                                "[0,0 400x50 drag]"));

  // A page without regions takes the old ones away.
  browser->GetMainFrame()->LoadURL("kovrel://test.page/plain.html");
  std::vector<std::string> reports;
  // Polls every 100 ms, up to 100 times, rebuilding the list from scratch each time until three
  // reports exist: the first load's, the height change's and the plain page's.
  for (int i = 0; i < 100 && reports.size() < 3; ++i) {
    Sleep(100);
    reports.clear();
    for (const std::string& line : client->Lines()) {
      // 25 is the length of "OnDraggableRegionsChanged", so this is a prefix match.
      if (line.compare(0, 25, "OnDraggableRegionsChanged") == 0)
        reports.push_back(line);
    }
  }
  ASSERT_EQ(3u, reports.size());
  // The plain page reports an empty list, leaving only "main " after the name.
  EXPECT_EQ("OnDraggableRegionsChanged main ", reports[2]);
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
