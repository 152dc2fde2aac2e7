// The traffic traces of a secret job carry its tag and "*", never its bytes, in the device log and on stdout;
// the outage lines name their port and show the command's control characters escaped.
#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/classicjobs.h"
#include "comm/comproc.h"
#include "comm/comtrace.h"
#include "core/tools/hexformat.h"
#include "tests/comm/comtestsupport.h"
#include "tests/comm/fakeports.h"

#include <gtest/gtest.h>

namespace comtrace_test {

// A scheduler with one fake line on port 3, the device log and a receiver of the outcomes.
class ComTrace : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(log.Found()); }
  qvtest::FakePorts fakes;
  qvtest::FakeLine& line = fakes.Add(3);
  cComProc proc;
  qvtest::DeviceLogReader log;
  qvtest::RecordingReceiver r;
};

TEST_F(ComTrace, SecretJobShowsItsTagAndNeverItsBytes) {
  const std::string secret = "s3cr3tPass";
  auto job = std::make_unique<cBusPollComJob>(1, "PW" + secret, "PW", 5);
  job->SetSecret(true);
  testing::internal::CaptureStdout();
  r.SendJob(3, std::move(job));
  std::string echoed = BusFrame(1, "PW" + secret);
  echoed[echoed.size() - 2] ^= 1;  // the device echoes the password with a broken checksum
  line.incoming = echoed;
  proc.OnFastTick();
  line.incoming = BusFrame(1, "PW" + secret);
  proc.OnFastTick();
  const std::string out = testing::internal::GetCapturedStdout();

  const std::string shown = BytesToHexRaw("01PW") + "*";
  EXPECT_EQ(out, "Communication error in " + shown + " on port 3\nCommunication restored on port 3.\n");
  const std::vector<std::string> expected = {
      "CS8"
      "00"
      "03" +
          shown,
      "CR8"
      "03" +
          shown,
      "CE8"
      "03" +
          shown,
      "CS8"
      "01"
      "03" +
          shown,
      "CR8"
      "03" +
          shown,
  };
  EXPECT_EQ(log.Lines(), expected);
  for (const std::string& needle : {secret, BytesToHexRaw(secret), BytesToHexRaw(secret.substr(0, 4))}) {
    EXPECT_EQ(log.All().find(needle), std::string::npos) << needle;
    EXPECT_EQ(out.find(needle), std::string::npos) << needle;
  }
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].answer, BusFrame(1, "PW" + secret));  // the receiver still gets the real bytes
  ASSERT_EQ(line.writes.size(), 2u);
  EXPECT_EQ(line.writes[0], BusFrame(1, "PW" + secret));
}

TEST_F(ComTrace, OutageLinesShowTheirBytesAndNameTheirPort) {
  const struct {
    const char* name;
    std::string command;
    int port;
    const char* line;
  } kRows[] = {
      {"the classic probe's ten CRs", "\r\r\r\r\r\r\r\r\r\rver\r", 0,
       "Communication error in \\r\\r\\r\\r\\r\\r\\r\\r\\r\\rver\\r on port 0\n"},
      {"LF, tab, NUL, ESC and DEL", std::string("A\n\t\0\x1b\x7f", 6), 300,
       "Communication error in A\\n\\t\\x00\\x1b\\x7f on port 300\n"},
      {"bytes above 127 stay as they are", "\xb5\x81\xc3\xa4V\r", 201,
       "Communication error in \xb5\x81\xc3\xa4V\\r on port 201\n"},
  };
  for (const auto& row : kRows) {
    const cPollComJob job(0, row.command, "", true, 1);
    testing::internal::CaptureStdout();
    TraceCommunicationError(job, row.port);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line) << row.name;
  }
  testing::internal::CaptureStdout();
  TraceCommunicationRestored(7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Communication restored on port 7.\n");
}

// A settings reply that comes after its poll gave up lands in the next job, a status poll: the bus check has
// no letters step, so it is that poll's answer (its requester decodes it by its letters), and its piece in the
// device log does not show the passwords.
TEST_F(ComTrace, LateSettingsReplyIsMaskedWhereverItLands) {
  const std::string secret = "77696669";  // the password block's hex digits
  testing::internal::CaptureStdout();
  r.SendJob(3, std::make_unique<cBusPollComJob>(1, "O", "", 5));
  line.incoming = BusFrame(1, "S0102KS80" + secret);
  proc.OnFastTick();
  testing::internal::GetCapturedStdout();
  for (const std::string& needle : {secret, BytesToHexRaw(secret)})
    EXPECT_EQ(log.All().find(needle), std::string::npos) << needle;
  const std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "CR8"
            "03"
            "*");
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].answer, BusFrame(1, "S0102KS80" + secret));
}

}  // namespace comtrace_test
