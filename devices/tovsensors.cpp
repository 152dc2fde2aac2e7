// Sensor modules of a fluorometer: attaching them by kind or by sensor code, the sensor item of a pulse
// result, a sensor's own answers, and the online records built from the status item, the chart stream and
// the porometer result.
#include <iterator>

#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/hexreader.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "data/onlinemeasure.h"
#include "devices/sensor.h"
#include "devices/sensormaker.h"
#include "devices/tov.h"

namespace {

// One row per kind that AddSensor can attach; a kind without a row is only traced. Empty lists are
// valid: kinds 7, 8 and 9 get a sensor object but bring no value types, and kind 11 brings value
// types but nothing for the sensor-value table.
struct SensorKindRow {
  int kind;
  const char* idText;
  std::vector<int> valueTypes;  // added to the value-type list, in order
  std::vector<int> tableTypes;  // added to the sensor-value table
};

// Both ends are included, and from greater than to gives an empty list. The ids between the ends
// are taken by number, so an id inserted there in the value-type numbering silently joins the
// range.
std::vector<int> Range(int from, int to) {
  std::vector<int> ids;
  for (int id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

// Keeps the order of the parts and does not drop duplicates; ParsePorometerMeasure depends on that
// order for its columns.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// clang-format off
const SensorKindRow kSensorKinds[] = {
  // kind id    value types added, sensor-value table
  { 2,  "31", {vt_pH, vt_cpH},
              {vt_pH}},
  { 5,  "",   {vt_OD1, vt_OD2, vt_OD3, vt_cOD1, vt_cOD2, vt_cOD3},
              {vt_OD1, vt_OD2, vt_OD3}},
  { 6,  "",   {vt_pH, vt_cpH},
              {vt_pH}},
  { 7,  "",   {}, {}},
  { 8,  "",   {}, {}},
  { 9,  "",   {}, {}},
  {10,  "",   {vt_iAx1, vt_iAx2, vt_iAx3, vt_iAx4, vt_ciAx1, vt_ciAx2, vt_ciAx3, vt_ciAx4},
              {vt_iAx1, vt_iAx2, vt_iAx3, vt_iAx4}},
  {11,  "",   Join({Range(vt_cPoroGS, vt_cPoroFlowOutPercent), Range(vt_PoroGS, vt_PoroPressure),
                    {vt_GPSStatus, vt_GPSLongitude, vt_GPSLatitude, vt_GPSHeight, vt_GPSDOP, vt_GPSSatelliteCount},
                    Range(vt_OrientationHeading, vt_OrientationCOS)}),
              {}},
  {12,  "",   Join({Range(vt_iAxB1, vt_iAxB12), Range(vt_ciAxB1, vt_ciAxB12)}),
              Range(vt_iAxB1, vt_iAxB12)},
};

// Both ends belong to the range. A kind may need several rows because its ids do not form one run.
struct SensorCodeRange {
  int from;
  int to;
  int kind;
};

// Searched from the top, and the first range that holds the code wins. vt_OD1 and vt_cOD1 both
// lead to kind 5. A pH code attaches kind 6, though kind 2 has the same value types; kinds 2, 7, 8
// and 9 have no row and cannot be reached by a code.
const SensorCodeRange kSensorCodes[] = {
  {vt_cpH,         vt_cpH,                   6},
  {vt_pH,          vt_pH,                    6},
  {vt_cOD1,        vt_cOD3,                  5},
  {vt_OD1,         vt_OD3,                   5},
  {vt_cPoroGS,     vt_cPorodH2O,            11},
  {vt_cPoroH2OIn,  vt_cPoroFlowOutPercent,  11},
  {vt_PoroGS,      vt_PoroPressure,         11},
  {vt_ciAx1,       vt_ciAx4,                10},
  {vt_iAx1,        vt_iAx4,                 10},
  {vt_ciAxB1,      vt_ciAxB12,              12},
  {vt_iAxB1,       vt_iAxB12,               12},
};

// The porometer result: reader width per field and the value type it gives (0: skipped).
enum PoroWidth { pwByte, pwWord, pwSignedWord, pwSignedLong, pwLong };
// The width decides how far the reader moves on. A field with value type 0 is still read, because
// skipping the read would shift all fields behind it.
struct PoroField {
  PoroWidth width;
  int valueType;
};
// The row order is the layout of the answer, so a row added, removed or moved changes what every
// later row reads. The first row has to stay the measure number, since ParsePorometerMeasure
// recognises it by position.
const PoroField kPorometerFields[] = {
  {pwWord,       0},  // measure number of the record
  {pwByte,       0},
  {pwSignedLong, vt_PoroH2OIn},
  {pwSignedWord, vt_PorodH2O},
  {pwSignedWord, vt_PoroFlowIn},
  {pwSignedWord, vt_PoroFlowOut},
  {pwSignedWord, vt_PoroPressure},
  {pwSignedLong, vt_PoroGT},
  {pwSignedWord, vt_PoroE},
  {pwSignedWord, vt_PoroVPD},
  {pwLong,       vt_PoroH2OOut},
  {pwSignedLong, vt_PoroGS},
  {pwSignedWord, vt_PoroMatch},
  {pwSignedWord, vt_PoroCO2},
  {pwByte,       vt_GPSStatus},
  {pwSignedLong, vt_GPSLongitude},
  {pwSignedLong, vt_GPSLatitude},
  {pwSignedWord, vt_GPSHeight},
  {pwSignedWord, vt_GPSDOP},
  {pwByte,       vt_GPSSatelliteCount},
  {pwSignedWord, vt_OrientationHeading},
  {pwSignedWord, vt_OrientationRoll},
  {pwSignedWord, vt_OrientationPitch},
  {pwSignedWord, vt_OrientationLeafAzimuth},
  {pwSignedWord, vt_OrientationLeafSlope},
  {pwSignedWord, vt_OrientationSunAzimuth},
  {pwSignedWord, vt_OrientationSunElevation},
  {pwSignedWord, vt_OrientationAngleOfIncidence},
  {pwSignedWord, vt_OrientationCOS},
};
// clang-format on

const SensorKindRow* FindKind(int kind) {
  for (const SensorKindRow& row : kSensorKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

// One 4-digit value of a sensor block; "8000" is no value.
int BlockValue(const wxString& text, size_t at, bool isSigned) {
  // The marker is compared as text before parsing, so it means no value for signed and unsigned
  // blocks alike.
  wxString digits = text.Mid(at, 4);
  if (digits == "8000") return NO_VALUE;
  return isSigned ? ParseHexSigned(digits) : ParseHexUnsigned(digits);
}

}  // namespace

// A code outside all ranges attaches nothing and leaves no trace line, unlike an unknown kind in
// AddSensor.
void cTov::AddSensorForCode(int code) {
  for (const SensorCodeRange& range : kSensorCodes)
    if (code >= range.from && code <= range.to) {
      AddSensor(range.kind);
      return;
    }
}

// Attaches a sensor once: value types and table entries first, then the sensor object and its
// variables, and the announcements last, so that they are posted when everything is in place.
void cTov::AddSensor(int kind) {
  const SensorKindRow* row = FindKind(kind);
  if (!row) {
    WriteTraceLine("UNKNOWN SENSOR TYPE " + std::to_string(kind));
    return;
  }
  // Makes repeated calls harmless; DecodeSensorValuesItem calls this for each block it decodes and
  // relies on it.
  if (sensors.FindByKind(kind)) return;
  for (int id : row->valueTypes) AddValueTypeOnce(id);
  for (int id : row->tableTypes) AddSensorValueId(id);
  cSensor* sensor = MakeSensor(kind, this);
  sensors.Add(sensor, row->idText);
  sensor->RegisterVariables();
  if (kind == 11) PostPlainCommand("PorometerAdded", false);
  PostPlainCommand("RebuildValueList", false);
  PostPlainCommand("CurrentChannelSensorAdded", false);
}

// The item is a chain of blocks: two hex digits of length, two of code, then values of four digits
// each. The length counts the characters after this header. A block "0C11" carries 12 characters,
// three OD values, and the next block starts 16 characters after it.
void cTov::DecodeSensorValuesItem(const wxString& text) {
  size_t p = 0;
  while (p < text.length()) {
    const int32_t length = ParseHexUnsigned(text.Mid(p, 2));
    // Stops at a length that cannot be read; values from the blocks before it stay set.
    if (!BlockLengthReadable(text, p, length)) return;
    int code = ParseHexUnsigned(text.Mid(p + 2, 2));
    size_t at = p + 4;
    switch (code) {
      case 0x10:
      case 0x61:
        // Attaching comes before storing, because AddSensor is what adds vt_pH to the sensor-value
        // table.
        AddSensor(6);
        SetSensorValue(vt_pH, BlockValue(text, at, false));
        break;
      case 0x11:
        AddSensor(5);
        // Counts on the three ids being consecutive, as the longer blocks below do for theirs.
        for (int i = 0; i < 3; ++i) SetSensorValue(vt_OD1 + i, BlockValue(text, at + 4 * i, true));
        break;
      case 0xF0:
        AddSensor(10);
        for (int i = 0; i < 4; ++i) SetSensorValue(vt_iAx1 + i, BlockValue(text, at + 4 * i, true));
        break;
      case 0xF1:
        AddSensor(12);
        for (int i = 0; i < 12; ++i) SetSensorValue(vt_iAxB1 + i, BlockValue(text, at + 4 * i, true));
        break;
      // An unknown code ends the whole item, so blocks behind it are not read either.
      default: return;
    }
    p += 4 + size_t(length);
  }
}

void cTov::DispatchSensorAnswer(const wxString& text) {
  std::string bytes = TextToBytes(text);
  // The first two bytes are the sensor id, for example "31" for kind 2; the rest is the reply
  // itself.
  cSensor* sensor = sensors.FindById(bytes.substr(0, 2));
  if (!sensor) {
    WriteTraceLine("Sensor ID not found");
    return;
  }
  // substr(2) throws on fewer than two bytes, hence the size test. With exactly two bytes the
  // sensor gets an empty reply.
  if (bytes.size() > 1) sensor->ParseCalibrationReply(bytes.substr(2));
}

// Gives null until online values are valid. Without extra ids a plain record is enough; otherwise
// ids and values go side by side into a dynamic record. At chart resolution 500 both forms leave
// out onlineFt, and DecodeChartItem delivers the chart samples instead.
std::unique_ptr<cMeasure> cTov::CreateOnlineMeasure(const wxString& statusItem) {
  if (!onlineValid) return nullptr;
  int64_t now = NowMs();
  if (extraOnlineIds.empty()) {
    if (chartResolution == 500)
      return std::make_unique<cOnlineMeasure>(now, deviceNumber, modelNumber, measureNumber, onlinePar,
                                              onlineTemperature);
    return std::make_unique<cOnlineMeasure>(now, deviceNumber, modelNumber, measureNumber, onlinePar, onlineTemperature,
                                            onlineFt);
  }
  // The values are started afresh on each call, while the ids persist between calls.
  extraOnlineValues = {onlinePar, onlineTemperature};
  AddModelOnlineValues(statusItem);
  bool withFt = chartResolution != 500;
  if (withFt) {
    extraOnlineIds.push_back(1);
    extraOnlineValues.push_back(onlineFt);
  }
  auto record = std::make_unique<cDynTovOnlineMeasure>(now, modelNumber, deviceNumber, measureNumber, extraOnlineIds,
                                                       extraOnlineValues, kDynKindTovOnline, false);
  // Takes back the id lent for this record; without it the member list would grow by one with each
  // call.
  if (withFt) extraOnlineIds.pop_back();
  return record;
}

void cTov::DecodeChartItem(const wxString& text, int64_t answerTime) {
  if (!rop || chartResolution != 500) return;
  // Integer division: a remainder of fewer than four digits is ignored.
  int n = static_cast<int>(text.length() / 4);
  if (n == 0) return;
  // Widened to 64 bits so that the products with n are computed at the width of the timestamps.
  auto interval = static_cast<int64_t>(chartSampleInterval);
  std::vector<int32_t> samples;
  for (int k = 0; k < n; ++k) {
    int32_t sample = ParseHexUnsigned(text.Mid(k * 4, 4));
    // The top bit flags a pulse and the lower 15 bits are the sample: 0x8456 sets pulseTime and is
    // stored as 0x0456. With several flagged samples the last one decides pulseTime.
    if (sample & 0x8000) pulseTime = answerTime - n * interval + k * interval;
    samples.push_back(sample & 0x7fff);
  }
  // The record is dated n - 1 intervals before the answer: four samples at an interval of 50 give
  // answerTime - 150.
  auto record = std::make_unique<cMultiOnlineMeasure>(answerTime - interval * (n - 1), deviceNumber, modelNumber,
                                                      measureNumber, chartSampleInterval, 1, std::move(samples));
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
}

// Works in two passes: the fields are read in the order of the answer, then the values are laid
// out in the order of the record's ids.
std::unique_ptr<cMeasure> cTov::ParsePorometerMeasure(const wxString& text, int64_t time) {
  cHexReader reader(text);
  int recordNumber = 0;
  std::vector<std::pair<int, int>> read;
  for (const PoroField& field : kPorometerFields) {
    int value = 0;
    switch (field.width) {
      case pwByte: value = reader.ReadByte(); break;
      case pwWord: value = reader.ReadWord(); break;
      case pwSignedWord: value = reader.ReadSignedWord(); break;
      case pwSignedLong: value = reader.ReadSignedLong(); break;
      case pwLong: value = reader.ReadLong(); break;
    }
    if (&field == &kPorometerFields[0]) recordNumber = value;
    if (field.valueType != 0) read.emplace_back(field.valueType, value);
  }
  std::vector<int> ids = Join({Range(vt_PoroGS, vt_PoroPressure), Range(vt_GPSLongitude, vt_GPSSatelliteCount),
                               Range(vt_OrientationHeading, vt_OrientationCOS)});
  std::vector<int> values;
  for (int id : ids) {
    // An id that no field delivered keeps NO_VALUE, so ids and values stay equally long.
    int value = NO_VALUE;
    for (auto [type, v] : read)
      if (type == id) value = v;
    values.push_back(value);
  }
  return std::make_unique<cPorometerMeasure>(time, modelNumber, deviceNumber, recordNumber, ids, values,
                                             kDynKindPorometer, true);
}
