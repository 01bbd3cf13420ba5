/*
 * Drives the client handler's framework callbacks directly on a StdClientHandler and checks three
 * things: the events it sends to a RecordingDelegate, the calls it makes on the fake browsers and
 * frames, and its return values. Each handler is built from a switch string and a startup URL. The
 * fixture owns the fake main message loop and the delegate, so every handler a test makes shares
 * them. The tests cover the message-router lifetime, how notifications reach the main thread, load
 * errors, reloading after a renderer crash, focus under --no-activate, offline emulation, quota,
 * drags, keys, credentials, certificates and the sizing of extension browsers.
 */
#include "tests/kovrel/browser/client_handler.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_auth_callback.h"
#include "include/cef_drag_data.h"
#include "include/cef_parser.h"
#include "include/cef_process_message.h"
#include "include/cef_request_callback.h"
#include "include/cef_x509_certificate.h"
#include "tests/kovrel/browser/client_handler_pages.h"
#include "tests/kovrel/browser/client_handler_std.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::FakeFrame;
using fakes::FakeMainMessageLoop;

// Records every notification, in order.
class RecordingDelegate : public ClientHandler::Delegate {
 public:
  // Each entry encodes the callback and its arguments, so a test can compare the order and the
  // values in one vector comparison.
  std::vector<std::string> events;

  // The browser id is part of the entry, so the interleaving of several browsers can be seen.
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override {
    events.push_back("created " + std::to_string(browser->GetIdentifier()));
  }
  void OnBrowserClosing(CefRefPtr<CefBrowser> browser) override {
    events.push_back("closing " + std::to_string(browser->GetIdentifier()));
  }
  void OnBrowserClosed(CefRefPtr<CefBrowser> browser) override {
    events.push_back("closed " + std::to_string(browser->GetIdentifier()));
  }
  void OnSetAddress(const std::string& url) override {
    events.push_back("address " + url);
  }
  void OnSetTitle(const std::string& title) override {
    events.push_back("title " + title);
  }
  void OnSetFavicon(CefRefPtr<CefImage> image) override {
    events.push_back("favicon");
  }
  void OnSetFullscreen(bool fullscreen) override {
    events.push_back(std::string("fullscreen ") + (fullscreen ? "1" : "0"));
  }
  void OnAutoResize(const CefSize& size) override {
    events.push_back("resize " + std::to_string(size.width) + "x" +
                     std::to_string(size.height));
  }
  // Writes the three flags as digits. Loading false, back true and forward false give "loading
  // 010".
  void OnSetLoadingState(bool loading, bool back, bool forward) override {
    events.push_back(std::string("loading ") + (loading ? "1" : "0") +
                     (back ? "1" : "0") + (forward ? "1" : "0"));
  }
  void OnSetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) override {
    events.push_back("regions " + std::to_string(regions.size()));
  }
  void OnTakeFocus(bool next) override {
    events.push_back(std::string("focus ") + (next ? "1" : "0"));
  }
  void OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) override {
    events.push_back("menu");
  }
};

// The switches follow a dummy program name, because the first token of the string is taken as the
// program.
CefRefPtr<CefCommandLine> Switches(const std::string& switches) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString("Kovrel.exe " + switches);
  return command_line;
}

class ClientHandlerTest : public testing::Test {
 protected:
  // Uses the default startup URL unless a test passes its own. The handler keeps a pointer to the
  // fixture's delegate_, so every handler in a test reports to the same event list.
  CefRefPtr<ClientHandler> MakeHandler(
      const std::string& switches = "",
      const std::string& startup_url = "kovrel://index.html") {
    return new StdClientHandler(&delegate_, startup_url, Switches(switches));
  }

  // What the renderer sends for window.cefQuery.
  static CefRefPtr<CefProcessMessage> Query(const std::string& request) {
    // Slot 2 carries the request text that the handler matches on, for example
    // "Kovrel.ParseFiles".
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create("cefQueryMsg");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(0, 1);
    args->SetInt(1, 1);
    args->SetString(2, request);
    args->SetBool(3, false);
    return message;
  }

