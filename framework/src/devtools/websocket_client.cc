/*
 * Client side of a WebSocket over loopback TCP. Connect accepts only a numeric loopback address,
 * sends the HTTP upgrade and checks the reply. Bytes that arrived after the reply head are kept in
 * a buffer, which ReadExact drains before receiving more. SendFrame masks each frame and writes it
 * under a mutex, so sends may come from any thread. ReadMessage, on the reader thread, joins
 * fragments, answers pings and close frames, and fails the connection on protocol violations.
 * Close starts the closing handshake, while Abort cuts the socket and wakes the sliced read.
 */
#include "devtools/websocket_client.h"

#include <windows.h>
#include <winsock2.h>

#include <wincrypt.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "devtools/base64.h"
#include "devtools/socket_wait.h"
#include "devtools/websocket_frame.h"

namespace devtools {

namespace {

const size_t kMaxHandshakeSize = 16 * 1024;

// The seed comes from the system random source; if that fails or yields zero, the tick count mixed
// with the process id is used instead.
uint64_t RandomSeed() {
  uint64_t seed = 0;
  HCRYPTPROV provider = 0;
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                           CRYPT_VERIFYCONTEXT)) {
    CryptGenRandom(provider, sizeof(seed), reinterpret_cast<BYTE*>(&seed));
    CryptReleaseContext(provider, 0);
  }
  if (!seed)
    seed = GetTickCount64() ^ (uint64_t(GetCurrentProcessId()) << 32);
  return seed;
}

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t\r");
  // An all-blank string gives empty. A trailing carriage return is stripped along with spaces and
  // tabs.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool IsLoopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
  }
  return false;
}

}  // namespace

WebSocketClient::WebSocketClient() : mask_source_(RandomSeed()) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

WebSocketClient::~WebSocketClient() {
  if (socket_ != INVALID_SOCKET)
    closesocket(socket_);
  WSACleanup();
}

bool WebSocketClient::Connect(const std::string& host,
                              uint16_t port,
                              const std::string& path,
                              const std::string& origin,
                              std::string* error) {
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // With AI_NUMERICHOST there is no name lookup, so only literal addresses get through, plus
  // "localhost", which is mapped just below.
  hints.ai_flags = AI_NUMERICHOST;
  std::string numeric = host == "localhost" ? "127.0.0.1" : host;
  addrinfo* found = nullptr;
  if (getaddrinfo(numeric.c_str(), std::to_string(port).c_str(), &hints,
                  &found) != 0 ||
      !found) {
    *error = "not a numeric address: " + host;
    return false;
  }
  // Only the first address returned is checked and used.
  if (!IsLoopback(found->ai_addr)) {
    freeaddrinfo(found);
    *error = "refusing to connect to a non-loopback address: " + host;
    return false;
  }
  socket_ = socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) {
    freeaddrinfo(found);
    *error = "socket() failed: " + std::to_string(WSAGetLastError());
    return false;
  }
  int rc =
      connect(socket_, found->ai_addr, static_cast<int>(found->ai_addrlen));
  freeaddrinfo(found);
  if (rc != 0) {
    *error = "cannot connect to " + host + ":" + std::to_string(port) +
             " (error " + std::to_string(WSAGetLastError()) + ")";
    return false;
  }
  // Turns off Nagle's algorithm so small command frames leave at once instead of waiting to be
  // coalesced.
  BOOL no_delay = TRUE;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY,
             reinterpret_cast<const char*>(&no_delay), sizeof(no_delay));

  std::string key_bytes(16, '\0');
  for (char& c : key_bytes)
    c = static_cast<char>(mask_source_() & 0xFF);
  const std::string key = Base64Encode(key_bytes);
  std::string request = "GET " + path + " HTTP/1.1\r\n";
  request += "Host: " + numeric + ":" + std::to_string(port) + "\r\n";
  request += "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  request += "Sec-WebSocket-Key: " + key + "\r\n";
  request += "Sec-WebSocket-Version: 13\r\n";
  if (!origin.empty())
    request += "Origin: " + origin + "\r\n";
  request += "\r\n";
  if (!SendAll(request.data(), request.size())) {
    *error = "cannot send the upgrade request";
    return false;
  }

  // The response head; whatever follows it already belongs to the frames.
  std::string head;
  char chunk[4096];
  size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    // The limit is checked before each read, so the head can pass it by up to one chunk before it
    // is refused.
    if (head.size() > kMaxHandshakeSize) {
      *error = "upgrade response too long";
      return false;
    }
    int n = RecvSome(chunk, sizeof(chunk));
    if (n <= 0) {
      *error = "connection closed during the upgrade";
      return false;
    }
    head.append(chunk, n);
  }
  buffer_ = head.substr(end + 4);
  buffer_pos_ = 0;
  head.resize(end);

  size_t line_end = head.find("\r\n");
  std::string status_line = head.substr(0, line_end);
  // The status line must begin with "HTTP/1.1 101". For example "HTTP/1.1 403 Forbidden" is
  // refused, with that line in the error.
  if (status_line.compare(0, 9, "HTTP/1.1 ") != 0 ||
      status_line.compare(9, 3, "101") != 0) {
    *error = "upgrade refused: " + status_line;
    return false;
  }
  std::string accept;
  bool upgrade_ok = false;
  // A head with only a status line leaves pos at the end, so upgrade_ok stays false and the check
  // below fails.
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t next = head.find("\r\n", pos);
    if (next == std::string::npos)
      next = head.size();
    std::string line = head.substr(pos, next - pos);
    pos = next + 2;
    size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    std::string name = Lower(Trim(line.substr(0, colon)));
    std::string value = Trim(line.substr(colon + 1));
    if (name == "sec-websocket-accept")
      accept = value;
    else if (name == "upgrade")
      upgrade_ok = Lower(value) == "websocket";
  }
  // Only the Upgrade header and the accept value are checked; the Connection header is not.
  if (!upgrade_ok || accept != ComputeAcceptKey(key)) {
    *error = "upgrade response does not match the request";
    return false;
  }
  // SendFrame refuses every frame until open_ is set here.
  open_ = true;
  return true;
}

