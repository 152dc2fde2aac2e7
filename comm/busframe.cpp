/*
 * Builds bus frames and judges received ones on raw bytes, with one CRC routine serving both
 * directions.
 */
#include "comm/busframe.h"

#include "comm/comjob.h"
#include "core/tools/codepage.h"
#include "core/tools/crc8.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"

namespace {
constexpr char kCr = '\r';
}

std::string BusAddressCharacters(int address) { return ByteToHexRaw(address & 0xFF); }

std::string BusFrame(int address, const std::string& text) {
  std::string head = BusAddressCharacters(address) + text;
  return head + ByteToHexRaw(Crc8Bytes(head)) + kCr;
}

int CheckBusReply(const std::string& received, int address, std::size_t minLength) {
  // The size tests come first because back() needs a non-empty string; 5 stays the floor even for
  // a smaller minLength.
  if (received.size() < minLength || received.size() < 5 || received.back() != kCr) return comCheckIncomplete;
  if (ParseHexUnsigned(BytesToText(received.substr(0, 2))) != address) return comCheckRejected;
  // In a 7-byte reply checkAt is 4: the CRC covers bytes 0 to 3, its digits are bytes 4 and 5, and
  // CR is byte 6.
  const std::size_t checkAt = received.size() - 3;
  if (received.compare(checkAt, 2, ByteToHexRaw(Crc8Bytes(received.substr(0, checkAt)))) != 0) return comCheckRejected;
  return comCheckAccepted;
}

std::string BusRequestCode(const std::string& commandText) {
  return TextToBytes(ReplyCommandCode(BytesToText("00" + commandText)));
}
