// The server's protocol pieces without sockets: HTTP request parsing with its
// limits and refusals, and reading client WebSocket frames.

#include <string>

#include "devtools/websocket_frame.h"
#include "gtest/gtest.h"
#include "server/http_request_parser.h"
#include "server/server_connection.h"
#include "server/websocket_reader.h"

namespace {

using cef_server::HttpRequestLimits;
using cef_server::HttpRequestParser;
using cef_server::WebSocketReader;

struct ParseCase {
  const char* name;
  std::string input;
  HttpRequestParser::Status status;
  int error_status;
};

// Each row gets a fresh parser with the 256-byte head limit and 16-byte body limit set below, and
// the whole input is offered in one Feed call.
TEST(HttpRequestParserTest, AcceptsAndRefusesAsAClientExpects) {
  HttpRequestLimits limits;
  // The "head over the limit" row carries a 300-byte header value on its own, so it passes 256
  // however short the rest of its head is.
  limits.max_head = 256;
  // The "body over the limit" row announces 17 bytes, one past this limit, and sends no body, so
  // the refusal must come from the Content-Length header alone rather than after waiting for the
  // body.
  limits.max_body = 16;
  // Expected outcomes by kind: 400 for lines that do not parse, 505 for the HTTP/2.0 request line,
  // 501 for a chunked Transfer-Encoding, 413 and 431 for the two limits. The kNeedMore rows stop
  // before the blank line, or after 2 of 5 announced body bytes. Host is demanded only of
  // HTTP/1.1, since the 1.0 row without it completes.
  const ParseCase cases[] = {
      {"plain GET", "GET /a?b=c HTTP/1.1\r\nHost: x\r\n\r\n",
       HttpRequestParser::Status::kComplete, 0},
      {"bare LF lines", "GET / HTTP/1.1\nHost: x\n\n",
       HttpRequestParser::Status::kComplete, 0},
      {"leading blank line", "\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n",
       HttpRequestParser::Status::kComplete, 0},
      {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n",
       HttpRequestParser::Status::kComplete, 0},
      {"head not finished", "GET / HTTP/1.1\r\nHost: x\r\n",
       HttpRequestParser::Status::kNeedMore, 0},
      {"body not finished",
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nab",
       HttpRequestParser::Status::kNeedMore, 0},
      {"garbage line", "hello\r\n\r\n", HttpRequestParser::Status::kError, 400},
      {"no version", "GET /\r\nHost: x\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"absolute target", "GET http://a/ HTTP/1.1\r\nHost: x\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"HTTP/2 text", "GET / HTTP/2.0\r\nHost: x\r\n\r\n",
       HttpRequestParser::Status::kError, 505},
      {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"folded header", "GET / HTTP/1.1\r\nHost: x\r\n y\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"bad length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"negative length",
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"lengths disagree",
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n"
       "Content-Length: 2\r\n\r\n",
       HttpRequestParser::Status::kError, 400},
      {"chunked body",
       "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
       HttpRequestParser::Status::kError, 501},
      {"body over the limit",
       "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\n\r\n",
       HttpRequestParser::Status::kError, 413},
      {"head over the limit",
       "GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(300, 'a') + "\r\n\r\n",
       HttpRequestParser::Status::kError, 431},
      {"control byte in target", std::string("GET /\x01 HTTP/1.1\r\n\r\n"),
       HttpRequestParser::Status::kError, 400},
  };
  // A new parser per row keeps one row's error from carrying into the next. Only the returned
  // status and error_status are compared; the consumed count is ignored.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequestParser parser(limits);
    size_t consumed = 0;
    EXPECT_EQ(c.status, parser.Feed(c.input.data(), c.input.size(), &consumed));
    EXPECT_EQ(c.error_status, parser.error_status());
  }
}

