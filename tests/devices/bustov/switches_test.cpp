// Switch settings through a bus fluorometer: every register, flag-word and action bit and every setter of
// the switch table as one table of cases (the job queued, the value stored, the announcements, the progress
// number and the echo flag), the refusals, the order in which a setter meets the store, and the one stale
// status report that a switch command drops.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace switches_test {

// The switches of the models that the plain bus fluorometer lacks; every case has them in its store.
const char* const kModelSwitches[] = {"LC_FOFM",   "IC_FOFM", "PUMP", "MLB",  "AUTO64HZ",     "AUTO100KHZ",
                                      "D",         "PM",      "MPA",  "BEEP", "SPEC_SATHOOK", "ACTHAL",
                                      "SATACTLED", "FR",      "DAY",  "SLO"};

// One command and everything it may touch. Prepare puts the device into the state of the fields up
// to current, and isVirtual; the test then calls SetSwitchSetting(name, value) once and compares
// the rest. A refused command shows as no jobs, no posts, the old value and no pending echo, so a
// refusal row checks that nothing at all happened.
struct SwitchCase {
  const char* what;
  const char* name;
  int value;
  // DAY needs 65, SLO 66 and PUMP 70; each has a row at its limit and one just below it, where the
  // command is refused.
  int firmware;
  bool farRed;
  std::map<std::string, int> stored;  // switch values before the command
  // Progress numbers are posted only for the current channel: LC queues the same job either way,
  // but ProgressNumber=9 appears only when this is true.
  bool current;
  // In the H texts the last four digits are a mask of bits to keep and the bits to set: H73ff01
  // keeps all and sets 0x01, H73fe00 drops 0x01 and sets none. The F texts carry two such pairs,
  // one for each byte: A changes the first (Fff02ff00), M the second (Fff00ff02).
  std::vector<std::string> jobs;      // "text tag=.. notify=.. id=.."
  // Can differ from the value commanded: LC with 2 is stored as 1, and S commanded to 0 during a
  // pulse stays 1, whereas MPA keeps a 5 as received.
  int storedAfter;                    // the switch named by the case
  // The order counts, since whole lists are compared: starting LCR posts MAINCURVERUNN before LCR,
  // stopping it posts LCR first.
  std::vector<std::string> status;    // the announcements on channel 10
  std::vector<std::string> progress;  // the plain posts on channel 0
  // Not the same as "a job was sent": DAY, SLO, LC_FOFM, IC_FOFM and PUMP queue a job but leave
  // this false, while MLB or BEEP queue nothing and set it.
  bool echo;                          // the next differing report will be dropped
  // The default lets the rows leave this last field out; only the virtual device row gives it.
  bool isVirtual = false;
};

// These two must stay above the table: namespace objects in one source file are initialized in the
// order of their definitions, and the rows copy from both.
const std::vector<std::string> kNone;
// The ending of a job that asks for no notification, as in "H73ff01 notify=0 id=-1". Despite the
// name it says nothing about the echo flag: rows with echo false use it too.
const std::string kEchoed = " notify=0 id=-1";

