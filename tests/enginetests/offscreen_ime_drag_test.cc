// Windowless browsers against the real browser: an input method composing
// into a focused field, and drags that start in the page or come into it.

#include <windows.h>

#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_drag_data.h"
#include "include/cef_render_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// A field at a known place, and a log of what the page hears.
const char kFieldPage[] =
    "<html><body style='margin:0;background:#fff'>"
    "<input id=f style='position:absolute;left:20px;top:40px;width:300px;"
    "height:30px;font:20px monospace;border:1px solid #000;padding:0 4px'>"
    "<div id=elsewhere style='position:absolute;left:20px;top:200px;"
    "width:100px;height:50px'></div>"
    "<script>var log = [];"
    "['compositionstart','compositionupdate','compositionend'].forEach("
    " function(n) { f.addEventListener(n, function(e) {"
    "  log.push(n + ':' + e.data); }); });"
    "</script></body></html>";

// A link to drag, a zone that takes links, and one that takes nothing.
const char kDragPage[] =
    "<html><body style='margin:0;background:#fff'>"
    "<a id=l href='http://example.test/target' style='position:absolute;"
    "left:10px;top:10px;font:30px sans-serif'>Linked</a>"
    "<div id=zone style='position:absolute;left:10px;top:100px;width:200px;"
    "height:100px;background:#eee'></div>"
    "<div id=plain style='position:absolute;left:250px;top:100px;"
    "width:100px;height:100px'></div>"
    "<script>var log = [];"
    "['dragstart','dragend','click'].forEach(function(n) {"
    " document.addEventListener(n, function(e) {"
    "  log.push(n); if (n == 'click') e.preventDefault(); }); });"
    "zone.addEventListener('dragover', function(e) {"
    " e.preventDefault(); e.dataTransfer.dropEffect = 'link'; });"
    "zone.addEventListener('drop', function(e) { e.preventDefault();"
    " log.push('drop:' + e.dataTransfer.getData('text/plain')); });"
    "</script></body></html>";

// Offscreen client that reports a fixed 400 by 300 view, ignores painted pixels, and logs
// composition ranges, drag starts and drag cursor updates through Record so that tests can wait on
// those lines. The last composition range and its character boxes are kept under mutex_ for the
// test thread to read.
class ImeDragClient : public RecordingClient, public CefRenderHandler {
 public:
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }

  // Fixed size: every coordinate the tests send or check is inside this view.
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override {
    rect = CefRect(0, 0, 400, 300);
  }
  // The pixels are not needed here; the handler only has to exist for the windowless browser to
  // paint.
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& rects,
               const void* buffer,
               int width,
               int height) override {}
  // Receives the composition's character range within the field's text and one box per character.
  // Both are stored before Record, under the same lock, so a test woken by the logged line reads
  // the new values.
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser,
                                    const CefRange& range,
                                    const RectList& bounds) override {
    std::lock_guard<std::mutex> lock(mutex_);
    range_ = range;
    bounds_ = bounds;
    Record("OnImeCompositionRangeChanged " + std::to_string(range.from) + "-" +
           std::to_string(range.to));
  }
  // Logs the link URL and title, and allowed:1 when any operation is offered. Returning false
  // declines, and the engine then ends the page's drag itself. Returning true means the client
  // owns the drag and must report its end later, which DragEnd does.
  bool StartDragging(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefDragData> data,
                     DragOperationsMask allowed,
                     int x,
                     int y) override {
    Record("StartDragging " + data->GetLinkURL().ToString() + " " +
           data->GetLinkTitle().ToString() +
           " allowed:" + std::to_string(allowed != DRAG_OPERATION_NONE));
    if (!take_drags_)
      return false;
    // As a system drag does after its loop: the end comes later, from the
    // UI thread.
    CefRefPtr<CefBrowser> keep = browser;
    // The posted task holds its own reference to the browser, so the end still reaches this
    // browser 100 ms later on the UI thread, after this call has returned true.
    CefPostDelayedTask(TID_UI, new DragEnd(keep), 100);
    return true;
  }
  // The operation is logged as its number, which is how the cursor test matches the line.
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                        DragOperation operation) override {
    Record("UpdateDragCursor " + std::to_string(operation));
  }

  // Read in StartDragging, so it has to be set before the drag begins.
  void set_take_drags(bool take) { take_drags_ = take; }
  // Copies are taken under the lock, so a test reads a whole range even while a newer composition
  // is being reported.
  CefRange range() {
    std::lock_guard<std::mutex> lock(mutex_);
    return range_;
  }
  RectList bounds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bounds_;
  }

 private:
  // Ends a taken drag the way a finished system drag would: first the end point and the chosen
  // operation, then the end of the system drag. (300, 250) lies outside both the zone and the
  // plain box of the drag page.
  class DragEnd : public CefTask {
   public:
    explicit DragEnd(CefRefPtr<CefBrowser> browser) : browser_(browser) {}
    void Execute() override {
      browser_->GetHost()->DragSourceEndedAt(300, 250, DRAG_OPERATION_COPY);
      browser_->GetHost()->DragSourceSystemDragEnded();
    }

   private:
    CefRefPtr<CefBrowser> browser_;
    IMPLEMENT_REFCOUNTING(DragEnd);
  };

  // Guards range_ and bounds_, which are written on a browser thread and read by the test thread.
  std::mutex mutex_;
  CefRange range_;
  RectList bounds_;
  bool take_drags_ = false;
};

