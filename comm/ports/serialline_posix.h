// termios for the serial ports: raw 8N1 lines at a standard rate, even parity, and their description.
#pragma once
#include "comm/ports/seriallinesettings.h"

#include <termios.h>

#include <cstdint>
#include <optional>

// The termios speed of a standard rate; none for a rate the line cannot be set to.
std::optional<speed_t> SpeedOfBaud(std::uint32_t baud);
std::optional<std::uint32_t> BaudOfSpeed(speed_t speed);

// Raw, 8 data bits, no parity, 1 stop bit, modem lines ignored, receiver on, no flow control, reads that
// return at once. False, with t unchanged, when the rate is not standard.
bool MakeRaw8N1(termios& t, std::uint32_t baud);
// Even parity with parity checking on; every other setting kept.
void AddEvenParity(termios& t);

cSerialLineSettings DescribeTermios(const termios& t);
