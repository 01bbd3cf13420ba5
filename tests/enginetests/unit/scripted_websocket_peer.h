// The server end of a WebSocket on the loopback address, driven frame by
// frame by a test, so that the client can be shown odd but legal traffic and
// plain protocol violations.

#ifndef KOVREL_TESTS_ENGINETESTS_SCRIPTED_WEBSOCKET_PEER_H_
#define KOVREL_TESTS_ENGINETESTS_SCRIPTED_WEBSOCKET_PEER_H_

#include <winsock2.h>

#include <cstdint>
#include <string>

class ScriptedWebSocketPeer {
 public:
  ScriptedWebSocketPeer();  // listens on 127.0.0.1, any free port
  ~ScriptedWebSocketPeer();

  uint16_t port() const { return port_; }

  // Accepts one client and reads its upgrade request into |*request|. With
  // |accept| the upgrade is answered properly; otherwise |response| is sent
  // as it stands.
  bool AcceptClient(std::string* request,
                    bool accept = true,
                    const std::string& response = std::string());

  bool SendRaw(const std::string& bytes);
  bool SendFrame(uint8_t opcode, const std::string& payload, bool fin = true);

  struct Frame {
    uint8_t opcode = 0;
    bool fin = false;
    bool masked = false;
    std::string payload;  // unmasked
  };
  // False when the client has gone.
  bool ReadFrame(Frame* frame);

  void Disconnect();

 private:
  bool ReadExact(char* out, size_t size);

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET client_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::string pending_;  // bytes read past the upgrade request
};

#endif  // KOVREL_TESTS_ENGINETESTS_SCRIPTED_WEBSOCKET_PEER_H_