bool WebSocketClient::SendAll(const char* data, size_t size) {
  while (size > 0) {
    int chunk = static_cast<int>(std::min<size_t>(size, 1 << 20));
    int n = send(socket_, data, chunk, 0);
    if (n <= 0)
      return false;
    data += n;
    size -= n;
  }
  return true;
}

bool WebSocketClient::SendFrame(uint8_t opcode, const std::string& payload) {
  std::lock_guard<std::mutex> lock(send_mutex_);
  if (!open_ || close_sent_)
    return false;
  uint8_t mask[4];
  // Each frame gets a fresh mask, taken from the first four bytes of a new 64-bit draw.
  uint64_t bits = mask_source_();
  std::memcpy(mask, &bits, 4);
  // The flag is set before the write, so after any close frame no other frame goes out, even when
  // that send failed.
  if (opcode == kOpClose)
    close_sent_ = true;
  std::string frame = EncodeFrame(opcode, payload, true, mask);
  return SendAll(frame.data(), frame.size());
}

bool WebSocketClient::SendText(const std::string& text) {
  return SendFrame(kOpText, text);
}

bool WebSocketClient::ReadExact(char* out, size_t size) {
  // Only Connect fills buffer_, so this serves the frame bytes left over from the handshake.
  // Clearing it once used up frees them.
  size_t buffered = buffer_.size() - buffer_pos_;
  if (buffered) {
    size_t n = std::min(buffered, size);
    std::memcpy(out, buffer_.data() + buffer_pos_, n);
    buffer_pos_ += n;
    out += n;
    size -= n;
    if (buffer_pos_ == buffer_.size()) {
      buffer_.clear();
      buffer_pos_ = 0;
    }
  }
  while (size > 0) {
    int n = RecvSome(out, std::min<size_t>(size, 1 << 20));
    if (n <= 0)
      return false;
    out += n;
    size -= n;
  }
  return true;
}

int WebSocketClient::RecvSome(char* out, size_t size) {
  return RecvUnlessAborted(socket_, aborted_, out, size);
}

bool WebSocketClient::ReadFrameHeader(WebSocketFrameHeader* header) {
  uint8_t bytes[14];
  size_t have = 0;
  size_t header_size = 0;
  for (;;) {
    // The header is read one byte at a time and parsed again after each byte, so no payload byte
    // is taken from the stream early.
    HeaderParse parse = ParseFrameHeader(bytes, have, header, &header_size);
    if (parse == HeaderParse::kOk)
      return true;
    if (parse == HeaderParse::kInvalid) {
      FailConnection(1002, "invalid frame header");
      return false;
    }
    if (have == sizeof(bytes) ||
        !ReadExact(reinterpret_cast<char*>(bytes) + have, 1)) {
      return false;
    }
    ++have;
  }
}

void WebSocketClient::FailConnection(uint16_t code, const std::string& reason) {
  // A non-empty close_reason_ makes a failed header read in ReadMessage report kError rather than
  // kClosed.
  close_reason_ = reason;
  std::string payload;
  // The code is written in network byte order; for example 1002 becomes the bytes 0x03 0xEA.
  payload.push_back(static_cast<char>(code >> 8));
  payload.push_back(static_cast<char>(code & 0xFF));
  // The close frame goes out before Abort so the peer receives the code; whether it was sent is
  // ignored.
  SendFrame(kOpClose, payload);
  Abort();
}

