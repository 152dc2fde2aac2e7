// The lengths a bus fluorometer's replies may have, judged by its poll jobs as the port hands them framed
// replies with a right checksum: a firmware's item length is taken once the device has sent it twice in a
// row, and from then on a reply that lost, doubled or was cut by one or two characters is asked again while
// the whole one is taken; another length that the device repeats is taken as its firmware's. Chart samples,
// traces and block chains are taken at once where their content explains their length.
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "core/tools/codepage.h"
#include "devices/bustov/replylengths.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace replylengths_test {

std::string Dropped(const std::string& body, size_t at, size_t n) { return body.substr(0, at) + body.substr(at + n); }
std::string Doubled(const std::string& body, size_t at, size_t n) {
  return body.substr(0, at + n) + body.substr(at);
}
std::string Cut(const std::string& body, size_t n) { return body.substr(0, body.size() - n); }

const std::string kStatus = StatusItem({});
const std::string kVell2Status = "O04f9018d00d900007b0000000000000000d202290007fffd000711000";
const std::string kChart = "KC0123" "0456";
const std::string kSensorData = "KO" "1004" "0123" "f010" "0001000200030004";
const std::string kResult = "R01f407d0000000780064000020000032";
const std::string kSensorValues = "KR" "04100123";
const std::string kTrace = "KP0064012c01f4";
const std::string kIdentity = "T" + std::string(160, '0');
const std::string kSettings = "S" + std::string(68, '0') + "KS" + "8004" + "0a0b";
const std::string kExtended = "SE" + std::string(40, '1');
const std::string kLightList = "L800000" + std::string(52, '2');
const std::string kMemory = "MR0004" + std::string(4 * 26, '3');

// A job of a device whose shapes are given, as its polls carry them.
int Check(const std::shared_ptr<cReplyShapes>& shapes, const std::string& command, const std::string& body,
          bool askAgain = true) {
  cBusPollComJob job(kTovAddress, command, busIdDecoded);
  job.SetAnswerCheck(ReplyShapesCheck(shapes), askAgain);
  return job.CheckResponse(BusFrame(kTovAddress, body), true);
}

struct Reply {
  const char* name;
  const char* command;
  std::string body;
  size_t at;  // where a slip goes: inside a field of the item
};

const Reply kReplies[] = {
    {"status", "O", kStatus, 5},
    {"status with chart and sensor blocks", "O", kStatus + kChart + kSensorData, 20},
    {"status with chart, the chart hit", "O", kStatus + kChart, kStatus.size() + 4},
    {"status with sensor blocks, a block hit", "O", kStatus + kSensorData, kStatus.size() + 20},
    {"second-generation status", "O", kVell2Status, 14},
    {"result with sensor values and trace", "R", kResult + kSensorValues + kTrace, 7},
    {"result, its trace hit", "R", kResult + kSensorValues + kTrace, kResult.size() + kSensorValues.size() + 5},
    {"result, its sensor values hit", "R", kResult + kSensorValues + kTrace, kResult.size() + 5},
    {"identity", "T", kIdentity, 50},
    {"settings with their blocks", "S", kSettings, 21},
    {"settings, a block hit", "S", kSettings, kSettings.size() - 3},
    {"extended settings", "SE", kExtended, 10},
    {"light list", "L", kLightList, 9},
    {"memory records", "MR0004", kMemory, 40},
};

TEST(BusReplyLengths, ADamagedReplyIsAskedAgainAndTheWholeOneTaken) {
  struct Damage {
    const char* name;
    std::string (*make)(const std::string& body, size_t at);
  };
  const Damage damages[] = {
      {"one character lost", [](const std::string& b, size_t at) { return Dropped(b, at, 1); }},
      {"two characters lost", [](const std::string& b, size_t at) { return Dropped(b, at, 2); }},
      {"one character doubled", [](const std::string& b, size_t at) { return Doubled(b, at, 1); }},
      {"two characters doubled", [](const std::string& b, size_t at) { return Doubled(b, at, 2); }},
      {"cut by one", [](const std::string& b, size_t) { return Cut(b, 1); }},
      {"cut by two", [](const std::string& b, size_t) { return Cut(b, 2); }},
  };
  for (const Reply& reply : kReplies) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(reply.name) + ", " + damage.name);
      auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
      // Its first reply teaches nothing yet: asked again, the repeated length is the firmware's.
      Check(shapes, reply.command, reply.body);
      ASSERT_EQ(Check(shapes, reply.command, reply.body), comCheckAccepted);
      EXPECT_EQ(Check(shapes, reply.command, damage.make(reply.body, reply.at)), comCheckRejected);
      EXPECT_EQ(Check(shapes, reply.command, reply.body), comCheckAccepted) << "the whole reply asked again";
      EXPECT_EQ(Check(shapes, reply.command, reply.body), comCheckAccepted);
    }
  }
}

