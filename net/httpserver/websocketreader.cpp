/*
 * Works through a client's input buffer in a loop: the head alone is judged first, then the whole
 * frame is awaited, cut off the front and handled by its opcode. Bytes of an unfinished frame stay
 * in the buffer for the next Take. The open message's opcode, its text check and the ended flag
 * outlive a call, so one reader must see one connection's bytes in order.
 */
#include "net/httpserver/websocketreader.h"

#include <algorithm>

#include "net/httpserver/httpmessage.h"

namespace {

constexpr std::uint64_t maxControlPayload = 125;

// Bit 3 divides the opcodes: close 0x8, ping 0x9 and pong 0xA have it, while continuation 0x0,
// text 0x1 and binary 0x2 do not.
bool IsControl(int opcode) { return (opcode & 0x8) != 0; }

bool IsKnownOpcode(int opcode) {
  switch (opcode) {
    case WebSocketOpcode::continuation:
    case WebSocketOpcode::text:
    case WebSocketOpcode::binary:
    case WebSocketOpcode::close:
    case WebSocketOpcode::ping:
    case WebSocketOpcode::pong:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsValidWebSocketCloseCode(int code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

cWebSocketReader::cTaken cWebSocketReader::Take(std::string& buffer) {
  cTaken taken;
  const auto fail = [this, &taken](int code) {
    taken.reply += BuildWebSocketClose(code);
    taken.end = ended = true;
  };
  // A break inside the switch below leaves only the switch; it is ended that stops the loop there
  // and turns later calls away.
  while (!ended) {
    const std::optional<cWebSocketFrame> head = ReadWebSocketFrameHead(buffer);
    if (!head) break;
    // No extension is ever agreed, so no reserved bit may be set. A 64-bit length must leave its top bit
    // clear: such a frame is failed at once, not waited on while the next frames fill its payload.
    const bool control = IsControl(head->opcode);
    // The last two tests keep fragments in order: a continuation needs an open message, and a new
    // text or binary frame needs none open. Control frames are exempt, as they may come between
    // fragments.
    if (!head->masked || head->rsv != 0 || !IsKnownOpcode(head->opcode) || (head->length >> 63) != 0 ||
        (control && (!head->fin || head->length > maxControlPayload)) ||
        (head->opcode == WebSocketOpcode::continuation && messageOpcode == WebSocketOpcode::continuation) ||
        (!control && head->opcode != WebSocketOpcode::continuation && messageOpcode != WebSocketOpcode::continuation)) {
      fail(WebSocketClose::protocolError);
      break;
    }
    // Subtracting avoids the overflow that headSize + length could have, and the min keeps the
    // difference from wrapping below zero. With largestFrame 1000 and a head of 8, a payload of
    // 992 passes and 993 fails.
    if (head->length > largestFrame - std::min(head->headSize, largestFrame)) {
      fail(WebSocketClose::tooBig);
      break;
    }
    std::optional<cWebSocketFrame> frame = ReadWebSocketFrame(buffer);
    if (!frame) break;
    buffer.erase(0, frame->size);
    taken.tookFrame = true;
    const std::string& payload = frame->payload;
    switch (frame->opcode) {
      case WebSocketOpcode::ping:
        taken.reply += BuildWebSocketFrame(WebSocketOpcode::pong, payload);
        break;
      case WebSocketOpcode::pong:
        break;
      case WebSocketOpcode::close: {
        if (payload.empty()) {
          taken.reply += BuildWebSocketFrame(WebSocketOpcode::close, {});
          taken.end = ended = true;
          break;
        }
        // The code is big-endian: 0x03 0xE8 gives 3 * 256 + 232 = 1000. Without the unsigned casts
        // a byte such as 0xE8 could go negative. A one-byte payload becomes code 0, which the
        // check below refuses.
        const int code = payload.size() < 2 ? 0 : (static_cast<unsigned char>(payload[0]) << 8) |
                                                       static_cast<unsigned char>(payload[1]);
        // A valid code implies at least two bytes, so substr(2) in the next branch cannot throw.
        if (!IsValidWebSocketCloseCode(code)) {
          fail(WebSocketClose::protocolError);
        } else if (!IsWholeUtf8(std::string_view(payload).substr(2))) {
          fail(WebSocketClose::invalidData);
        } else {
          taken.reply += BuildWebSocketClose(code);
          taken.end = ended = true;
        }
        break;
      }
      default: {
        // Data is dropped; only a text's bytes are judged, across its fragments.
        if (frame->opcode != WebSocketOpcode::continuation) {
          messageOpcode = frame->opcode;
          text.Reset();
        }
        // A character may be split between fragments: 0xC3 at the end of one and 0xA9 at the start
        // of the next pass, but 0xC3 ending the final fragment fails.
        if (messageOpcode == WebSocketOpcode::text && !(text.Add(payload) && (!frame->fin || text.Complete()))) {
          fail(WebSocketClose::invalidData);
          break;
        }
        if (frame->fin) messageOpcode = WebSocketOpcode::continuation;
      }
    }
  }
  return taken;
}