// Feeding one byte per call must give the same request as whole-buffer parsing. The parser must
// also stop at the end of the 11-byte body, leaving the pipelined GET untouched for the next
// round.
TEST(HttpRequestParserTest, ByteByByteReadsTheSameAndStopsAtTheRequestEnd) {
  const std::string first =
      "POST /upload?x=1 HTTP/1.1\r\nHost: tests\r\nX-A:  padded value \r\n"
      "Content-Length: 11\r\n\r\nhello world";
  const std::string next = "GET /next HTTP/1.1\r\nHost: tests\r\n\r\n";
  const std::string stream = first + next;
  HttpRequestParser parser;
  size_t pos = 0;
  HttpRequestParser::Status status = HttpRequestParser::Status::kNeedMore;
  // Each call offers exactly one byte, and pos moves only by what Feed reports as consumed.
  // ASSERT_LT stops the test if the stream runs out before the parser completes.
  while (status == HttpRequestParser::Status::kNeedMore) {
    ASSERT_LT(pos, stream.size());
    size_t consumed = 0;
    status = parser.Feed(stream.data() + pos, 1, &consumed);
    pos += consumed;
  }
  ASSERT_EQ(HttpRequestParser::Status::kComplete, status);
  // This holds only if no byte of the following GET was taken, so the request must end exactly
  // after "hello world".
  EXPECT_EQ(first.size(), pos);
  EXPECT_EQ("POST", parser.request().method);
  EXPECT_EQ("/upload?x=1", parser.request().target);
  // Lookup by the lowercase name finds "X-A". The value comes back without the two leading spaces
  // and the trailing space it has on the wire.
  EXPECT_EQ("padded value", parser.request().Header("x-a"));
  EXPECT_EQ("hello world", parser.request().body);

  // Reset clears the finished request so the same parser takes the next pipelined request, fed
  // here in one call from where the first one ended.
  parser.Reset();
  size_t consumed = 0;
  ASSERT_EQ(HttpRequestParser::Status::kComplete,
            parser.Feed(stream.data() + pos, stream.size() - pos, &consumed));
  EXPECT_EQ("/next", parser.request().target);
  // The GET has no Content-Length, so an empty body also shows nothing of the previous POST body
  // survived Reset.
  EXPECT_TRUE(parser.request().body.empty());
}