// clang-format off
const SwitchCase kSwitchCases[] = {
  // Register and flag-word bits; the direct register switches go out even unchanged and leave the echo alone.
  {"DAY on",                    "DAY",     1, 65, true,  {},             false, {"H73ff01" + kEchoed}, 1, {"10 DAY=1 @2"}, kNone, false},
  {"DAY off",                   "DAY",     0, 65, true,  {{"DAY", 1}},   false, {"H73fe00" + kEchoed}, 0, {"10 DAY=0 @2"}, kNone, false},
  {"DAY below firmware 65",     "DAY",     1, 64, true,  {},             false, kNone,                 0, kNone,           kNone, false},
  {"SLO on",                    "SLO",     1, 66, true,  {},             false, {"H73ff02" + kEchoed}, 1, {"10 SLO=1 @2"}, kNone, false},
  {"SLO off",                   "SLO",     0, 66, true,  {{"SLO", 1}},   false, {"H73fd00" + kEchoed}, 0, {"10 SLO=0 @2"}, kNone, false},
  {"SLO below firmware 66",     "SLO",     1, 65, true,  {},             false, kNone,                 0, kNone,           kNone, false},
  {"LC_FOFM on",                "LC_FOFM", 1, 60, true,  {},             false, {"H49ff04" + kEchoed}, 1, {"10 LC_FOFM=1 @2"}, kNone, false},
  {"LC_FOFM unchanged is sent", "LC_FOFM", 1, 60, true,  {{"LC_FOFM", 1}}, false, {"H49ff04" + kEchoed}, 1, {"10 LC_FOFM=1 @2"}, kNone, false},
  {"LC_FOFM off",               "LC_FOFM", 0, 60, true,  {{"LC_FOFM", 1}}, false, {"H49fb00" + kEchoed}, 0, {"10 LC_FOFM=0 @2"}, kNone, false},
  {"IC_FOFM on",                "IC_FOFM", 1, 60, true,  {},             false, {"H49ff08" + kEchoed}, 1, {"10 IC_FOFM=1 @2"}, kNone, false},
  {"IC_FOFM off",               "IC_FOFM", 0, 60, true,  {{"IC_FOFM", 1}}, false, {"H49f700" + kEchoed}, 0, {"10 IC_FOFM=0 @2"}, kNone, false},
  {"PUMP on",                   "PUMP",    1, 70, true,  {},             false, {"Fff00ff40" + kEchoed}, 1, {"10 PUMP=1 @2"}, kNone, false},
  {"PUMP off",                  "PUMP",    0, 70, true,  {{"PUMP", 1}},  false, {"Fff00bf00" + kEchoed}, 0, {"10 PUMP=0 @2"}, kNone, false},
  {"PUMP below firmware 70",    "PUMP",    1, 69, true,  {},             false, kNone,                 0, kNone,           kNone, false},
  {"EPAR on clears its bit",    "EPAR",    1, 70, true,  {},             false, {"H5dfd00" + kEchoed}, 1, {"10 EPAR=1 @2"}, kNone, true},
  {"EPAR off sets its bit",     "EPAR",    0, 70, true,  {{"EPAR", 1}},  false, {"H5dff02" + kEchoed}, 0, {"10 EPAR=0 @2"}, kNone, true},
  {"EPAR unchanged is sent",    "EPAR",    0, 70, true,  {},             false, {"H5dff02" + kEchoed}, 0, {"10 EPAR=0 @2"}, kNone, true},
  {"M on",                      "M",       1, 70, true,  {},             false, {"Fff00ff02" + kEchoed}, 1, {"10 M=1 @2"}, kNone, true},
  {"M off",                     "M",       0, 70, true,  {{"M", 1}},     false, {"Fff00fd00" + kEchoed}, 0, {"10 M=0 @2"}, kNone, true},
  {"M unchanged does nothing",  "M",       1, 70, true,  {{"M", 1}},     false, kNone,                 1, kNone,           kNone, false},
  {"FR on",                     "FR",      1, 70, true,  {},             false, {"Fff00ff10" + kEchoed}, 1, {"10 FR=1 @2"}, kNone, true},
  {"FR off",                    "FR",      0, 70, true,  {{"FR", 1}},    false, {"Fff00ef00" + kEchoed}, 0, {"10 FR=0 @2"}, kNone, true},
  {"FR without far red",        "FR",      1, 70, false, {},             false, kNone,                 0, kNone,           kNone, false},
  {"A on",                      "A",       1, 70, true,  {},             false, {"Fff02ff00" + kEchoed}, 1, {"10 A=1 @2"}, kNone, true},
  {"A off",                     "A",       0, 70, true,  {{"A", 1}},     false, {"Ffd00ff00" + kEchoed}, 0, {"10 A=0 @2"}, kNone, true},
  {"MLF on",                    "MLF",     1, 70, true,  {},             false, {"Fff08ff00" + kEchoed}, 1, {"10 MLF=1 @2"}, kNone, true},
  {"MLF off",                   "MLF",     0, 70, true,  {{"MLF", 1}},   false, {"Ff700ff00" + kEchoed}, 0, {"10 MLF=0 @2"}, kNone, true},
  {"AY on",                     "AY",      1, 70, true,  {},             false, {"B02" + kEchoed},     1, {"10 AY=1 @2"}, kNone, true},
  {"AY off",                    "AY",      0, 70, true,  {{"AY", 1}},    false, {"B00" + kEchoed},     0, {"10 AY=0 @2"}, kNone, true},
  {"FOM on",                    "FOM",     1, 70, true,  {},             false, {"H5dff10" + kEchoed}, 1, {"10 FOM=1 @2"}, kNone, true},
  {"FOM off",                   "FOM",     0, 70, true,  {{"FOM", 1}},   false, {"H5def00" + kEchoed}, 0, {"10 FOM=0 @2"}, kNone, true},
  // The pulse, and Fo/Fm, which starts one.
  {"S starts a pulse",          "S",       1, 70, true,  {},             false, {"B01 notify=1 id=2"}, 1, {"10 S=1 @2"}, kNone, true},
  {"S off never stops one",     "S",       0, 70, true,  {{"S", 1}},     false, kNone,                 1, kNone,           kNone, false},
  {"S during a pulse",          "S",       1, 70, true,  {{"S", 1}},     false, kNone,                 1, kNone,           kNone, false},
  {"FOFM starts Fo/Fm",         "FOFM",    1, 70, true,  {},             false,
   {"H5dff08" + kEchoed, "B01 notify=1 id=2"}, 1, {"10 FOFM=1 @2", "10 S=1 @2"}, kNone, true},
  {"FOFM during a pulse",       "FOFM",    1, 70, true,  {{"S", 1}},     false, kNone,                 0, kNone,           kNone, false},
  {"FOFM with another value",   "FOFM",    2, 70, true,  {},             false, kNone,                 0, kNone,           kNone, false},
  // Setters that the bus fluorometer leaves empty: stored, announced, echo pending.
  {"MLB",                       "MLB",          1, 70, true, {}, false, kNone, 1, {"10 MLB=1 @2"},          kNone, true},
  {"AUTO64HZ",                  "AUTO64HZ",     1, 70, true, {}, false, kNone, 1, {"10 AUTO64HZ=1 @2"},     kNone, true},
  {"AUTO100KHZ",                "AUTO100KHZ",   1, 70, true, {}, false, kNone, 1, {"10 AUTO100KHZ=1 @2"},   kNone, true},
  {"D",                         "D",            1, 70, true, {}, false, kNone, 1, {"10 D=1 @2"},            kNone, true},
  {"PM",                        "PM",           1, 70, true, {}, false, kNone, 1, {"10 PM=1 @2"},           kNone, true},
  {"MPA",                       "MPA",          1, 70, true, {}, false, kNone, 1, {"10 MPA=1 @2"},          kNone, true},
  {"BEEP",                      "BEEP",         1, 70, true, {}, false, kNone, 1, {"10 BEEP=1 @2"},         kNone, true},
  {"SPEC_SATHOOK",              "SPEC_SATHOOK", 1, 70, true, {}, false, kNone, 1, {"10 SPEC_SATHOOK=1 @2"}, kNone, true},
  {"ACTHAL",                    "ACTHAL",       1, 70, true, {}, false, kNone, 1, {"10 ACTHAL=1 @2"},       kNone, true},
  {"SATACTLED off",             "SATACTLED",    0, 70, true, {{"SATACTLED", 1}}, false, kNone, 0, {"10 SATACTLED=0 @2"}, kNone, true},
  {"a setter keeps the value received", "MPA",  5, 70, true, {}, false, kNone, 5, {"10 MPA=5 @2"},          kNone, true},
  // Curves: tagged and notified starts, the recovery flag, the progress number on the current channel.
  {"LC on a channel not current", "LC",    1, 70, true, {},               false, {"B03 tag=B03 notify=1 id=-1"}, 1,
   {"10 LC=1 @2"}, kNone, true},
  {"LC on the current channel", "LC",      1, 70, true, {},               true,  {"B03 tag=B03 notify=1 id=-1"}, 1,
   {"10 LC=1 @2"}, {"0 ProgressNumber=9"}, true},
  {"LC with 2 is stored as 1",  "LC",      2, 70, true, {},               false, {"B03 tag=B03 notify=1 id=-1"}, 1,
   {"10 LC=1 @2"}, kNone, true},
  {"LC unchanged",              "LC",      1, 70, true, {{"LC", 1}},      true,  kNone, 1, kNone, kNone, false},
  {"LCR on",                    "LCR",     1, 70, true, {},               true,  {"B04 tag=B04 notify=1 id=-1"}, 1,
   {"10 MAINCURVERUNN=1 @2", "10 LCR=1 @2"}, {"0 ProgressNumber=16"}, true},
  {"LCR off",                   "LCR",     0, 70, true, {{"LCR", 1}, {"MAINCURVERUNN", 1}}, true, {"B00" + kEchoed}, 0,
   {"10 LCR=0 @2", "10 MAINCURVERUNN=0 @2"}, {"0 ProgressNumber=0"}, true},
  {"IC on",                     "IC",      1, 70, true, {},               true,  {"B05 tag=B05 notify=1 id=-1"}, 1,
   {"10 IC=1 @2"}, {"0 ProgressNumber=14"}, true},
  {"IC off after the main curve", "IC",    0, 70, true, {{"IC", 1}},      false, {"B00" + kEchoed}, 0,
   {"10 IC=0 @2"}, kNone, true},
  {"ICR on",                    "ICR",     1, 70, true, {},               true,  {"B06 tag=B06 notify=1 id=-1"}, 1,
   {"10 MAINCURVERUNN=1 @2", "10 ICR=1 @2"}, {"0 ProgressNumber=21"}, true},
  // Refusals.
  {"a name in another case",    "lc",      1, 70, true, {},               true,  kNone, 0, kNone, kNone, false},
  {"a name not in the store",   "XYZ",     1, 70, true, {},               true,  kNone, 0, kNone, kNone, false},
  {"a virtual device",          "M",       1, 70, true, {},               false, kNone, 0, kNone, kNone, false, true},
};
// clang-format on

