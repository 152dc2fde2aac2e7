// Construction of the second-generation family: its switches, status variables, value lists, sensor modules
// and settings list, the two thin models and the factory's makers for them.
#include "models/bus2/vell2tov.h"

#include <iterator>

#include "core/varcommand.h"
#include "devices/devicemodels.h"
#include "devices/replyfields.h"
#include "devices/sensor.h"
#include "devices/sensormaker.h"
#include "devices/tovvariables.h"

namespace {

// The sensor kinds of the maker that the family carries built in, with their id texts.
constexpr int kOxygenSensorKind = 0;
// The constructor adds these two kinds under the ids "01" and "02".
constexpr int kLeafclipSensorKind = 4;

// The order is fixed by the status reply: AddModelOnlineValues appends its four words in this
// order, and the constructor makes this list the ids they are paired with.
const int kOnlineIds[] = {vt_cOxyg, vt_cAirHum, vt_cX1, vt_cX2};
const int kResultIds[] = {vt_Oxyg, vt_AirHum, vt_X1, vt_X2, vt_Ubat};
// Includes every id of the two lists above, plus vt_cUbat and vt_cFOFS. An id added to one of
// those lists needs its place here too if the device is to know it as a value type.
const int kValueTypes[] = {vt_cOxyg, vt_Oxyg, vt_AirHum, vt_cAirHum, vt_X1, vt_cX1, vt_X2, vt_cX2, vt_cUbat, vt_cFOFS, vt_Ubat};
const int kBusValueIds[] = {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat};

// LP is not in this list because the constructor already adds it, with the other flag value.
const char* const kStatusVariables[] = {
    "LLCALIB", "STIR",   "STIC",   "CTPU",   "CTPUREV",   "LPAL",      "CTRL1",          "CTRL2",
    "CTRL3",   "CTRL4",  "CTRL5",  "CTRL6",  "CTRL7",     "CTRL8",     "CTRLB1",         "CTRLB2",
    "CTRLB3",  "CTRLB4", "CTRLB5", "CTRLB6", "CTRLB7",    "CTRLB8",    "FOCALIB",        "IPARCALIB",
    "SPEC_AUTORANGE", "SPEC_SATHOOK", "EPARONLY", "SPEC_MEASURE"};

// kind is the coarse step factor, flag the common flag of the definition.
// clang-format off
const cTovVariableRow kEparselRow =
  // name              min    max  step dec kind time   flag
  {"EPARSEL",            0,     5,   1,  0,   1, false, false};
// SetNumericSetting puts both names behind the same hardware flag, so the definitions and the
// writes have to stay in step.
const cTovVariableRow kExtendedRows[] = {
  {"LG2",                0,  2000,   1,  0,  10, false, false},
  {"LO2",             -300,   300,   1,  0,  10, false, false},
};
// The ordinary settings are split into two tables so that the extended ones can be defined between
// them, which keeps one order with and without that hardware.
const cTovVariableRow kBeforeExtended[] = {
  {"PARGAINPROFILE",     0,     6,   1,  0,   1, false, false},
  {"PARGAIN_RED",        0,  5000,   1,  0,  10, false, false},
  {"PARGAIN_GREEN",      0,  5000,   1,  0,  10, false, false},
  {"PARGAIN_BLUE",       0,  5000,   1,  0,  10, false, false},
  {"PARGAIN_WHITE",      0,  5000,   1,  0,  10, false, false},
  {"PARGAIN_CUSTOM",     0,  5000,   1,  0,  10, false, false},
  {"ILG",                0,  6000,   1,  0,  10, false, false},
  {"ILO",             -300,   300,   1,  0,  10, false, false},
  {"AF",                10,   200,  10,  2,  40, false, false},
  {"DL",                 0,    20,   1,  0,   1, false, true },
};
const cTovVariableRow kAfterExtended[] = {
  {"LPI",                0,  1000,   1,  1,   5, false, false},
  {"LPR",                0,   100,   1,  0,   5, false, false},
  {"LPG",                0,   100,   1,  0,   5, false, false},
  {"LPB",                0,   100,   1,  0,   5, false, false},
  {"LPW",                0,   100,   1,  0,   5, false, false},
  {"LPMODE",             0,     1,   1,  0,   1, false, false},
  {"STSP",               0,   100,   1,  0,   5, false, false},
  {"STOT",               0,   600,   1,  1,  10, false, false},
  {"STRT",               0,   100,   1,  1,   5, false, false},
  {"TRSA",               0,   254,   1,  0,  10, false, false},
  {"TRFR",               0,   254,   1,  0,  10, false, false},
  {"MLC2",               0,   100,   1,  0,   5, false, false},
  {"DEVICEMODE_RUN10", -32768, 32767, 1, 0,   1, false, true },
};
// A template without a name: BuildSettingsList copies it for the sixteen output intensities and
// for CTPUINT, filling in the name before the variable is added.
const cTovVariableRow kIntensityRow =
  {"",                   0,   100,   1,  0,   5, false, false};
const cTovVariableRow kSpectrometerRows[] = {
  {"SPEC_MODE",          0,    15,   1,  0,   1, false, false},
  {"SPEC_INTTIME",      13, 16000,   1,  2,  10, false, false},
  {"SPEC_AVG",           1,    16,   1,  0,   1, false, false},
};
const cTovVariableRow kSwRow =
  {"SW",                 2,    20,   1,  1,   1, false, true };

// The ids the value lists take when the device's value list holds them, in the lists' order.
const int kSensorIds[] = {vt_cpH, vt_cOD1, vt_cOD2, vt_cOD3, vt_cPoroGS, vt_cPoroGT, vt_cPoroE,
                          vt_cPoroFlowOutPercent, vt_cPorodH2O, vt_cPoroH2OIn, vt_cPoroVPD, vt_cPoroCO2};
const int kPorometerFlowIds[] = {vt_cPoroFlowIn, vt_cPoroFlowOut, vt_cPoroH2OOut};
// clang-format on

void DefineRow(cDevice& device, const cTovVariableRow& row) { device.AddVariable(MakeDefinition(row)); }

// Bus and online values are always listed, the rest only where the device has that value type. The
// flag decides about the porometer's flow ids alone, the one difference between the full and the
// reduced list.
std::vector<int> ValueIds(const cDevice& device, bool porometerFlows) {
  std::vector<int> ids(std::begin(kBusValueIds), std::end(kBusValueIds));
  ids.insert(ids.end(), std::begin(kOnlineIds), std::end(kOnlineIds));
  auto addPresent = [&](int id) {
    if (device.HasValueType(id)) ids.push_back(id);
  };
  for (int id : kSensorIds) addPresent(id);
  if (porometerFlows)
    for (int id : kPorometerFlowIds) addPresent(id);
  // Counts through the ids from the first to the last, so they must stay consecutive in their
  // enumeration; an id slipped in between would be offered as well.
  for (int id = vt_ciAx1; id <= vt_ciAxB12; ++id) addPresent(id);
  addPresent(vt_cDepth);
  return ids;
}

}  // namespace

