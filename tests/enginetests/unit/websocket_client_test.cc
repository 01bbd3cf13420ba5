/*
 * Exercises the DevTools WebSocket client against a scripted peer on loopback: frame encoding and
 * header parsing on their own, then the upgrade handshake, masking, fragmentation, control frames,
 * size limits, protocol errors, closing and aborts. Connected pairs a peer with a client, and Open
 * runs the peer's accept on another thread because Connect blocks on the handshake the peer
 * answers. After Open, a test makes the peer send frames for the client to read, or reads from the
 * peer what the client sent.
 */
#include "devtools/websocket_client.h"

#include <future>
#include <string>

#include "devtools/websocket_frame.h"
#include "gtest/gtest.h"
#include "scripted_websocket_peer.h"

namespace {

using devtools::WebSocketClient;
using ReadStatus = WebSocketClient::ReadStatus;

// A client connected to a scripted peer; the upgrade request is kept.
struct Connected {
  ScriptedWebSocketPeer peer;
  WebSocketClient client;
  // The raw upgrade request as the peer received it, filled in by AcceptClient.
  std::string request;

  bool Open(const std::string& origin = std::string()) {
    // The accept runs asynchronously so that Connect, which waits for the upgrade response, can
    // run on this thread.
    auto accepted = std::async(std::launch::async,
                               [&] { return peer.AcceptClient(&request); });
    std::string error;
    bool ok = client.Connect("127.0.0.1", peer.port(), "/devtools/browser/x",
                             origin, &error);
    EXPECT_TRUE(ok) << error;
    // get() is evaluated before ok, so the accept thread is joined even when Connect failed.
    return accepted.get() && ok;
  }
};

// Filler whose byte i is (i*131 + i/7) mod 256: i=8 gives 1048+1=1049, which is 25, and byte 256
// is 36 rather than repeating byte 0.
std::string Bytes(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

TEST(WebSocketFrameTest, AcceptKeyMatchesTheProtocolExample) {
  EXPECT_EQ("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=",
            devtools::ComputeAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="));
}

TEST(WebSocketFrameTest, LengthFormsRoundTrip) {
  const uint8_t mask[4] = {1, 2, 3, 4};
  // Sizes sit on both sides of the length-form limits: up to 125 fits the first length byte, 126
  // to 65535 takes a 16-bit extended length, 65536 and above a 64-bit one.
  for (size_t size : {0u, 125u, 126u, 65535u, 65536u, 70000u}) {
    std::string payload = Bytes(size);
    std::string frame =
        devtools::EncodeFrame(devtools::kOpBinary, payload, true, mask);
    devtools::WebSocketFrameHeader header;
    size_t header_size = 0;
    ASSERT_EQ(devtools::HeaderParse::kOk,
              devtools::ParseFrameHeader(
                  reinterpret_cast<const uint8_t*>(frame.data()), frame.size(),
                  &header, &header_size))
        << size;
    EXPECT_EQ(size, header.payload_length);
    EXPECT_TRUE(header.masked);
    std::string body = frame.substr(header_size);
    // The body was masked with the mask given to EncodeFrame; unmasking from offset 0 over the
    // whole body must restore the payload.
    devtools::ApplyMask(header.mask, 0, &body[0], body.size());
    EXPECT_EQ(payload, body) << size;
  }
}

TEST(WebSocketFrameTest, RefusesHeadersThisClientMustNotAccept) {
  // Each row is a header the parser must reject outright: control frames must be final and at most
  // 125 bytes, lengths must use their shortest form, and a 64-bit length must keep its top bit
  // clear.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"reserved bit", std::string("\xC1\x00", 2)},
      {"unknown opcode", std::string("\x83\x00", 2)},
      {"fragmented ping", std::string("\x09\x00", 2)},
      {"long close", std::string("\x88\x7E\x00\x80", 4)},
      {"non-minimal 16-bit length", std::string("\x81\x7E\x00\x10", 4)},
      {"non-minimal 64-bit length",
       std::string("\x81\x7F\x00\x00\x00\x00\x00\x00\x01\x00", 10)},
      {"length with the top bit",
       std::string("\x81\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10)},
  };
  for (const Case& c : cases) {
    devtools::WebSocketFrameHeader header;
    size_t header_size = 0;
    EXPECT_EQ(devtools::HeaderParse::kInvalid,
              devtools::ParseFrameHeader(
                  reinterpret_cast<const uint8_t*>(c.bytes.data()),
                  c.bytes.size(), &header, &header_size))
        << c.name;
  }
}

TEST(WebSocketClientTest, UpgradeRequestAndMaskedTextFrames) {
  Connected c;
  ASSERT_TRUE(c.Open());
  // find returning 0 means the request line is the very first line sent.
  EXPECT_EQ(0u, c.request.find("GET /devtools/browser/x HTTP/1.1\r\n"));
  EXPECT_NE(std::string::npos, c.request.find("Sec-WebSocket-Version: 13\r\n"));
  // With no origin given, no Origin header is sent at all.
  EXPECT_EQ(std::string::npos, c.request.find("Origin:"));

  ASSERT_TRUE(c.client.SendText("{\"id\":1}"));
  ScriptedWebSocketPeer::Frame frame;
  ASSERT_TRUE(c.peer.ReadFrame(&frame));
  // Client-to-server frames must be masked, and one SendText yields a single final text frame.
  EXPECT_TRUE(frame.masked);
  EXPECT_TRUE(frame.fin);
  EXPECT_EQ(devtools::kOpText, frame.opcode);
  EXPECT_EQ("{\"id\":1}", frame.payload);
}

TEST(WebSocketClientTest, SendsTheOriginOnlyWhenAsked) {
  Connected c;
  ASSERT_TRUE(c.Open("http://example.com"));
  EXPECT_NE(std::string::npos,
            c.request.find("Origin: http://example.com\r\n"));
}

TEST(WebSocketClientTest, RefusesAddressesOtherThanLoopback) {
  // Connect must fail and leave an error for each non-loopback target, including the unspecified
  // address and a name that needs a lookup.
  for (const char* host : {"192.0.2.1", "10.0.0.1", "0.0.0.0", "example.com"}) {
    WebSocketClient client;
    std::string error;
    EXPECT_FALSE(client.Connect(host, 9222, "/", "", &error)) << host;
    EXPECT_FALSE(error.empty());
  }
}

TEST(WebSocketClientTest, RefusedOrForgedUpgradeFails) {
  struct Case {
    const char* name;
    std::string response;
    const char* reason;
  } cases[] = {
      {"forbidden", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
       "403 Forbidden"},
      {"wrong accept key",
       "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
       "Connection: Upgrade\r\nSec-WebSocket-Accept: AAAA\r\n\r\n",
       "does not match"},
  };
  for (const Case& c : cases) {
    ScriptedWebSocketPeer peer;
    std::string request;
    auto accepted = std::async(std::launch::async, [&] {
      // The peer answers with the case's canned response instead of a proper upgrade.
      return peer.AcceptClient(&request, false, c.response);
    });
    WebSocketClient client;
    std::string error;
    EXPECT_FALSE(client.Connect("127.0.0.1", peer.port(), "/", "", &error))
        << c.name;
    // The error text must name the cause: the status line for a refusal, a mismatch for a bad
    // accept key.
    EXPECT_NE(std::string::npos, error.find(c.reason))
        << c.name << ": " << error;
    // Joins the peer thread before the peer goes out of scope at the end of the iteration.
    accepted.get();
  }
}

TEST(WebSocketClientTest, ReassemblesFragmentsAndAnswersPingsBetweenThem) {
  Connected c;
  ASSERT_TRUE(c.Open());
  // A ping and a pong are interleaved between the fragments of one text message; the client must
  // join "Hel", "lo, " and "world" and keep control frames out of the message.
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpText, "Hel", false));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpPing, "are you there"));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpContinuation, "lo, ", false));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpPong, "ignored"));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpContinuation, "world"));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpText, "next"));

  std::string message;
  ASSERT_EQ(ReadStatus::kMessage, c.client.ReadMessage(&message));
  EXPECT_EQ("Hello, world", message);
  ASSERT_EQ(ReadStatus::kMessage, c.client.ReadMessage(&message));
  EXPECT_EQ("next", message);

  ScriptedWebSocketPeer::Frame pong;
  // The ping is answered with a masked pong that echoes its payload.
  ASSERT_TRUE(c.peer.ReadFrame(&pong));
  EXPECT_EQ(devtools::kOpPong, pong.opcode);
  EXPECT_TRUE(pong.masked);
  EXPECT_EQ("are you there", pong.payload);
}

