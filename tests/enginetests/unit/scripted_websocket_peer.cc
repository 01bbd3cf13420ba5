/*
 * A scripted WebSocket server for tests, listening on a loopback port the system chooses (port_).
 * AcceptClient takes one client, reads its HTTP upgrade request and answers with a 101 and the
 * computed accept key, or with a caller-given response. SendFrame writes unmasked frames through
 * SendRaw. ReadFrame parses incoming frames and unmasks their payloads. Bytes that arrive after
 * the request head are kept in pending_, and ReadExact hands them out before reading the socket
 * again.
 */
#include "scripted_websocket_peer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "devtools/websocket_frame.h"

ScriptedWebSocketPeer::ScriptedWebSocketPeer() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  listen(listener_, 1);
  int length = sizeof(address);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  // Binding to port 0 lets the system pick a port, read back with getsockname.
  port_ = ntohs(address.sin_port);
}

ScriptedWebSocketPeer::~ScriptedWebSocketPeer() {
  Disconnect();
  closesocket(listener_);
  WSACleanup();
}

bool ScriptedWebSocketPeer::AcceptClient(std::string* request,
                                         bool accept,
                                         const std::string& response) {
  client_ = ::accept(listener_, nullptr, nullptr);
  if (client_ == INVALID_SOCKET)
    return false;
  std::string head;
  char chunk[1024];
  size_t end;
  // Reads until the blank line ending the head; bytes past it, such as an early frame, go to
  // pending_ and are read first.
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    int n = recv(client_, chunk, sizeof(chunk), 0);
    if (n <= 0)
      return false;
    head.append(chunk, n);
  }
  pending_ = head.substr(end + 4);
  *request = head.substr(0, end + 4);
  // When refusing, the caller's |response| is sent as given and no handshake follows.
  if (!accept)
    return SendRaw(response);
  std::string key;
  const std::string name = "Sec-WebSocket-Key: ";
  size_t pos = request->find(name);
  // The key runs from the header value to its CRLF; with no such header it stays empty.
  if (pos != std::string::npos) {
    pos += name.size();
    key = request->substr(pos, request->find("\r\n", pos) - pos);
  }
  return SendRaw(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
      "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
      devtools::ComputeAcceptKey(key) + "\r\n\r\n");
}

bool ScriptedWebSocketPeer::SendRaw(const std::string& bytes) {
  size_t sent = 0;
  // send may write fewer bytes than asked, so it loops, in pieces of at most 1 MiB, until all are
  // out or a send fails.
  while (sent < bytes.size()) {
    int n = send(
        client_, bytes.data() + sent,
        static_cast<int>(std::min<size_t>(bytes.size() - sent, 1 << 20)), 0);
    if (n <= 0)
      return false;
    sent += n;
  }
  return true;
}

bool ScriptedWebSocketPeer::SendFrame(uint8_t opcode,
                                      const std::string& payload,
                                      bool fin) {
  return SendRaw(devtools::EncodeFrame(opcode, payload, fin, nullptr));
}

bool ScriptedWebSocketPeer::ReadExact(char* out, size_t size) {
  size_t from_pending = std::min(size, pending_.size());
  std::memcpy(out, pending_.data(), from_pending);
  pending_.erase(0, from_pending);
  size_t have = from_pending;
  while (have < size) {
    int n = recv(client_, out + have,
                 static_cast<int>(std::min<size_t>(size - have, 1 << 20)), 0);
    if (n <= 0)
      return false;
    have += n;
  }
  return true;
}

bool ScriptedWebSocketPeer::ReadFrame(Frame* frame) {
  uint8_t head[2];
  if (!ReadExact(reinterpret_cast<char*>(head), 2))
    return false;
  frame->fin = (head[0] & 0x80) != 0;
  frame->opcode = head[0] & 0x0F;
  frame->masked = (head[1] & 0x80) != 0;
  uint64_t length = head[1] & 0x7F;
  // 126 means a 2-byte length follows and 127 an 8-byte one, most significant byte first: 0x01
  // 0x00 gives 256.
  if (length >= 126) {
    uint8_t ext[8];
    int count = length == 126 ? 2 : 8;
    if (!ReadExact(reinterpret_cast<char*>(ext), count))
      return false;
    length = 0;
    for (int i = 0; i < count; ++i)
      length = (length << 8) | ext[i];
  }
  uint8_t mask[4] = {0, 0, 0, 0};
  if (frame->masked && !ReadExact(reinterpret_cast<char*>(mask), 4))
    return false;
  // The payload is sized first and then filled in place; an empty payload needs no read.
  frame->payload.assign(static_cast<size_t>(length), '\0');
  if (length && !ReadExact(&frame->payload[0], frame->payload.size()))
    return false;
  if (frame->masked)
    devtools::ApplyMask(mask, 0, &frame->payload[0], frame->payload.size());
  return true;
}

void ScriptedWebSocketPeer::Disconnect() {
  if (client_ != INVALID_SOCKET) {
    // Reset to INVALID_SOCKET so that the destructor's call does nothing after an explicit
    // Disconnect.
    shutdown(client_, SD_BOTH);
    closesocket(client_);
    client_ = INVALID_SOCKET;
  }
}
