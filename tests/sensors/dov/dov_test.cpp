// The Dov output module: its settings and writes as tables on a fake port, its "LR" answers, a virtual
// module staying silent; on the simulator's pty the eight reads in order, a level and a switch that the next
// read shows, a failed read losing the module, a read answered with other letters asked again, and damaged
// replies asked again, never decoded.
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "core/varcommand.h"
#include "sensors/dov/dov.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"
#include "tests/sensors/support/crcframes.h"
#include "tests/sensors/support/otherreply.h"
#include "tests/sensors/support/damagedreplies.h"

namespace qvtest {
namespace dov_test {

constexpr int kDovAddress = 6;
constexpr int kDovPort = 4;

const std::vector<std::string> kDovReads = {"LR00", "LR04", "LR01", "LR05", "LR02", "LR06", "LR03", "LR07"};

std::vector<std::string> Texts(const FakePort& port) {
  std::vector<std::string> texts;
  for (const QueuedJob& job : port.Jobs()) {
    EXPECT_EQ(job.address, kDovAddress);
    texts.push_back(job.text);
  }
  return texts;
}

class DovFixture : public DeviceFixture {
 protected:
  DovFixture() { SetModelMakerOverride(kDovModel, &MakeDov); }
  // The module on the simulator's line, created by the collection.
  cDov* Make() {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kDovAddress, kDovModel, 0, false, "", 0); });
    return dynamic_cast<cDov*>(device);
  }
  std::vector<std::string> sent;  // the requests of the last run on the simulator's line
  std::set<std::string> RunReads(const std::string& faults, const char* file);
  void Answer(cDov& dov, const std::string& body, int status = comStatusAccepted) {
    const wxString frame = BytesToText(BusFrame(kDovAddress, body));
    recorder->Run([&] { dov.OnComAnswer(status, -1, wxString(), frame, 0, kDovPort); });
  }
};

TEST_F(DovFixture, SettingsAndReadsOfARealModule) {
  FakePort port({kDovPort, kDovPort + 1});
  cDov virtualDov(kDovPort + 1, true, kDovAddress + 1, "", false);
  EXPECT_TRUE(port.Jobs().empty()) << "a virtual module reads nothing";
  EXPECT_EQ(virtualDov.Definitions().GetCount(), 0);
  cDov dov(kDovPort, false, kDovAddress, "", false);
  EXPECT_EQ(Texts(port), kDovReads);
  for (const QueuedJob& job : port.Jobs()) EXPECT_EQ(job.requestId, -1);
  for (const char* name : {"DALION1", "DALION4", "DIGION1", "DIGION4"}) EXPECT_EQ(dov.StatusValue(name), -1) << name;
  const cVariableDefinitionArray& d = dov.Definitions();
  ASSERT_EQ(d.GetCount(), 4);
  EXPECT_EQ(d[3].name, "DALIVAL4");
  EXPECT_EQ(d[0].min, 200);
  EXPECT_EQ(d[0].max, 1000);
  EXPECT_EQ(d[0].step, 4);
  EXPECT_EQ(d[0].decimals, 1);
  EXPECT_EQ(d[0].coarseFactor, 5);
  EXPECT_EQ(dov.DeviceCategory(), 4);
  EXPECT_EQ(dov.ModelName(), "DOV");
}

TEST_F(DovFixture, WritesAsATable) {
  FakePort port({kDovPort});
  cDov dov(kDovPort, false, kDovAddress, "", false);
  struct Case {
    const char* name;
    int value;
    bool numeric;
    const char* sent;  // null: nothing
  } cases[] = {
      {"DALIVAL1", 500, true, "LV000082"},  {"DALIVAL1", 200, true, "LV000037"}, {"DALIVAL4", 1000, true, "LV0300ff"},
      {"DALIVAL5", 500, true, nullptr},     {"DALIVALx", 500, true, nullptr},    {"DALIVAL2", NO_VALUE, true, nullptr},
      {"DALION3", 1, false, "LS0201"},      {"DIGION2", 0, false, "LS0500"},      {"DIGION4", 1, false, "LS0701"},
      {"DIGION5", 1, false, nullptr},       {"DALION0", 1, false, nullptr},       {"OTHER", 1, false, nullptr},
  };
  for (const Case& c : cases) {
    port.Clear();
    recorder->Run([&] {
      if (c.numeric)
        dov.SetNumericSetting(c.name, c.value);
      else
        dov.ApplyStatusValue(c.name, c.value);
    });
    const std::vector<std::string> expected = c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{};
    EXPECT_EQ(Texts(port), expected) << c.name << " " << c.value;
    for (const QueuedJob& job : port.Jobs()) {
      EXPECT_FALSE(job.notify) << "writes are not read back";
      EXPECT_EQ(job.expected, "") << "the bare acknowledgement";
    }
  }
  port.Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "DALION2", 1, kDovAddress));
  EXPECT_EQ(Texts(port), std::vector<std::string>{"LS0101"}) << "a switch in the settings panel";
}

