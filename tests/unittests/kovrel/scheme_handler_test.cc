/*
 * Tests the handler for the custom content scheme. The Serve helper drives it through the same
 * Open, GetResponseHeaders and Read sequence the framework uses and collects what comes back.
 * Stored pages, libraries and PNG pictures are matched by a name found in the URL. Data scripts
 * are generated from a temporary folder that ChosenFolder installs as selected_folder for one
 * test's lifetime. Further tests cover a Cancel that comes before Open, the initiator check that
 * keeps data scripts to the scheme's own pages, chunked reads, one handler per request from the
 * factory, and the scheme registration options.
 */
#include "tests/kovrel/browser/scheme_handler.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_response.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/common/scheme_registration.h"

namespace client {
namespace scheme_handler {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Everything one Serve call observed. When Open fails, Serve returns before asking for headers, so
// every later field keeps its default: length -1, status 0 and empty strings.
struct Served {
  bool opened = false;
  bool handle_request = false;
  std::string body;
  std::string mime_type;
  int status = 0;
  int64 length = -1;
  std::string status_text;
  std::string charset;
  std::string redirect;
};

// Drives one handler the way the framework does: Open, headers, then Read
// until it reports the end.
Served Serve(const std::string& url, const std::string& initiator = "") {
  // A fresh request and handler for each call, so no read position or state carries over from an
  // earlier serve.
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetInitiator(initiator);
  CefRefPtr<ContentSchemeHandler> handler = new ContentSchemeHandler();

  Served served;
  // Open reports through handle_request whether the handler dealt with the request itself. A false
  // return stops here, so a refused request never reaches GetResponseHeaders or Read.
  served.opened = handler->Open(request, served.handle_request, nullptr);
  if (!served.opened)
    return served;

  CefRefPtr<CefResponse> response = CefResponse::Create();
  CefString redirect;
  // length receives the byte count the handler promises; the tests compare it with the body that
  // Read actually produced.
  handler->GetResponseHeaders(response, served.length, redirect);
  served.status = response->GetStatus();
  served.mime_type = response->GetMimeType().ToString();
  served.status_text = response->GetStatusText().ToString();
  served.charset = response->GetCharset().ToString();
  served.redirect = redirect.ToString();

  // A body larger than 4096 bytes comes back over several Read calls and is appended in order.
  char buffer[4096];
  int bytes_read = 0;
  // A true return with zero bytes would loop without progress, hence the per-chunk check; the
  // final false must leave bytes_read at zero.
  while (handler->Read(buffer, sizeof(buffer), bytes_read, nullptr)) {
    EXPECT_GT(bytes_read, 0);
    served.body.append(buffer, bytes_read);
  }
  EXPECT_EQ(0, bytes_read);
  return served;
}

// The IHDR fields that the picture tests check. They stay all zero when the body is not a PNG with
// IHDR as its first chunk.
struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;  // 2: RGB, 6: RGBA.
};

// Each char is cast through uint8_t, so bytes above 0x7F do not sign-extend into the upper bits.
// The caller must make sure that at+3 is within the string.
uint32_t BigEndian32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) |
         (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

PngHeader ReadPngHeader(const std::string& body) {
  PngHeader header;
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // 26 bytes cover the 8-byte signature, the 4-byte chunk length, the IHDR type at 12, width at
  // 16, height at 20, and bit depth and colour type at 24 and 25. A shorter or mismatching body
  // returns the zeroed header.
  if (body.size() < 26 || body.compare(0, 8, kSignature, 8) != 0 ||
      body.compare(12, 4, "IHDR") != 0) {
    return header;
  }
  header.width = BigEndian32(body, 16);
  header.height = BigEndian32(body, 20);
  header.bit_depth = uint8_t(body[24]);
  header.color_type = uint8_t(body[25]);
  return header;
}

// A folder with one file, so that the data scripts have something to list.
class ChosenFolder {
 public:
  // The folder name carries the process id, so separate test processes do not share it. The
  // constructor writes one ten-byte report.txt, then saves and replaces the global selected_folder
  // that the data scripts list.
  ChosenFolder() {
    char temp[MAX_PATH];
    // GetTempPathA returns a path ending in a backslash, so the name can be appended directly.
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "kovrel_scheme_test_" +
              std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
    file_ = folder_ + "\\report.txt";
    HANDLE h = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, "0123456789", 10, &written, nullptr);
    CloseHandle(h);
    // Keeping the previous value lets the destructor restore it, so later tests see the folder
    // they had before.
    previous_ = selected_folder;
    selected_folder = folder_;
  }
  // selected_folder is restored first. The file must be deleted before RemoveDirectoryA, which
  // removes only empty directories.
  ~ChosenFolder() {
    selected_folder = previous_;
    DeleteFileA(file_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

 private:
  std::string folder_;
  std::string file_;
  std::string previous_;
};

TEST(ContentSchemeHandlerTest, StoredResourcesAreServedWhole) {
  // title is checked only for pages and size only for libraries; a null title or a zero size skips
  // that check.
  struct Case {
    const char* url;
    const char* mime_type;
    const char* title;  // Pages only.
    size_t size;        // Libraries only.
  } cases[] = {
      {"kovrel://index.html/", "text/html",
       "<title>Kovrel (Version 1.0)</title>", 0},
      {"kovrel://treesize.html/", "text/html",
       "<title>Kovrel - Tree Size</title>", 0},
      {"kovrel://fileexplorer.html/", "text/html",
       "<title>Kovrel - File Explorer</title>", 0},
      {"kovrel://fileextension.html/", "text/html",
       "<title>Kovrel - File Extension Stats</title>", 0},
      // Any part of the URL may carry the name.
      {"kovrel://anything/index.html", "text/html",
       "<title>Kovrel (Version 1.0)</title>", 0},
      {"kovrel://d3.v3.min.js/", "text/html", nullptr, 151725},
      {"kovrel://jquery.3.4.1.min.js/", "text/html", nullptr, 88145},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Served served = Serve(c.url);
    ASSERT_TRUE(served.opened);
    EXPECT_TRUE(served.handle_request);
    // The table expects text/html for every entry, the scripts included.
    EXPECT_EQ(c.mime_type, served.mime_type);
    EXPECT_EQ(200, served.status);
    // The header length must equal the bytes Read produced, so the framework neither truncates the
    // body nor waits for more.
    EXPECT_EQ(static_cast<int64>(served.body.size()), served.length);
    if (c.title)
      EXPECT_THAT(served.body, HasSubstr(c.title));
    // An exact byte count shows the library came out whole, across many 4096-byte reads.
    if (c.size)
      EXPECT_EQ(c.size, served.body.size());
  }
}

TEST(ContentSchemeHandlerTest, PicturesAreToldApartByTheirLeadingSlash) {
  struct Case {
    const char* url;
    uint32_t width;
    uint32_t height;
    int color_type;
  } cases[] = {
      {"kovrel://logo.png/", 256, 256, 2},
      {"kovrel://logo2x.png/", 512, 512, 2},
      // Contains "logo.png", but not "/logo.png".
      {"kovrel://mainlogo.png/", 160, 70, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Served served = Serve(c.url);
    ASSERT_TRUE(served.opened);
    EXPECT_EQ("image/png", served.mime_type);
    // Width, height and colour type read from IHDR tell the three pictures apart even though all
    // of them are served as image/png.
    PngHeader png = ReadPngHeader(served.body);
    EXPECT_EQ(c.width, png.width);
    EXPECT_EQ(c.height, png.height);
    EXPECT_EQ(8, png.bit_depth);
    EXPECT_EQ(c.color_type, png.color_type);
  }
}

// The handler fills in only the MIME type, status and length; status text, charset and redirect
// must stay empty.
TEST(ContentSchemeHandlerTest, OnlyTypeStatusAndLengthAreReported) {
  Served served = Serve("kovrel://index.html/");
  ASSERT_TRUE(served.opened);
  EXPECT_EQ("", served.status_text);
  EXPECT_EQ("", served.charset);
  EXPECT_EQ("", served.redirect);
}

TEST(ContentSchemeHandlerTest, UnknownUrlsAreCancelled) {
  // Unknown page names, a known name with another extension, data1.js (unlike data0.js and
  // data18.js used below) and a bare scheme with no host are all refused.
  for (const char* url : {"kovrel://other.html/", "kovrel://logo.jpg/",
                          "kovrel://data1.js/", "kovrel://"}) {
    SCOPED_TRACE(url);
    Served served = Serve(url);
    EXPECT_FALSE(served.opened);
    // Handled with a false answer: the request is cancelled, not passed on.
    EXPECT_TRUE(served.handle_request);
  }
}

TEST(ContentSchemeHandlerTest, DataScriptsAreGeneratedFromTheChosenFolder) {
  // Must outlive every Serve call in this test, so the folder and selected_folder stay in place.
  ChosenFolder folder;
  struct Case {
    const char* url;
    const char* marker;
  } cases[] = {
      {"kovrel://data18.js/", "\"name\": \"report.txt\""},
      // The script names are tested before the pages.
      {"kovrel://treesize.html/?x=data18.js", "\"name\": \"report.txt\""},
      {"kovrel://data0.js/", "var _data =\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Served served = Serve(c.url);
    ASSERT_TRUE(served.opened);
    EXPECT_EQ("text/html", served.mime_type);
    EXPECT_EQ(200, served.status);
    // Every generated script begins with the zero _error line, whatever the folder holds.
    EXPECT_THAT(served.body, StartsWith("var _error = 0;\n"));
    // data18.js lists entries with their names, while data0.js is recognised by the start of its
    // _data assignment.
    EXPECT_THAT(served.body, HasSubstr(c.marker));
    EXPECT_EQ(static_cast<int64>(served.body.size()), served.length);
  }
}

// Cancel comes from the framework's thread while, or before, Open walks; the
// walk must then open no further folder. Cancelled first, it opens none.
TEST(ContentSchemeHandlerTest, CancelledHandlerStopsItsWalk) {
  ChosenFolder folder;
  for (const char* url : {"kovrel://data18.js/", "kovrel://data0.js/"}) {
    SCOPED_TRACE(url);
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    CefRefPtr<ContentSchemeHandler> handler = new ContentSchemeHandler();
    // With Cancel before Open, the walk must open no folder. The body may still hold the script's
    // framing, but neither the file name nor its quoted extension.
    handler->Cancel();
    bool handle_request = false;
    handler->Open(request, handle_request, nullptr);
    CefRefPtr<CefResponse> response = CefResponse::Create();
    int64 length = -1;
    CefString redirect;
    handler->GetResponseHeaders(response, length, redirect);
    // The buffer is sized from the reported length and filled by one Read. When length is zero
    // nothing is read, and the empty body passes the checks.
    std::string body(static_cast<size_t>(length), '\0');
    int bytes_read = 0;
    if (length > 0)
      handler->Read(&body[0], static_cast<int>(length), bytes_read, nullptr);
    EXPECT_THAT(body, Not(HasSubstr("report")));
    EXPECT_THAT(body, Not(HasSubstr("\"txt\"")));
    // The same request, not cancelled, does find the file.
    EXPECT_THAT(Serve(url).body, HasSubstr("txt"));
  }
}

TEST(ContentSchemeHandlerTest, DataScriptsOnlyGoToOurOwnPages) {
  ChosenFolder folder;
  std::vector<std::string> warnings;
  // Captures warning-level messages, so each refused request can be checked for exactly one
  // warning that names both the URL and the initiator.
  cef_logging::SetLogSinkForTesting(
      [&warnings](int severity, const char*, int, const std::string& message) {
        if (severity == cef_logging::LOG_WARNING)
          warnings.push_back(message);
      });

  struct Case {
    const char* initiator;
    bool served;
  } cases[] = {
      {"", true},  // The browser itself, e.g. an address typed by the user.
      {"kovrel://treesize.html/", true},
      {"KOVREL://FileExtension.html/", true},
      {"https://example.com/page.html", false},
      {"http://kovrel.test/treesize.html/", false},
      {"kovrelx://treesize.html/", false},
      {"file:///C:/kovrel://", false},
      {"kovrel:", false},
  };
  for (const Case& c : cases) {
    for (const char* url : {"kovrel://data18.js/", "kovrel://data0.js/"}) {
      SCOPED_TRACE(std::string(url) + " from '" + c.initiator + "'");
      // Cleared for each request, so the count of one warning is per serve and does not
      // accumulate.
      warnings.clear();
      Served served = Serve(url, c.initiator);
      EXPECT_EQ(c.served, served.opened);
      // Both outcomes set handle_request: a refused data script is cancelled, not handed on.
      EXPECT_TRUE(served.handle_request);
      if (c.served) {
        EXPECT_THAT(served.body, StartsWith("var _error = 0;"));
        EXPECT_TRUE(warnings.empty());
      } else {
        ASSERT_EQ(1u, warnings.size());
        EXPECT_THAT(warnings[0], HasSubstr(url));
        EXPECT_THAT(warnings[0], HasSubstr(c.initiator));
      }
    }
  }
  // The sink captures a local vector by reference, so it is removed before that vector goes out of
  // scope.
  cef_logging::SetLogSinkForTesting(nullptr);

  // Pages, libraries and pictures hold nothing private.
  Served page = Serve("kovrel://index.html/", "https://example.com/");
  // A stored page is served even to a foreign initiator; the initiator check applies to data
  // scripts only.
  EXPECT_TRUE(page.opened);
}

TEST(ContentSchemeHandlerTest, ReadHandsOutTheRestThenReportsTheEnd) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("kovrel://index.html/");
  CefRefPtr<ContentSchemeHandler> handler = new ContentSchemeHandler();
  bool handle_request = false;
  // This handler is opened before the reference body is fetched with a second handler, so the two
  // run independently.
  ASSERT_TRUE(handler->Open(request, handle_request, nullptr));
  const std::string whole = Serve("kovrel://index.html/").body;
  ASSERT_GT(whole.size(), 100u);

  // Small reads first, then one far larger than what is left.
  std::string body;
  // Twice the body size and filled with 0x7f, so the large read can return only what remains and
  // cannot fill the buffer.
  std::vector<char> buffer(whole.size() * 2, '\x7f');
  int bytes_read = -1;
  // Seven bytes first. The next read, asking for the whole buffer, must return exactly
  // whole.size() - 7, which shows Read keeps its offset and stops at what is left.
  ASSERT_TRUE(handler->Read(buffer.data(), 7, bytes_read, nullptr));
  EXPECT_EQ(7, bytes_read);
  body.append(buffer.data(), bytes_read);
  ASSERT_TRUE(handler->Read(buffer.data(), static_cast<int>(buffer.size()),
                            bytes_read, nullptr));
  EXPECT_EQ(static_cast<int>(whole.size() - 7), bytes_read);
  body.append(buffer.data(), bytes_read);
  EXPECT_EQ(whole, body);

  // Reset to -1, so the check below proves that the end-of-data read sets bytes_read to 0 itself.
  bytes_read = -1;
  EXPECT_FALSE(handler->Read(buffer.data(), static_cast<int>(buffer.size()),
                             bytes_read, nullptr));
  EXPECT_EQ(0, bytes_read);
}

TEST(ContentSchemeHandlerTest, FactoryGivesEveryRequestItsOwnHandler) {
  CefRefPtr<ContentSchemeHandlerFactory> factory =
      new ContentSchemeHandlerFactory();
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("kovrel://index.html/");
  // Called with no browser or frame; the factory still returns a handler for the request.
  CefRefPtr<CefResourceHandler> first =
      factory->Create(nullptr, nullptr, "kovrel", request);
  CefRefPtr<CefResourceHandler> second =
      factory->Create(nullptr, nullptr, "kovrel", request);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first.get(), second.get());

  // Reading one does not move the other.
  bool handle_request = false;
  ASSERT_TRUE(first->Open(request, handle_request, nullptr));
  ASSERT_TRUE(second->Open(request, handle_request, nullptr));
  char a[16], b[16];
  int read_a = 0, read_b = 0;
  // Two reads move first 32 bytes in, while one read on second returns its opening 16 bytes. If
  // the handlers shared a position, b would hold bytes 32 to 47 instead of the doctype.
  ASSERT_TRUE(first->Read(a, sizeof(a), read_a, nullptr));
  ASSERT_TRUE(first->Read(a, sizeof(a), read_a, nullptr));
  ASSERT_TRUE(second->Read(b, sizeof(b), read_b, nullptr));
  EXPECT_EQ(0, std::memcmp(b, "<!DOCTYPE html>", 15));
  // a holds bytes 16 to 31, which differ from the page's first 16.
  EXPECT_NE(0, std::memcmp(a, b, sizeof(a)));
}

// Records each scheme name and its options in call order, and returns true so registration carries
// on.
class RecordingRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    names.push_back(scheme_name.ToString());
    this->options.push_back(options);
    return true;
  }
  std::vector<std::string> names;
  std::vector<int> options;
};

TEST(SchemeRegistrationTest, ContentSchemeIsStandardWithCors) {
  RecordingRegistrar registrar;
  RegisterCustomSchemes(&registrar);
  // Exactly one scheme is registered.
  ASSERT_EQ(1u, registrar.names.size());
  EXPECT_EQ("kovrel", registrar.names[0]);
  // Standard, so hosts arrive lower-cased; CORS, so pages may fetch it.
  EXPECT_EQ(CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED,
            registrar.options[0]);
  // The literal pins the numeric value of the two flags combined above.
  EXPECT_EQ(17, registrar.options[0]);
}

}  // namespace
}  // namespace scheme_handler
}  // namespace client