  // Always sends from the browser's main frame, marked as coming from the renderer. The result is
  // whether the handler took the message.
  static bool SendQuery(CefRefPtr<ClientHandler> handler,
                        CefRefPtr<FakeBrowser> browser,
                        const std::string& request) {
    return handler->OnProcessMessageReceived(
        browser.get(), browser->main_frame.get(), PID_RENDERER, Query(request));
  }

  // on_main_thread decides whether the handler's notifications run at once or wait in the queue
  // until RunPending.
  FakeMainMessageLoop loop_;
  RecordingDelegate delegate_;
};

// The router exists only while at least one browser is alive. Before the first OnAfterCreated the
// handler declines the query and returns false.
TEST_F(ClientHandlerTest, RouterLivesFromFirstBrowserToLastClose) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> page = new FakeBrowser(1, "kovrel://index.html");
  CefRefPtr<FakeBrowser> popup = new FakeBrowser(2, "kovrel://index.html");
  EXPECT_FALSE(handler->has_message_router());
  EXPECT_FALSE(SendQuery(handler, page, "Kovrel.ParseFiles"));

  handler->OnAfterCreated(page.get());
  handler->OnAfterCreated(popup.get());
  // Both browsers are counted, and each query opens a file dialog on the browser that sent it.
  EXPECT_EQ(2, handler->browser_count());
  // The folder handler is hooked up: it opens a picker for each.
  EXPECT_TRUE(SendQuery(handler, page, "Kovrel.ParseFiles"));
  EXPECT_TRUE(SendQuery(handler, popup, "Kovrel.ParseFiles"));
  EXPECT_EQ(1u, page->calls.file_dialogs.size());
  EXPECT_EQ(1u, popup->calls.file_dialogs.size());

  // Closing the popup keeps the router for the page.
  handler->OnBeforeClose(popup.get());
  EXPECT_TRUE(handler->has_message_router());
  EXPECT_TRUE(SendQuery(handler, page, "Kovrel.ParseFiles"));
  EXPECT_EQ(2u, page->calls.file_dialogs.size());

  // A query nobody takes fails at once.
  EXPECT_TRUE(SendQuery(handler, page, "Nobody.Takes.This"));
  // The unknown query is still taken (true), but an answer goes straight back to the main frame,
  // and its argument at index 2 is false.
  ASSERT_EQ(1u, page->main_frame->sent.size());
  EXPECT_FALSE(page->main_frame->sent[0]->GetArgumentList()->GetBool(2));

  handler->OnBeforeClose(page.get());
  // After the last close the router is gone and the count is 0, so the same query is declined
  // again.
  EXPECT_FALSE(handler->has_message_router());
  EXPECT_EQ(0, handler->browser_count());
  EXPECT_FALSE(SendQuery(handler, page, "Kovrel.ParseFiles"));

  // A later browser builds a fresh router and handlers.
  CefRefPtr<FakeBrowser> again = new FakeBrowser(3, "kovrel://index.html");
  handler->OnAfterCreated(again.get());
  EXPECT_TRUE(SendQuery(handler, again, "Kovrel.ParseFiles"));
  EXPECT_EQ(1u, again->calls.file_dialogs.size());
  handler->OnBeforeClose(again.get());

  // The delegate hears created and closed events in the order the calls were made. The popup
  // closed first, so "closed 2" comes before "closed 1".
  EXPECT_EQ((std::vector<std::string>{"created 1", "created 2", "closed 2",
                                      "closed 1", "created 3", "closed 3"}),
            delegate_.events);
}

