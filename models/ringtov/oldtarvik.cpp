// cOldTarvikTov: the air-humidity and air-temperature sensor with its four calibrations, the air values of
// the pulse result and the status item, and the curve marks that its records carry in their status byte.
#include <iterator>

#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "data/sync.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"
#include "models/ringtov/ringtov.h"

namespace {

// A calibration: its variable, where the settings reply holds it, and the register command that sets it.
struct cAirCalibration {
  cTovVariableRow row;
  size_t at;
  bool word;  // 4 digits signed, else 2 digits unsigned in steps of 2
  const char* command;
};
// clang-format off
const cAirCalibration kAirCalibrations[] = {
  //  name    min   max  step dec kind  time   common   at  word   command
  {{"ASTG",   0,    500, 2,   2,  4,    false, false},  75, false, "C00"},
  {{"ASTO",   -300, 300, 1,   1,  10,   false, false},  77, true,  "I40"},
  {{"ASHG",   0,    500, 2,   2,  4,    false, false},  81, false, "C01"},
  {{"ASHO",   -300, 300, 1,   1,  10,   false, false},  83, true,  "I41"},
};
// clang-format on

// Result reply positions of the extra values, counted from the first address digit.
constexpr size_t kTarvikResultHumidity = 49;
constexpr size_t kTarvikResultTemperature = 45;
constexpr size_t kTarvikResultBattery = 35;
// Status item positions of the online air values, counted after the item's letter.
constexpr size_t kItemHumidity = 42;
constexpr size_t kItemTemperature = 38;

constexpr int kFirstRecordKind = 1;  // the previous kind before any record: no curve open
constexpr int kCurveStart = 0x80;
constexpr int kRecoveryStart = 0x40;

bool IsLightCurve(int kind) { return kind == 3 || kind == 4; }
bool IsInductionCurve(int kind) { return kind == 5 || kind == 6; }

}  // namespace

cOldTarvikTov::cOldTarvikTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                             const wxString& comment, int spare, bool cwOmitted)
    : cRingTov(kOldTarvikTovModel, modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare,
               cwOmitted) {
  extraSatIds = {vt_AirHum, vt_AirTemp, vt_cUbat};
  extraSatValues.assign(extraSatIds.size(), 0);
  extraOnlineIds = {vt_cAirHum, vt_cAirTemp};
  for (int id : {vt_AirHum, vt_AirTemp, vt_cAirHum, vt_cAirTemp, vt_cUbat}) AddValueType(id);
  Complete();
}

void cOldTarvikTov::BuildSettingsList() {
  cBusTov::BuildSettingsList();
  for (const cAirCalibration& calibration : kAirCalibrations) AddVariable(MakeDefinition(calibration.row));
  QueuePoll("ML", "", ringIdMemory);
}

std::vector<int> cOldTarvikTov::GetValueIds() const {
  std::vector<int> ids = cBusTov::GetValueIds();
  ids.insert(ids.end(), {vt_cAirHum, vt_cAirTemp});
  return ids;
}

void cOldTarvikTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual || definitions.IndexOf(name) < 0) return;
  for (const cAirCalibration& calibration : kAirCalibrations) {
    if (name != calibration.row.name) continue;
    // A calibration without a value writes nothing to the instrument.
    if (value == NO_VALUE) return;
    const std::string digits = calibration.word ? WordToHexRaw(value) : ByteToHexRaw(value / 2);
    QueueEchoed(calibration.command + digits, calibration.command);
    return;
  }
  cBusTov::SetNumericSetting(name, value);
}

void cOldTarvikTov::AddModelOnlineValues(const wxString& statusItem) {
  extraOnlineValues.push_back(HexWordValue(statusItem.Mid(kItemHumidity, 4), hexPlain, 1));
  extraOnlineValues.push_back(HexWordValue(statusItem.Mid(kItemTemperature, 4), hexPlain, 1));
}

bool cOldTarvikTov::DecodeModelReply(const wxString& code, const wxString& answer) {
  if (code.StartsWith("S")) DecodeCalibrations(answer);
  return false;
}

void cOldTarvikTov::DecodeCalibrations(const wxString& answer) {
  for (const cAirCalibration& calibration : kAirCalibrations) {
    const size_t digits = calibration.word ? 4 : 2;
    if (answer.length() < calibration.at + digits) {
      WriteTraceLine(std::string("Settings reply too short for ") + calibration.row.name);
      continue;
    }
    const wxString field = answer.Mid(calibration.at, digits);
    const int value = calibration.word ? ParseHexSigned(field) : 2 * ParseHexUnsigned(field);
    SetVariable(calibration.row.name, value, true, false);
  }
}

void cOldTarvikTov::TakeResultFields(const wxString& answer) {
  extraSatValues = {HexWordValue(answer.Mid(kTarvikResultHumidity, 4), hexPlain, 1),
                    HexWordValue(answer.Mid(kTarvikResultTemperature, 4), hexPlain, 1),
                    ParseHexUnsigned(answer.Mid(kTarvikResultBattery, 2))};
}

void cOldTarvikTov::StartMemoryDownload(int first, int last) {
  previousTime = 0;
  cRingTov::StartMemoryDownload(first, last);
}

void cOldTarvikTov::PostMark(int64_t time, int kind, const char* description) {
  Deliver(std::make_unique<cSync>(time, kind, description, wxString()));
}

void cOldTarvikTov::MarkRecord(const wxString& text, int64_t time) {
  const int status = RingRecordStatus(text);
  const int kind = status & 0x1f;
  const int previousKind = parser.flag;
  if (kind != previousKind || (status & kCurveStart)) {
    if (previousKind != kFirstRecordKind) {
      const int64_t end = previousTime != 0 ? previousTime + 1 : time - 2;
      if (IsLightCurve(previousKind)) PostMark(end, kSyncLightCurveEnd, "Light Curve end");
      if (IsInductionCurve(previousKind)) PostMark(end, kSyncInductionCurveEnd, "Induction Curve end");
    }
    if (status & kCurveStart) {
      if (IsLightCurve(kind)) PostMark(time - 1, kSyncLightCurveStart, "Light Curve start");
      if (IsInductionCurve(kind)) PostMark(time - 1, kSyncInductionCurveStart, "Induction Curve start");
    }
  }
  if (status & kRecoveryStart) PostMark(time - 1, kSyncRecoveryStart, "Recovery start");
  parser.flag = kind;
  previousTime = time;
}

void cOldTarvikTov::CloseOpenCurve() {
  if (previousTime != 0) {
    if (IsLightCurve(parser.flag)) PostMark(previousTime + 1, kSyncLightCurveEnd, "Light Curve end");
    if (IsInductionCurve(parser.flag)) PostMark(previousTime + 1, kSyncInductionCurveEnd, "Induction Curve end");
  }
  parser.flag = kFirstRecordKind;
  previousTime = 0;
}