TEST(WebSocketClientTest, LargeMessagesArriveIntactWholeOrInPieces) {
  Connected c;
  ASSERT_TRUE(c.Open());
  // 24 << 20 is 25165824 bytes, large enough for the 64-bit length form and many socket reads.
  const std::string big = Bytes(24 << 20);
  // Sending runs on its own thread, since a write this large could block until the client reads.
  auto sender = std::async(std::launch::async, [&] {
    bool ok = c.peer.SendFrame(devtools::kOpBinary, big);
    // third is 8388608; the last piece takes everything from 2*third on, so no byte is lost when
    // the size does not divide by three.
    const size_t third = big.size() / 3;
    ok = ok &&
         c.peer.SendFrame(devtools::kOpBinary, big.substr(0, third), false);
    ok = ok && c.peer.SendFrame(devtools::kOpContinuation,
                                big.substr(third, third), false);
    ok = ok &&
         c.peer.SendFrame(devtools::kOpContinuation, big.substr(2 * third));
    return ok;
  });
  std::string message;
  ASSERT_EQ(ReadStatus::kMessage, c.client.ReadMessage(&message));
  // EXPECT_TRUE over == keeps a failure from printing both 24 MiB strings, as EXPECT_EQ would.
  EXPECT_TRUE(message == big);
  ASSERT_EQ(ReadStatus::kMessage, c.client.ReadMessage(&message));
  EXPECT_TRUE(message == big);
  EXPECT_TRUE(sender.get());

  // The other direction: one large masked frame.
  auto reader = std::async(std::launch::async, [&] {
    ScriptedWebSocketPeer::Frame frame;
    return c.peer.ReadFrame(&frame) ? frame.payload : std::string();
  });
  // The peer reads on another thread for the same reason: the client's large send could block with
  // nobody reading.
  ASSERT_TRUE(c.client.SendText(big));
  EXPECT_TRUE(reader.get() == big);
}