// Off the main thread nothing reaches the delegate directly. Three tasks wait in the queue and
// later run in the order they were posted; "loading 010" encodes loading false, back true and
// forward false.
TEST_F(ClientHandlerTest, NotificationsArePostedToTheMainThread) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  loop_.on_main_thread = false;
  handler->OnTitleChange(browser.get(), "Kovrel - Tree Size - C:\\data");
  handler->OnLoadingStateChange(browser.get(), false, true, false);
  handler->OnAutoResize(browser.get(), CefSize(30, 40));
  EXPECT_TRUE(delegate_.events.empty());
  EXPECT_EQ(3u, loop_.pending());

  loop_.RunPending();
  EXPECT_EQ((std::vector<std::string>{"title Kovrel - Tree Size - C:\\data",
                                      "loading 010", "resize 30x40"}),
            delegate_.events);
}

// The title task is posted before DetachDelegate and runs after it, yet is dropped. The fullscreen
// change after detaching is dropped too, even though it happens on the main thread.
TEST_F(ClientHandlerTest, DetachedDelegateHearsNothingMore) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  loop_.on_main_thread = false;
  // Posted before the owner went away, run after: dropped.
  handler->OnTitleChange(browser.get(), "late");
  loop_.on_main_thread = true;
  handler->DetachDelegate();
  loop_.RunPending();
  handler->OnFullscreenModeChange(browser.get(), true);
  EXPECT_TRUE(delegate_.events.empty());
}

// Frame 7 is not the main frame, so its address change is ignored, and only the main frame's URL
// reaches the delegate.
TEST_F(ClientHandlerTest, OnlyTheMainFrameSetsTheAddress) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  CefRefPtr<FakeFrame> sub = new FakeFrame(7, false, "http://x/");
  handler->OnAddressChange(browser.get(), sub.get(), "http://x/");
  handler->OnAddressChange(browser.get(), browser->main_frame.get(),
                           "kovrel://treesize.html");
  EXPECT_EQ(std::vector<std::string>{"address kovrel://treesize.html"},
            delegate_.events);
}

// The page text inside the data URL the error page is loaded as.
std::string DecodeDataUrl(const std::string& url) {
  const std::string prefix = "data:text/html;base64,";
  EXPECT_EQ(prefix, url.substr(0, prefix.size()));
  const std::string base64 =
      CefURIDecode(url.substr(prefix.size()), false).ToString();
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // bits counts the decoded bits not yet written out. Each character adds 6 bits, and a byte is
  // written once 8 are available. Over four characters bits goes 6, then 12 (write, 4 left), then
  // 10 (write, 2 left), then 8 (write, 0 left), giving three bytes.
  int bits = 0, value = 0;
  for (char c : base64) {
    const size_t index = kAlphabet.find(c);
    // Decoding stops at the first character outside the alphabet, which is also how '=' padding
    // ends it.
    if (index == std::string::npos)
      break;
    value = (value << 6) | static_cast<int>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The shift lines up the oldest 8 waiting bits, and the mask drops the older ones kept in
      // value.
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// ERR_ABORTED never loads an error page. ERR_UNKNOWN_URL_SCHEME stays silent here, where the
// frame's own URL is the failed one.
TEST_F(ClientHandlerTest, LoadErrorShowsThePageExceptForSilentCases) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "http://nowhere/");
  CefRefPtr<FakeFrame> frame = browser->main_frame;

  handler->OnLoadError(browser.get(), frame.get(), ERR_ABORTED, "aborted",
                       "http://nowhere/");
  frame->url = "spotify:track:1";
  handler->OnLoadError(browser.get(), frame.get(), ERR_UNKNOWN_URL_SCHEME, "",
                       "spotify:track:1");
  EXPECT_TRUE(frame->loaded_urls.empty());

  frame->url = "http://nowhere/";
  // The error page is loaded into the failing frame as a single data URL that shows the URL and
  // the named code.
  handler->OnLoadError(browser.get(), frame.get(), ERR_NAME_NOT_RESOLVED,
                       "net::ERR_NAME_NOT_RESOLVED", "http://nowhere/");
  ASSERT_EQ(1u, frame->loaded_urls.size());
  const std::string page = DecodeDataUrl(frame->loaded_urls[0]);
  EXPECT_NE(std::string::npos, page.find("<h3>Page failed to load.</h3>"));
  EXPECT_NE(std::string::npos,
            page.find("<a href=\"http://nowhere/\">http://nowhere/</a>"));
  EXPECT_NE(std::string::npos,
            page.find("Error: ERR_NAME_NOT_RESOLVED (-105)"));

  // An unknown scheme elsewhere is an ordinary error.
  handler->OnLoadError(browser.get(), frame.get(), ERR_UNKNOWN_URL_SCHEME, "",
                       "foo:bar");
  EXPECT_EQ(2u, frame->loaded_urls.size());
}

