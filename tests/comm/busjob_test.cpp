// The bus frame, its reply check and the four bus jobs, with frames checked against crcmod.
#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "core/tools/crc8.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace busjob_test {

// A frame carrying exactly the given head, with the checksum over that head.
std::string WithChecksum(const std::string& head) { return head + ByteToHexRaw(Crc8Bytes(head)) + "\r"; }

// A frame is the address as two lower-case hex digits, the text, a two-digit lower-case checksum
// over both, and CR. Address 1 with text V gives 01V, the checksum 31 and CR. Only the low byte of
// an address counts, so 0x101 comes out as 01.
TEST(BusFrame, WorkedExamples) {
  struct Case {
    int address;
    std::string text;
    std::string frame;
  } cases[] = {
      {1, "B01", "01B01f0\r"}, {1, "V", "01V31\r"}, {2, "V", "02V64\r"}, {1, "", "01cd\r"}, {1, "!05", "01!05d0\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(BusFrame(c.address, c.text), c.frame) << c.address << " " << c.text;
  EXPECT_EQ(BusAddressCharacters(26), "1a");
  EXPECT_EQ(BusAddressCharacters(255), "ff");
  EXPECT_EQ(BusAddressCharacters(0x101), "01");
}

// The Python script prints one row for each frame: the address, the text in hex and the whole
// frame in hex. Each frame is used twice, as the expected output of BusFrame and as a reply that
// CheckBusReply has to accept, because both directions share one format.
TEST(BusFrame, EqualsCrcmodForEveryAddress) {
  auto ref = qvtest::RunPython("tests/comm/busframe_reference.py", {"7"});
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  int address, rows = 0;
  std::string textHex, frameHex;
  while (lines >> address >> textHex >> frameHex) {
    // An empty text is printed as a dash, since reading with >> would skip an empty field and take
    // the frame for the text.
    std::string text = textHex == "-" ? "" : HexToBytesRaw(textHex);
    std::string frame = HexToBytesRaw(frameHex);
    EXPECT_EQ(BusFrame(address, text), frame) << "address " << address;
    EXPECT_EQ(CheckBusReply(frame, address), comCheckAccepted) << "address " << address;
    ++rows;
  }
  // The loop ends quietly at the first row it cannot read, so the count is what catches output
  // that is short or cut off.
  EXPECT_EQ(rows, 256);
}

using JobFactory = std::function<std::unique_ptr<cComJob>()>;

// The helpers return a factory instead of a job, so that a table row can be copied and still yield
// a fresh job on each call. They capture by value because their parameters are gone by the time
// the factory runs.
JobFactory Poll(int address, const std::string& command = "O") {
  return [=] {
    return std::make_unique<cBusPollComJob>(address, command, 4);
  };
}
JobFactory LookFor(int address) {
  return [=] {
    return std::make_unique<cBusLookForTovJob>(address, 9, true);
  };
}
// The expected text is only the part between address and checksum. An empty one stands for the
// bare acknowledgement, which is 01cd and CR for address 1.
JobFactory Register(int address, const std::string& expected) {
  return [=] {
    return std::make_unique<cBusEchoedComJob>(address, "Fff00ff02", expected);
  };
}
// The command goes out under the old address but the answer is judged against the new one. For 1
// to 5 the job sends 01!05d0 and CR, then rejects an acknowledgement from address 1 and accepts
// one from address 5.
JobFactory AddressChange(int from, int to) {
  return [=] {
    auto job = std::make_unique<cBusAddressChangeComJob>(from, "!" + BusAddressCharacters(to), -1);
    job->SetNewAddress(to);
    return job;
  };
}

// The received string is everything that has arrived so far, not just the latest piece.
struct ReplyCase {
  const char* name;
  JobFactory job;
  std::string received;
  int expected;
};

// A reply stays incomplete until it has at least five bytes and its last byte is CR; only then are
// address and checksum judged. The address is compared by value, so 0A serves for 10, but the
// checksum runs over the characters as received and its own digits must be lower case. That is why
// 0A passes with the checksum of 0A and fails with that of 0a.
TEST(BusJob, ReplyChecks) {
  const ReplyCase cases[] = {
      {"acknowledgement from address 1", Poll(1), "01cd\r", comCheckAccepted},
      {"checksum in upper case", Poll(1), "01CD\r", comCheckRejected},
      {"reply from address 2", Poll(1), BusFrame(2, ""), comCheckRejected},
      {"upper-case address digits, right checksum", Poll(10), WithChecksum("0A"), comCheckAccepted},
      {"upper-case address digits, checksum of the lower-case form", Poll(10), "0A" + BusFrame(10, "").substr(2),
       comCheckRejected},
      {"four bytes ending in CR wait", Poll(1), "01c\r", comCheckIncomplete},
      {"five bytes ending in CR are judged", Poll(1), "01ce\r", comCheckRejected},
      {"not ending in CR", Poll(1), "01cd", comCheckIncomplete},
      {"bytes after the CR", Poll(1), "01cd\rx", comCheckIncomplete},
      {"CR LF ending", Poll(1), "01cd\r\n", comCheckIncomplete},
      {"reply text with its frame", Poll(1), BusFrame(1, "O12ab"), comCheckAccepted},
      // The check has no letters step: the requester ignores a reply of other letters, the job does not reject it.
      {"a late settings reply answers the status poll", Poll(1), BusFrame(1, "S0102KS00"), comCheckAccepted},
      {"a chart reply answers the status poll", Poll(1), BusFrame(1, "KC0102"), comCheckAccepted},
      {"another letters' reply with a wrong checksum", Poll(1), "01S0102ff\r", comCheckRejected},
      {"a sensor poll takes its letters, not its id", Poll(1, "AK0a"), BusFrame(1, "AK0a1234"), comCheckAccepted},
      {"a logger list whose entries hold letters", Poll(0, "D"), BusFrame(0, "D01G8a"), comCheckAccepted},
      {"the pulse trigger takes the bare acknowledgement", Poll(1, "B01"), BusFrame(1, ""), comCheckAccepted},
      {"look-for: valid 6-character reply", LookFor(1), BusFrame(1, "V"), comCheckIncomplete},
      {"look-for: valid 7-character reply", LookFor(1), BusFrame(1, "V1"), comCheckAccepted},
      {"look-for: another address", LookFor(1), BusFrame(3, "V1234"), comCheckRejected},
      {"register write: bare acknowledgement", Register(1, ""), "01cd\r", comCheckAccepted},
      {"register write: longer valid frame", Register(1, ""), BusFrame(1, "F"), comCheckRejected},
      {"register write: wrong checksum", Register(1, ""), "01ce\r", comCheckRejected},
      {"echoed with text", Register(1, "OK"), BusFrame(1, "OK"), comCheckAccepted},
      {"address change: answer from the old address", AddressChange(1, 5), BusFrame(1, ""), comCheckRejected},
      {"address change: answer from the new address", AddressChange(1, 5), BusFrame(5, ""), comCheckAccepted},
  };
  for (const auto& c : cases) EXPECT_EQ(c.job()->CheckResponse(c.received, true), c.expected) << c.name;
}

// The timeout is in ticks for one attempt, and maxAttempts counts the first sending as well.
struct ConstructionCase {
  const char* name;
  JobFactory job;
  std::string command;
  std::string tag;
  bool notify;
  int requestId;
  int timeout;
  int maxAttempts;
  bool reportFailures;
};

// A tag gets the address digits in front, so B01 at address 1 becomes 01B01 and equal commands to
// two instruments stay apart. An empty tag stays empty instead of becoming a bare address, which
// would make unrelated jobs look like duplicates.
TEST(BusJob, Construction) {
  const ConstructionCase cases[] = {
      {"poll with tag", [] { return std::make_unique<cBusPollComJob>(1, "B01", "B01", 7); }, "01B01f0\r", "01B01", true,
       7, 100, 15, true},
      {"poll without tag", [] { return std::make_unique<cBusPollComJob>(26, "L", 3); }, BusFrame(26, "L"), "", true, 3,
       100, 15, true},
      {"poll with empty tag", [] { return std::make_unique<cBusPollComJob>(1, "L", "", 3); }, BusFrame(1, "L"), "",
       true, 3, 100, 15, true},
      {"echoed, short form", [] { return std::make_unique<cBusEchoedComJob>(1, "Fff00ff02", ""); },
       BusFrame(1, "Fff00ff02"), "", true, -1, 100, 15, true},
      {"echoed, long form", [] { return std::make_unique<cBusEchoedComJob>(2, "C5505", "C55", "C5505", false, 11); },
       BusFrame(2, "C5505"), "02C55", false, 11, 100, 15, true},
      {"look-for, one attempt", [] { return std::make_unique<cBusLookForTovJob>(1, 5, false); }, "01V31\r", "", true, 5,
       5, 1, false},
      {"look-for, two attempts", [] { return std::make_unique<cBusLookForTovJob>(2, 6, true); }, "02V64\r", "", true, 6,
       5, 2, false},
      {"address change 1 to 5", AddressChange(1, 5), "01!05d0\r", "", true, -1, 100, 3, true},
  };
  for (const auto& c : cases) {
    auto job = c.job();
    EXPECT_EQ(job->Command(), c.command) << c.name;
    EXPECT_EQ(job->Tag(), c.tag) << c.name;
    EXPECT_EQ(job->Notify(), c.notify) << c.name;
    EXPECT_EQ(job->RequestId(), c.requestId) << c.name;
    EXPECT_EQ(job->Timeout(), c.timeout) << c.name;
    EXPECT_EQ(job->MaxAttempts(), c.maxAttempts) << c.name;
    EXPECT_EQ(job->ReportFailures(), c.reportFailures) << c.name;
    // These values hold for every bus job straight from its constructor: it expects an answer,
    // belongs to no receiver yet and has sent nothing.
    EXPECT_EQ(job->ReplyKind(), comReplyAwait) << c.name;
    EXPECT_EQ(job->Receiver(), nullptr) << c.name;
    EXPECT_FALSE(job->SendSlowly()) << c.name;
    EXPECT_EQ(job->SendPosition(), 0u) << c.name;
  }
  cBusEchoedComJob write(1, "Fff00ff02", "");
  EXPECT_EQ(write.ExpectedFrame(), "01cd\r");
  // The settings reply holds the passwords: the poll for it is secret whoever builds it, a pass-through too.
  EXPECT_TRUE(cBusPollComJob(2, "S", "", 7).IsSecret());
  // Only the command S by itself makes the poll secret; a longer command that merely begins with S
  // does not.
  EXPECT_FALSE(cBusPollComJob(2, "SP", "", 7).IsSecret());
  EXPECT_FALSE(cBusPollComJob(2, "O", "", 7).IsSecret());
}

}  // namespace busjob_test
