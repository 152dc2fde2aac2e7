// The fixed answers of every device class against a fixture of expected rows, so that a wrong default or a
// lost override fails by class and column; and what the operations that ignore their call leave behind.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/bustov/bustov.h"
#include "models/classictov/classictov.h"
#include "models/download/downloadtov.h"
#include "sensors/dov/dov.h"
#include "sensors/meteo/meteo.h"
#include "sensors/pex485/pex485.h"
#include "sensors/pex500/pex500.h"
#include "sensors/sarnda/sarnda.h"
#include "sensors/userdevice.h"
#include "tests/core/tablefixture.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace contract_test {

// A device class that answers only what every class must.
class BareDevice : public cDevice {
 public:
  BareDevice() : cDevice(60, 0, true, -1, 9, "bare", 0, false) {}
  // The category is this class's own answer, as it has to be; the columns taken from the other
  // calls show in its row what cDevice answers when nothing is overridden.
  int DeviceCategory() const override { return 1; }
};

// Holds a way to build the device, not the device itself, so that each one exists only while its
// own row is being filled.
struct ClassUnderTest {
  const char* name;
  // Hands over a raw pointer from new, so the caller has to take ownership.
  std::function<cDevice*()> make;
};

// The names a settings page binds that only some devices accept.
const char* const kPseudoNames[] = {"Pseudo_Wifi",     "Pseudo_Autogain",     "Pseudo_GPS", "Pseudo_Porometer",
                                    "Pseudo_AW_Plain", "Pseudo_LightListEdit"};

// These words are compared as text with the fixture, so changing them means changing its rows too.
wxString YesNo(bool b) { return b ? "yes" : "no"; }

// Asks the device about each entry of kPseudoNames and joins the accepted ones with commas, in the
// order of that array. A device that accepts only Pseudo_Wifi and Pseudo_GPS gives
// "Pseudo_Wifi,Pseudo_GPS"; reordering the array would change the text.
wxString PseudoNames(const cDevice& device) {
  wxString text;
  for (const char* name : kPseudoNames)
    if (device.HasDeviceVariable(name)) text += (text.empty() ? "" : ",") + wxString(name);
  // A dash stands for no accepted name, so the column is never blank.
  return text.empty() ? wxString("-") : text;
}

class ContractTest : public SensorFixture {};