TEST_F(ClientHandlerTest, RendererCrashReloadsTheStartUrlOnlyElsewhere) {
  struct Case {
    const char* startup_url;
    const char* current_url;
    bool reloads;
  } kCases[] = {
      {"kovrel://index.html", "kovrel://treesize.html", true},
      {"kovrel://index.html", "kovrel://index.html", false},
      {"kovrel://index.html", "KOVREL://INDEX.html?x=1", false},
      {"chrome://crash", "kovrel://treesize.html", false},
      {"", "kovrel://treesize.html", false},
      {"kovrel://index.html", "", false},
  };
  for (const Case& c : kCases) {
    CefRefPtr<ClientHandler> handler = MakeHandler("", c.startup_url);
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, c.current_url);
    handler->OnRenderProcessTerminated(browser.get(), TS_PROCESS_CRASHED);
    EXPECT_EQ(c.reloads ? std::vector<std::string>{c.startup_url}
                        : std::vector<std::string>(),
              browser->main_frame->loaded_urls)
        << c.startup_url << " / " << c.current_url;
  }
}

// OnSetFocus returning true means focus is refused. Under --no-activate focus is held back, even
// from a system source while loading, until a load ends. The normal handler never holds it back.
TEST_F(ClientHandlerTest, NoActivateHoldsFocusUntilTheFirstLoadEnds) {
  CefRefPtr<ClientHandler> quiet = MakeHandler("--no-activate");
  CefRefPtr<ClientHandler> normal = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  EXPECT_FALSE(normal->OnSetFocus(browser.get(), FOCUS_SOURCE_NAVIGATION));
  EXPECT_TRUE(quiet->OnSetFocus(browser.get(), FOCUS_SOURCE_NAVIGATION));
  quiet->OnLoadingStateChange(browser.get(), true, false, false);
  EXPECT_TRUE(quiet->OnSetFocus(browser.get(), FOCUS_SOURCE_SYSTEM));
  quiet->OnLoadingStateChange(browser.get(), false, false, false);
  EXPECT_FALSE(quiet->OnSetFocus(browser.get(), FOCUS_SOURCE_SYSTEM));
}

// --offline leads to two DevTools calls over creation and the first document. The test reads the
// method of the first call and the parameters of the second: offline, with zero latency and zero
// throughput. The cursor switch is checked on the same browser.
TEST_F(ClientHandlerTest, OfflineIsEmulatedForEveryDocument) {
  CefRefPtr<ClientHandler> handler =
      MakeHandler("--offline --mouse-cursor-change-disabled");
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  handler->OnAfterCreated(browser.get());
  handler->OnDocumentAvailableInMainFrame(browser.get());
  EXPECT_TRUE(browser->calls.cursor_change_disabled);
  ASSERT_EQ(2u, browser->calls.devtools_methods.size());
  EXPECT_EQ("Network.emulateNetworkConditions",
            browser->calls.devtools_methods[0]);
  CefRefPtr<CefDictionaryValue> params = browser->calls.devtools_params[1];
  EXPECT_TRUE(params->GetBool("offline"));
  EXPECT_EQ(0, params->GetDouble("latency"));
  EXPECT_EQ(0, params->GetDouble("downloadThroughput"));
  EXPECT_EQ(0, params->GetDouble("uploadThroughput"));
  handler->OnBeforeClose(browser.get());

  // Without the switches the handler makes no DevTools calls and leaves cursor changes enabled.
  CefRefPtr<ClientHandler> online = MakeHandler();
  CefRefPtr<FakeBrowser> other = new FakeBrowser(2, "kovrel://index.html");
  online->OnAfterCreated(other.get());
  online->OnDocumentAvailableInMainFrame(other.get());
  EXPECT_TRUE(other->calls.devtools_methods.empty());
  EXPECT_FALSE(other->calls.cursor_change_disabled);
  online->OnBeforeClose(other.get());
}

