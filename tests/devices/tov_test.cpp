// What every fluorometer does besides its bus traffic: the pulse trace, the end of a curve run, the online
// values and light list it announces as the current device, and the online record it builds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "data/satmeasure.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace tov_test {

class TovTest : public BusTovFixture {};

// A model that adds a value of its own to every online record.
class ExtraOnlineTov : public TestBusTov {
 public:
  ExtraOnlineTov() : TestBusTov(70, false, false, true) { extraOnlineIds = {vt_cUbat}; }
  void AddModelOnlineValues(const wxString&) override { extraOnlineValues.push_back(77); }
};

TEST_F(TovTest, PulseTraceCases) {
  struct Row {
    const char* name;
    bool result;  // a result came before the trace
    std::string trace;
    size_t records;
    std::vector<std::string> plain;
  };
  const Row rows[] = {
      {"ten digits give two samples",
       true,
       "0064ffff01",
       1,
       {"0 SATGraph(#2)=50:[500:2000],100,-1", "0 ProgressNumber=0"}},
      {"an empty trace still delivers and ends the curve", true, "", 1, {"0 ProgressNumber=0"}},
      {"no pending record: the graph of the last one only", false, "0001", 0, {"0 SATGraph(#2)=50:1"}},
  };
  for (const Row& r : rows) {
    cBusTov& device = Make();
    data.records.clear();
    device.SetSwitchValue("LC", 1);
    device.SetSwitchValue("S", 1);
    Answer(StatusItem({}));  // the curve end waits for the trace
    if (r.result) device.ParseSatResult("01f407d0", 1000);
    recorder->Clear();
    device.OnSatGraph(r.trace);
    EXPECT_EQ(recorder->Lines({ch_Unknown}), r.plain) << r.name;
    EXPECT_EQ(data.records.size(), r.records) << r.name;
    EXPECT_EQ(device.SettingValue("LC"), r.result ? 0 : 1) << r.name;
    EXPECT_EQ(device.SettingValue("S"), r.result ? 0 : 1) << r.name;
    if (const auto* pulse = dynamic_cast<const cSatMeasure*>(data.Measure(0))) {
      EXPECT_EQ(pulse->GetSatGraph() != nullptr, !r.trace.empty()) << r.name;
    }
  }
}

TEST_F(TovTest, AnnouncedOnlineValuesPairEachIdWithItsOwnValue) {
  cBusTov& device = Make();
  device.AddSensor(12);
  device.DecodeSensorValuesItem("30f1" + std::string("0001000200030004000500060007000800090010001100") + "12");
  Answer(StatusItem({}));
  recorder->Clear();
  device.PostOnlineValues();
  std::vector<std::string> values = recorder->Lines({ch_ValueVar});
  ASSERT_EQ(values.size(), 4u + 12u);
  for (int k = 0; k < 12; ++k) {
    cVarCommand expected(false, vt_iAxB1 + k, device.SensorValue(vt_iAxB1 + k), -1);
    EXPECT_EQ(values[4 + k], "12 " + (expected.name + "=" + expected.text).utf8_string() + " @-1") << "id " << 138 + k;
  }
  EXPECT_EQ(device.SensorValue(vt_iAxB1), 1);
  EXPECT_EQ(device.SensorValue(vt_iAxB12), 0x12) << "the last values are posted too";
  EXPECT_EQ(recorder->Lines({ch_OtherVars}), std::vector<std::string>{"16 PC=0:00 @-1"});
  cCurrentChannelCommand request(ch_CCRequest, kTovAddress);
  device.OnCurrentChannelCommand(&request);
  ASSERT_TRUE(device.IsCurrent());
  std::vector<std::string> state = StateLines(device.GetStateCommands());
  EXPECT_EQ(state.back().substr(0, 13), "16 LightList=") << "the light list closes the current device's state";
}

// Only the values that the instrument sends in its sensor items enter the table, not the calculated ones that
// the same sensor adds to the value list; a kind added again enters nothing twice.
TEST_F(TovTest, SensorValueTableHoldsTheSensorsMeasuredTypes) {
  struct Row {
    const char* name;
    std::vector<int> kinds;
    std::vector<int> held;
    std::vector<int> notHeld;
  };
  const Row rows[] = {
      {"no sensor", {}, {}, {vt_pH, vt_iAxB1}},
      {"pH probe", {2}, {vt_pH}, {vt_cpH, vt_OD1}},
      {"light sensor array", {12}, {vt_iAxB1, vt_iAxB12}, {vt_ciAxB1, vt_pH}},
      {"porometer: value list only", {11}, {}, {vt_PoroGS, vt_cPoroGS}},
      {"two kinds, one of them twice", {2, 5, 2}, {vt_pH, vt_OD1, vt_OD3}, {vt_cOD1}},
  };
  for (const Row& r : rows) {
    tov.reset();
    cBusTov& device = Make();
    for (int kind : r.kinds) device.AddSensor(kind);
    for (int id : r.held) EXPECT_TRUE(device.HasSensorValueId(id)) << r.name << ", type " << id;
    for (int id : r.notHeld) EXPECT_FALSE(device.HasSensorValueId(id)) << r.name << ", type " << id;
  }
  cBusTov& device = Make();
  device.AddSensorValueId(vt_pH);
  device.AddSensorValueId(vt_pH);
  device.SetSensorValue(vt_pH, 7);
  Answer(StatusItem({}));
  recorder->Clear();
  device.PostOnlineValues();
  EXPECT_EQ(recorder->Lines({ch_ValueVar}).size(), 4u + 1u) << "an id added twice is one entry";
}

TEST_F(TovTest, OnlineRecordWithTheModelsValues) {
  tov = std::make_unique<ExtraOnlineTov>();
  tov->BuildSettingsList();
  EXPECT_EQ(tov->CreateOnlineMeasure("O"), nullptr) << "no online values yet";
  PostStatus("ROP", 1);
  Answer(StatusItem({}));
  ASSERT_EQ(data.records.size(), 1u);
  const cMeasure* record = data.Measure(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetValue(vt_cUbat), 77);
  EXPECT_EQ(record->GetValue(vt_cFt), 0x0123);
  EXPECT_EQ(tov->ExtraOnlineIds(), std::vector<int>{vt_cUbat}) << "Ft is taken off the model's list again";
}

}  // namespace tov_test
}  // namespace qvtest