class BusSwitchesTest : public BusTovFixture {
 protected:
  // A device with the model switches, the stored values and, when asked, current; nothing recorded yet.
  cBusTov& Prepare(const SwitchCase& c) {
    // Firmware and far red are fixed when the device is made, so they go to Make; the rest of the
    // case is applied to the finished device.
    cBusTov& device = Make({.firmware = c.firmware, .farRed = c.farRed});
    // A negative index means the name is missing. The check keeps a switch that the device already
    // has from being added a second time.
    for (const char* name : kModelSwitches)
      if (device.IndexOfSetting(name) < 0) device.AddSwitchSetting(name);
    // The device becomes current by hearing a request that carries its own address. The command
    // object lives only in this block, which is enough for the call.
    if (c.current) {
      cCurrentChannelCommand request(ch_CCRequest, kTovAddress);
      device.OnCurrentChannelCommand(&request);
    }
    // The device is made as a real one and turned virtual afterwards, so the refusal is tested on
    // a device whose store is filled like the others.
    if (c.isVirtual) device.Virtualize();
    for (const auto& [name, value] : c.stored) device.SetSwitchValue(name, value);
    // Any count other than 0 would do: the test expects 0 after a started pulse and an untouched
    // 12 otherwise. It is set after the stored values so that setting S among them cannot change
    // it.
    device.SetWatchdogCount(12);
    // Cleared last, so that whatever the preparation queued or posted does not count as an effect
    // of the command.
    port.Clear();
    recorder->Clear();
    return device;
  }
};

