// The pH module: four electrodes, each with a temperature, beside the module temperature and the two PAR
// inputs. Its status answer "O" carries the online values and the flags that ask for settings, a stored
// measurement and the PAR calibrations; "SR" reads its calibration registers back; "R" is the measurement.
#include <iterator>

#include "core/commands.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "sensors/pex485/pex485.h"
#include "sensors/sensorfields.h"

namespace {

constexpr int kPhAuxSensor = 5;
// The status flags that ask for the settings, a new measurement and the calibrations: each comes in one
// status reply only.
constexpr int kPhReportedFlags = 0x07;

// In definition order; each electrode's gain and offset, then its temperature's.
// clang-format off
const cSensorSettingRow kPhCalibrationRows[] = {
  // name     min  max  step dec kind
  {"PH1G",   -100, 100,  1,  1,  10}, {"PH1O",  -100, 100,  1,  1,  10},
  {"PH2G",   -100, 100,  1,  1,  10}, {"PH2O",  -100, 100,  1,  1,  10},
  {"PH3G",   -100, 100,  1,  1,  10}, {"PH3O",  -100, 100,  1,  1,  10},
  {"PH4G",   -100, 100,  1,  1,  10}, {"PH4O",  -100, 100,  1,  1,  10},
  {"PH1TG",  -100, 100,  1,  1,  10}, {"PH1TO", -100, 100,  1,  1,  10},
  {"PH2TG",  -100, 100,  1,  1,  10}, {"PH2TO", -100, 100,  1,  1,  10},
  {"PH3TG",  -100, 100,  1,  1,  10}, {"PH3TO", -100, 100,  1,  1,  10},
  {"PH4TG",  -100, 100,  1,  1,  10}, {"PH4TO", -100, 100,  1,  1,  10},
};

// The module's registers in register order; 0c holds nothing the program reads or writes.
const char* const kPhRegisters[] = {
  "TCO",   "TO",    "TCG",   "TG",    "PH1O",  "PH2O",  "PH3O",  "PH4O",  "PH1G",  "PH2G",  "PH3G",
  "PH4G",  nullptr, "PH1TO", "PH2TO", "PH3TO", "PH4TO", "PH1TG", "PH2TG", "PH3TG", "PH4TG",
};
// clang-format on
constexpr int kPhFirstOwnRegister = 4;

const int kPhValueTypes[] = {vt_ph1,     vt_ph2,     vt_ph3,     vt_ph4,     vt_cph1,     vt_cph2,
                             vt_cph3,    vt_cph4,    vt_ph1temp, vt_ph2temp, vt_ph3temp,  vt_ph4temp,
                             vt_cph1temp, vt_cph2temp, vt_cph3temp, vt_cph4temp};

int32_t PhUnsigned(const wxString& body, size_t at, size_t digits) { return ParseHexUnsigned(body.Mid(at, digits)); }

int PhStatusFlags(const wxString& answer) { return PhUnsigned(PexAnswerBody(answer), 3, 2); }

// A 4-digit field as two's complement: "8000" is -32768 here, not the no-value marker.
int32_t PhWord(const wxString& body, size_t at) { return ParseHexSigned(body.Mid(at, 4)); }

// The temperature, the four pH values and the four electrode temperatures from the field at.
std::vector<int32_t> PhReadings(const wxString& body, size_t at) {
  std::vector<int32_t> values;
  for (size_t i = 0; i < 9; ++i) values.push_back(PhWord(body, at + 4 * i));
  return values;
}

}  // namespace

cPex485pH::cPex485pH(int portIndex, bool isVirtual, const wxString& comment, int deviceNumber, bool cwOmitted)
    : cPex485(kPex485pHModel, portIndex, isVirtual, comment, deviceNumber, cwOmitted) {
  auxSensor = kPhAuxSensor;
  if (!isVirtual) BuildSettingsList();
  for (int id : kPhValueTypes) AddValueType(id);
  Subscribe({ch_DevSetting, ch_Status, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish, ch_Setting, ch_OtherVars},
            cc_None, true);
  if (!isVirtual && !cwOmitted && definitions.IndexOf("CW") >= 0 && VariableValue("CW") == NO_VALUE)
    SetVariable("CW", 60, true, false);
}

void cPex485pH::BuildSettingsList() {
  cPex485::BuildSettingsList();
  AddSensorSettings(*this, kPhCalibrationRows, std::size(kPhCalibrationRows));
}

