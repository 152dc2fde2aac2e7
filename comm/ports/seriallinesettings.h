// The line settings a serial port applied, in words that do not depend on the platform.
#pragma once
#include <cstdint>

struct cSerialLineSettings {
  std::uint32_t baud = 0;
  int dataBits = 0;
  char parity = 'N';         // 'N', 'E' or 'O'
  bool parityCheck = false;  // received parity errors are detected
  int stopBits = 0;
  bool hardwareFlow = false;
  bool softwareFlow = false;
  bool raw = false;  // no echo, no line editing, no translation of CR, LF or other bytes
  bool ignoresModemLines = false;
  bool receiverOn = false;

  bool operator==(const cSerialLineSettings&) const = default;
};