// Turns each class into one row of text and compares the table as a whole once all rows are built.
// A class added to the array needs its row in the fixture as well.
TEST_F(ContractTest, EveryClassGivesItsFixedAnswers) {
  const ClassUnderTest classes[] = {
      {"overrides nothing",
       [] {
         return new BareDevice();
       }},
      {"cBusTov",
       [] {
         return new cBusTov(3, 0x90, true, -1, 11, "", 0, false, false, false, false);
       }},
      {"cBusTov2",
       [] {
         return new cBusTov2(26, 0x90, true, -1, 12, "", 0, false, false);
       }},
      {"cUserDevice",
       [] {
         return new cUserDevice(-1, true, 13, "Batch created", false);
       }},
      {"cVellTov", [] { return new cVellTov(0x10, true, -1, 14); }},
      {"cTovHalv", [] { return new cTovHalv(0x10, true, -1, 15); }},
      {"cKr470", [] { return new cKr470(0x10, true, -1, 16); }},
      {"cKarselTov", [] { return new cKarselTov(0x10, true, -1, 17); }},
      {"cQoTov", [] { return new cQoTov(0x10, true, -1, 18); }},
      {"cBramelTovClassic", [] { return new cBramelTovClassic(0x10, true, -1, 19); }},
      {"cZekTov", [] { return new cZekTov(0x10, true, -1, 20); }},
      {"cPex500",
       [] {
         return new cPex500(-1, true, 14, "", 14, false);
       }},
      {"cPex485pH", [] { return new cPex485pH(-1, true, "", 21, false); }},
      {"cMeteo", [] { return new cMeteo(-1, 22, "", false); }},
      {"cDov", [] { return new cDov(-1, true, 23, "", false); }},
      {"cSarnDA", [] { return new cSarnDA(0x10, true, -1, "", false); }},
      {"cVell2Tov", [] { return new cVell2Tov(0x90, true, -1, 24, "", 0, false); }},
      {"cTeskorTov", [] { return new cTeskorTov(0x90, true, -1, 25, "", 0, false); }},
      {"cTarvikTov", [] { return new cTarvikTov(40, 0x90, true, -1, 26, "", 0, false); }},
      {"cLunTov", [] { return new cLunTov(29, 0x90, true, -1, 27, "", 0, false); }},
      {"cGorveTovS", [] { return new cGorveTovS(39, 0x90, true, -1, 28, "", 0, false); }},
      {"cKarsel2Tov", [] { return new cKarsel2Tov(0x90, true, -1, 29, "", 0, false); }},
      {"cFenroTov", [] { return new cFenroTov(0x90, true, -1, 30, "", 0, false); }},
  };
  TableRows dump;
  for (const ClassUnderTest& c : classes) {
    // Owned per pass of the loop: the device is destroyed before the next one is made, so no two
    // of them meet.
    std::unique_ptr<cDevice> device(c.make());
    // The order of these sixteen cells has to match both the fixture's columns and the labels
    // passed below. The header text is reduced to "text" or "-", so its wording can change without
    // touching the fixture. The last cell is "yes" when the online ids equal the full list of ids
    // on a freshly built device.
    dump.push_back({c.name, wxString::Format("%d", device->DeviceCategory()), device->ModelName(),
                    wxString::Format("%d", device->MemoryKind()), YesNo(device->HasMemory()),
                    YesNo(device->CanDriveClock()), YesNo(device->ClockUsesLocalTime()), PseudoNames(*device),
                    YesNo(device->HasAlgaeSettings()), device->ClassName(), YesNo(device->WantsRawAnswer()),
                    YesNo(device->IsMonitoringLogger()), YesNo(device->UsesFileDownload()),
                    YesNo(device->RecordsRecoveryStart()), device->ValueTypeHeaderText().empty() ? "-" : "text",
                    YesNo(device->GetOnlineValueIds() == device->GetValueIds())});
  }
  // The labels follow the order of the cells above; one out of place would name the wrong column.
  ExpectSameRows(dump, ReadFixture("devicecontract_expected.tsv"),
                 {"class", "category", "model name", "memory kind", "memory", "own clock", "local clock",
                  "pseudo names", "optional panels", "class name", "raw answers", "monitoring logger", "file download",
                  "recovery start", "extra file line", "online ids"});
}

TEST_F(ContractTest, OperationsThatIgnoreTheirCallLeaveNoTrace) {
  BareDevice device;
  // The status variable is added first, so that ApplyStatusValue below meets a name the device has
  // been given. Clearing the recorder afterwards keeps anything this setup posts out of the check.
  device.AddStatusVariable("LOM", false);
  recorder->Clear();
  // All calls share one recorded run, so a line left behind shows that one of them posted, and its
  // text has to tell which.
  recorder->Run([&] {
    device.OnRawComAnswer(1, 1, "O", "01O00", 0, 0);
    device.OnComAnswer(1, 1, "O", "01O00", 0, 0);
    device.SetSwitchSetting("M", 1);
    device.ApplyStatusValue("LOM", 1);
    device.SetNumericSetting("IT", 5);
    device.AddValueTypesByName(wxArrayString(1, "Ft"));
    device.AttachSensors({66, 71});
    device.RequestSettingsAgain();
    device.SetClockMaster(false);
    device.SendBusCommand("B88");
    device.ScheduleCommentUpload();
  });
  EXPECT_TRUE(recorder->Lines().empty());
  EXPECT_TRUE(device.GetValueIds().empty());
  EXPECT_TRUE(device.ValueTypes().empty());
  EXPECT_TRUE(device.Sensors().Empty());
  EXPECT_TRUE(device.SwitchNames().empty());
  // Still -1 although ApplyStatusValue was called with 1 for this very name.
  EXPECT_EQ(device.StatusValue("LOM"), -1);
  EXPECT_TRUE(device.IsClockMaster()) << "the collection keeps the flag; the device only hears of it";
}

}  // namespace contract_test
}  // namespace qvtest