TEST_F(BusSwitchesTest, EverySwitchAsATable) {
  for (const SwitchCase& c : kSwitchCases) {
    SCOPED_TRACE(c.what);
    cBusTov& device = Prepare(c);
    recorder->Run([&] { device.SetSwitchSetting(c.name, c.value); });
    EXPECT_EQ(JobsWithNotify(), c.jobs);
    // A name such as XYZ has no entry and so no value to read; for it the empty jobs and posts are
    // the whole check.
    if (device.IndexOfSetting(c.name) >= 0) {
      EXPECT_EQ(device.SettingValue(c.name), c.storedAfter);
    }
    EXPECT_EQ(recorder->Lines({ch_Status}), c.status);
    EXPECT_EQ(recorder->Lines({ch_Unknown}), c.progress);
    if (device.IndexOfSetting(c.name) >= 0) {
      // The question is also an action: asking takes the pending flag away. It must therefore be
      // asked once per case, and after the command. It answers false while an echo is pending,
      // hence the negation.
      EXPECT_EQ(!device.IsSwitchEchoFree(c.name), c.echo);
    }
    // The last job is tested, not the first, because FOFM queues its register bit H5dff08 before
    // the B01. The empty test has to come first, since back() on an empty vector is undefined.
    bool pulse = !c.jobs.empty() && c.jobs.back().starts_with("B01");
    EXPECT_EQ(device.WatchdogCount(), pulse ? 0 : 12) << "a started pulse restarts the watchdog";
  }
}