// Each test opens one windowless page through Open and closes its browser in TearDown.
class OffscreenImeDragTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(EnsureFrameworkRunning()); }
  // Only a test that got as far as creating a browser has one to close.
  void TearDown() override {
    if (browser_)
      CloseTestBrowser(client_);
  }

  // The path names both the served test page and its URL, so each test gets its own page.
  void Open(const char* path, const char* page) {
    SetTestPage(path, "text/html", page);
    client_ = new ImeDragClient();
    CefWindowInfo info;
    info.SetAsWindowless(nullptr);
    browser_ = CreateTestBrowser(
        client_, std::string("kovrel://test.page") + path, &info);
    ASSERT_TRUE(browser_);
    // An empty answer from WaitFor is taken to mean the page never finished loading.
    ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));
  }

  // Gives the browser focus, then focuses the field, fills it with |text| and puts the caret at
  // its end. |text| is placed inside a single-quoted script string, so it must not hold a quote or
  // a backslash.
  void FocusField(const std::string& text) {
    browser_->GetHost()->SendFocusEvent(true);
    // One expression: the helper logs its value.
    ASSERT_EQ("f", Evaluate(browser_, "(f.focus(), f.value = '" + text +
                                          "', f.setSelectionRange(" +
                                          std::to_string(text.size()) + "," +
                                          std::to_string(text.size()) +
                                          "), document.activeElement.id)"));
  }

  // Waits until |expression| gives |expected|; the page's answer then.
  std::string WaitForValue(const std::string& expression,
                           const std::string& expected,
                           int timeout_ms = 10000) {
    // Evaluates before sleeping, so a value that is already right costs no wait. The loop counts
    // only the sleeps, so the real wait can be longer than |timeout_ms|. The last value is
    // returned even if it never matched.
    std::string value;
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      value = Evaluate(browser_, expression);
      if (value == expected)
        break;
      Sleep(100);
    }
    return value;
  }

  // Sends a left press, a release or both at (x, y), each with click count 1. A press alone leaves
  // the button held for a drag.
  void Mouse(int x, int y, bool down, bool up) {
    CefMouseEvent event;
    event.x = x;
    event.y = y;
    if (down)
      browser_->GetHost()->SendMouseClickEvent(event, MBT_LEFT, false, 1);
    if (up)
      browser_->GetHost()->SendMouseClickEvent(event, MBT_LEFT, true, 1);
  }
  void DragMouseTo(int x, int y) {
    CefMouseEvent event;
    event.x = x;
    event.y = y;
    // With the held-button flag, the engine treats the move as a drag from the earlier press.
    event.modifiers = EVENTFLAG_LEFT_MOUSE_BUTTON;
    browser_->GetHost()->SendMouseMoveEvent(event, false);
  }

  CefRefPtr<ImeDragClient> client_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(OffscreenImeDragTest, ComposesInTheFieldThenCommits) {
  Open("/ime_field.html", kFieldPage);
  FocusField("ab");

  const CefRange no_range(-1, -1);
  std::vector<CefCompositionUnderline> underlines(1);
  underlines[0].range = CefRange(0, 3);
  underlines[0].thick = 1;
  // The underline spans all three composed characters. The selection (3, 3) is relative to the
  // composition, so the caret lands after it: two typed characters plus three give selectionStart
  // 5.
  browser_->GetHost()->ImeSetComposition("xyz", underlines, no_range,
                                         CefRange(3, 3));
  EXPECT_EQ("abxyz|5",
            WaitForValue("f.value + '|' + f.selectionStart", "abxyz|5"));
  ASSERT_NE("", client_->WaitFor("OnImeCompositionRangeChanged"));
  // The composition's three characters, after the two typed ones, each
  // inside the field and left to right.
  EXPECT_EQ(CefRange(2, 5), client_->range());
  CefRenderHandler::RectList bounds = client_->bounds();
  ASSERT_EQ(3u, bounds.size());
  for (size_t i = 0; i < bounds.size(); ++i) {
    SCOPED_TRACE(i);
    // The field's box from its style: 20 across and 40 down, 30 high plus one-pixel borders, so 40
    // to 72 vertically. Its text starts at 25, that is 20 plus a 1 pixel border plus 4 pixels of
    // padding.
    EXPECT_GE(bounds[i].x, 20);
    EXPECT_LE(bounds[i].x + bounds[i].width, 322);
    EXPECT_GE(bounds[i].y, 40);
    EXPECT_LE(bounds[i].y + bounds[i].height, 72);
    EXPECT_GT(bounds[i].width, 0);
    if (i > 0)
      EXPECT_GT(bounds[i].x, bounds[i - 1].x);
  }
  // Two monospace characters in, so past the field's padding by about two
  // character widths.
  EXPECT_GT(bounds[0].x, 25 + bounds[0].width);

  // Committing replaces the composition rather than adding to it: "xyz" gives way to "XYZ", and
  // the caret stays after it at 5.
  browser_->GetHost()->ImeCommitText("XYZ", no_range, 0);
  EXPECT_EQ("abXYZ|5",
            WaitForValue("f.value + '|' + f.selectionStart", "abXYZ|5"));
  // compositionstart carries empty data. Each composition and the commit bring an update, and the
  // commit also ends the composition.
  EXPECT_EQ(
      "compositionstart:,compositionupdate:xyz,compositionupdate:XYZ,"
      "compositionend:XYZ",
      Evaluate(browser_, "log.join()"));
}

