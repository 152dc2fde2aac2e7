// Plain commands of the second generation (sensor calibrations, spectrometer references, porometer actions,
// memory clear, the abort of an instrument calibration), the calibration windows, the clock poll on the slow
// tick, the state replay, the coloured light list and the online values of the status reply.
#include <ctime>
#include <iterator>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"
#include "models/bus2/vell2tov.h"

// clang-format off
const cVell2Calibration kVell2Calibrations[3] = {
  // status       program  window                                              action  light list
  {"LLCALIB",   "40", "ProgressWindowOpen=12;Abort;Calibrate PAR list",      "B40",  true },
  {"FOCALIB",   "43", "ProgressWindowOpen=8;Abort;Calibrate F-Offset",       "B43",  false},
  {"IPARCALIB", "46", "ProgressWindowOpen=3;Abort;Calibrate Internal PAR",   "B46",  false},
};
// clang-format on

namespace {

constexpr int kClockPollTicks = 49;  // the poll goes out when the counter passes it
constexpr int kLightListSteps = 13;
// Character offsets into the light list answer: thirteen words of four hex digits fill positions
// 11 to 62, and the flag bytes at 3, 7 and 9 stand before them.
constexpr size_t kLightListFirst = 11;
constexpr size_t kPlainListByte = 3;
constexpr size_t kFirstEightByte = 9;
constexpr size_t kLastFiveByte = 7;
constexpr int kColourPlain = 1;
constexpr int kColourSet = 2;
constexpr int kColourClear = 0;
// Four words of four hex digits each, so the values fill characters 32 to 47 of the item.
constexpr size_t kOnlineFirst = 32;  // in the status item
constexpr size_t kOnlineWords = 4;

// clang-format off
const cTovVariableRow kGainRows[] = {
  // name   min    max  step dec kind time   flag
  {"TG",      0,   500,   1,  2,   4, false, false},
  {"LG",      0, 20000,   1,  0,  10, false, false},
};
// clang-format on

struct cSensorCalibrationRow {
  const char* word;
  const char* first;
  const char* second;
};
const cSensorCalibrationRow kSensorCalibrations[] = {{"Oxy", "B80", "B81"}, {"PyPH", "B82", "B83"}};

// Both tables below use this row, but their commands leave by different ways: the spectrometer
// ones through QueuePoll with their own reply id, the porometer ones through QueueTagged.
struct cActionRow {
  const char* text;
  const char* command;
};
const cActionRow kSpectrometerPolls[] = {{"SPEC_CALIBDARK", "B86"}, {"SPEC_REFLECTZERO", "B87"}};
const cActionRow kPorometerActions[] = {
    {"PORO_STORE", "B70"}, {"PORO_MATCH", "B71"}, {"PORO_CALIBRATE_PRESSURE", "B72"}};

}  // namespace

void cBasicVell2Tov::QueueTagged(const std::string& command) {
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, command, command, std::string(), true,
                                                        busIdEchoed));
}

void cBasicVell2Tov::OpenCalibrationWindow(const cVell2Calibration& calibration) {
  PostPlainCommandOn(ch_Progress, calibration.openCommand);
  calibrationProgress = 0;
}

// Reached from ApplyStatusValue when a calibration's status goes to 0, whether by its end or by an
// abort. The PAR list row is the one that asks for the light list afterwards.
void cBasicVell2Tov::CloseCalibrationWindow(const cVell2Calibration& calibration) {
  PostPlainCommandOn(ch_Progress, "ProgressWindowClose");
  calibrationProgress = 0;
  if (calibration.requestsLightList) RequestLightList();
}

void cBasicVell2Tov::PostPlainCommandOn(int channel, const wxString& text) {
  PostCommand(std::make_unique<cCommand>(channel, text));
}

// The base class sees the command first. The channel branches mostly return early, so the order of
// the tests matters: a settings command for a device that is not current falls through to the text
// comparisons further down.
void cBasicVell2Tov::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  cBusTov2::OnPlainCommand(command);
  const int channel = command->channel;
  const wxString& text = command->text;
  if (channel == ch_SettingsAdmin && current) {
    wxString rest;
    if (!text.StartsWith("Calibrate", &rest)) return;
    // The text is peeled in two steps: "CalibrateOxy1" leaves "Oxy1" and then "1", which gives
    // B80, while "CalibratePyPH2" ends at B83. A point other than 1 or 2 queues nothing, yet the
    // command still counts as handled.
    for (const cSensorCalibrationRow& row : kSensorCalibrations) {
      wxString number;
      if (!rest.StartsWith(row.word, &number)) continue;
      int point = ParseFixedPoint(number, 0);
      const char* action = point == 1 ? row.first : point == 2 ? row.second : nullptr;
      if (action) QueueTagged(action);
      return;
    }
    return;
  }
  if (channel == ch_Progress) {
    if (text != "ProgressWindowAborted") return;
    // An abort queues nothing for the instrument here. It posts a 0 for each calibration whose
    // status is above 0, and ApplyStatusValue answers a 0 for these names by stopping the curve
    // and closing the window. A status of 0 or below is left alone, so no window is closed for a
    // calibration that is not running.
    for (const cVell2Calibration& calibration : kVell2Calibrations) {
      int value = StatusValue(calibration.statusVariable);
      if (HasStatusVariable(calibration.statusVariable) && value > 0)
        PostCommand(std::make_unique<cVarCommand>(ch_Status, calibration.statusVariable, 0, -1), true, true);
    }
    return;
  }
  if (text == "ClearDeviceMemory") {
    if (current) QueueEchoed("MD", "");
    return;
  }
  if (channel == ch_Unknown) {
    for (const cActionRow& row : kSpectrometerPolls) {
      if (text == row.text) {
        QueuePoll(row.command, "", vell2IdSpectrometer);
        return;
      }
    }
  }
  // These texts are compared on whatever channel gets this far, and the device need not be
  // current.
  for (const cActionRow& row : kPorometerActions)
    if (text == row.text) QueueTagged(row.command);
}