TEST(BusReplyLengths, AFirmwaresLengthIsTakenOnceTheDeviceRepeatsIt) {
  struct LengthCase {
    const char* name;
    const char* command;
    std::string body;
  };
  const LengthCase cases[] = {
      {"status one digit longer than its fields", "O", kStatus + "0"},
      {"status ending three digits early", "O", Cut(kStatus, 3)},
      {"status of 63 characters", "O", kStatus + std::string(31, '0')},
      {"second-generation status of 58 characters", "O", Cut(kVell2Status, 2)},
      {"status of 33 characters", "O", kStatus + "0"},
      {"status of 35 characters", "O", kStatus + "000"},
      {"an empty result", "R", "R"},
      {"result cut inside a field", "R", Cut(kResult, 3)},
      {"identity of a short comment", "T", Cut(kIdentity, 7)},
      {"chart with two digits past its last word", "KC", kChart + "00"},
      {"trace with three digits past its last word", "KP", kTrace + "000"},
      {"sensor blocks, the last one running past the end", "O", kStatus + Cut(kSensorData, 6)},
      {"sensor values with a digit behind their block", "R", kResult + kSensorValues + "0" + kTrace},
      {"settings whose block ends early", "S", Cut(kSettings, 2)},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
    EXPECT_EQ(Check(shapes, c.command, c.body), comCheckRejected) << "a length not seen before";
    EXPECT_EQ(Check(shapes, c.command, c.body), comCheckAccepted) << "the same length again";
    EXPECT_EQ(Check(shapes, c.command, c.body), comCheckAccepted) << "and from then on";
  }
  // A device whose replies change length (a firmware update, or a firmware that sends two lengths in turn) is
  // taken at its new length after one repeat, and its old one stays its own; a third length is asked again.
  auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  Check(shapes, "O", kStatus);
  ASSERT_EQ(Check(shapes, "O", kStatus), comCheckAccepted);
  EXPECT_EQ(Check(shapes, "O", kVell2Status), comCheckRejected);
  EXPECT_EQ(Check(shapes, "O", kVell2Status), comCheckAccepted);
  EXPECT_EQ(Check(shapes, "O", kStatus), comCheckAccepted);
  EXPECT_EQ(Check(shapes, "O", Dropped(kStatus, 5, 1)), comCheckRejected);
}

// A firmware whose item alternates between two lengths, reply by reply: refused while it has not repeated
// one, taken on the last attempt, and from then on taken at that length, the other asked again once.
TEST(BusReplyLengths, LengthsInTurnAreTakenOnTheLastAttemptAndThenAtThatLength) {
  auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  const std::string longer = kStatus + "00";
  auto judge = [&](const std::string& body, int attempt) {
    cBusPollComJob job(kTovAddress, "O", busIdDecoded);
    job.SetAnswerCheck(ReplyShapesCheck(shapes));
    job.SetAttempt(attempt);
    return job.CheckResponse(BusFrame(kTovAddress, body), true);
  };
  for (int attempt = 0; attempt + 1 < cComJob::defaultMaxAttempts; ++attempt)
    ASSERT_EQ(judge(attempt % 2 ? longer : kStatus, attempt), comCheckRejected) << attempt;
  EXPECT_EQ(judge(kStatus, cComJob::defaultMaxAttempts - 1), comCheckAccepted) << "the last attempt";
  for (int poll = 0; poll < 3; ++poll) {
    EXPECT_EQ(judge(longer, 0), comCheckRejected) << poll;
    EXPECT_EQ(judge(kStatus, 1), comCheckAccepted) << poll;
  }
  // Once a length is known, the last attempt decodes another without taking it for the firmware's.
  EXPECT_EQ(judge(longer, cComJob::defaultMaxAttempts - 1), comCheckAccepted);
  EXPECT_EQ(judge(longer, 0), comCheckRejected);
}