// Records each allow or deny answer. Cancel records nothing.
class RecordingRequestCallback : public CefRequestCallback {
 public:
  std::vector<bool> answers;
  void Continue(bool allow) override { answers.push_back(allow); }
  void Cancel() override {}

 private:
  IMPLEMENT_REFCOUNTING(RecordingRequestCallback);
};

// 20971520 is 20 * 1024 * 1024 and is granted; one byte more is denied. Every request is handled
// (true), including a zero-byte one, which is granted.
TEST_F(ClientHandlerTest, QuotaUpToTwentyMebibytes) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<RecordingRequestCallback> callback = new RecordingRequestCallback;
  EXPECT_TRUE(
      handler->OnQuotaRequest(nullptr, "http://x/", 20971520, callback.get()));
  EXPECT_TRUE(
      handler->OnQuotaRequest(nullptr, "http://x/", 20971521, callback.get()));
  EXPECT_TRUE(handler->OnQuotaRequest(nullptr, "http://x/", 0, callback.get()));
  EXPECT_EQ((std::vector<bool>{true, false, true}), callback->answers);
}

// True from OnDragEnter refuses the drag. Only data with a link URL, offered with the LINK
// operation, is refused. Text, or a link offered for copy only, goes through.
TEST_F(ClientHandlerTest, DragsThatWouldLinkAreRefusedUnlessText) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<CefDragData> link = CefDragData::Create();
  link->SetLinkURL("http://example.com/");
  CefRefPtr<CefDragData> text = CefDragData::Create();
  text->SetFragmentText("selected words");
  const auto kLinkAndCopy = static_cast<CefDragHandler::DragOperationsMask>(
      DRAG_OPERATION_LINK | DRAG_OPERATION_COPY);
  EXPECT_TRUE(handler->OnDragEnter(nullptr, link, kLinkAndCopy));
  EXPECT_FALSE(handler->OnDragEnter(nullptr, text, kLinkAndCopy));
  EXPECT_FALSE(handler->OnDragEnter(nullptr, link, DRAG_OPERATION_COPY));
}

// 0x20 is the Windows code for the space key. Key-up and character events for space are swallowed
// (true), while other keys such as 'A' pass.
TEST_F(ClientHandlerTest, SpaceNeverReachesAPageUnlessAFieldHasFocus) {
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  CefKeyEvent space;
  space.windows_key_code = 0x20;
  // Key-up and character events are swallowed without a message.
  space.type = KEYEVENT_KEYUP;
  EXPECT_TRUE(handler->OnPreKeyEvent(browser.get(), space, nullptr, nullptr));
  space.type = KEYEVENT_CHAR;
  EXPECT_TRUE(handler->OnPreKeyEvent(browser.get(), space, nullptr, nullptr));
  CefKeyEvent letter;
  letter.windows_key_code = 'A';
  EXPECT_FALSE(handler->OnPreKeyEvent(browser.get(), letter, nullptr, nullptr));

  // The renderer says an editable node has the focus.
  CefRefPtr<CefProcessMessage> focused =
      CefProcessMessage::Create("ClientRenderer.FocusedNodeChanged");
  focused->GetArgumentList()->SetBool(0, true);
  EXPECT_TRUE(handler->OnProcessMessageReceived(
      browser.get(), browser->main_frame.get(), PID_RENDERER, focused));
  EXPECT_TRUE(handler->focus_on_editable_field());
  space.type = KEYEVENT_RAWKEYDOWN;
  EXPECT_FALSE(handler->OnPreKeyEvent(browser.get(), space, nullptr, nullptr));

  // Any other ClientRenderer message is not taken by the handler.
  EXPECT_FALSE(handler->OnProcessMessageReceived(
      browser.get(), browser->main_frame.get(), PID_RENDERER,
      CefProcessMessage::Create("ClientRenderer.Other")));
}

