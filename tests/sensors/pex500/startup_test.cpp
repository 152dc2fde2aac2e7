// The light meter's construction, settings list, announcements and poll cycle: what a real and a virtual
// meter queue and post, what a second settings list keeps, and that a meter found again polls again.
#include <gtest/gtest.h>

#include "tests/sensors/pex500/pex500fixture.h"

namespace qvtest {
namespace startup_test {

// The order counts, since the tests compare the whole list: one quiet job under id -1, then the
// reads under id 1. The number after XR is in hex, so 0a is the tenth light profile and 0b an
// eleventh entry that belongs to no profile.
const std::vector<std::string> kStartJobs = {
    "Ffd00 id=-1 quiet", "SR id=1",   "TR id=1",   "ML id=1",   "XR01 id=1", "XR02 id=1", "XR03 id=1",
    "XR04 id=1",         "XR05 id=1", "XR06 id=1", "XR07 id=1", "XR08 id=1", "XR09 id=1", "XR0a id=1",
    "XR0b id=1"};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PexStartup : public PexFixture {};

TEST_F(PexStartup, RealMeterAsksForItsStateAndPollsOnTheFirstTick) {
  // The constructor itself queues jobs and posts, so it has to run under the recorder for its
  // announcement to be checked below.
  recorder->Run([&] { pex = std::make_unique<cPex500>(kPexPort, false, 14, "", kPexAddress, false); });
  EXPECT_EQ(Jobs(), kStartJobs);
  EXPECT_EQ(recorder->Lines({ch_MemDev}), std::vector<std::string>{"17 RingBufferSize=40000 @5"});
  EXPECT_EQ(pex->ValueTypes(), (std::vector<int>{46, 31, 45, 30, 47, 32, 48, 33, 49, 34, 50, 35, 75, 63, 76, 64}));
  EXPECT_EQ(pex->GetValueIds(), (std::vector<int>{30, 32, 31, 33, 34, 35, 63, 64}));
  EXPECT_EQ(pex->ChartResolutions(), (std::vector<int>{100, 500, 10000}));
  EXPECT_EQ(pex->SwitchNames().size(), 1u);
  // No answer has come in yet, and a status value that is not known reads -1.
  for (const char* name : {"DAMP", "LED", "BEEP", "AUTOOFF", "AUTORANGE"}) EXPECT_EQ(pex->StatusValue(name), -1) << name;
  const cVariableDefinitionArray& d = pex->Definitions();
  // 19 general settings come first, then a calibration and a unit for each of ten profiles. The
  // calibration of profile n therefore sits at 19 + 2 * (n - 1): 19 for profile 1 and 37 for
  // profile 10.
  ASSERT_EQ(d.GetCount(), 19 + 20);
  EXPECT_EQ(d[0].name, "CW");
  EXPECT_EQ(d[0].timeFormat, 1);
  EXPECT_EQ(d[0].step, 10);
  EXPECT_EQ(d[19].name, "PARPROFILE1_CAL");
  EXPECT_EQ(d[20].name, "PARUNIT1");
  EXPECT_EQ(d[37].name, "PARPROFILE10_CAL");
  for (int i = 0; i < d.GetCount(); ++i) EXPECT_FALSE(d[i].hasValue) << d[i].name;
  EXPECT_EQ(d[1].timeFormat, 0);

  // Without this the start jobs would still be in the list and hide what the first tick adds.
  port.Clear();
  Ticks(1);
  EXPECT_EQ(Jobs(), std::vector<std::string>{"O id=1"});
  Ticks(40);
  EXPECT_EQ(Jobs().size(), 1u) << "the next poll waits for an answer";
}

TEST_F(PexStartup, VirtualMeterSendsNothingUntilItsSettingsListRuns) {
  pex = std::make_unique<cPex500>(kPexPort, true, 14, "", kPexAddress, false);
  Ticks(5);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(pex->Definitions().GetCount(), 0);
  // Building the list is what turns a virtual meter into a real one: it queues the same jobs as
  // the constructor of a real meter and clears the virtual flag.
  recorder->Run([&] { pex->BuildSettingsList(); });
  EXPECT_EQ(Jobs(), kStartJobs);
  EXPECT_FALSE(pex->IsVirtual());
}

TEST_F(PexStartup, NoClockFlagLeavesOutTheClockInterval) {
  Make(14, true);
  EXPECT_EQ(pex->Definitions().IndexOf("CW"), -1);
  // One general setting fewer than with a clock, 18 instead of 19; the twenty profile entries
  // stay.
  EXPECT_EQ(pex->Definitions().GetCount(), 18 + 20);
}

TEST_F(PexStartup, SecondSettingsListKeepsValuesAndEmptiesDescriptions) {
  Make();
  // A profile answer holds the calibration in three bytes, the name in eight and the unit in one.
  // The name is padded with a blank, which is trimmed when it is read.
  Answer("XR02" + Int24ToHexRaw(12345) + BytesToHexRaw("Quantum ") + "01");
  ASSERT_EQ(pex->ParProfileDescr(2), "Quantum");
  const int count = pex->Definitions().GetCount();
  recorder->Run([&] { pex->BuildSettingsList(); });
  // An equal count shows that the second list replaces the first and does not append to it.
  EXPECT_EQ(pex->Definitions().GetCount(), count);
  EXPECT_EQ(pex->VariableValue("PARPROFILE2_CAL"), 12345);
  EXPECT_EQ(pex->ParProfileDescr(2), "");
  EXPECT_EQ(Jobs(), kStartJobs);
}

TEST_F(PexStartup, LostMeterFoundAgainPollsAgain) {
  Make();
  Ticks(1);
  ASSERT_EQ(JobTexts(), std::vector<std::string>{"O"});
  // The timeout only posts a request to virtualize the channel. The meter changes state when
  // Virtualize is called, which the test does itself below.
  recorder->Run([&] { pex->OnComAnswer(comStatusTimedOut, pexIdDecoded, wxString(), wxString(), 0, kPexPort); });
  EXPECT_TRUE(Has(recorder->Lines({ch_ChannelList}), "1 VirtualizeChannel #5"));
  recorder->Run([&] { pex->Virtualize(); });
  port.Clear();
  Ticks(30);
  EXPECT_TRUE(Jobs().empty()) << "a virtual meter's timer is stopped";
  // The poll from before the loss was never answered. Unless the rebuilt meter forgot that it was
  // waiting, the tick below would queue nothing.
  recorder->Run([&] { pex->BuildSettingsList(); });
  port.Clear();
  Ticks(1);
  EXPECT_EQ(JobTexts(), std::vector<std::string>{"O"});
}

TEST_F(PexStartup, StateAndAnnouncementCarryProfilesOnlyForTheCurrentMeter) {
  Make();
  // Keeps only variable commands on two channels with the names of interest. Commands of another
  // type give a null cast and are skipped, so the index checks below do not shift when other state
  // is added.
  auto names = [](const cCommandList& list) {
    std::vector<std::string> out;
    for (const auto& c : list)
      if (auto* v = dynamic_cast<const cVarCommand*>(c.get()); v && (v->channel == ch_Setting || v->channel == ch_MemDev))
        if (v->name.EndsWith("_DESCR") || v->name.EndsWith("SENSOR") || v->name == "LEAFCLIP" ||
            v->name == "RingBufferSize")
          out.push_back((v->name + "=" + v->text).utf8_string() + " @" + std::to_string(v->device));
    return out;
  };
  EXPECT_EQ(names(pex->GetStateCommands()), std::vector<std::string>{"RingBufferSize=40000 @5"});
  MakeCurrent();
  const std::vector<std::string> current = names(pex->GetStateCommands());
  // Ten profile names at 0 to 9, two input assignments at 10 and 11, the leaf clip at 12 and the
  // buffer size at 13. The first thirteen go to device -1, the current meter, and only the last to
  // the meter's own id.
  ASSERT_EQ(current.size(), 14u);
  EXPECT_EQ(current[0], "PARPROFILE1_DESCR= @-1");
  EXPECT_EQ(current[10], "PAR1SENSOR=0 @-1");
  EXPECT_EQ(current[12], "LEAFCLIP=- 1 @-1");
  EXPECT_EQ(current[13], "RingBufferSize=40000 @5");
  recorder->Clear();
  recorder->Run([&] { pex->AnnounceIdentity(); });
  const auto lines = recorder->Lines({ch_Setting});
  EXPECT_TRUE(Has(lines, "11 PARPROFILE10_DESCR= @-1"));
  EXPECT_TRUE(Has(lines, "11 LEAFCLIP=- 1 @-1"));
}

TEST_F(PexStartup, MeasureAgeIsReadAtSeventyOne) {
  Make();
  // The age is four hex digits after 71 characters, in steps of 10 ms: 012c is 300, so 3000 ms.
  const wxString answer = wxString(std::string(71, '0')) + "012c" + "xx\r";
  EXPECT_EQ(pex->MeasureAgeMs(answer), 3000);
}

}  // namespace startup_test
}  // namespace qvtest