TEST_F(DovFixture, ChannelAnswers) {
  FakePort port({kDovPort});
  cDov dov(kDovPort, false, kDovAddress, "", false);
  Answer(dov, "LR020100c8");
  EXPECT_EQ(dov.VariableValue("DALIVAL3"), 780);
  EXPECT_EQ(dov.StatusValue("DALION3"), 1);
  Answer(dov, "LR0600ffff");
  EXPECT_EQ(dov.StatusValue("DIGION3"), 0);
  EXPECT_EQ(dov.VariableValue("DALIVAL3"), 780) << "a digital channel's level is not read";
  Answer(dov, "LR000100ff");
  EXPECT_EQ(dov.VariableValue("DALIVAL1"), 1000);
  Answer(dov, "LR01010010");
  EXPECT_EQ(dov.VariableValue("DALIVAL2"), 200) << "a level below 55 is clamped";
  Answer(dov, "LR080101ff");
  Answer(dov, "LV");
  EXPECT_EQ(dov.StatusValue("DIGION4"), -1) << "channel 8 does not exist";
  port.Clear();
  recorder->Clear();
  Answer(dov, "", comStatusTimedOut);
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), std::vector<std::string>{"1 VirtualizeChannel #6"});
  recorder->Run([&] { dov.Virtualize(); });
  Answer(dov, "LR020000c8");
  EXPECT_EQ(dov.StatusValue("DALION3"), NO_VALUE) << "a virtual module ignores answers";
  EXPECT_TRUE(port.Jobs().empty());
}

TEST_F(DovFixture, OnTheSimulatorsPty) {
  SimLine line(R"([{"name": "dov", "model": "dov_module", "address": 6,
    "channels": [[1, 100], [0, 55], [1, 200], [0, 255], [1, 0], [0, 0], [1, 0], [0, 0]],
    "faults": [{"kind": "silence", "match": "LR03", "count": 15}]}])",
               "dov.json");
  ASSERT_TRUE(line.Open());
  cDov* dov = Make();
  ASSERT_NE(dov, nullptr);
  ASSERT_TRUE(line.Run([&] { return dov->IsVirtual(); }, 40000)) << "LR03 is not answered";
  auto texts = [&] {
    std::vector<std::string> t;
    for (const std::string& r : line.Requests()) t.push_back(r.substr(2, r.size() - 5));
    return t;
  };
  const std::vector<std::string> first = texts();
  // The first channel reply is asked once more, to learn its length; the others are of that length.
  std::vector<std::string> reads(kDovReads.begin(), kDovReads.begin() + 7);
  reads.insert(reads.begin(), "LR00");
  ASSERT_GE(first.size(), reads.size());
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + long(reads.size())), reads);
  EXPECT_EQ(std::find(first.begin(), first.end(), "LR07"), first.end()) << "the read behind the failed one is dropped";
  const auto lost = recorder->Lines({ch_ChannelList});
  EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #6"), 1);
  EXPECT_EQ(dov->Definitions().GetCount(), 0) << "lost, its settings are gone";

  // Found again: all eight channels are read.
  recorder->Run([&] { collection->CreateDevice(0, kDovAddress, kDovModel, 0, false, "", 0); });
  ASSERT_TRUE(line.Run([&] { return dov->StatusValue("DIGION4") == 0; }, 3000));
  EXPECT_EQ(dov->VariableValue("DALIVAL1"), 380);
  EXPECT_EQ(dov->StatusValue("DALION1"), 1);
  EXPECT_EQ(dov->VariableValue("DALIVAL3"), 780);
  EXPECT_EQ(dov->VariableValue("DALIVAL4"), 1000);
  EXPECT_EQ(dov->StatusValue("DIGION1"), 1);

  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "DALIVAL1", wxString("50.0"), kDovAddress));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "DIGION2", 1, kDovAddress));
  recorder->Run([&] { dov->BuildSettingsList(); });
  ASSERT_TRUE(line.Run([&] { return dov->StatusValue("DIGION4") == 0; }, 3000));
  EXPECT_EQ(dov->VariableValue("DALIVAL1"), 500) << "the level read back";
  EXPECT_EQ(dov->StatusValue("DIGION2"), 1) << "the switch read back";
  const std::vector<std::string> all = texts();
  for (const char* sent : {"LV000082", "LS0501"})
    EXPECT_NE(std::find(all.begin(), all.end(), sent), all.end()) << sent;
  ExpectCrcmodFrames(line.Requests());
}