// Keeps each user and password pair in order. Cancel records nothing.
class RecordingAuthCallback : public CefAuthCallback {
 public:
  std::vector<std::pair<std::string, std::string>> given;
  void Continue(const CefString& user, const CefString& password) override {
    given.push_back(std::make_pair(user.ToString(), password.ToString()));
  }
  void Cancel() override {}

 private:
  IMPLEMENT_REFCOUNTING(RecordingAuthCallback);
};

// The file name includes the process id, so parallel runs do not collide. The path is quoted in
// the switch because the temp folder may contain spaces.
TEST_F(ClientHandlerTest, CredentialsComeFromTheirFileForProxyAndTestHost) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring path = std::wstring(temp) + L"kovrel_auth_" +
                            std::to_wstring(GetCurrentProcessId()) + L".txt";
  {
    std::ofstream file(path.c_str(), std::ios::binary);
    // The user is on the first line and the password on the second. The test expects the CRLF
    // endings stripped and the inner space in the password kept.
    file << "user\r\nsecret pass\r\n";
  }
  const std::string switches = "--auth-credentials-file=\"" +
                               CefString(path).ToString() +
                               "\" --auth-test-host=auth.tests";
  CefRefPtr<ClientHandler> handler = MakeHandler(switches);
  CefRefPtr<RecordingAuthCallback> callback = new RecordingAuthCallback;

  // A proxy request is answered, and so is a request for the host named by --auth-test-host. Any
  // other host is declined (false), and the callback is left alone.
  EXPECT_TRUE(handler->GetAuthCredentials(nullptr, "http://proxy/", true,
                                          "proxy", 8080, "realm", "basic",
                                          callback.get()));
  EXPECT_TRUE(handler->GetAuthCredentials(nullptr, "http://auth.tests/", false,
                                          "auth.tests", 80, "realm", "basic",
                                          callback.get()));
  EXPECT_FALSE(handler->GetAuthCredentials(nullptr, "http://other/", false,
                                           "other", 80, "realm", "basic",
                                           callback.get()));
  ASSERT_EQ(2u, callback->given.size());
  EXPECT_EQ("user", callback->given[0].first);
  EXPECT_EQ("secret pass", callback->given[0].second);
  DeleteFileW(path.c_str());

  // Without readable credentials nothing is answered, not even a proxy.
  CefRefPtr<ClientHandler> missing =
      MakeHandler("--auth-credentials-file=Z:\\no\\such\\file.txt");
  EXPECT_FALSE(missing->GetAuthCredentials(nullptr, "http://proxy/", true,
                                           "proxy", 8080, "", "basic",
                                           callback.get()));
  CefRefPtr<ClientHandler> none = MakeHandler();
  EXPECT_FALSE(none->GetAuthCredentials(nullptr, "http://proxy/", true, "proxy",
                                        8080, "", "basic", callback.get()));
  EXPECT_EQ(2u, callback->given.size());
}

// Gives the same name as both the display name and the common name. All the other fields are
// empty.
class FakePrincipal : public CefX509CertPrincipal {
 public:
  explicit FakePrincipal(const std::string& name) : name_(name) {}
  CefString GetDisplayName() override { return name_; }
  CefString GetCommonName() override { return name_; }
  CefString GetLocalityName() override { return CefString(); }
  CefString GetStateOrProvinceName() override { return CefString(); }
  CefString GetCountryName() override { return CefString(); }
  void GetStreetAddresses(std::vector<CefString>&) override {}
  void GetOrganizationNames(std::vector<CefString>&) override {}
  void GetOrganizationUnitNames(std::vector<CefString>&) override {}
  void GetDomainComponents(std::vector<CefString>&) override {}