TEST(BusReplyLengths, ContentThatExplainsItsLengthIsTakenAtOnceAndItsSlipsAskedAgain) {
  struct ContentCase {
    const char* name;
    const char* command;
    std::string body;
    bool taken;
  };
  const ContentCase cases[] = {
      {"chart of whole words", "KC", kChart, true},
      {"an empty chart", "KC", "KC", true},
      {"trace of whole words", "KP", kTrace, true},
      {"chart, a character lost", "KC", Dropped(kChart, 3, 1), false},
      {"chart, two characters doubled", "KC", Doubled(kChart, 3, 2), false},
      {"trace cut by one", "KP", Cut(kTrace, 1), false},
      {"status with sensor blocks filling their item", "O", kStatus + kSensorData, true},
      {"status, a character lost in the last sensor block", "O", kStatus + Dropped(kSensorData, 14, 1), false},
      {"status, two characters doubled in a sensor block", "O", kStatus + Doubled(kSensorData, 14, 2), false},
      {"status with sensor blocks of an unknown type, filling their item", "O", kStatus + "KO" "2002" "00" "1004" "0123",
       true},
      {"result with sensor values filling their item", "R", kResult + kSensorValues, true},
      {"result, its sensor values cut", "R", kResult + Cut(kSensorValues, 2), false},
  };
  for (const ContentCase& c : cases) {
    auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
    // The status and the result item are known from this device already.
    for (const std::string& known : {kStatus, kResult})
      for (int k = 0; k < 2; ++k) Check(shapes, known.substr(0, 1), known);
    EXPECT_EQ(Check(shapes, c.command, c.body), c.taken ? comCheckAccepted : comCheckRejected) << c.name;
  }
  // A chart whose firmware sends two digits past its words keeps that rest in every reply, whatever its
  // number of samples; whole words then tell of a slip.
  auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  Check(shapes, "KC", kChart + "00");
  ASSERT_EQ(Check(shapes, "KC", kChart + "0456" "00"), comCheckAccepted);
  EXPECT_EQ(Check(shapes, "KC", "KC0123" "00"), comCheckAccepted);
  EXPECT_EQ(Check(shapes, "KC", kChart), comCheckRejected);
}

TEST(BusReplyLengths, AFirstReplyAskedAgainToLearnItsLengthIsNoOutage) {
  auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  auto judge = [&](const std::string& body) {
    cBusPollComJob job(kTovAddress, "O", busIdDecoded);
    job.SetAnswerCheck(ReplyShapesCheck(shapes));
    const int r = job.CheckResponse(BusFrame(kTovAddress, body), true);
    return std::string(r == comCheckAccepted ? "taken" : "asked again") + (job.FailureIsOutage() ? "" : " to learn");
  };
  EXPECT_EQ(judge(kStatus), "asked again to learn") << "the first status reply";
  EXPECT_EQ(judge(kStatus), "taken");
  EXPECT_EQ(judge(Dropped(kStatus, 5, 2)), "asked again") << "a slip against its length";
  EXPECT_EQ(judge(kStatus + kSensorData), "taken");
}