// The page is asked where a composition is drawn once it shows it, so an
// answer can come late; one for a composition already replaced must not
// arrive after the answer for its successor.
TEST_F(OffscreenImeDragTest, TheLastCompositionsPlaceIsTheOneThatStays) {
  Open("/ime_replaced.html", kFieldPage);
  FocusField("ab");
  const CefRange no_range(-1, -1);
  // Two compositions back to back: "pq" replaces "xyz", so the field holds "abpq" with the caret
  // after it at 2 + 2 = 4.
  browser_->GetHost()->ImeSetComposition("xyz", {}, no_range, CefRange(3, 3));
  browser_->GetHost()->ImeSetComposition("pq", {}, no_range, CefRange(2, 2));
  ASSERT_EQ("abpq|4",
            WaitForValue("f.value + '|' + f.selectionStart", "abpq|4"));
  ASSERT_NE("", client_->WaitFor("OnImeCompositionRangeChanged 2-4"));
  // Longer than the page waits for a composition to show.
  Sleep(1000);
  // A late answer for "xyz" would have left the range at 2-5 with three boxes.
  EXPECT_EQ(CefRange(2, 4), client_->range());
  EXPECT_EQ(2u, client_->bounds().size());
}

TEST_F(OffscreenImeDragTest, CancellingRemovesTheCompositionOnly) {
  Open("/ime_cancel.html", kFieldPage);
  FocusField("keep");
  const CefRange no_range(-1, -1);
  browser_->GetHost()->ImeSetComposition("tmp", {}, no_range, CefRange(3, 3));
  ASSERT_EQ("keeptmp", WaitForValue("f.value", "keeptmp"));
  // Only the uncommitted "tmp" goes. The typed "keep" stays, and the caret returns to its end at
  // 4.
  browser_->GetHost()->ImeCancelComposition();
  EXPECT_EQ("keep|4",
            WaitForValue("f.value + '|' + f.selectionStart", "keep|4"));
  EXPECT_NE(std::string::npos,
            Evaluate(browser_, "log.join()").find("compositionend"));
}

TEST_F(OffscreenImeDragTest, FinishingKeepsTheTextOnce) {
  Open("/ime_finish.html", kFieldPage);
  FocusField("");
  const CefRange no_range(-1, -1);
  browser_->GetHost()->ImeSetComposition("done", {}, no_range, CefRange(4, 4));
  ASSERT_EQ("done", WaitForValue("f.value", "done"));
  // false asks not to keep the selection. The composed text is committed as it stands.
  browser_->GetHost()->ImeFinishComposingText(false);
  // The page hears the composition end with the composed text.
  EXPECT_EQ("compositionend:done",
            WaitForValue("log[log.length - 1]", "compositionend:done"));
  // Finishing again has nothing left to finish: no second copy.
  browser_->GetHost()->ImeFinishComposingText(false);
  // Gives a second insert time to appear before the value is read.
  Sleep(300);
  EXPECT_EQ("done", Evaluate(browser_, "f.value"));
}