// Sets up what does not depend on the hardware: switches, value types, the extra id lists and the
// two built-in sensors. The longer settings list is left to BuildSettingsList, because the
// extended hardware flag may be set only after construction.
cBasicVell2Tov::cBasicVell2Tov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                               const wxString& comment, int spare, bool cwOmitted, bool subscribe)
    : cBusTov2(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, false, cwOmitted),
      firmwareAbove99(firmwareVersion > 99) {
  // The first status item says whether the chart comes inside it.
  statusItemChart = true;
  AddSwitchSetting("BEEP");
  AddSwitchSetting("SPEC_SATHOOK");
  AddStatusVariable("LP", true);
  extraOnlineIds.assign(std::begin(kOnlineIds), std::end(kOnlineIds));
  extraSatIds.assign(std::begin(kResultIds), std::end(kResultIds));
  // Sized from the ids just assigned, so that each result id has a value, 0 to begin with.
  extraSatValues.assign(extraSatIds.size(), 0);
  for (int id : kValueTypes) AddValueType(id);
  // The sensors receive the device while it is still under construction, so a virtual call made on
  // it at this point reaches this class's version and not that of a derived model.
  sensors.Add(MakeSensor(kOxygenSensorKind, this), "01");
  sensors.Add(MakeSensor(kLeafclipSensorKind, this), "02");
  // Subscribing comes last, when the lists and sensors a command might touch exist. A caller can
  // pass false to leave it out.
  if (subscribe)
    Subscribe({ch_OtherVars, ch_DevSetting, ch_Status, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish,
               ch_Setting, ch_Progress},
              cc_None, true);
}