void cBasicVell2Tov::OnSlowTick() {
  cBusTov2::OnSlowTick();
  // A negative counter means that no poll is due. Started at 0, it reaches 50 on the fiftieth
  // tick, sends the poll once and goes to -1, where it stays until it is set to 0 or more again.
  // The range test comes before the increment, so a switched-off counter never creeps back to 0.
  if (clockPollCounter >= 0 && clockPollCounter <= kClockPollTicks && ++clockPollCounter > kClockPollTicks) {
    QueuePoll("AR", "", vell2IdClock);
    clockPollCounter = -1;
  }
}

cCommandList cBasicVell2Tov::GetStateCommands() {
  cCommandList list = cBusTov2::GetStateCommands();
  // Without a valid clock the replay has no date or time at all, rather than a made-up one.
  if (deviceClockValid) {
    PostForDeviceAndCurrent([&](int device) {
      for (auto& command : DeviceClockCommands(device, false)) list.push_back(std::move(command));
    });
  }
  return list;
}

// Date and time are formatted from the same stored milliseconds, so the pair belongs to one
// instant. The flag changes nothing but their order; the state replay asks for the time first.
cCommandList cBasicVell2Tov::DeviceClockCommands(int device, bool dateFirst) const {
  cCommandList list;
  auto date = std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", FormatUtc(deviceClockMs, "%Y-%m-%d"), device);
  auto time = std::make_unique<cVarCommand>(ch_MemDev, "DeviceTime", FormatUtc(deviceClockMs, "%H:%M:%S"), device);
  if (dateFirst) list.push_back(std::move(date));
  list.push_back(std::move(time));
  if (!dateFirst) list.push_back(std::move(date));
  return list;
}

// ParseLightList posts the colours only while the device is current, so a list read before that is
// announced from here.
void cBasicVell2Tov::AnnounceIdentity() {
  cBusTov2::AnnounceIdentity();
  PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListColours", lightListColours, -1));
  PostCommand(std::make_unique<cVarCommand>(false, vt_cFOFS, fofsValue, -1));
}

void cBasicVell2Tov::AddModelCurveVariables() {
  for (const cTovVariableRow& row : kGainRows) AddVariable(MakeDefinition(row));
}

void cBasicVell2Tov::AddLightListVariables() {
  // clang-format off
  const cTovVariableRow lcl = {"LCL", 2, 12, 1, 0, 1, false, true};
  // clang-format on
  AddVariable(MakeDefinition(lcl));
}

// The steps are stored for any device, but posted only for the current one. The colour list is
// rebuilt from empty and ends with thirteen entries on either path, one for each light step.
void cBasicVell2Tov::ParseLightList(const wxString& answer) {
  for (int k = 0; k < kLightListSteps; ++k)
    lightList[k] = ParseHexUnsigned(answer.Mid(kLightListFirst + 4 * k, 4));
  if (current) PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightList", lightList, -1));
  lightListColours.clear();
  // Bit 7 of this byte marks a list without colours, and the two bit bytes are then not read.
  if (ParseHexUnsigned(answer.Mid(kPlainListByte, 2)) & 0x80) {
    lightListColours.assign(kLightListSteps, kColourPlain);
  } else {
    int firstEight = ParseHexUnsigned(answer.Mid(kFirstEightByte, 2));
    int lastFive = ParseHexUnsigned(answer.Mid(kLastFiveByte, 2));
    // Bit 0 belongs to the first step of its group: a first byte of 05 marks steps 1 and 3 with 2
    // and the other six with 0. The last five steps follow from the low bits of the other byte.
    for (int bit = 0; bit < 8; ++bit) lightListColours.push_back(firstEight & (1 << bit) ? kColourSet : kColourClear);
    for (int bit = 0; bit < 5; ++bit) lightListColours.push_back(lastFive & (1 << bit) ? kColourSet : kColourClear);
  }
  if (current) PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListColours", lightListColours, -1));
}

void cBasicVell2Tov::AddModelOnlineValues(const wxString& statusItem) {
  // A field the item does not hold in full reads as no value, so that ids and values stay paired.
  for (size_t k = 0; k < kOnlineWords; ++k)
    extraOnlineValues.push_back(HexWordValue(statusItem.Mid(kOnlineFirst + 4 * k, 4), hexPlain, 1));
}
