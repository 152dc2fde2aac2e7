// The lengths the light meter's replies may have, judged by its own table as its poll jobs judge framed
// replies with a right checksum: a reply is one item whatever the case of its hex digits; a fixed layout is
// taken once the meter has sent its length twice in a row, and a slip from it asked again; memory blocks and
// chart samples are taken at once where their whole records or samples explain their length.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "sensors/pex500/pex500.h"

namespace qvtest {
namespace pex500_replylengths_test {

constexpr int kAddress = 5;

std::shared_ptr<cReplyShapes> Shapes() {
  return std::make_shared<cReplyShapes>(std::vector{Pex500ItemRules()}, eReplyItems::whole);
}

// The request a reply answers: its letters, with the profile's number or the memory place it repeats.
std::string RequestOf(const std::string& body) {
  const size_t letters = std::min(body.find_first_of("0123456789abcdef"), body.size());
  const std::string code = body.substr(0, letters);
  return body.substr(0, letters + (code == "XR" ? 2 : code == "MR" ? 4 : 0));
}

bool Taken(const std::shared_ptr<cReplyShapes>& shapes, const std::string& body) {
  cBusPollComJob job(kAddress, RequestOf(body), pexIdDecoded);
  job.SetAnswerCheck(ReplyShapesCheck(shapes));
  return job.CheckResponse(BusFrame(kAddress, body), true) == comCheckAccepted;
}

const std::string kRecord = "5368ab60000003e800032000d7007800c901c700c8" + std::string(22, '0');

// Profile n: calibration 1000.0, the description "P1" blank padded, and the unit where the firmware sends one.
std::string Profile(const std::string& n, const std::string& unit) {
  return "XR" + n + "002710" + "5031202020202020" + unit;
}

std::string Lost(std::string body, size_t at) { return body.erase(at, 1); }

// Each step: a reply and whether it is taken, in turn, on one meter.
struct Step {
  std::string body;
  bool taken;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
};

const Case kCases[] = {
    // Upper-case digits would split a reply into items at each of them, so that its length varied.
    {"status in upper-case digits",
     {{"O5368AB6082003C00000003E800032000D7007800C901C700C8", false},
      {"O5368AB6102003B00000003E90003FF00D7007800C901C700C8", true},
      {"O5368AB6202003A00000AE3E90003FF00D7007800C901C700C8", true},
      {"O5368AB6202003A00000AE3E903FF00D7007800C901C700C8", false}}},
    {"profiles without their unit (firmware 13), a slip, then a firmware with units",
     {{Profile("01", ""), false},
      {Profile("02", ""), true},
      {Lost(Profile("03", ""), 10), false},
      {Profile("03", ""), true},
      {Profile("0a", "01"), false},
      {Profile("0b", "01"), true}}},
    {"memory blocks: whole records at once, a part record asked again",
     {{"MR0001" + kRecord + kRecord, true},
      {"MR0003" + kRecord.substr(1) + kRecord, false},
      {"MR0003" + kRecord + kRecord + kRecord + kRecord, true},
      {"MR0007", true},
      {"MR00", false},
      {"MR0007" + kRecord + kRecord + "0", false}}},
    {"chart and fast samples: whole ones at once, a part one asked again",
     {{"KX0003e80003200003e9000321", true},
      {"KX0003e80003200003e900032", false},
      {"KX", true},
      {"KC2123212421", false},
      {"KC21232124", true}}},
    {"memory limits, identity and settings of other lengths, taken once repeated",
     {{"ML012c000c0121", false},
      {"ML012c000c0121", true},
      {"ML012c000c012101", false},
      {"ML012c000c012101", true},
      {"TR" + std::string(120, '1'), false},
      {"TR" + std::string(120, '2'), true},
      {"SR" + std::string(74, '0'), false},
      {"SR" + std::string(74, '0'), true},
      {"SR" + std::string(73, '0'), false}}},
    {"replies without a judged item, as they come", {{"", true}, {"SW", true}, {"CS", true}}},
};

TEST(Pex500ReplyLengths, EachReplyJudgedByTheMetersOwnItems) {
  for (const Case& c : kCases) {
    const auto shapes = Shapes();
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(Taken(shapes, c.steps[i].body), c.steps[i].taken)
          << c.name << ", step " << i << ": " << c.steps[i].body;
  }
}

}  // namespace pex500_replylengths_test
}  // namespace qvtest