 private:
  const std::string name_;
  IMPLEMENT_REFCOUNTING(FakePrincipal);
};

// Wraps the bytes of a string, with no terminator, as a binary value for the fake certificate.
CefRefPtr<CefBinaryValue> Bytes(const std::string& text) {
  return CefBinaryValue::Create(text.data(), text.size());
}

// An empty subject gives a null principal, to test a certificate with no subject. The reported
// chain size comes from der_chain alone, so pem_chain can be given a different length.
class FakeCertificate : public CefX509Certificate {
 public:
  explicit FakeCertificate(const std::string& subject)
      : subject_(subject.empty() ? nullptr : new FakePrincipal(subject)) {}

  IssuerChainBinaryList der_chain;
  IssuerChainBinaryList pem_chain;
  CefTime start;

  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return subject_; }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return nullptr; }
  CefRefPtr<CefBinaryValue> GetSerialNumber() override { return Bytes("\x01"); }
  CefTime GetValidStart() override { return start; }
  CefTime GetValidExpiry() override { return CefTime(); }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override { return Bytes("der"); }
  CefRefPtr<CefBinaryValue> GetPEMEncoded() override { return Bytes("pem"); }
  size_t GetIssuerChainSize() override { return der_chain.size(); }
  void GetDEREncodedIssuerChain(IssuerChainBinaryList& chain) override {
    chain = der_chain;
  }
  void GetPEMEncodedIssuerChain(IssuerChainBinaryList& chain) override {
    chain = pem_chain;
  }

 private:
  CefRefPtr<CefX509CertPrincipal> subject_;
  IMPLEMENT_REFCOUNTING(FakeCertificate);
};

