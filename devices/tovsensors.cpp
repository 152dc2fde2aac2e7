// Sensor modules of a fluorometer: attaching them by kind or by sensor code, the sensor item of a pulse
// result, a sensor's own answers, and the online records built from the status item, the chart stream and
// the porometer result.
#include <iostream>
#include <iterator>

#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/hexreader.h"
#include "core/tools/timestamps.h"
#include "data/dynmeasure.h"
#include "data/onlinemeasure.h"
#include "devices/sensor.h"
#include "devices/sensormaker.h"
#include "devices/tov.h"

namespace {

struct SensorKindRow {
  int kind;
  const char* idText;
  std::vector<int> valueTypes;   // added to the value-type list, in order
  std::vector<int> tableTypes;   // added to the sensor-value table
};

std::vector<int> Range(int from, int to) {
  std::vector<int> ids;
  for (int id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// clang-format off
const SensorKindRow kSensorKinds[] = {
  // kind id    value types added                                               sensor-value table
  { 2,  "31", {78, 66},                                                          {78}},
  { 5,  "",   {83, 84, 85, 71, 72, 73},                                          {83, 84, 85}},
  { 6,  "",   {78, 66},                                                          {78}},
  { 7,  "",   {},                                                                {}},
  { 8,  "",   {},                                                                {}},
  { 9,  "",   {},                                                                {}},
  {10,  "",   {134, 135, 136, 137, 117, 118, 119, 120},                          {134, 135, 136, 137}},
  {11,  "",   Join({Range(92, 102), Range(104, 115), {154, 151, 152, 153, 155, 156}, Range(158, 166)}), {}},
  {12,  "",   Join({Range(138, 149), Range(121, 132)}),                          Range(138, 149)},
};

struct SensorCodeRange {
  int from;
  int to;
  int kind;
};

const SensorCodeRange kSensorCodes[] = {
  { 66,  66,  6}, { 78,  78,  6},
  { 71,  73,  5}, { 83,  85,  5},
  { 92,  96, 11}, { 98, 102, 11}, {104, 115, 11},
  {117, 120, 10}, {134, 137, 10},
  {121, 132, 12}, {138, 149, 12},
};

// The porometer result: reader width per field and the value type it gives (0: skipped).
enum PoroWidth { pwByte, pwWord, pwSignedWord, pwSignedLong, pwLong };
struct PoroField {
  PoroWidth width;
  int valueType;
};
const PoroField kPorometerFields[] = {
  {pwWord,       0},  // measure number of the record
  {pwByte,       0},
  {pwSignedLong, 110}, {pwSignedWord, 108}, {pwSignedWord, 112}, {pwSignedWord, 113}, {pwSignedWord, 115},
  {pwSignedLong, 105}, {pwSignedWord, 106}, {pwSignedWord, 107}, {pwLong,       111}, {pwSignedLong, 104},
  {pwSignedWord, 114}, {pwSignedWord, 109}, {pwByte,       154}, {pwSignedLong, 151}, {pwSignedLong, 152},
  {pwSignedWord, 153}, {pwSignedWord, 155}, {pwByte,       156}, {pwSignedWord, 158}, {pwSignedWord, 160},
  {pwSignedWord, 159}, {pwSignedWord, 161}, {pwSignedWord, 162}, {pwSignedWord, 163}, {pwSignedWord, 164},
  {pwSignedWord, 165}, {pwSignedWord, 166},
};
// clang-format on

const SensorKindRow* FindKind(int kind) {
  for (const SensorKindRow& row : kSensorKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

// One 4-digit value of a sensor block; "8000" is no value.
int BlockValue(const wxString& text, size_t at, bool isSigned) {
  wxString digits = text.Mid(at, 4);
  if (digits == "8000") return NO_VALUE;
  return isSigned ? ParseHexSigned(digits) : ParseHexUnsigned(digits);
}

}  // namespace

void cTov::AddSensorForCode(int code) {
  for (const SensorCodeRange& range : kSensorCodes)
    if (code >= range.from && code <= range.to) {
      AddSensor(range.kind);
      return;
    }
}

void cTov::AddSensor(int kind) {
  const SensorKindRow* row = FindKind(kind);
  if (!row) {
    std::cout << "UNKNOWN SENSOR TYPE " << kind << std::endl;
    return;
  }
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

void cTov::DecodeSensorValuesItem(const wxString& text) {
  size_t p = 0;
  while (p < text.length()) {
    const int32_t length = ParseHexUnsigned(text.Mid(p, 2));
    if (!BlockFitsItem(text, p, length)) return;
    int code = ParseHexUnsigned(text.Mid(p + 2, 2));
    size_t at = p + 4;
    switch (code) {
      case 0x10:
      case 0x61:
        AddSensor(6);
        SetSensorValue(78, BlockValue(text, at, false));
        break;
      case 0x11:
        AddSensor(5);
        for (int i = 0; i < 3; ++i) SetSensorValue(83 + i, BlockValue(text, at + 4 * i, true));
        break;
      case 0xF0:
        AddSensor(10);
        for (int i = 0; i < 4; ++i) SetSensorValue(134 + i, BlockValue(text, at + 4 * i, true));
        break;
      case 0xF1:
        AddSensor(12);
        for (int i = 0; i < 12; ++i) SetSensorValue(138 + i, BlockValue(text, at + 4 * i, true));
        break;
      default:
        return;
    }
    p += 4 + size_t(length);
  }
}

void cTov::DispatchSensorAnswer(const wxString& text) {
  std::string bytes = TextToBytes(text);
  cSensor* sensor = sensors.FindById(bytes.substr(0, 2));
  if (!sensor) {
    std::cout << "Sensor ID not found" << std::endl;
    return;
  }
  if (bytes.size() > 1) sensor->ParseCalibrationReply(bytes.substr(2));
}

std::unique_ptr<cMeasure> cTov::CreateOnlineMeasure(const wxString& statusItem) {
  if (!onlineValid) return nullptr;
  int64_t now = NowMs();
  if (extraOnlineIds.empty()) {
    if (chartResolution == 500)
      return std::make_unique<cOnlineMeasure>(now, deviceNumber, modelNumber, measureNumber, onlinePar,
                                              onlineTemperature);
    return std::make_unique<cOnlineMeasure>(now, deviceNumber, modelNumber, measureNumber, onlinePar,
                                            onlineTemperature, onlineFt);
  }
  extraOnlineValues = {onlinePar, onlineTemperature};
  AddModelOnlineValues(statusItem);
  bool withFt = chartResolution != 500;
  if (withFt) {
    extraOnlineIds.push_back(1);
    extraOnlineValues.push_back(onlineFt);
  }
  auto record = std::make_unique<cDynTovOnlineMeasure>(now, modelNumber, deviceNumber, measureNumber,
                                                       extraOnlineIds, extraOnlineValues, kDynKindTovOnline,
                                                       false);
  if (withFt) extraOnlineIds.pop_back();
  return record;
}

void cTov::DecodeChartItem(const wxString& text, int64_t answerTime) {
  if (!rop || chartResolution != 500) return;
  int n = static_cast<int>(text.length() / 4);
  if (n == 0) return;
  auto interval = static_cast<int64_t>(chartSampleInterval);
  std::vector<int32_t> samples;
  for (int k = 0; k < n; ++k) {
    int32_t sample = ParseHexUnsigned(text.Mid(k * 4, 4));
    if (sample & 0x8000) pulseTime = answerTime - n * interval + k * interval;
    samples.push_back(sample & 0x7fff);
  }
  auto record = std::make_unique<cMultiOnlineMeasure>(answerTime - interval * (n - 1), deviceNumber, modelNumber,
                                                      measureNumber, chartSampleInterval, 1, std::move(samples));
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
}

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
  std::vector<int> ids = Join({Range(104, 115), Range(151, 156), Range(158, 166)});
  std::vector<int> values;
  for (int id : ids) {
    int value = NO_VALUE;
    for (auto [type, v] : read)
      if (type == id) value = v;
    values.push_back(value);
  }
  return std::make_unique<cPorometerMeasure>(time, modelNumber, deviceNumber, recordNumber, ids, values,
                                             kDynKindPorometer, true);
}
