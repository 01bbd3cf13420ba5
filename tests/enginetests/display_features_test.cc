// What a page shows of itself beyond title and address: images downloaded
// for the application, its icon links, fullscreen, zoom and the size of a
// browser that sizes itself to its content.

#include <windows.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "devtools/base64.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"
#include "include/cef_download_image_callback.h"
#include "include/cef_image.h"
#include "include/cef_task.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Image bytes made by ImageMagick on the host.
std::string MakeImage(const std::string& convert_arguments) {
  std::string bytes;
  devtools::Base64Decode(
      Trimmed(
          RunOnHost("convert " + convert_arguments + " | base64 -w0", 20000)),
      &bytes);
  return bytes;
}

// Writes favicon, fullscreen and auto-resize notifications as lines in the log, for the tests to
// wait on.
class DisplayClient : public RecordingClient {
 public:
  void OnFaviconURLChange(CefRefPtr<CefBrowser> browser,
                          const std::vector<CefString>& icon_urls) override {
    // The URLs are joined with spaces in the order the framework reports them, for example
    // "OnFaviconURLChange <a.png> <b.ico>".
    std::string line = "OnFaviconURLChange";
    for (const CefString& url : icon_urls)
      line += " " + url.ToString();
    Record(line);
  }
  void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser,
                              bool fullscreen) override {
    Record(std::string("OnFullscreenModeChange ") +
           (fullscreen ? "on" : "off"));
  }
  bool OnAutoResize(CefRefPtr<CefBrowser> browser,
                    const CefSize& new_size) override {
    Record("OnAutoResize " + std::to_string(new_size.width) + "x" +
           std::to_string(new_size.height));
    return true;
  }
};

// Waits for one DownloadImage answer.
class ImageWaiter : public CefDownloadImageCallback {
 public:
  // Stores the answer under the lock, notes whether it arrived on the UI thread, and sets done_
  // last before waking Wait.
  void OnDownloadImageFinished(const CefString& image_url,
                               int http_status_code,
                               CefRefPtr<CefImage> image) override {
    std::lock_guard<std::mutex> lock(mutex_);
    url_ = image_url.ToString();
    status_ = http_status_code;
    image_ = image;
    on_ui_ = CefCurrentlyOn(TID_UI);
    done_ = true;
    changed_.notify_all();
  }
  // Waits up to 20 s. The predicate covers an answer that came before Wait was called, as well as
  // spurious wakeups. Returns false on timeout.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [this] { return done_; });
  }

  // The test reads these fields without the lock, and only after Wait has returned true, by which
  // time they are no longer written.
  std::string url_;
  int status_ = -1;
  CefRefPtr<CefImage> image_;
  bool on_ui_ = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(ImageWaiter);
};

// The colour of the middle pixel as "rrggbb".
std::string MiddleColour(CefRefPtr<CefImage> image) {
  int w = 0, h = 0;
  CefRefPtr<CefBinaryValue> pixels = image->GetAsBitmap(
      1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, w, h);
  if (!pixels || w <= 0 || h <= 0)
    return "<none>";
  std::string bytes(pixels->GetSize(), '\0');
  pixels->GetData(&bytes[0], bytes.size(), 0);
  // Each pixel is 4 bytes, row by row. For a 64x32 image this gives (16 * 64 + 32) * 4 = 4224.
  size_t at = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
  char text[8];
  // Only red, green and blue are printed; alpha is ignored. Six hex digits plus the null fit in
  // text[8].
  snprintf(text, sizeof(text), "%02x%02x%02x",
           static_cast<unsigned char>(bytes[at]),
           static_cast<unsigned char>(bytes[at + 1]),
           static_cast<unsigned char>(bytes[at + 2]));
  return text;
}

class DisplayFeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    // The server answers on its own thread while tests add files, so lookups take files_mutex_. An
    // unknown path gets a 404 with the body "missing".
    server_ =
        std::make_unique<LoopbackHttpServer>([this](const HttpRequest& r) {
          std::lock_guard<std::mutex> lock(files_mutex_);
          HttpResponse response;
          auto it = files_.find(r.path);
          if (it == files_.end()) {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "missing";
            return response;
          }
          response.headers = {{"Content-Type", it->second.first}};
          response.body = it->second.second;
          return response;
        });
    ASSERT_TRUE(server_->Start());
    client_ = new DisplayClient();
  }
  void TearDown() override {
    CloseTestBrowser(client_);
    server_->Stop();
  }
  // Replaces any earlier type and body kept for the same path.
  void Serve(const std::string& path,
             const std::string& type,
             const std::string& body) {
    std::lock_guard<std::mutex> lock(files_mutex_);
    files_[path] = {type, body};
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  std::mutex files_mutex_;
  std::map<std::string, std::pair<std::string, std::string>> files_;
  CefRefPtr<DisplayClient> client_;
};

TEST_F(DisplayFeaturesTest, DownloadImageFetchesDecodesAndFitsTheImage) {
  Serve("/page.html", "text/html", "<html><body>images</body></html>");
  Serve("/red.png", "image/png", MakeImage("-size 64x32 xc:'#ff0000' png:-"));
  Serve("/icons.ico", "image/x-icon",
        MakeImage("-size 48x48 xc:'#00ff00' \\( -size 16x16 xc:'#0000ff' \\) "
                  "ico:-"));
  Serve("/not-an-image.png", "image/png", "<html>surprise</html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/page.html"));
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));

  // A max_size of 0 keeps the native size. A max_size of 16 shrinks the 64x32 image to 16x8,
  // keeping its proportions, while 100 does not enlarge it. The ICO holds a 48x48 green frame and
  // a 16x16 blue one, and favicon with 16 picks the small one. A 404, or bytes that are not an
  // image, give no image.
  const struct {
    std::string url;
    bool favicon;
    uint32 max_size;
    int status;
    const char* size;  // null: no image
    const char* colour;
  } kCases[] = {
      {server_->Url("/red.png"), false, 0, 200, "64x32", "ff0000"},
      {server_->Url("/red.png"), false, 16, 200, "16x8", "ff0000"},
      {server_->Url("/red.png"), false, 100, 200, "64x32", "ff0000"},
      {server_->Url("/icons.ico"), true, 16, 200, "16x16", "0000ff"},
      {server_->Url("/icons.ico"), true, 0, 200, "48x48", "00ff00"},
      {server_->Url("/icons.ico"), false, 0, 200, "48x48", "00ff00"},
      {server_->Url("/missing.png"), false, 0, 404, nullptr, nullptr},
      {server_->Url("/not-an-image.png"), false, 0, 200, nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url + (c.favicon ? " favicon " : " ") +
                 std::to_string(c.max_size));
    CefRefPtr<ImageWaiter> waiter = new ImageWaiter();
    // The fourth argument, false, asks for no cache bypass. The next test passes true.
    browser->GetHost()->DownloadImage(c.url, c.favicon, c.max_size, false,
                                      waiter);
    ASSERT_TRUE(waiter->Wait());
    EXPECT_TRUE(waiter->on_ui_);
    EXPECT_EQ(c.url, waiter->url_);
    EXPECT_EQ(c.status, waiter->status_);
    if (!c.size) {
      EXPECT_FALSE(waiter->image_);
      continue;
    }
    ASSERT_TRUE(waiter->image_);
    EXPECT_EQ(c.size, std::to_string(waiter->image_->GetWidth()) + "x" +
                          std::to_string(waiter->image_->GetHeight()));
    EXPECT_EQ(c.colour, MiddleColour(waiter->image_));
  }
}

