/*
 * Tests the serial line settings on plain termios structs, without opening a device. Each test
 * starts from Cooked(), changes it with MakeRaw8N1 and compares the summary from DescribeTermios
 * with the expected one.
 */
#include "comm/ports/serialline_posix.h"

#include <gtest/gtest.h>

namespace serialline_test {

// What Linux gives a freshly opened terminal: echo, line editing, CR translation and XON/XOFF.
termios Cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP;
  t.c_oflag = OPOST | ONLCR;
  // Seven data bits, odd parity and two stop bits all differ from 8N1, so a flag left uncleared
  // shows.
  t.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
  t.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
  t.c_cc[VMIN] = 1;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

cSerialLineSettings Raw8N1(std::uint32_t baud) {
  cSerialLineSettings s;
  s.baud = baud;
  s.dataBits = 8;
  s.parity = 'N';
  s.stopBits = 1;
  s.raw = true;
  s.ignoresModemLines = true;
  s.receiverOn = true;
  return s;
}

TEST(SerialLine, StandardRatesGiveARaw8N1Line) {
  for (std::uint32_t baud : {9600u, 19200u, 115200u, 230400u, 1200u, 921600u}) {
    SCOPED_TRACE(baud);
    termios t = Cooked();
    ASSERT_TRUE(MakeRaw8N1(t, baud));
    EXPECT_EQ(DescribeTermios(t), Raw8N1(baud));
    // With VMIN and VTIME both 0, a read returns at once, even with no bytes.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetispeed(&t), cfgetospeed(&t));
  }
}

TEST(SerialLine, RateOutsideTheStandardOnesLeavesTheLineAsItWas) {
  // 19201 is one off a standard rate, so rounding to the nearest would show.
  for (std::uint32_t baud : {0u, 12345u, 19201u, 4000001u}) {
    SCOPED_TRACE(baud);
    termios t = Cooked();
    EXPECT_FALSE(MakeRaw8N1(t, baud));
    EXPECT_EQ(DescribeTermios(t), DescribeTermios(Cooked()));
  }
}

TEST(SerialLine, EvenParityKeepsTheRestAndALaterRateResetsIt) {
  termios t = Cooked();
  ASSERT_TRUE(MakeRaw8N1(t, 19200));
  AddEvenParity(t);
  cSerialLineSettings even = Raw8N1(19200);
  even.parity = 'E';
  even.parityCheck = true;
  EXPECT_EQ(DescribeTermios(t), even);
  // The second call must also clear the parity that AddEvenParity set.
  ASSERT_TRUE(MakeRaw8N1(t, 9600));
  EXPECT_EQ(DescribeTermios(t), Raw8N1(9600));
}

}  // namespace serialline_test