// A curve whose end is held back by a pulse is remembered by name; a new curve must wipe that
// name, or the late pulse result could be credited to the wrong curve.
TEST_F(BusSwitchesTest, StartingOrStoppingACurveForgetsTheCurveThatRan) {
  cBusTov& device = Make();
  // S has to be 1 before the items arrive. Without it the second item would end LC at once and
  // RunningCurve would already be empty before IC starts.
  recorder->Run([&] { device.SetSwitchSetting("S", 1); });
  recorder->Run([&] { device.SetSwitchSetting("LC", 1); });
  Answer(StatusItem({}));  // the stale report is dropped
  Answer(StatusItem({}));  // the curve is over; the pulse still running holds its end
  ASSERT_EQ(device.RunningCurve(), "LC");
  // LC is still held at this point; the start of IC alone empties the name, with no pulse result
  // in between.
  recorder->Run([&] { device.SetSwitchSetting("IC", 1); });
  EXPECT_EQ(device.RunningCurve(), "");
}

// A model whose setters note what the store and the bus hold when they run.
class SetterOrderTov : public cBusTov {
 public:
  SetterOrderTov() : cBusTov(3, 70, true, kTovPort, kTovAddress, "", 0, true, true, false, true) {
    // The setters under test need entries in the store, because Note looks up both the value and
    // the echo flag by the switch's index.
    for (const char* name : kModelSwitches)
      if (IndexOfSetting(name) < 0) AddSwitchSetting(name);
  }
  // The setters receive only on or off, so the name is kept here for Note. It has to be set before
  // the base call, which is what runs the setter.
  void SetSwitchSetting(const wxString& name, int value) override {
    requested = name;
    cBusTov::SetSwitchSetting(name, value);
  }
  // The four overrides stand for the points at which SetSwitchSetting may call a setter. They do
  // not call the base versions, so they note the state and send nothing themselves.
  void SendSwitchM(bool on) override { Note(on); }
  void SendSwitchMPA(bool on) override { Note(on); }
  void SendSwitchBEEP(bool on) override { Note(on); }
  void SendSwitchAutoFrequency(bool on) override { Note(on); }

  // Supplied by the test, since the device cannot see the recorder. It must be assigned before the
  // first command: calling an empty std::function throws.
  std::function<size_t()> announcements;
  std::vector<std::string> notes;

 private:
  // Takes a snapshot in the middle of the command. It reads echoPending directly because
  // IsSwitchEchoFree would take the flag and so change what is being observed. A name without an
  // entry must not get here: its negative index would turn into a huge one in the cast.
  void Note(bool on) {
    notes.push_back("on=" + std::to_string(on) + " stored=" + std::to_string(SettingValue(requested)) +
                    " announced=" + std::to_string(announcements()) +
                    " echo=" + std::to_string(echoPending[size_t(IndexOfSetting(requested))]));
  }
  wxString requested;
};

// Pins down the sequence of store, announcement and echo flag around each setter; after the
// command all four switches look alike, so only a snapshot from inside the setter can tell them
// apart.
TEST_F(BusSwitchesTest, SettersMeetTheStoreInTheirOrder) {
  auto device = std::make_unique<SetterOrderTov>();
  device->BuildSettingsList();
  // Evaluated when a setter runs, not here. As the recorder is cleared before each command, it
  // gives 0 before the announcement and 1 after it.
  device->announcements = [this] {
    return recorder->Lines({ch_Status}).size();
  };
  recorder->Clear();
  // M and AUTO100KHZ run before anything is changed, so they can still see the old value. MPA runs
  // once the new value is stored (stored=1) but before the post. BEEP runs last, with the value
  // posted and the echo flag set. Moving a setter call in the command changes its row.
  struct Row {
    const char* name;
    const char* note;
  } rows[] = {
      // clang-format off
      {"M",          "on=1 stored=0 announced=0 echo=0"},
      {"AUTO100KHZ", "on=1 stored=0 announced=0 echo=0"},
      {"MPA",        "on=1 stored=1 announced=0 echo=0"},
      {"BEEP",       "on=1 stored=1 announced=1 echo=1"},
      // clang-format on
  };
  for (const Row& row : rows) {
    device->notes.clear();
    recorder->Clear();
    recorder->Run([&] { device->SetSwitchSetting(row.name, 1); });
    // The comparison with a list of one note also proves that the setter ran exactly once.
    EXPECT_EQ(device->notes, std::vector<std::string>{row.note}) << row.name;
    EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 " + std::string(row.name) + "=1 @2"});
  }
}