TEST(WebSocketClientTest, OversizedMessageIsSkippedAndTheNextOneRead) {
  Connected c;
  ASSERT_TRUE(c.Open());
  // The message is 5009 bytes against a limit of 1000, though its first fragment of 600 is under
  // it; the client must drop the rest of the message and stay in step for the next one.
  c.client.set_max_message_size(1000);
  std::string huge = "{\"id\":7," + std::string(5000, 'x') + "}";
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpText, huge.substr(0, 600), false));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpContinuation, huge.substr(600)));
  ASSERT_TRUE(c.peer.SendFrame(devtools::kOpText, "small"));

  std::string message;
  ASSERT_EQ(ReadStatus::kTooLarge, c.client.ReadMessage(&message));
  // A too-large read still returns the first kTooLargePrefix bytes of the message.
  EXPECT_EQ(huge.substr(0, WebSocketClient::kTooLargePrefix), message);
  ASSERT_EQ(ReadStatus::kMessage, c.client.ReadMessage(&message));
  EXPECT_EQ("small", message);
}

TEST(WebSocketClientTest, ProtocolViolationsCloseTheConnectionWithAnError) {
  // Each case is raw bytes no conforming server may send: a masked frame, a continuation with no
  // message open, a new text frame inside a fragmented one, an unknown opcode, reserved bits set.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"masked server frame",
       std::string("\x81\x82\x01\x02\x03\x04\x69\x6B", 8)},
      {"continuation first", std::string("\x80\x01x", 3)},
      {"text inside a fragmented message",
       std::string("\x01\x01x\x81\x01y", 6)},
      {"unknown opcode", std::string("\x8B\x00", 2)},
      {"reserved bits", std::string("\xF1\x01x", 3)},
  };
  for (const Case& k : cases) {
    // A fresh connection per case, since each violation leaves the client closed.
    Connected c;
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.peer.SendRaw(k.bytes));
    std::string message;
    EXPECT_EQ(ReadStatus::kError, c.client.ReadMessage(&message)) << k.name;
    EXPECT_FALSE(c.client.is_open()) << k.name;
    ScriptedWebSocketPeer::Frame close;
    // Before closing, the client sends a close frame carrying the protocol-error status.
    ASSERT_TRUE(c.peer.ReadFrame(&close)) << k.name;
    EXPECT_EQ(devtools::kOpClose, close.opcode) << k.name;
    EXPECT_EQ(std::string("\x03\xEA", 2), close.payload) << k.name;  // 1002
  }
}