TEST_F(DisplayFeaturesTest, DownloadImageReachesImagesThePageMayNotRead) {
  // The page's origin (another port) differs from the image's, which
  // sends no CORS headers: the page itself could not read it.
  Serve("/red.png", "image/png", MakeImage("-size 8x8 xc:'#ff0000' png:-"));
  // The second server answers every path with the same HTML and runs on a different port, which
  // gives the page a different origin.
  LoopbackHttpServer other([](const HttpRequest&) {
    HttpResponse response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<html><body>other origin</body></html>";
    return response;
  });
  ASSERT_TRUE(other.Start());
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, other.Url("/plain.html"));
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  browser->GetMainFrame()->ExecuteJavaScript(
      "fetch('" + server_->Url("/red.png") +
          "').then(() => console.log('page-read:read'),"
          " () => console.log('page-read:blocked'))",
      "", 0);
  // The page's own fetch fails because the image server sends no CORS headers. DownloadImage then
  // shows that the host can still fetch the same URL.
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 page-read:blocked"));
  CefRefPtr<ImageWaiter> waiter = new ImageWaiter();
  browser->GetHost()->DownloadImage(server_->Url("/red.png"), false, 0, true,
                                    waiter);
  ASSERT_TRUE(waiter->Wait());
  EXPECT_EQ(200, waiter->status_);
  ASSERT_TRUE(waiter->image_);
  EXPECT_EQ(8u, waiter->image_->GetWidth());

  // A server that is not there: no status, no image.
  CefRefPtr<ImageWaiter> gone = new ImageWaiter();
  browser->GetHost()->DownloadImage("http://127.0.0.1:9/none.png", false, 0,
                                    false, gone);
  ASSERT_TRUE(gone->Wait());
  // Status 0 means no HTTP response was received at all.
  EXPECT_EQ(0, gone->status_);
  EXPECT_FALSE(gone->image_);
  // The browser may hold connections to the page's server open; it goes
  // first.
  CloseTestBrowser(client_);
}

TEST_F(DisplayFeaturesTest, IconLinksAreReportedAfterLoadAndWhenTheyChange) {
  // The stylesheet link is not reported. a.png is resolved against the page's URL, and the icons
  // appear in document order.
  Serve("/icons.html", "text/html",
        "<html><head><link rel=stylesheet href=s.css>"
        "<link rel=icon href=a.png>"
        "<link rel='shortcut icon' href='/b.ico'></head>"
        "<body>icons</body></html>");
  Serve("/none.html", "text/html", "<html><body>no icons</body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/icons.html"));
  ASSERT_TRUE(browser);
  EXPECT_EQ("OnFaviconURLChange " + server_->Url("/a.png") + " " +
                server_->Url("/b.ico"),
            client_->WaitFor("OnFaviconURLChange"));
  // Changing an icon's href leads to a new report, with c.png in a.png's place.
  browser->GetMainFrame()->ExecuteJavaScript(
      "document.querySelector('link[rel=icon]').href = 'c.png'", "", 0);
  EXPECT_NE("",
            client_->WaitFor("OnFaviconURLChange " + server_->Url("/c.png") +
                             " " + server_->Url("/b.ico")));
  // A page without icon links has its site's default icon.
  browser->GetMainFrame()->LoadURL(server_->Url("/none.html"));
  EXPECT_NE("", client_->WaitFor("OnFaviconURLChange " +
                                 server_->Url("/favicon.ico")));
}

TEST_F(DisplayFeaturesTest, FullscreenRequestsReachTheDisplayHandler) {
  Serve("/full.html", "text/html",
        "<html><body style='margin:0'><button id=b style='width:100px;"
        "height:40px' onclick='document.body.requestFullscreen()'>full"
        "</button></body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/full.html"));
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  // Fullscreen needs a user's click.
  CefMouseEvent event;
  event.x = 20;
  event.y = 20;
  browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, false, 1);
  browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, true, 1);
  EXPECT_NE("", client_->WaitFor("OnFullscreenModeChange on"));
  EXPECT_EQ("BODY", Evaluate(browser, "document.fullscreenElement.tagName"));
  browser->GetMainFrame()->ExecuteJavaScript("document.exitFullscreen()", "",
                                             0);
  EXPECT_NE("", client_->WaitFor("OnFullscreenModeChange off"));
  EXPECT_EQ("null", Evaluate(browser, "document.fullscreenElement"));
}