// What an instrument reports in one reply alone is read from a refused reply once the device has repeated
// its shapes: that reply was as whole as the repeat. A reply refused for a shape that the repeat does not
// have stays unread.
TEST(BusReplyLengths, RefusedRepliesThatTheRepeatConfirmsAreKnownWhole) {
  // The same lengths with other values, as the next reply of the device has them.
  auto next = [](std::string body, char digit) {
    body[1] = digit;
    return body;
  };
  const std::string longer = kStatus + "0";
  struct ConfirmCase {
    const char* name;
    bool statusKnown;
    std::vector<std::string> bodies;  // the last one is taken, the others refused
    std::vector<size_t> confirmed;    // the refused ones it confirms
  };
  const ConfirmCase cases[] = {
      {"the first reply, asked again to learn its length", false, {kStatus, next(kStatus, '7')}, {0}},
      {"a firmware's new length, repeated", true, {kVell2Status, next(kVell2Status, '7')}, {0}},
      {"the first reply with a new item", true, {kStatus + kChart + "00", next(kStatus, '7') + kChart + "00"}, {0}},
      {"two lengths before one repeats", false, {kStatus, longer, next(kStatus, '7'), next(kStatus, '8')}, {0, 2}},
      {"a damaged reply, then the whole one", true, {Dropped(kStatus, 5, 1), kStatus}, {}},
      {"a reply taken at once", true, {next(kStatus, '7')}, {}},
  };
  auto text = [](const std::string& body) { return BytesToText(BusFrame(kTovAddress, body)); };
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
    if (c.statusKnown)
      for (int k = 0; k < 2; ++k) Check(shapes, "O", kStatus);
    for (size_t k = 0; k < c.bodies.size(); ++k)
      ASSERT_EQ(Check(shapes, "O", c.bodies[k]), k + 1 < c.bodies.size() ? comCheckRejected : comCheckAccepted) << k;
    std::vector<wxString> expected;
    for (size_t k : c.confirmed) expected.push_back(text(c.bodies[k]));
    EXPECT_EQ(shapes->ConfirmedBefore(text(c.bodies.back())), expected);
    EXPECT_TRUE(shapes->ConfirmedBefore(text(c.bodies.front() + "0")).empty()) << "asked with a reply not taken";
    Check(shapes, "O", c.bodies.back());
    EXPECT_TRUE(shapes->ConfirmedBefore(text(c.bodies.back())).empty()) << "read with the next reply taken";
  }
}

TEST(BusReplyLengths, RepliesWithoutADecodedItemAreTakenAsTheyCome) {
  auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  EXPECT_EQ(Check(shapes, "B01", "", false), comCheckAccepted)
      << "the pulse trigger's acknowledgement, never asked twice";
  EXPECT_EQ(Check(shapes, "B86", "B86"), comCheckAccepted) << "an action's reply";
}

// A line that replaces 1 % of the bytes: a reply passes its CRC-8 damaged now and then, or is cut where a byte
// became a CR, and such replies must not teach a length that makes the device's whole replies refused. Once a
// kind has been taken, every whole reply of it is taken, through many polls of every kind on one device.
TEST(BusReplyLengths, WholeRepliesOnANoisyLineAreTakenOnceTheirKindIsKnown) {
  struct Poll {
    const char* command;
    std::string body;
  };
  std::string vell2Result = "R01c2038400010190" "00d71020" "7fff" "0000" "7b";
  vell2Result += std::string(62 - vell2Result.size(), '0');  // 64 characters with the address
  const Poll polls[] = {
      {"O", kVell2Status},
      {"R", vell2Result},
      {"KP", kTrace},
      {"L", kLightList},
      {"T", kIdentity},
      {"S", kSettings},
      {"R", kResult + kSensorValues + kTrace},
      {"O", kStatus + kChart},
  };
  constexpr double kNoise = 0.01;
  constexpr int kRounds = 3000;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> shift(1, 255);
  auto shapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  std::set<std::string> known;
  long whole = 0;
  std::vector<std::string> refused;
  for (int round = 0; round < kRounds; ++round) {
    for (const Poll& poll : polls) {
      cBusPollComJob job(kTovAddress, poll.command, busIdDecoded);
      job.SetAnswerCheck(ReplyShapesCheck(shapes));
      const std::string frame = BusFrame(kTovAddress, poll.body);
      int r = comCheckRejected;
      for (int attempt = 0; attempt < job.MaxAttempts() && r != comCheckAccepted; ++attempt) {
        job.SetAttempt(attempt);
        std::string received = frame;
        for (char& c : received)
          if (unit(random) < kNoise) c = char((static_cast<unsigned char>(c) + shift(random)) & 0xff);
        // A byte turned into a CR ends the read there when the rest comes in a later piece.
        const size_t cr = received.find('\r');
        if (cr + 1 < received.size() && unit(random) < 0.5) received.resize(cr + 1);
        r = job.CheckResponse(received, true);
        if (received != frame || !known.count(poll.body)) continue;
        ++whole;
        if (r != comCheckAccepted)
          refused.push_back(std::string(poll.command) + " in round " + std::to_string(round));
      }
      if (r == comCheckAccepted) known.insert(poll.body);
    }
  }
  EXPECT_GT(whole, kRounds * long(std::size(polls)) / 2);
  EXPECT_TRUE(refused.empty()) << refused.size() << " of " << whole << " whole replies refused, the first: "
                               << refused.front();
}

}  // namespace replylengths_test
}  // namespace qvtest