// A reply of other letters (a late reply to an earlier request) leaves its read unanswered: it goes out again,
// and a module that answers so is never lost over it, even past the tries a silent one gets.
TEST_F(DovFixture, AReadAnsweredWithOtherLettersIsAskedAgain) {
  struct Row {
    int count;  // the replies of other letters to "LR01"
    int asked;  // the times it goes out, at least
    bool read;  // whether DALIVAL2 is read in the end: not once the tries are spent, each read's attempts
                // and then the module's reads over the empty answers its jobs hand on
  };
  const Row rows[] = {{3, 4, true}, {20, 21, true}, {400, 240, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    SimLine line(R"([{"name": "dov", "model": "dov_module", "address": 6, "answers": {"T": "T01"},
      "channels": [[1, 100], [0, 80], [1, 200], [0, 255], [1, 0], [0, 0], [1, 0], [0, 0]],
      "faults": [)" + OtherReplyFault("LR01", "T", row.count) + "]}]",
                 "dov.json");
    ASSERT_TRUE(line.Open());
    cDov* dov = Make();
    ASSERT_NE(dov, nullptr);
    EXPECT_TRUE(line.Run([&] { return dov->IsVirtual() || line.Count("LR01") >= row.asked; }, 20000));
    // The reads behind it and any further copy of it have had their time.
    line.Run([] { return false; }, 300);
    EXPECT_FALSE(dov->IsVirtual());
    EXPECT_GE(line.Count("LR01"), row.asked);
    EXPECT_EQ(dov->StatusValue("DIGION4"), 0) << "the reads go on";
    EXPECT_EQ(dov->VariableValue("DALIVAL2") == 300, row.read);
    const auto lost = recorder->Lines({ch_ChannelList});
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #6"), 0);
    collection = std::make_unique<TestCollection>();  // the next row's module is a new one
  }
}

// The module's reads on the simulator's line with the faults given, until every channel is read: what it
// posted, each line once. A reply whose letters are lost to others sends its read behind the last.
std::set<std::string> DovFixture::RunReads(const std::string& faults, const char* file) {
  std::set<std::string> posted;
  collection = std::make_unique<TestCollection>();  // no module of an earlier run talks to the new line
  recorder->Clear();
  SimLine line(R"([{"name": "dov", "model": "dov_module", "address": 6,
      "channels": [[1, 100], [1, 80], [1, 200], [0, 255], [1, 0], [1, 0], [1, 0], [0, 0]], "faults": [)" +
                   faults + "]}]",
               file);
  EXPECT_TRUE(line.Open());
  if (!line.Open()) return posted;
  testing::internal::CaptureStdout();
  cDov* dov = Make();
  EXPECT_NE(dov, nullptr);
  if (!dov) return posted;
  EXPECT_TRUE(line.Run(
      [&] { return dov->IsVirtual() || (dov->StatusValue("DIGION4") == 0 && dov->StatusValue("DALION3") == 1); },
      40000));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(dov->IsVirtual());
  EXPECT_EQ(dov->VariableValue("DALIVAL2"), 300);
  EXPECT_EQ(dov->StatusValue("DALION2"), 1);
  EXPECT_EQ(dov->StatusValue("DIGION2"), 1);
  EXPECT_EQ(dov->VariableValue("DALIVAL3"), 780);
  EXPECT_EQ(dov->StatusValue("DALION3"), 1);
  for (const std::string& text : line.Texts()) EXPECT_TRUE(text.rfind("LR", 0) == 0) << text << ": only reads go out";
  const auto lost = recorder->Lines({ch_ChannelList});
  EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #6"), 0);
  for (const std::string& entry : recorder->Lines()) posted.insert(entry);
  sent = line.Texts();
  return posted;
}

