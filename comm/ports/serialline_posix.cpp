/*
 * Translates between baud rates and termios speeds with one table searched in both directions, and
 * builds and describes line settings on top of it. MakeRaw8N1 reworks a termios that the caller
 * supplies, AddEvenParity then changes only its parity bits, and DescribeTermios turns the result
 * into platform-neutral words. No device is touched here; applying the settings is left to the
 * caller.
 */
#include "comm/ports/serialline_posix.h"

namespace {

struct RateRow {
  std::uint32_t baud;
  speed_t speed;
};

constexpr RateRow rates[] = {
    // clang-format off
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
    // clang-format on
};

}  // namespace

std::optional<speed_t> SpeedOfBaud(std::uint32_t baud) {
  for (const RateRow& row : rates)
    if (row.baud == baud) return row.speed;
  return std::nullopt;
}

std::optional<std::uint32_t> BaudOfSpeed(speed_t speed) {
  for (const RateRow& row : rates)
    if (row.speed == speed) return row.baud;
  return std::nullopt;
}

bool MakeRaw8N1(termios& t, std::uint32_t baud) {
  // The rate is looked up before the first change to t, which is what keeps t intact on a refusal.
  const std::optional<speed_t> speed = SpeedOfBaud(baud);
  if (!speed) return false;
  cfmakeraw(&t);
  t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  // With both at 0 a read gives what has arrived, or 0 bytes when nothing has, instead of waiting
  // for a first byte.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, *speed);
  cfsetospeed(&t, *speed);
  return true;
}

void AddEvenParity(termios& t) {
  t.c_cflag |= PARENB;
  t.c_cflag &= ~PARODD;
  t.c_iflag |= INPCK;
}

cSerialLineSettings DescribeTermios(const termios& t) {
  cSerialLineSettings s;
  // A speed outside the table is described as 0 baud, as is B0 in a termios that was never filled.
  s.baud = BaudOfSpeed(cfgetospeed(&t)).value_or(0);
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  // PARODD counts only together with PARENB; alone it still gives 'N'.
  s.parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
  s.parityCheck = (t.c_iflag & INPCK) != 0;
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.hardwareFlow = (t.c_cflag & CRTSCTS) != 0;
  s.softwareFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
  s.raw = !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) &&
          !(t.c_oflag & OPOST);
  s.ignoresModemLines = (t.c_cflag & CLOCAL) != 0;
  s.receiverOn = (t.c_cflag & CREAD) != 0;
  return s;
}