TEST_F(OffscreenImeDragTest, AClickEndsTheCompositionSoFinishingAddsNothing) {
  Open("/ime_click.html", kFieldPage);
  FocusField("");
  const CefRange no_range(-1, -1);
  browser_->GetHost()->ImeSetComposition("once", {}, no_range, CefRange(4, 4));
  ASSERT_EQ("once", WaitForValue("f.value", "once"));
  // (100, 55) lies within the field's vertical span of 40 to 72.
  Mouse(100, 55, true, true);  // in the field
  browser_->GetHost()->ImeFinishComposingText(false);
  Sleep(300);
  EXPECT_EQ("once", Evaluate(browser_, "f.value"));
}

TEST_F(OffscreenImeDragTest, ADeclinedPageDragEndsInThePage) {
  Open("/drag_declined.html", kDragPage);
  // The press lands on the link text, which starts at (10, 10). Five held moves of 10 pixels each
  // carry the mouse to (90, 80), far enough to start a drag.
  Mouse(40, 30, true, false);
  for (int i = 1; i <= 5; ++i)
    DragMouseTo(40 + i * 10, 30 + i * 10);
  ASSERT_NE("", client_->WaitFor("StartDragging"));
  // allowed:1: the page offers at least one drag operation for the link.
  EXPECT_TRUE(client_->Has(
      "StartDragging http://example.test/target Linked allowed:1"));
  // The client declined, so the engine ends the page's drag itself and the page hears dragend.
  EXPECT_EQ("dragstart,dragend",
            WaitForValue("log.join()", "dragstart,dragend"));
  // The page takes clicks again.
  Mouse(300, 250, true, true);
  EXPECT_EQ("dragstart,dragend,click",
            WaitForValue("log.join()", "dragstart,dragend,click"));
}

TEST_F(OffscreenImeDragTest, ATakenPageDragEndsWhenTheSystemDragEnds) {
  Open("/drag_taken.html", kDragPage);
  // Set before the press, so StartDragging keeps the drag and DragEnd ends it 100 ms later.
  client_->set_take_drags(true);
  Mouse(40, 30, true, false);
  for (int i = 1; i <= 5; ++i)
    DragMouseTo(40 + i * 10, 30 + i * 10);
  ASSERT_NE("", client_->WaitFor("StartDragging"));
  // Here dragend only comes after DragEnd reports that the system drag is over.
  EXPECT_EQ("dragstart,dragend",
            WaitForValue("log.join()", "dragstart,dragend"));
  // The click reaches the document listener only once the drag no longer holds the mouse.
  Mouse(300, 250, true, true);
  EXPECT_EQ("dragstart,dragend,click",
            WaitForValue("log.join()", "dragstart,dragend,click"));
}

TEST_F(OffscreenImeDragTest, TheDragCursorFollowsWhatThePageAccepts) {
  Open("/drag_cursor.html", kDragPage);
  // Data coming in from outside, carrying only fragment text, which the page reads as text/plain
  // on drop.
  CefRefPtr<CefDragData> data = CefDragData::Create();
  data->SetFragmentText("carried");
  CefMouseEvent event;
  event.x = 50;
  event.y = 150;  // over the zone, which takes links
  // All three operations are offered, so the cursor shows what the page picks: the zone sets
  // dropEffect to link.
  const auto all = static_cast<CefBrowserHost::DragOperationsMask>(
      DRAG_OPERATION_COPY | DRAG_OPERATION_LINK | DRAG_OPERATION_MOVE);
  browser_->GetHost()->DragTargetDragEnter(data, event, all);
  browser_->GetHost()->DragTargetDragOver(event, all);
  EXPECT_TRUE(client_->WaitForLine(
      "UpdateDragCursor " + std::to_string(DRAG_OPERATION_LINK), 10000));
  // (300, 150) is over the plain box, which has no dragover handler, so no operation is accepted.
  event.x = 300;  // over nothing that takes it
  browser_->GetHost()->DragTargetDragOver(event, all);
  EXPECT_TRUE(client_->WaitForLine(
      "UpdateDragCursor " + std::to_string(DRAG_OPERATION_NONE), 10000));
  event.x = 50;
  browser_->GetHost()->DragTargetDragOver(event, all);
  // The mouse moves back over the zone first, so the drop lands where it is taken and the zone's
  // drop handler logs the carried text.
  browser_->GetHost()->DragTargetDrop(event);
  EXPECT_EQ("drop:carried", WaitForValue("log.join()", "drop:carried"));
}

}  // namespace
}  // namespace enginetest