// After a switch command the instrument may still report the old state once; the report after it is taken.
TEST_F(BusSwitchesTest, OneStaleStatusReportIsDroppedThenTheNextIsTaken) {
  struct Row {
    const char* name;
    int value;
    // For most switches the old state is off, a clear bit, so an empty item shows it. EPAR is
    // inverted and needs 0x02 set to read as off; M commanded to 0 was on before, so its item has
    // 0x02 of b set.
    StatusFields stale;  // shows the state before the command
    std::string taken;   // the announcement of the second report
  } rows[] = {
      // clang-format off
      {"M",    1, {},                  "10 M=0 @2"},
      {"A",    1, {},                  "10 A=0 @2"},
      {"MLF",  1, {},                  "10 MLF=0 @2"},
      {"FR",   1, {},                  "10 FR=0 @2"},
      {"FOM",  1, {},                  "10 FOM=0 @2"},
      {"EPAR", 1, {.c = 0x02},         "10 EPAR=0 @2"},
      {"M",    0, {.b = 0x02},         "10 M=1 @2"},
      {"LC",   1, {},                  "10 LC=0 @2"},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + std::string("=") + std::to_string(row.value));
    cBusTov& device = Make();
    // A switch can only be turned off after it was on: the device is switched on, the echo flag of
    // that command is taken by the bare IsSwitchEchoFree call, and a report of the on state is
    // fed. The flag that later drops the stale report then comes from the off command alone.
    if (row.value == 0) {
      recorder->Run([&] { device.SetSwitchSetting(row.name, 1); });
      device.IsSwitchEchoFree(row.name);
      Answer(StatusItem(row.stale));
    }
    recorder->Run([&] { device.SetSwitchSetting(row.name, row.value); });
    // Removes the command's own announcement, so that what follows stems from the two reports.
    recorder->Clear();
    Answer(StatusItem(row.stale));
    EXPECT_EQ(device.SettingValue(row.name), row.value) << "the stale report is dropped";
    std::vector<std::string> status = recorder->Lines({ch_Status});
    // Counts the one line instead of comparing the whole list, as a report may also post other
    // switches on this channel.
    EXPECT_EQ(std::count(status.begin(), status.end(), row.taken), 0) << "nothing announced for it";
    // The very same item again: the first one used up the echo flag, so now its state is believed
    // and stored.
    Answer(StatusItem(row.stale));
    status = recorder->Lines({ch_Status});
    EXPECT_EQ(device.SettingValue(row.name), 1 - row.value) << "the next report is the instrument's state";
    // The recorder was not cleared between the two reports, so a count of 1 covers both: none for
    // the dropped one and one for the other.
    EXPECT_EQ(std::count(status.begin(), status.end(), row.taken), 1);
  }
}

// The flag is used up by a difference, not by the next report as such. Otherwise a report that
// already agrees would spend it, and a stale one arriving later would switch M back.
TEST_F(BusSwitchesTest, AReportThatAgreesKeepsTheEchoForTheNextDifferingOne) {
  cBusTov& device = Make();
  recorder->Run([&] { device.SetSwitchSetting("M", 1); });
  // 0x02 is the bit of M, so this report matches the stored 1 and leaves the flag pending.
  Answer(StatusItem({.b = 0x02}));
  Answer(StatusItem({}));
  EXPECT_EQ(device.SettingValue("M"), 1) << "the first differing report is still the stale one";
  // The item before this one spent the flag, so the same off state is now taken over.
  Answer(StatusItem({}));
  EXPECT_EQ(device.SettingValue("M"), 0);
}

}  // namespace switches_test
}  // namespace qvtest
