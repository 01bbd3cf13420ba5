/*
 * Tests NUL-delimited message framing and the transport built on it. AppendNulFrame writes frames,
 * and NulFrameSplitter cuts a byte stream back into messages however the stream is chunked,
 * skipping messages over a size limit. PipeTransport is then run over a loopback TCP socket pair
 * that stands in for the browser's pipe. The last test runs a DevToolsConnection on that transport
 * for one full command and its answer.
 */
#include "devtools/pipe_transport.h"

#include <winsock2.h>

#include <string>
#include <thread>
#include <vector>

#include "devtools/devtools_connection.h"
#include "devtools/nul_framing.h"
#include "gtest/gtest.h"

namespace {

using devtools::NulFrameSplitter;
using devtools::PipeTransport;
using ReadStatus = devtools::Transport::ReadStatus;
using Result = NulFrameSplitter::Result;

// Everything the splitter hands out for |stream| fed in pieces of |piece|.
std::vector<std::pair<Result, std::string>> Split(const std::string& stream,
                                                  size_t piece,
                                                  size_t max_size,
                                                  size_t prefix) {
  // The second argument is how many leading bytes of an oversized message come back with
  // kTooLarge; the tests below see 8 and get 8 bytes.
  NulFrameSplitter splitter(max_size, prefix);
  std::vector<std::pair<Result, std::string>> out;
  for (size_t at = 0; at < stream.size(); at += piece) {
    splitter.Append(stream.data() + at, std::min(piece, stream.size() - at));
    std::string message;
    // One Append can complete several frames, so Next is drained until kNeedMore before more bytes
    // are fed.
    for (Result r; (r = splitter.Next(&message)) != Result::kNeedMore;)
      out.emplace_back(r, message);
  }
  return out;
}

TEST(NulFramingTest, FramesRefuseEmbeddedNuls) {
  std::string out = "x";
  EXPECT_TRUE(devtools::AppendNulFrame("{\"id\":1}", &out));
  // The frame lands after the existing "x" with its terminating NUL: 1 + 8 + 1 = 10 bytes.
  EXPECT_EQ(std::string("x{\"id\":1}\0", 10), out);
  // An embedded NUL would cut the payload into two frames, so the call is refused and |out| is
  // left at its 10 bytes.
  EXPECT_FALSE(devtools::AppendNulFrame(std::string("{\"a\0b\"}", 7), &out));
  EXPECT_EQ(10u, out.size());  // nothing half-written
}

TEST(NulFramingTest, SplitsAStreamHoweverItArrives) {
  const std::string big(5000, 'b');
  // The two adjacent NULs yield an empty message, the 5000-byte message spans many pieces, and
  // "tail" has no terminator.
  const std::string stream = std::string("{\"id\":1}\0\0", 10) + big + '\0' +
                             "{\"method\":\"x\"}" + '\0' + "tail";
  const std::vector<std::pair<Result, std::string>> expected = {
      {Result::kMessage, "{\"id\":1}"},
      {Result::kMessage, ""},
      {Result::kMessage, big},
      {Result::kMessage, "{\"method\":\"x\"}"},
  };
  // The unfinished "tail" is never handed out.
  for (size_t piece : {1u, 2u, 7u, 4096u, 100000u})
    EXPECT_EQ(expected, Split(stream, piece, 1 << 20, 16)) << piece;
}

TEST(NulFramingTest, OversizedMessagesAreSkippedAndTheNextOneRead) {
  struct Case {
    size_t piece;
    size_t max_size;
  };
  const std::string huge = "{\"huge\":\"" + std::string(3000, 'h') + "\"}";
  // In the case with max_size 10, the ten 's' bytes are exactly at the limit and still come back
  // as kMessage, so a message equal to the limit passes.
  const std::string stream = huge + '\0' + "{\"id\":2}" + '\0' +
                             std::string(10, 's') + '\0' + huge + '\0' + "{}" +
                             '\0';
  for (const Case& c :
       {Case{1, 100}, Case{64, 100}, Case{100000, 100}, Case{5, 10}}) {
    std::vector<std::pair<Result, std::string>> got =
        Split(stream, c.piece, c.max_size, 8);
    // Five results: each huge message is reported once as kTooLarge, and the three normal messages
    // around them are intact.
    ASSERT_EQ(5u, got.size()) << c.piece << "/" << c.max_size;
    EXPECT_EQ(Result::kTooLarge, got[0].first);
    // Only the first 8 bytes of the skipped message are returned.
    EXPECT_EQ("{\"huge\":", got[0].second);
    EXPECT_EQ(std::make_pair(Result::kMessage, std::string("{\"id\":2}")),
              got[1]);
    EXPECT_EQ(std::make_pair(Result::kMessage, std::string(10, 's')), got[2]);
    EXPECT_EQ(Result::kTooLarge, got[3].first);
    EXPECT_EQ(std::make_pair(Result::kMessage, std::string("{}")), got[4]);
  }
}

TEST(NulFramingTest, SkippingHoldsNoMoreThanTheLimit) {
  NulFrameSplitter splitter(100, 8);
  std::string message;
  const std::string chunk(1000, 'x');
  // 50,000 bytes arrive with no NUL, yet the buffer never exceeds one 1000-byte chunk. Bytes past
  // the limit are dropped rather than kept while the splitter waits for the terminator.
  for (int i = 0; i < 50; ++i) {
    splitter.Append(chunk.data(), chunk.size());
    EXPECT_EQ(Result::kNeedMore, splitter.Next(&message));
    EXPECT_LE(splitter.buffered(), 1000u);
  }
  // The NUL ends the skipped message, which is reported once with its 8-byte prefix, and nothing
  // stays buffered.
  splitter.Append("\0", 1);
  EXPECT_EQ(Result::kTooLarge, splitter.Next(&message));
  EXPECT_EQ("xxxxxxxx", message);
  EXPECT_EQ(0u, splitter.buffered());
}

// A connected loopback pair: |near| for the transport, |far| playing the
// browser's end of its pipe.
struct SocketPair {
  SOCKET near_end = INVALID_SOCKET;
  SOCKET far_end = INVALID_SOCKET;