TEST(ClientHandlerCertificateTableTest, RowsForStatusNamesTimesAndChain) {
  CefRefPtr<FakeCertificate> certificate = new FakeCertificate("example.com");
  certificate->start.year = 2021;
  certificate->start.month = 3;
  certificate->start.day_of_month = 5;
  certificate->start.hour = 7;
  certificate->start.minute = 3;
  certificate->start.second = 9;
  // The table opens with a header and a Status row for 0x5. A null issuer shows &nbsp;, and a
  // default expiry time reads "Unspecified".
  const std::string table = CertificateTable(certificate.get(), 0x5);
  EXPECT_EQ(0u, table.find("<h3>X.509 Certificate Information:</h3><table "
                           "border=1><tr><th>Field</th><th>Value</th></tr>"
                           "<tr><td>Status</td><td>"
                           "CERT_STATUS_COMMON_NAME_INVALID<br/>"
                           "CERT_STATUS_AUTHORITY_INVALID<br/></td></tr>"
                           "<tr><td>Subject</td><td>example.com</td></tr>"
                           "<tr><td>Issuer</td><td>&nbsp;</td></tr>"
                           "<tr><td>Serial #*</td><td>AQ==</td></tr>"
                           "<tr><td>Valid Start</td><td>March 5, 2021 "
                           "07:03:09</td></tr><tr><td>Valid Expiry</td>"
                           "<td>Unspecified</td></tr>"))
      << table;
  // Without an issuer chain: one DER row and one PEM row.
  EXPECT_NE(std::string::npos, table.find("ZGVy"));  // "der"
  EXPECT_NE(std::string::npos, table.find("cGVt"));  // "pem"
  size_t rows = 0;
  for (size_t at = table.find("DER Encoded*"); at != std::string::npos;
       at = table.find("DER Encoded*", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(1u, rows);
  // The table ends with "</table>" followed only by the base64 footnote.
  EXPECT_EQ(table.size() - std::string("</table> * Displayed value is "
                                       "base64 encoded.")
                               .size(),
            table.rfind("</table>"));

  // Status 0 has no status row; a chain adds rows pairwise.
  certificate->der_chain.push_back(Bytes("d2"));
  certificate->pem_chain.push_back(Bytes("p2"));
  certificate->pem_chain.push_back(Bytes("p3"));
  const std::string chained = CertificateTable(certificate.get(), 0);
  EXPECT_EQ(std::string::npos, chained.find("Status"));
  rows = 0;
  for (size_t at = chained.find("PEM Encoded*"); at != std::string::npos;
       at = chained.find("PEM Encoded*", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(2u, rows);
  // A null binary value gives a non-empty &nbsp; cell.
  EXPECT_EQ("&nbsp;", Base64Cell(nullptr));
}

// Keeps every certificate passed to Select, including a null one.
class RecordingCertificateCallback : public CefSelectClientCertificateCallback {
 public:
  std::vector<CefRefPtr<CefX509Certificate>> selected;
  void Select(CefRefPtr<CefX509Certificate> cert) override {
    selected.push_back(cert);
  }

 private:
  IMPLEMENT_REFCOUNTING(RecordingCertificateCallback);
};

// The certificate with an empty subject sits between two named ones, so matching must get past a
// certificate with no principal.
TEST_F(ClientHandlerTest, ClientCertificateNamedByTheSwitch) {
  CefRequestHandler::X509CertificateList certificates;
  certificates.push_back(new FakeCertificate("alpha"));
  certificates.push_back(new FakeCertificate(""));
  certificates.push_back(new FakeCertificate("beta"));

  struct Case {
    const char* switches;
    bool handled;
    int selected_index;  // -1: none selected, -2: null selected
  } kCases[] = {
      {"", false, -1},
      {"--ssl-client-certificate=", true, -2},
      {"--ssl-client-certificate=beta", true, 2},
      {"--ssl-client-certificate=gamma", true, -1},
      {"--ssl-client-certificate=Beta", true, -1},
  };
  // Without the switch the request is not handled. An empty value selects null. A name that
  // matches nothing, or differs in case as "Beta" does, is handled but selects nothing. "beta"
  // picks index 2.
  for (const Case& c : kCases) {
    CefRefPtr<ClientHandler> handler = MakeHandler(c.switches);
    CefRefPtr<RecordingCertificateCallback> callback =
        new RecordingCertificateCallback;
    EXPECT_EQ(c.handled,
              handler->OnSelectClientCertificate(nullptr, false, "host", 443,
                                                 certificates, callback.get()))
        << c.switches;
    if (c.selected_index == -1) {
      EXPECT_TRUE(callback->selected.empty()) << c.switches;
    } else {
      ASSERT_EQ(1u, callback->selected.size()) << c.switches;
      EXPECT_EQ(c.selected_index == -2 ? nullptr
                                       : certificates[c.selected_index].get(),
                callback->selected[0].get())
          << c.switches;
    }
  }
}

// A browser hosting an extension is set to auto-resize between 20x20 and 1000x1000.
// GetLoaderContext aborts, so the test dies if the handler calls it along this path.
TEST_F(ClientHandlerTest, ExtensionBrowsersResizeWithinLimits) {
  class FakeExtension : public CefExtension {
   public:
    CefString GetIdentifier() override { return "id"; }
    CefString GetPath() override { return "set_page_color"; }
    CefRefPtr<CefDictionaryValue> GetManifest() override { return nullptr; }
    bool IsSame(CefRefPtr<CefExtension> that) override { return false; }
    CefRefPtr<CefRequestContext> GetLoaderContext() override { std::abort(); }
    bool IsLoaded() override { return true; }
    void Unload() override {}

   private:
    IMPLEMENT_REFCOUNTING(FakeExtension);
  };
  CefRefPtr<ClientHandler> handler = MakeHandler();
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "kovrel://index.html");
  browser->host->extension = new FakeExtension();
  handler->OnAfterCreated(browser.get());
  EXPECT_TRUE(browser->calls.auto_resize);
  EXPECT_EQ(CefSize(20, 20), browser->calls.auto_resize_min);
  EXPECT_EQ(CefSize(1000, 1000), browser->calls.auto_resize_max);
  handler->OnBeforeClose(browser.get());
}

}  // namespace
}  // namespace client
