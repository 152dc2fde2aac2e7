// Reply lengths against the simulator, over the real scheduler and the collection: replies that lose, double
// or are cut by one or two characters on the line, each with a right checksum, are asked again and never
// decoded, and the device stays; the items of other firmwares' lengths are decoded as they come, with the
// device kept polling; frames that pass their check never lose the device; a late reply is never decoded as
// the answer to the request after its own.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/satmeasure.h"
#include "data/spectrum.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/bustov/simtov.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace replylengths_sim_test {

constexpr int kModel = 3;
constexpr int kFirmware = 0x46;
constexpr int kAddress = 1;

class PulseRecords : public cCommandProcessor {
 public:
  PulseRecords() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    auto entry = c->TakeEntry();
    if (dynamic_cast<cSpectrum*>(entry.get())) ++spectra;
    auto* sat = dynamic_cast<cSatMeasure*>(entry.get());
    if (!sat) return;
    // Without its date and time.
    const std::string line = sat->ToFileLine(true).utf8_string();
    lines.push_back(line.substr(line.find(';', line.find(';') + 1) + 1));
  }
  std::vector<std::string> lines;
  int spectra = 0;
};

// The fluorometer row, with its further fields (a leading comma each) and its faults.
std::string Row(const std::string& more = "", const std::string& faults = "") {
  return R"([{"name": "tov", "model": "fluorometer", "address": 1, "pulse_after": 3, "pulse_items": 2,
    "firmware": 70, "settings": "0003000a", "ks": "8004ab12", "lights": "0000006400c8",
    "result": "01f407d0000000780064000020000032", "kr": "04100123", "kp": "0064012c01f4",
    "kc": "01230456", "identity": ["3", "S-7", "Sim TOV", "lab"])" +
         more + R"(, "faults": [)" + faults + "]}]";
}

class ReplyLengthsSimTest : public DeviceFixture {
 protected:
  ReplyLengthsSimTest() { SetModelMakerOverride(kModel, &MakeSimTov); }

  cBusTov* Create() {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kAddress, kModel, kFirmware, false, "", 0); });
    return dynamic_cast<cBusTov*>(device);
  }
  bool Run(SimLine& line, const std::function<bool()>& done) { return line.RunWithSlowTicks(*recorder, done, 40000); }
  // What the device posted, each line once, without the counters that grow with every status reply.
  std::set<std::string> Posted() const {
    std::set<std::string> lines;
    for (const std::string& line : recorder->Lines())
      if (line.find("OVCount=") == std::string::npos) lines.insert(line);
    return lines;
  }
  // The simulator's row run until its pulse is recorded and `statusReplies` more status polls went out.
  struct Outcome {
    std::set<std::string> posted;
    std::vector<std::string> pulses;
    int spectra = 0;
    bool kept = false;
    std::vector<std::string> sent;
  };
  Outcome RunRow(const std::string& row, const char* file, int statusPolls) {
    Outcome outcome;
    collection = std::make_unique<TestCollection>();  // no device of an earlier run talks to the new line
    SimLine line(row, file);
    EXPECT_TRUE(line.Open());
    if (!line.Open()) return outcome;
    PulseRecords pulses;
    cBusTov* tov = Create();
    EXPECT_TRUE(tov);
    if (!tov) return outcome;
    EXPECT_TRUE(Run(line, [&] { return !pulses.lines.empty() || tov->IsVirtual(); })) << "the pulse is recorded";
    const int polls = line.Count("O");
    EXPECT_TRUE(Run(line, [&] { return line.Count("O") >= polls + statusPolls || tov->IsVirtual(); }));
    outcome.posted = Posted();
    outcome.pulses = pulses.lines;
    outcome.spectra = pulses.spectra;
    outcome.kept = !tov->IsVirtual() && collection->FindDevice(kAddress) == tov;
    outcome.sent = line.Texts();
    return outcome;
  }
};

