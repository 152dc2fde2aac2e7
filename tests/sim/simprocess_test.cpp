// The simulator as a test's child process: the harness every device test uses.
#include "support/simprocess.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace simprocess_test {

std::string WriteTable(const std::string& json) {
  // The name is fixed, so a second call in the same test home replaces the first table.
  std::string path = qvtest::TestHome() + "/table.json";
  // The temporary stream closes at the end of this statement, so the table is complete before the
  // simulator is given its path.
  std::ofstream(path) << json;
  return path;
}

// Reads up to and including the carriage return. The two seconds apply to each byte, not to the
// whole reply; on a timeout, end of stream or error the caller gets what has arrived so far,
// perhaps nothing.
std::string ReadReply(int fd) {
  std::string got;
  char c;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 2000) > 0 && read(fd, &c, 1) == 1) {
    got += c;
    if (c == '\r') break;
  }
  return got;
}

const char* kTable = R"({"instruments": [{"name": "a", "address": 1, "answers": {"V": "V1234"}}]})";

TEST(SimProcess, AnswersAFrameOnLoopbackTcp) {
  qvtest::SimProcess sim({"--tcp", "0", "--script", WriteTable(kTable)});
  ASSERT_TRUE(sim.Ready());
  ASSERT_GT(sim.TcpPort(), 0);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(sim.TcpPort()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(write(fd, "01V31\r", 6), 6);
  // 01V1234 and its CRC-8/MAXIM, as the instrument at address 1 replies.
  std::string reply = ReadReply(fd);
  EXPECT_EQ(reply.substr(0, 7), "01V1234");
  // Seven characters of answer, two of CRC and the carriage return.
  EXPECT_EQ(reply.size(), 10u);
  close(fd);
  std::string line;
  bool sawRequest = false;
  while (sim.ReadLogLine(line, 1000))
    if (line == "RX 01V31") sawRequest = true;
  EXPECT_TRUE(sawRequest);
}

TEST(SimProcess, AnswersAFrameOnAPseudoTerminal) {
  qvtest::SimProcess sim({"--pty", "--script", WriteTable(kTable)});
  ASSERT_TRUE(sim.Ready());
  ASSERT_FALSE(sim.PtyPath().empty());
  int fd = open(sim.PtyPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  tcgetattr(fd, &t);
  // Raw mode has to be set before the first exchange: a terminal's usual settings can turn the
  // closing carriage return into a newline, which ReadReply does not stop at, and echo the reply
  // back to the simulator.
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  ASSERT_EQ(write(fd, "01V31\r", 6), 6);
  EXPECT_EQ(ReadReply(fd).substr(0, 7), "01V1234");
  close(fd);
}

}  // namespace simprocess_test
