// The server's side of a WebSocket's framing: it takes a client's frames off the input, answers pings and
// the close, drops data, and fails the connection with the close code the protocol gives for a frame that
// breaks its rules. It keeps the state that spans frames (the fragmented message open and its text so far).
#pragma once
#include <cstddef>
#include <string>

#include "net/httpserver/utf8check.h"

namespace WebSocketClose {
inline constexpr int normal = 1000;
inline constexpr int goingAway = 1001;
inline constexpr int protocolError = 1002;
inline constexpr int invalidData = 1007;  // text that is not UTF-8
inline constexpr int policy = 1008;
inline constexpr int tooBig = 1009;  // a frame past the input limit
}  // namespace WebSocketClose

// The codes a close frame may carry: those the protocol defines for use on the wire, and the ranges for
// libraries and applications.
bool IsValidWebSocketCloseCode(int code);

class cWebSocketReader {
 public:
  // largestFrame: the bytes a whole frame, its head included, may take; a head that declares more fails the
  // connection at once with tooBig, without waiting for a payload that could never be taken.
  explicit cWebSocketReader(std::size_t largestFrame) : largestFrame(largestFrame) {}

  struct cTaken {
    std::string reply;       // frames to send back, in order
    bool end = false;        // the connection ends once the reply is out
    bool tookFrame = false;  // at least one whole frame was taken
  };
  // Takes the whole frames off the front of the buffer, and fails on a head that breaks a rule without
  // waiting for its payload. After an end nothing more is taken.
  cTaken Take(std::string& buffer);

 private:
  std::size_t largestFrame;
  // The opcode of the fragmented message open, or continuation while none is.
  int messageOpcode = 0;
  cUtf8Check text;
  bool ended = false;
};
