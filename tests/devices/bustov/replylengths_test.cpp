// The lengths a bus fluorometer's replies may have, judged by the poll job as the port hands it a framed reply
// with a right checksum: each reply kind with one character dropped, doubled or cut is rejected and asked
// again; the whole reply, and one that holds fewer whole fields, is taken.
#include <string>

#include <gtest/gtest.h>

#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace replylengths_test {

// The body without the character at, or with it twice, or without its last n characters.
std::string Dropped(const std::string& body, size_t at) { return body.substr(0, at) + body.substr(at + 1); }
std::string Doubled(const std::string& body, size_t at) { return body.substr(0, at + 1) + body.substr(at); }
std::string Cut(const std::string& body, size_t n) { return body.substr(0, body.size() - n); }

const std::string kStatus = StatusItem({});
// A second-generation status reply as far as its last field, "LP" (online words, value 207, change byte).
const std::string kVell2Status = "O04f9018d00d900007b0000000000000000d202290007fffd00071100";
const std::string kChart = "KC0123" "0456";
const std::string kSensorData = "KO" "1004" "0123" "f010" "0001000200030004";
const std::string kResult = "R01f407d0000000780064000020000032";
const std::string kSensorValues = "KR" "04100123";
const std::string kTrace = "KP0064012c01f4";
const std::string kIdentity = "T" + std::string(160, '0');

struct LengthCase {
  const char* name;
  const char* command;
  std::string body;
  bool taken;
};

TEST(BusReplyLengths, EachReplyKindDroppedDoubledOrCutIsAskedAgain) {
  const LengthCase cases[] = {
      {"status", "O", kStatus, true},
      {"status without the clock countdown of older firmware", "O", Cut(kStatus, 4), true},
      {"status with SIIntPar", "O", kStatus + std::string(32, '0'), true},
      {"status, a character dropped in a word", "O", Dropped(kStatus, 12), false},
      {"status, a character doubled", "O", Doubled(kStatus, 20), false},
      {"status cut by one character", "O", Cut(kStatus, 1), false},
      {"status cut inside the clock countdown", "O", Cut(kStatus, 2), false},
      {"status cut inside SIIntPar", "O", kStatus + std::string(31, '0'), false},
      {"second-generation status", "O", kVell2Status, true},
      {"second-generation status, its 15th character dropped", "O", Dropped(kVell2Status, 12), false},
      {"second-generation status, a character doubled", "O", Doubled(kVell2Status, 40), false},
      {"status with its chart", "O", kStatus + kChart, true},
      {"status, its chart a character short", "O", kStatus + Dropped(kChart, 4), false},
      {"status, the status item short and the chart whole", "O", Dropped(kStatus, 3) + kChart, false},
      {"status with sensor blocks", "O", kStatus + kSensorData, true},
      {"status, a sensor block a character short", "O", kStatus + Dropped(kSensorData, 10), false},
      {"status, a sensor block a character long", "O", kStatus + Doubled(kSensorData, 20), false},
      {"status, the last sensor block cut", "O", kStatus + Cut(kSensorData, 2), false},
      {"result", "R", kResult, true},
      {"result of firmware without Fo' and pulse age", "R", Cut(kResult, 8), true},
      {"an empty result", "R", "R", true},
      {"result, a character dropped", "R", Dropped(kResult, 5), false},
      {"result, a character doubled", "R", Doubled(kResult, 30), false},
      {"result cut by one character", "R", Cut(kResult, 1), false},
      {"result with sensor values and trace", "R", kResult + kSensorValues + kTrace, true},
      {"result, its sensor values a character short", "R", kResult + Dropped(kSensorValues, 7) + kTrace, false},
      {"result, its trace cut by one character", "R", kResult + kSensorValues + Cut(kTrace, 1), false},
      {"trace", "KP", kTrace, true},
      {"trace, a character dropped", "KP", Dropped(kTrace, 4), false},
      {"chart", "KC", kChart, true},
      {"chart, a character doubled", "KC", Doubled(kChart, 3), false},
      {"identity", "T", kIdentity, true},
      {"identity, a character dropped", "T", Dropped(kIdentity, 50), false},
      {"identity cut by one character", "T", Cut(kIdentity, 1), false},
  };
  for (const LengthCase& c : cases) {
    cBusPollComJob job(kTovAddress, c.command, busIdDecoded);
    job.SetAnswerCheck(&BusReplyItemsWhole);
    EXPECT_EQ(job.CheckResponse(BusFrame(kTovAddress, c.body), true), c.taken ? comCheckAccepted : comCheckRejected)
        << c.name;
  }
}

}  // namespace replylengths_test
}  // namespace qvtest