TEST_F(DisplayFeaturesTest, ZoomLaysThePageOutLargerLikeBrowserZoom) {
  Serve("/zoom.html", "text/html", "<html><body>zoom</body></html>");
  CefWindowInfo info;
  info.SetAsWindowless(nullptr);
  info.width = 600;
  info.height = 480;
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/zoom.html"), &info);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  EXPECT_EQ("600x480 1", Evaluate(browser,
                                  "innerWidth + 'x' + innerHeight + "
                                  "' ' + devicePixelRatio"));
  // Zoom level 1.0 scales by 1.2, so the 600x480 view lays out as 600 / 1.2 = 500 by 480 / 1.2 =
  // 400 CSS pixels, with devicePixelRatio 1.2.
  browser->GetHost()->SetZoomLevel(1.0);
  EXPECT_DOUBLE_EQ(1.0, browser->GetHost()->GetZoomLevel());
  std::string zoomed;
  // Polls up to 50 times at 100 ms, since the zoom reaches the page later than SetZoomLevel
  // returns.
  for (int i = 0; i < 50 && zoomed != "500x400 1.2"; ++i) {
    Sleep(100);
    zoomed = Evaluate(browser,
                      "innerWidth + 'x' + innerHeight + ' ' + "
                      "devicePixelRatio.toFixed(1)");
  }
  EXPECT_EQ("500x400 1.2", zoomed);
  // The narrower layout is what media queries see.
  EXPECT_EQ("true", Evaluate(browser,
                             "matchMedia('(max-width: 500px)')"
                             ".matches"));
  // Level 0 returns to the unzoomed 600x480 layout.
  browser->GetHost()->SetZoomLevel(0);
  std::string normal;
  for (int i = 0; i < 50 && normal != "600x480 1"; ++i) {
    Sleep(100);
    normal = Evaluate(browser,
                      "innerWidth + 'x' + innerHeight + ' ' + "
                      "devicePixelRatio");
  }
  EXPECT_EQ("600x480 1", normal);
}

TEST_F(DisplayFeaturesTest, AutoResizeReportsThePreferredSizeWithinLimits) {
  Serve("/grow.html", "text/html",
        "<html><body style='margin:0'><div id=box style='width:150px;"
        "height:50px'></div></body></html>");
  CefWindowInfo info;
  info.SetAsWindowless(nullptr);
  info.width = 200;
  info.height = 100;
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/grow.html"), &info);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  // Reported sizes stay within 20x20 and 1000x600. For example, the 3000x3000 box is reported as
  // 1000x600.
  browser->GetHost()->SetAutoResizeEnabled(true, CefSize(20, 20),
                                           CefSize(1000, 600));
  EXPECT_NE("", client_->WaitFor("OnAutoResize 200x100"));
  browser->GetMainFrame()->ExecuteJavaScript(
      "box.style.width = '500px'; box.style.height = '300px'", "", 0);
  EXPECT_NE("", client_->WaitFor("OnAutoResize 500x300"));
  browser->GetMainFrame()->ExecuteJavaScript(
      "box.style.width = '3000px'; box.style.height = '3000px'", "", 0);
  EXPECT_NE("", client_->WaitFor("OnAutoResize 1000x600"));
  // Turned off, the page's changes are no longer reported.
  browser->GetHost()->SetAutoResizeEnabled(false, CefSize(), CefSize());
  browser->GetMainFrame()->ExecuteJavaScript(
      "box.style.width = '700px'; box.style.height = '350px'", "", 0);
  // Reading offsetHeight shows that the new size has been laid out. The 300 ms sleep then gives
  // any resize report time to arrive before checking that none did.
  EXPECT_EQ("350", Evaluate(browser, "box.offsetHeight"));
  Sleep(300);
  EXPECT_FALSE(client_->Has("OnAutoResize 700x350"));
}

}  // namespace
}  // namespace enginetest