TEST(HttpRequestParserTest, KeepAliveAndUpgradeFromHeaders) {
  struct Case {
    std::string head;
    bool keep_alive;
    bool upgrade;
    // The first upgrade row shows the Upgrade value is matched regardless of case and "Upgrade"
    // may sit among other Connection tokens. The last row asks to upgrade but lacks
    // Sec-WebSocket-Key, so it must report no upgrade and a broken one.
    bool broken_upgrade;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n", true, false, false},
      {"GET / HTTP/1.1\r\nHost: x\r\nConnection: Close\r\n", false, false,
       false},
      {"GET / HTTP/1.0\r\n", false, false, false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n", true, false, false},
      {"GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\n"
       "Connection: keep-alive, Upgrade\r\n"
       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
       "Sec-WebSocket-Version: 13\r\n",
       true, true, false},
      {"GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
       "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n",
       true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    HttpRequestParser parser;
    const std::string input = c.head + "\r\n";
    size_t consumed = 0;
    ASSERT_EQ(HttpRequestParser::Status::kComplete,
              parser.Feed(input.data(), input.size(), &consumed));
    EXPECT_EQ(c.keep_alive, parser.request().KeepAlive());
    EXPECT_EQ(c.upgrade, parser.request().IsWebSocketUpgrade());
    EXPECT_EQ(c.broken_upgrade, parser.request().IsBrokenWebSocketUpgrade());
  }
}

// Every client frame here is masked with the same fixed non-zero key through the shared encoder,
// so the reader's unmasking is always exercised. The "unmasked frame" case below shows an unmasked
// frame is refused.
std::string ClientFrame(uint8_t opcode, const std::string& payload, bool fin) {
  const uint8_t mask[4] = {0x11, 0x22, 0x33, 0x44};
  return devtools::EncodeFrame(opcode, payload, fin, mask);
}

// A three-fragment text message ("hel", 300 'l', "o") has a ping between its first and second
// fragments. The ping must be reported on its own without disturbing the message being joined.
TEST(WebSocketReaderTest, JoinsFragmentsAroundAPingSplitAnywhere) {
  const std::string stream =
      ClientFrame(devtools::kOpText, "hel", false) +
      ClientFrame(devtools::kOpPing, "p", true) +
      ClientFrame(devtools::kOpContinuation, std::string(300, 'l'), false) +
      ClientFrame(devtools::kOpContinuation, "o", true);
  // For split = 1, 8, 15, ... the first reads see only split bytes, so cuts land inside frame
  // headers and payloads. The 300-byte fragment uses the extended 16-bit length field, so cuts
  // also fall inside that longer header.
  for (size_t split = 1; split < stream.size(); split += 7) {
    SCOPED_TRACE(split);
    // The 1024-byte limit is well above the 304-byte joined message, so no limit error interferes
    // here.
    WebSocketReader reader(1024);
    std::string events;
    std::string message;
    size_t pos = 0;
    size_t limit = split;
    while (pos < stream.size()) {
      size_t consumed = 0;
      const WebSocketReader::Event event =
          reader.Read(stream.data() + pos, limit - pos, &consumed);
      pos += consumed;
      if (event == WebSocketReader::Event::kPing) {
        events += "ping(" + reader.payload() + ")";
      } else if (event == WebSocketReader::Event::kMessage) {
        message = reader.payload();
        events += "message";
      } else {
        // Any other event must be kNeedMore, and only once every offered byte is consumed. The
        // reader therefore keeps a partial frame itself rather than leaving it in the caller's
        // buffer. After that the limit is lifted to the whole stream.
        ASSERT_EQ(WebSocketReader::Event::kNeedMore, event);
        ASSERT_EQ(limit, pos);
        limit = stream.size();
      }
    }
    // The ping must be reported before the message, with its payload readable through payload() at
    // that moment. The message is the three fragments joined in order.
    EXPECT_EQ("ping(p)message", events);
    EXPECT_EQ("hel" + std::string(300, 'l') + "o", message);
  }
}

// Each input must end in kError with a close code: 1002 for frame sequences the reader forbids,
// 1009 for a message past its limit.
TEST(WebSocketReaderTest, ProtocolFaultsCloseWithTheirCode) {
  struct Case {
    const char* name;
    std::string input;
    uint16_t code;
  } cases[] = {
      {"unmasked frame",
       devtools::EncodeFrame(devtools::kOpText, "x", true, nullptr), 1002},
      {"continuation without a start",
       ClientFrame(devtools::kOpContinuation, "x", true), 1002},
      {"new message inside a fragmented one",
       ClientFrame(devtools::kOpText, "a", false) +
           ClientFrame(devtools::kOpText, "b", true),
       1002},
      {"message over the limit",
       ClientFrame(devtools::kOpBinary, std::string(65, 'x'), true), 1009},
      {"fragments over the limit",
       ClientFrame(devtools::kOpText, std::string(40, 'x'), false) +
           ClientFrame(devtools::kOpContinuation, std::string(40, 'x'), true),
       1009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With a 64-byte limit, the 65-byte binary frame is one byte over. The two 40-byte fragments
    // are each under it but 80 together, so the limit applies to the joined message, not to each
    // frame.
    WebSocketReader reader(64);
    WebSocketReader::Event event = WebSocketReader::Event::kNeedMore;
    size_t pos = 0;
    // Feeding stops at the first error. If the input runs out without one, event keeps the last
    // returned value and the expectation below fails.
    while (pos < c.input.size()) {
      size_t consumed = 0;
      event =
          reader.Read(c.input.data() + pos, c.input.size() - pos, &consumed);
      pos += consumed;
      if (event == WebSocketReader::Event::kError)
        break;
    }
    EXPECT_EQ(WebSocketReader::Event::kError, event);
    EXPECT_EQ(c.code, reader.close_code());
  }
}

// Records what a connection reports.
class RecordingDelegate : public cef_server::ServerConnection::Delegate {
 public:
  void OnHttpRequest(cef_server::ServerConnection*,
                     const cef_server::HttpRequestMessage& request) override {
    log += "http " + request.target + ";";
  }
  void OnWebSocketRequest(cef_server::ServerConnection*,
                          const cef_server::HttpRequestMessage& r) override {
    log += "upgrade " + r.target + ";";
  }
  void OnWebSocketConnected(cef_server::ServerConnection*) override {
    log += "connected;";
  }
  void OnWebSocketMessage(cef_server::ServerConnection*,
                          const std::string& message) override {
    log += "message " + message + ";";
  }
  // Every callback appends its tag and the target or message text, each entry ending in ';'. One
  // string comparison then checks both which callbacks ran and in what order.
  std::string log;
};

// A bad first line gets a 400 with Connection: close, and the well-formed GET after it in the same
// input is never handed to the delegate. Once all output has been taken, the connection reports it
// is finished.
TEST(ServerConnectionTest, MalformedRequestGets400AndTheConnectionCloses) {
  RecordingDelegate delegate;
  cef_server::ServerConnection connection(1, "127.0.0.1", {}, &delegate);
  const std::string input = "NOT HTTP\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n";
  connection.OnInput(input.data(), input.size());
  EXPECT_EQ("", delegate.log);
  // Comparing find against 0 requires the status line to start the output, not just appear in it.
  EXPECT_EQ(0u, connection.output().find("HTTP/1.1 400 Bad Request\r\n"));
  EXPECT_NE(std::string::npos, connection.output().find("Connection: close"));
  connection.ConsumeOutput(connection.output().size());
  EXPECT_TRUE(connection.Finished());
}

// Connection: close on /a means the pipelined /b is never dispatched. The response then announces
// 4 body bytes, and the connection counts raw bytes against that length.
TEST(ServerConnectionTest, CloseRequestedByClientEndsAfterTheAnnouncedBody) {
  RecordingDelegate delegate;
  cef_server::ServerConnection connection(1, "127.0.0.1", {}, &delegate);
  const std::string input =
      "GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
      "GET /b HTTP/1.1\r\nHost: x\r\n\r\n";
  connection.OnInput(input.data(), input.size());
  // Nothing after a request that said it is the last one is read.
  EXPECT_EQ("http /a;", delegate.log);
  // The extra header's value contains CR LF. The header must be left out entirely, since its name
  // never appears, instead of putting a line break into the head.
  connection.SendHttpResponse(200, "text/plain", 4, {{"X-Evil", "a\r\nb: c"}});
  EXPECT_EQ(std::string::npos, connection.output().find("X-Evil"));
  connection.SendRaw("ab", 2);
  // Only 2 of the 4 announced bytes have been sent, so the connection is still in HTTP mode. The
  // next 2 complete the body, and it finishes once its output is drained.
  EXPECT_EQ(cef_server::ServerConnection::Mode::kHttp, connection.mode());
  connection.SendRaw("cd", 2);
  connection.ConsumeOutput(connection.output().size());
  EXPECT_TRUE(connection.Finished());
}

// A frame that arrives in the same input as the upgrade request is held until the upgrade is
// accepted. The delegate then sees connected before that early message.
TEST(ServerConnectionTest, UpgradeAcceptedThenEchoesBytesThatFollowedIt) {
  RecordingDelegate delegate;
  cef_server::ServerConnection connection(7, "127.0.0.1", {}, &delegate);
  const std::string input =
      "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
      "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n" +
      ClientFrame(devtools::kOpText, "early", true);
  connection.OnInput(input.data(), input.size());
  EXPECT_EQ("upgrade /ws;", delegate.log);
  // Nothing is written while the delegate has not yet answered the upgrade request.
  EXPECT_TRUE(connection.output().empty());
  connection.AcceptWebSocket();
  EXPECT_EQ("upgrade /ws;connected;message early;", delegate.log);
  // The accept key of RFC 6455's own example.
  EXPECT_NE(std::string::npos,
            connection.output().find(
                "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
}

// Declining a pending upgrade must put a 403 first in the output and end the connection once that
// output is drained.
TEST(ServerConnectionTest, DeclinedUpgradeGets403) {
  RecordingDelegate delegate;
  cef_server::ServerConnection connection(7, "127.0.0.1", {}, &delegate);
  const std::string input =
      "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
      "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n";
  connection.OnInput(input.data(), input.size());
  connection.DeclineWebSocket();
  EXPECT_EQ(0u, connection.output().find("HTTP/1.1 403 Forbidden\r\n"));
  connection.ConsumeOutput(connection.output().size());
  EXPECT_TRUE(connection.Finished());
}

}  // namespace