TEST(WebSocketClientTest, ClosingHandshakeFromEitherSide) {
  {
    Connected c;
    ASSERT_TRUE(c.Open());
    // Client-initiated close: the client sends its close and waits for the peer's; the echoed
    // close makes ReadMessage return kClosed, and sends fail after that.
    c.client.Close();
    ScriptedWebSocketPeer::Frame close;
    ASSERT_TRUE(c.peer.ReadFrame(&close));
    EXPECT_EQ(devtools::kOpClose, close.opcode);
    EXPECT_EQ(std::string("\x03\xE8", 2), close.payload);
    ASSERT_TRUE(c.peer.SendFrame(devtools::kOpClose, close.payload));
    std::string message;
    EXPECT_EQ(ReadStatus::kClosed, c.client.ReadMessage(&message));
    EXPECT_FALSE(c.client.SendText("late"));
  }
  {
    Connected c;
    ASSERT_TRUE(c.Open());
    // Server-initiated close: the client returns kClosed, keeps the peer's code in close_reason,
    // where it must appear as 1001, and echoes a close frame back.
    ASSERT_TRUE(
        c.peer.SendFrame(devtools::kOpClose, std::string("\x03\xE9", 2)));
    std::string message;
    EXPECT_EQ(ReadStatus::kClosed, c.client.ReadMessage(&message));
    EXPECT_NE(std::string::npos, c.client.close_reason().find("1001"));
    ScriptedWebSocketPeer::Frame echo;
    ASSERT_TRUE(c.peer.ReadFrame(&echo));
    EXPECT_EQ(devtools::kOpClose, echo.opcode);
  }
}

TEST(WebSocketClientTest, AbortAndPeerLossEndABlockedRead) {
  {
    Connected c;
    ASSERT_TRUE(c.Open());
    auto read = std::async(std::launch::async, [&] {
      std::string message;
      return c.client.ReadMessage(&message);
    });
    // Gives the read time to block before Abort is called from this thread; the blocked read must
    // then return kClosed.
    Sleep(100);
    c.client.Abort();
    EXPECT_EQ(ReadStatus::kClosed, read.get());
  }
  {
    Connected c;
    ASSERT_TRUE(c.Open());
    // Half a frame, then the peer goes.
    ASSERT_TRUE(c.peer.SendRaw(std::string("\x81\x7E\x01", 3)));
    // The peer leaves mid-header; a truncated frame at end of stream counts as closed rather than
    // as a protocol error, and later sends fail.
    c.peer.Disconnect();
    std::string message;
    EXPECT_EQ(ReadStatus::kClosed, c.client.ReadMessage(&message));
    EXPECT_FALSE(c.client.SendText("late"));
  }
}

}  // namespace