// Each kind of damage once on each polled reply: every one is asked again, none is decoded, so the run posts
// nothing the undamaged run does not, and records the same pulse.
TEST_F(ReplyLengthsSimTest, DamagedRepliesAreAskedAgainAndNeverDecoded) {
  const Outcome whole = RunRow(Row(R"(, "kp_in_result": false)"), "whole.json", 3);
  ASSERT_TRUE(whole.kept);
  ASSERT_EQ(whole.pulses.size(), 1u);

  // The damages of one reply, one after the other, so that no two neighbours are of one length, nor leave
  // one rest past whole words (two lost and two gained do); for the status and chart polls a whole reply
  // between them, once the device knows its length.
  struct Damage {
    const char* kind;
    int chars;
  };
  const Damage damages[] = {{"dropped_char", 2}, {"dropped_char", 1}, {"doubled_char", 2},
                            {"doubled_char", 1}, {"cut_chars", 2},    {"cut_chars", 1}};
  struct Letter {
    const char* command;
    int at;  // counted from the first address digit: inside a field
    bool between;
  };
  const Letter letters[] = {{"O", 9, true}, {"KC", 5, true}, {"R", 8, false}, {"KP", 7, false},
                            {"S", 6, false}, {"T", 30, false}, {"L", 7, false}};
  std::string faults;
  auto add = [&](const std::string& fault) { faults += (faults.empty() ? "" : ", ") + fault; };
  for (const Letter& letter : letters) {
    const std::string head = R"({"match": ")" + std::string(letter.command) + R"(", "count": 1, )";
    const std::string whole = head + R"("kind": "delay", "ms": 0})";
    if (letter.between) add(whole + ", " + whole);
    for (const Damage& damage : damages) {
      add(head + R"("kind": ")" + damage.kind + R"(", "chars": )" + std::to_string(damage.chars) +
          R"(, "at": )" + std::to_string(letter.at) + "}");
      if (letter.between) add(whole);
    }
  }
  const Outcome damaged = RunRow(Row(R"(, "kp_in_result": false)", faults), "damaged.json", 20);
  EXPECT_TRUE(damaged.kept) << "the device stays";
  EXPECT_EQ(damaged.pulses, whole.pulses) << "the same pulse, once";
  std::vector<std::string> extra;
  std::set_difference(damaged.posted.begin(), damaged.posted.end(), whole.posted.begin(), whole.posted.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(extra.empty()) << "decoded from a damaged reply: " << testing::PrintToString(extra);
  for (const Letter& letter : letters) {
    const auto asked = std::count(damaged.sent.begin(), damaged.sent.end(), letter.command);
    EXPECT_GE(asked, 7) << letter.command << ": asked again after each damage";
  }
}

// The lengths other firmwares send: each decoded as it comes (after the one repeat that tells a length from
// a slip), the device kept polling and its pulse recorded.
struct LengthCase {
  const char* name;
  const char* more;
  std::vector<std::string> posted;     // each in a line the device posts
  std::vector<std::string> notPosted;  // in none
};
const LengthCase kLengthCases[] = {
    {"StatusOneDigitLongerThanItsFields", R"(, "status_digits": 33)", {"12 cFt=291 @1", "12 cTemp=25.0 @1"}, {}},
    {"StatusEndingThreeDigitsEarly", R"(, "status_digits": 29)", {"12 cFt=291 @1", "12 cUbat=8.5 @1"}, {}},
    {"StatusOf63Characters", R"(, "status_digits": 63)", {}, {"SIIntPar="}},
    {"StatusOf64Characters", R"(, "status_digits": 64)", {"SIIntPar="}, {}},
    {"ChartWithTwoDigitsPastItsLastWord", R"(, "kc": "0123045600")", {}, {}},
    {"TraceWithThreeDigitsPastItsLastWord", R"(, "kp": "0064012c01f4000")", {}, {}},
    {"SensorDataWithAnUnknownBlock", R"(, "ko": "1004012320020010040456")", {"12 cpH=2.91 @1"}, {"cpH=11.10"}},
    {"SensorDataWhoseLastBlockRunsPastTheEnd", R"(, "ko": "100801234")", {}, {}},
    {"SensorValuesWithAnUnknownBlock", R"(, "kr": "041001230420abcd04100456")", {}, {}},
    {"ResultWithoutFoPrimeAndPulseAge", R"(, "result": "01f407d000000078006400002000")", {}, {}},
    {"SensorConfigurationRunningPastTheEnd", R"(, "ks": "8008ab12")", {}, {}},
};

class FirmwareLengthsSimTest : public ReplyLengthsSimTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(FirmwareLengthsSimTest, DecodedAndTheDeviceKept) {
  const LengthCase& c = GetParam();
  const Outcome outcome = RunRow(Row(c.more), "length.json", 3);
  EXPECT_TRUE(outcome.kept) << "the device stays";
  EXPECT_EQ(outcome.pulses.size(), 1u) << "its pulse is recorded";
  for (const std::string& part : c.posted)
    EXPECT_TRUE(std::any_of(outcome.posted.begin(), outcome.posted.end(),
                            [&](const std::string& line) { return line.find(part) != std::string::npos; }))
        << part;
  for (const std::string& part : c.notPosted)
    for (const std::string& line : outcome.posted) EXPECT_EQ(line.find(part), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Lengths, FirmwareLengthsSimTest, testing::ValuesIn(kLengthCases),
                         [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// Frames that pass their check keep the device however they come: a first reply good only on the last
// attempts (after 13 and 14 bad checksums), and items whose length changes reply by reply, each read as it
// comes. The undamaged run's pulse is recorded, with its values.
struct KeptCase {
  const char* name;
  const char* more;
  const char* faults;
  const char* posted;  // in a line the device posts
};
const KeptCase kKeptCases[] = {
    {"IdentityAfter13BadChecksums", "", R"({"kind": "bad_crc", "match": "T", "count": 13})", "DeviceComment=lab"},
    {"IdentityAfter14BadChecksums", "", R"({"kind": "bad_crc", "match": "T", "count": 14})", "DeviceComment=lab"},
    // The instrument's own pulse after those status replies, so that the program sees it run.
    {"StatusAfter13BadChecksums", R"(, "pulse_after": 16)", R"({"kind": "bad_crc", "match": "O", "count": 13})",
     "12 cFt=291 @1"},
    {"StatusAfter14BadChecksums", R"(, "pulse_after": 17)", R"({"kind": "bad_crc", "match": "O", "count": 14})",
     "12 cFt=291 @1"},
    // The first status poll takes its every attempt: until then a pulse would pass unseen.
    {"StatusLengthsInTurn", R"(, "status_digits": [31, 33], "pulse_after": 20)", "", "12 cFt=291 @1"},
    {"ResultLengthsInTurn",
     R"(, "result": ["01f407d0000000780064000020000032", "01f407d000000078006400002000003200"])", "", ""},
};

class FramesThatPassKeepTheDevice : public ReplyLengthsSimTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(FramesThatPassKeepTheDevice, DecodedAndTheDeviceKept) {
  const KeptCase& c = GetParam();
  const Outcome whole = RunRow(Row(), "whole.json", 3);
  ASSERT_EQ(whole.pulses.size(), 1u);
  const Outcome outcome = RunRow(Row(c.more, c.faults), "kept.json", 6);
  EXPECT_TRUE(outcome.kept) << "the device stays";
  EXPECT_EQ(outcome.pulses, whole.pulses) << "its pulse, once, with its values";
  EXPECT_TRUE(std::any_of(outcome.posted.begin(), outcome.posted.end(),
                          [&](const std::string& line) { return line.find(c.posted) != std::string::npos; }))
      << c.posted;
}

INSTANTIATE_TEST_SUITE_P(Kept, FramesThatPassKeepTheDevice, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A busy instrument answers a request late, when the next one has gone out: each decoded reply so once,
// the pulse result and the spectrum among them. The late reply is the answer to its own request only (the
// retry of it), never to the one after, which is asked again: the run records the undamaged run's pulse and
// spectrum once each and posts nothing that run does not.
TEST_F(ReplyLengthsSimTest, ALateReplyIsNeverTakenForTheNextRequestsAnswer) {
  const std::string more = R"(, "kp_in_result": false, "spectrum": {"coefficients": [300.0, 0.5, 0, 0, 0, 0],
    "reference_time": 200, "integration_time": 100, "averaging": 3, "offset": 2, "par": 120, "depth": 25,
    "temperature": null, "samples": [10, 20, null, 40]})";
  const Outcome whole = RunRow(Row(more), "whole.json", 3);
  ASSERT_TRUE(whole.kept);
  ASSERT_EQ(whole.pulses.size(), 1u);
  ASSERT_EQ(whole.spectra, 1);
  for (const char* letter : {"R", "XS", "KP", "O", "KC", "S", "T", "L"}) {
    SCOPED_TRACE(letter);
    const Outcome late = RunRow(Row(more, LateReplyFault(letter)), "late.json", 3);
    EXPECT_TRUE(late.kept) << "the device stays";
    EXPECT_EQ(late.pulses, whole.pulses) << "the pulse once";
    EXPECT_EQ(late.spectra, 1) << "the spectrum once";
    std::vector<std::string> extra;
    std::set_difference(late.posted.begin(), late.posted.end(), whole.posted.begin(), whole.posted.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(extra.empty()) << "decoded from another request's reply: " << testing::PrintToString(extra);
  }
}

}  // namespace replylengths_sim_test
}  // namespace qvtest