// Defines the family's settings ahead of those of the base class. The extended hardware flag is
// read while the list is built, so it has to be set before this call; setting it later adds no
// rows.
void cBasicVell2Tov::BuildSettingsList() {
  // A device found again reads both blocks as at its first start-up: its settings were forgotten with it.
  lastSRevision = -1;
  lastSERevision = -1;
  for (const char* name : kStatusVariables) AddStatusVariable(name, false);
  if (extendedHardware) DefineRow(*this, kEparselRow);
  AddSwitchSetting("LC_FOFM");
  AddSwitchSetting("IC_FOFM");
  for (const cTovVariableRow& row : kBeforeExtended) DefineRow(*this, row);
  if (extendedHardware)
    for (const cTovVariableRow& row : kExtendedRows) DefineRow(*this, row);
  for (const cTovVariableRow& row : kAfterExtended) DefineRow(*this, row);
  // Gives CTRL1INT to CTRL8INT and then CTRLB1INT to CTRLB8INT, the form that OutputNumber and the
  // INT suffix test take apart when a value is written.
  for (const char* prefix : {"CTRL", "CTRLB"}) {
    for (int n = 1; n <= 8; ++n) {
      cVariableDefinition intensity = MakeDefinition(kIntensityRow);
      intensity.name = wxString::Format("%s%dINT", prefix, n);
      AddVariable(intensity);
    }
  }
  cVariableDefinition pump = MakeDefinition(kIntensityRow);
  pump.name = "CTPUINT";
  AddVariable(pump);
  for (const cTovVariableRow& row : kSpectrometerRows) DefineRow(*this, row);
  cBusTov2::BuildSettingsList();
}

std::vector<int> cBasicVell2Tov::GetValueIds() const { return ValueIds(*this, true); }
std::vector<int> cBasicVell2Tov::GetValueIdsReduced() const { return ValueIds(*this, false); }

// "SPEC_SATHOOK" is a status variable as well as a switch, so the collection's announcement of the status
// values, -1 while none is known, reaches this as a switch request; it must not switch the hook on.
void cBasicVell2Tov::SetSwitchSetting(const wxString& name, int value) {
  // A request is passed on only for a real device, a known value and a name among its settings;
  // others are dropped without a message.
  if (!isVirtual && value >= 0 && IndexOfSetting(name) >= 0) cBusTov2::SetSwitchSetting(name, value);
}

void cBasicVell2Tov::AddSwVariable() { DefineRow(*this, kSwRow); }

int cBasicVell2Tov::ReadSwSetting(const wxString& two) const { return HexByteValue(two, hexPlain, 1); }

cBramel3Tov::cBramel3Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                         int spare, bool cwOmitted)
    : cBasicVell2Tov(28, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted, true) {
  // A virtual device stops here: it gets no settings list and posts neither of the two values
  // below.
  if (isVirtual) {
    pollCountdown = 0;
    return;
  }
  // Called inside the constructor, so the list is built without the extended rows unless the flag
  // is already set by then; this model is registered without that step.
  BuildSettingsList();
  // Both announcements are followed by storing the same value in the member. A changed resolution
  // or status has to be changed in both places, or the device and its listeners disagree.
  PostCommand(std::make_unique<cVarCommand>(ch_Status, "ROP", 1, -1));
  rop = true;
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 500, -1));
  chartResolution = 500;
}

// Replaces the family's longer list with the four bus values, whatever value types the sensors
// bring.
std::vector<int> cBramel3Tov::GetValueIds() const {
  return std::vector<int>(std::begin(kBusValueIds), std::end(kBusValueIds));
}

// The model number is not taken from the arguments, as the constructor fixes it at 28; the maker
// below passes it through. The new object is handed out as a plain pointer.
cDevice* MakeBramel3Tov(const cModelArguments& a) {
  return new cBramel3Tov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}

cDevice* MakeGorveTov(const cModelArguments& a) {
  return new cGorveTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                       a.cwOmitted, true);
}

void SetVell2ExtendedHardware(cDevice* device) {
  // The cast gives null for a device outside this family, and the call then has no effect.
  if (auto* vell2 = dynamic_cast<cBasicVell2Tov*>(device)) vell2->SetExtendedHardware(true);
}