// What a faulty run posted that the whole run did not.
std::vector<std::string> Extra(const std::set<std::string>& faulty, const std::set<std::string>& whole) {
  std::vector<std::string> extra;
  std::set_difference(faulty.begin(), faulty.end(), whole.begin(), whole.end(), std::back_inserter(extra));
  return extra;
}

// A channel reply that lost, doubled or was cut by one or two characters with a right checksum is asked again
// and never decoded: a lighting channel and a digital output, each meeting every damage on its one read, read
// as an undamaged run reads them; no switch or dimming goes out, and the module stays.
TEST_F(DovFixture, DamagedRepliesAreAskedAgainAndNeverDecoded) {
  struct Damaged {
    const char* read;
    int at;  // the on/off digits, or the letters
  };
  const Damaged damagedReads[] = {{"LR01", 6}, {"LR05", 6}, {"LR02", 2}};
  const std::set<std::string> whole = RunReads("", "whole.json");
  std::string faults;
  for (const Damaged& d : damagedReads) faults += (faults.empty() ? "" : ", ") + DamagedReplyFaults(d.read, d.at, false);
  const std::set<std::string> damaged = RunReads(faults, "damaged.json");
  for (const Damaged& d : damagedReads)
    EXPECT_GE(std::count(sent.begin(), sent.end(), d.read), 7) << d.read << ": asked again after each damage";
  const std::vector<std::string> extra = Extra(damaged, whole);
  EXPECT_TRUE(extra.empty()) << "decoded from a damaged reply: " << testing::PrintToString(extra);
}

// A busy module answers a read late, when the next read has gone out: each channel's reply so once (the first
// read has shown the length of them all). The late
// reply answers its own read (the retry of it) alone, never the next channel's, which is asked again: every
// channel is read right and nothing is posted that an undamaged run does not post.
TEST_F(DovFixture, ALateReplyIsNeverTakenForTheNextReadsAnswer) {
  const std::set<std::string> whole = RunReads("", "whole.json");
  for (const std::string& read : kDovReads) {
    SCOPED_TRACE(read);
    const std::vector<std::string> extra = Extra(RunReads(LateReplyFault(read, false), "late.json"), whole);
    EXPECT_TRUE(extra.empty()) << "decoded from another read's reply: " << testing::PrintToString(extra);
  }
}

// A module whose channel replies carry two digits more than the fields read: the first is asked once more to
// learn the length, then every channel is read as it comes.
TEST_F(DovFixture, RepliesOfAnotherLengthAreRead) {
  std::string answers;
  for (int c = 0; c < 8; ++c)
    answers += (c ? ", " : "") + std::string(R"(")") + "LR0" + std::to_string(c) + R"(": "LR0)" +
               std::to_string(c) + (c == 2 ? "0100c8" : "000037") + R"(ff")";
  SimLine line(R"([{"name": "dov", "model": "dov_module", "address": 6, "answers": {)" + answers + "}}]", "dov.json");
  ASSERT_TRUE(line.Open());
  cDov* dov = Make();
  ASSERT_NE(dov, nullptr);
  ASSERT_TRUE(line.Run([&] { return dov->IsVirtual() || dov->StatusValue("DIGION4") == 0; }, 20000));
  EXPECT_FALSE(dov->IsVirtual());
  EXPECT_EQ(line.Count("LR00"), 2) << "the first reply asked once more";
  EXPECT_EQ(line.Count("LR03"), 1);
  EXPECT_EQ(dov->VariableValue("DALIVAL3"), 780);
  EXPECT_EQ(dov->StatusValue("DALION3"), 1);
  EXPECT_EQ(dov->VariableValue("DALIVAL1"), 200);
  EXPECT_EQ(dov->StatusValue("DIGION1"), 0);
}

}  // namespace dov_test
}  // namespace qvtest