WebSocketClient::ReadStatus WebSocketClient::ReadMessage(std::string* message) {
  message->clear();
  bool in_message = false;
  bool too_large = false;
  uint64_t total = 0;
  for (;;) {
    if (!open_)
      return ReadStatus::kClosed;
    WebSocketFrameHeader header;
    if (!ReadFrameHeader(&header)) {
      open_ = false;
      return close_reason_.empty() ? ReadStatus::kClosed : ReadStatus::kError;
    }
    if (header.masked) {
      FailConnection(1002, "the server masked a frame");
      return ReadStatus::kError;
    }
    // Opcodes from close upward are control frames. They are read whole here, between fragments of
    // a data message, without touching the message being built.
    if (header.opcode >= kOpClose) {
      std::string payload(static_cast<size_t>(header.payload_length), '\0');
      if (!ReadExact(&payload[0], payload.size())) {
        open_ = false;
        return ReadStatus::kClosed;
      }
      if (header.opcode == kOpPing) {
        SendFrame(kOpPong, payload);
      } else if (header.opcode == kOpClose) {
        // A close payload may be empty, and only two bytes or more carry a code to report.
        if (payload.size() >= 2) {
          uint16_t code = (uint8_t(payload[0]) << 8) | uint8_t(payload[1]);
          close_reason_ = "closed by the peer (" + std::to_string(code) + ")";
        } else {
          close_reason_ = "closed by the peer";
        }
        // Echo the close unless this side began the handshake.
        SendFrame(kOpClose, payload.substr(0, 2));
        // The socket is shut at once instead of waiting for the peer to end the TCP connection.
        open_ = false;
        shutdown(socket_, SD_BOTH);
        return ReadStatus::kClosed;
      }
      continue;
    }

    if (header.opcode == kOpContinuation) {
      if (!in_message) {
        FailConnection(1002, "continuation frame without a message");
        return ReadStatus::kError;
      }
    } else if (in_message) {
      FailConnection(1002, "new message inside a fragmented one");
      return ReadStatus::kError;
    }
    // From here in_message marks an unfinished message, so the checks above can place the next
    // frame.
    in_message = true;

    uint64_t remaining = header.payload_length;
    // Say the limit is 100 and two fragments of 60 arrive. The second trips the limit, the 60
    // bytes held are cut to at most kTooLargePrefix, and the second fragment is drained. too_large
    // stays set, so any later fragments are drained without checking again.
    if (!too_large && total + remaining > max_message_size_) {
      too_large = true;
      if (message->size() > kTooLargePrefix)
        message->resize(kTooLargePrefix);
    }
    if (too_large) {
      // Drain the payload but keep only the first bytes of the message.
      char scratch[16384];
      while (remaining > 0) {
        size_t n =
            static_cast<size_t>(std::min<uint64_t>(remaining, sizeof(scratch)));
        if (!ReadExact(scratch, n)) {
          open_ = false;
          return ReadStatus::kClosed;
        }
        if (message->size() < kTooLargePrefix) {
          message->append(scratch,
                          std::min(n, kTooLargePrefix - message->size()));
        }
        remaining -= n;
      }
    } else {
      size_t start = message->size();
      // The message is grown first and the payload read straight into its new tail, so each
      // fragment is copied once.
      message->resize(start + static_cast<size_t>(remaining));
      if (remaining &&
          !ReadExact(&(*message)[start], static_cast<size_t>(remaining))) {
        open_ = false;
        return ReadStatus::kClosed;
      }
    }
    total += header.payload_length;
    // Without fin the loop reads the next fragment, and control frames in between go to the branch
    // above.
    if (header.fin)
      return too_large ? ReadStatus::kTooLarge : ReadStatus::kMessage;
  }
}

void WebSocketClient::Close() {
  std::string payload("\x03\xE8", 2);  // 1000: normal closure
  // SendFrame fails when a close was already sent or the connection is not open, and the
  // connection is cut instead.
  if (!SendFrame(kOpClose, payload))
    Abort();
}

void WebSocketClient::Abort() {
  open_ = false;
  // With aborted_ set, RecvUnlessAborted gives up within one slice, so a reader blocked in
  // ReadMessage returns.
  aborted_ = true;
  if (socket_ != INVALID_SOCKET)
    shutdown(socket_, SD_BOTH);
}

}  // namespace devtools