void cPex485pH::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  for (int reg = kPhFirstOwnRegister; reg < int(std::size(kPhRegisters)); ++reg) {
    if (!kPhRegisters[reg] || name != kPhRegisters[reg]) continue;
    WriteRegister(reg, value);
    return;
  }
  cPex485::SetNumericSetting(name, value);
}

void cPex485pH::OnVariableCommand(cVarCommand* command) {
  cPex485::OnVariableCommand(command);
  if (command->channel == ch_OtherVars && command->name == "ChartResolution" && command->handled)
    chartResolutionKnown = true;
}

void cPex485pH::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                            std::int64_t answerTime, int portIndex) {
  if (status != comStatusAccepted) {
    ReportLost(portIndex);
    return;
  }
  cPex485::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
  const wxString body = PexAnswerBody(answer);
  if (body.Mid(2, 1) == "O") DecodeStatus(answer, answerTime);
  else if (body.Mid(2, 2) == "SR") DecodeRegisters(body);
}

void cPex485pH::DecodeStatus(const wxString& answer, int64_t answerTime) {
  const wxString body = PexAnswerBody(answer);
  // The module reports these flags in one status reply alone, which may be one asked again to learn its length.
  PollFlaggedData(replyShapes->FlagsWithConfirmed(answer, kPhReportedFlags, &PhStatusFlags));
  const int32_t par1 = PhUnsigned(body, 5, 6);
  const int32_t par2 = PhUnsigned(body, 11, 6);
  const std::vector<int32_t> fixed = PhReadings(body, 17);
  std::vector<int32_t> full = fixed;
  full.insert(full.end(), {par2, AttenuationPerMille(par1, par2), par1});
  const std::vector<int32_t> parIds = {vt_cuPar2, vt_cuAtt, vt_cuPar1};
  auto record = [&](bool withInputs) {
    return std::make_unique<cPex485pHOnlineMeasure>(answerTime, kPex485pHModel, deviceNumber, measureNumber,
                                                    withInputs ? parIds : std::vector<int32_t>(),
                                                    withInputs ? full : fixed, kDynKindPex485pHOnline, false);
  };
  // At 500 ms the "KX" samples carry the inputs.
  if (rop && chartResolutionKnown) PostCommand(std::make_unique<cDataDeliveryCommand>(record(chartResolution != 500)));
  lastOnlineMeasure = record(true);
  SendMeasureCommands(*lastOnlineMeasure, false);
  pollCountdown = kStatusPollTicks;
}

void cPex485pH::PollFlaggedData(int flags) {
  if (flags & 0x01) QueuePoll("SR");
  if (flags & 0x02) {
    QueuePoll("R");
    // The new number goes to every device of the data set.
    if (CountAnnouncedMeasurement(pcTriggeredMeasure, measureNumber))
      PostCommand(std::make_unique<cVarCommand>(ch_Devices, "MN", measureNumber, -1));
  }
  if (flags & 0x04) PollParCalibration();
}

void cPex485pH::DecodeRegisters(const wxString& body) {
  for (size_t reg = 0; reg < std::size(kPhRegisters); ++reg)
    if (kPhRegisters[reg]) SetVariable(kPhRegisters[reg], ParseHexSigned(body.Mid(4 + 2 * reg, 2)), true, false);
}

std::unique_ptr<cMeasure> cPex485pH::BuildMeasure(int number, const wxString& payload) {
  const int32_t par1 = PhUnsigned(payload, 0, 6);
  const int32_t par2 = PhUnsigned(payload, 6, 6);
  const std::vector<int32_t> readings = PhReadings(payload, 12);
  lastValues = {readings[0], par1, par2, AttenuationPerMille(par1, par2)};
  lastValues.insert(lastValues.end(), readings.begin() + 1, readings.end());
  return std::make_unique<cPex485pHMeasure>(lastMeasureTime, kPex485pHModel, deviceNumber, number, extraValueIds,
                                            lastValues, kDynKindPex485pH, true);
}

std::unique_ptr<cMeasure> cPex485pH::CopyLastMeasure() const {
  return std::make_unique<cPex485pHMeasure>(lastMeasureTime, kPex485pHModel, deviceNumber, measureNumber,
                                            extraValueIds, lastValues, kDynKindPex485pH, true);
}

cDevice* MakePex485pH(const cModelArguments& a) {
  return new cPex485pH(a.portIndex, a.isVirtual, a.comment, a.deviceNumber, false);
}