  // Binding loopback with port 0 lets the system pick a port, which getsockname reads back before
  // connecting. None of these calls is checked; tests assert far_end instead.
  SocketPair() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    near_end = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    connect(near_end, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    far_end = accept(listener, nullptr, nullptr);
    closesocket(listener);
  }
  // Only far_end is closed here; each test hands near_end to a transport.
  ~SocketPair() {
    if (far_end != INVALID_SOCKET)
      closesocket(far_end);
    WSACleanup();
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(static_cast<int>(bytes.size()),
              send(far_end, bytes.data(), static_cast<int>(bytes.size()), 0));
  }
  // Reads one byte at a time so it stops right after the |count|-th NUL without taking later
  // bytes. It returns early if recv fails or the peer closes.
  std::string ReadUntilNuls(size_t count) {
    std::string got;
    char c;
    while (count && recv(far_end, &c, 1, 0) == 1) {
      got.push_back(c);
      if (c == '\0')
        --count;
    }
    return got;
  }
};

TEST(PipeTransportTest, MessagesBothWaysWithBytesReadBeforeTheTakeOver) {
  SocketPair pair;
  ASSERT_NE(INVALID_SOCKET, pair.far_end);
  // The second argument holds bytes read before the transport took the socket: 11 for the first
  // message, its NUL, and 4 of the next message, 16 in all. The socket write below supplies the
  // rest.
  PipeTransport transport(pair.near_end,
                          std::string("{\"early\":1}\0{\"sp", 16));
  pair.Write(std::string("lit\":2}\0", 8));
  std::string message;
  ASSERT_EQ(ReadStatus::kMessage, transport.ReadMessage(&message));
  EXPECT_EQ("{\"early\":1}", message);
  ASSERT_EQ(ReadStatus::kMessage, transport.ReadMessage(&message));
  EXPECT_EQ("{\"split\":2}", message);

  EXPECT_TRUE(transport.SendText("{\"id\":1}"));
  EXPECT_TRUE(transport.SendText("{\"id\":2}"));
  // A text with an embedded NUL is refused and nothing is sent, so the far end sees exactly the
  // two 9-byte frames.
  EXPECT_FALSE(transport.SendText(std::string("{\"id\":\0}", 8)));
  EXPECT_EQ(std::string("{\"id\":1}\0{\"id\":2}\0", 18), pair.ReadUntilNuls(2));
}

TEST(PipeTransportTest, TheBrowserClosingItsPipeIsReportedWithAReason) {
  struct Case {
    std::string last_bytes;
    std::string reason;
  };
  // Closing with nothing pending and closing in the middle of a frame give different reasons.
  for (const Case& c :
       {Case{"", "the browser closed its pipe"},
        Case{"{\"half", "the browser closed its pipe mid-message"}}) {
    SocketPair pair;
    PipeTransport transport(pair.near_end);
    if (!c.last_bytes.empty())
      pair.Write(c.last_bytes);
    closesocket(pair.far_end);
    // Reset so the destructor does not close the socket a second time.
    pair.far_end = INVALID_SOCKET;
    std::string message;
    EXPECT_EQ(ReadStatus::kClosed, transport.ReadMessage(&message));
    EXPECT_FALSE(transport.is_open());
    EXPECT_EQ(c.reason, transport.close_reason());
    EXPECT_FALSE(transport.SendText("{}"));
  }
}

TEST(PipeTransportTest, CloseEndsTheBrowsersInputAndAbortWakesTheReader) {
  SocketPair pair;
  PipeTransport transport(pair.near_end);
  // After Close the browser's side reads end of stream (recv returns 0), and sending is refused.
  transport.Close();
  char c;
  EXPECT_EQ(0, recv(pair.far_end, &c, 1, 0));  // the browser's input ends
  EXPECT_FALSE(transport.SendText("{}"));

  std::string message;
  ReadStatus status = ReadStatus::kMessage;
  // The reader blocks in ReadMessage; Abort from this thread must wake it with kClosed. The sleep
  // only gives it time to start blocking.
  std::thread reader([&] { status = transport.ReadMessage(&message); });
  Sleep(100);
  transport.Abort();
  reader.join();
  EXPECT_EQ(ReadStatus::kClosed, status);
}

TEST(PipeTransportTest, ACommandAndItsAnswerOverTheConnection) {
  SocketPair pair;
  devtools::DevToolsConnection connection(
      std::make_unique<PipeTransport>(pair.near_end));
  // The connection is started before the command is sent. The browser thread strips the trailing
  // NUL and answers with the same id so the reply matches the pending command within the 5000 ms
  // timeout.
  connection.Start();
  std::thread browser([&] {
    std::string command = pair.ReadUntilNuls(1);
    command.pop_back();
    devtools::Json parsed = devtools::Json::parse(command);
    EXPECT_EQ("Browser.getVersion", parsed.value("method", std::string()));
    devtools::Json answer = {{"id", parsed["id"]},
                             {"result", {{"product", "Chrome/1"}}}};
    pair.Write(answer.dump() + '\0');
  });
  devtools::CommandResult result = connection.SendCommandSync(
      "Browser.getVersion", devtools::Json::object(), "", 5000);
  browser.join();
  ASSERT_TRUE(result.ok) << result.error_message;
  EXPECT_EQ("Chrome/1", result.result.value("product", std::string()));
  connection.Stop();
}

}  // namespace
