// The measure branch of the data-file reader: saturation pulses, light-meter, dynamic, online, sample-series
// and universal lines.
#include <algorithm>

#include "core/tools/codepage.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "data/data.h"
#include "data/datafilereader.h"
#include "data/fieldtable.h"
#include "data/dynmeasure.h"
#include "data/loaddevices.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace {

constexpr int kPorometerSensor = 11;
constexpr int kUserDeviceModel = 32;
constexpr int kRecoveryAt = 9;

const char* const kDynamicTags[] = {"LM5", "PH", "PHO", "PEX", "DO", "AA", "P"};

bool IsDynamicTag(std::string_view tag) {
  for (const char* dynamic : kDynamicTags)
    if (tag == dynamic) return true;
  return false;
}

// The field that counts a pulse's extra values: its tag and the count; false for any other field.
bool ExtraValuesCount(std::string_view field, int32_t& count) {
  if (!field.starts_with(kExtraValuesTag)) return false;
  count = ParseFixedPointBytes(field.substr(kExtraValuesTag.size()), 0);
  return true;
}

// The pieces of text between colons, empty ones dropped; false unless there are exactly two.
bool NameAndValue(std::string_view text, std::string_view& name, std::string_view& value) {
  std::string_view pieces[2];
  int count = 0;
  while (!text.empty()) {
    const size_t colon = text.find(':');
    const std::string_view piece = text.substr(0, colon);
    if (!piece.empty()) {
      if (count == 2) return false;
      pieces[count++] = piece;
    }
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  name = pieces[0];
  value = pieces[1];
  return count == 2;
}

char MarkByte(const wxString& text) {
  uint8_t byte = '?';
  if (!CodePageByte(wchar_t(text[0].GetValue()), byte)) byte = '?';
  return char(byte);
}

}  // namespace

void cDataFileReader::AddDeviceValueType(int deviceNumber, int id) {
  // A map's entries stay where they are: the last device's list is kept, pulses of one device following
  // each other.
  if (deviceNumber != lastTypesDevice || !lastDeviceTypes) {
    lastDeviceTypes = &deviceValueTypes[deviceNumber];
    lastTypesDevice = deviceNumber;
  }
  std::vector<int>& list = *lastDeviceTypes;
  for (int known : list)
    if (known == id) return;
  list.push_back(id);
}

int cDataFileReader::ValueTypeByName(std::string_view name, size_t slot) {
  // Lines of one kind name the same types in the same order: the name last seen in this place of a line is
  // compared first.
  cNameMemo& memo = nameMemos[slot % nameMemos.size()];
  if (memo.name && *memo.name == name) return memo.id;
  auto known = valueTypeNames.find(name);
  if (known == valueTypeNames.end())
    known = valueTypeNames.emplace(std::string(name), GetValueTypes().FindValueTypeByName(FieldText(name))).first;
  memo = {&known->first, known->second};
  return known->second;
}

void cDataFileReader::ReadMeasureLine(std::string_view tag) {
  writtenHead = writtenTime;
  const int32_t measureNumber = WrittenNumber(View(3), 0, writtenHead);
  // Lines that are skipped below still count.
  if (measureNumber != NO_VALUE && measureNumber > highestMeasureNumber) highestMeasureNumber = measureNumber;
  const int32_t deviceNumber = WrittenNumber(View(4), 0, writtenHead);
  if (deviceNumber == NO_VALUE || deviceNumber < 0 || deviceNumber >= kModelCount) {
    warnings.Skip(loadreason::kDeviceNumber, line, Field(4));
    return;
  }
  if (!devices.Exists(deviceNumber)) {
    WriteTraceLine("Unknown device id in data file: " + std::to_string(deviceNumber));
    warnings.Skip(loadreason::kUnknownDevice, line, Field(4));
    return;
  }
  const int model = models[size_t(deviceNumber)];
  // The most common line first; no other branch takes its tag.
  if (FieldIs(tag, "O")) {
    ReadOnlineLine(deviceNumber, measureNumber, model);
  } else if (tag.starts_with('F') || FieldStartsWith(tag, "AF") || FieldIs(tag, "*")) {
    ReadPulseLine(tag, deviceNumber, measureNumber, model);
  } else if (FieldIs(tag, "LM")) {
    ReadLightMeterLine(deviceNumber, measureNumber);
  } else if (IsDynamicTag(tag)) {
    ReadDynamicLine(tag, deviceNumber, measureNumber, model);
  } else if (FieldIs(tag, "US")) {
    ReadUserDeviceLine(deviceNumber, measureNumber);
  } else if (FieldIs(tag, "MO")) {
    ReadMultiSampleLine(deviceNumber, measureNumber, model);
  } else if (FieldIs(tag, "UO")) {
    ReadUniversalLine(deviceNumber, measureNumber, model);
  }
}

inline int32_t cDataFileReader::PulseValue(std::string_view bytes, int valueTypeId) {
  const int decimals = cValueTypes::decimals[valueTypeId];
  if (!queuesLines) return FixedPoint(bytes, decimals);
  bool written = true;
  const int32_t value = FixedPointFieldAsWritten(bytes, decimals, written);
  if (written && pulseFieldCount < pulseFields.size())
    pulseFields[pulseFieldCount++] = {bytes.data(), uint32_t(bytes.size()), value, decimals};
  return value;
}

void cDataFileReader::CountRecovery(int deviceNumber) {
  if (!recovery) return;
  const auto counter = lightCurveCounters.find(deviceNumber);
  if (counter == lightCurveCounters.end()) return;
  if (counter->second == kRecoveryAt) {
    Insert(new cSync(time - 1, kSyncRecoveryStart, "Recovery start", ""), false);
    recovery = false;
  } else {
    ++counter->second;
  }
}

void cDataFileReader::ReadPulseLine(std::string_view tag, int deviceNumber, int measureNumber, int model) {
  CountRecovery(deviceNumber);
  const bool regular = !FieldIs(tag, "*");
  const size_t n = tag.size();
  const bool foFm = n >= 2 && (tag[n - 2] == 'F' || tag[n - 2] == 'f') && (tag[n - 1] == 'O' || tag[n - 1] == 'o');
  const bool underwater = tag.starts_with('A');
  // An empty field is the older files' default mark; blanks are the writer's blank mark.
  const std::string_view markField = fields.View(5, false), markText = View(5);
  const char mark = markField.empty() ? 'A' : markText.empty() ? ' ' : MarkByte(FieldText(markText));
  const int32_t depth = underwater ? IntOrNone(View(6)) : 0;
  const int k = underwater ? 7 : 6;
  if (FieldCount() < k + 7) {
    warnings.Skip(loadreason::kShortPulse, line, FieldText(tag));
    return;
  }
  pulseFieldCount = 0;
  const int32_t f = PulseValue(View(k), vt_F), fmPrime = PulseValue(View(k + 1), vt_FmPrime);
  const int32_t par = PulseValue(View(k + 2), vt_PAR);
  const int32_t temperature = PulseValue(View(k + 5), vt_Temp), etrFactor = PulseValue(View(k + 6), vt_EtrFactor);
  int32_t foPrime = NO_VALUE;
  if (revision > 360 && !View(k + 7).starts_with('~')) foPrime = PulseValue(View(k + 7), vt_FoPrime);
  const int j = revision > 360 ? k + 8 : k + 7;

  // What follows the fixed fields: the pulse graph, extra values, or the reference pair of a long record.
  bool longForm = false;
  int32_t fo = NO_VALUE, fm = NO_VALUE;
  int extraAt = -1, graphAt = -1;
  int32_t extraCount = 0;
  bool shortWithSection = false;
  if (j < FieldCount()) {
    const std::string_view next = View(j);
    if (FieldIs(next, "SG")) {
      graphAt = j + 1;
      shortWithSection = true;
    } else if (ExtraValuesCount(next, extraCount) && extraCount != NO_VALUE && extraCount > 0) {
      extraAt = j;
      shortWithSection = true;
    } else {
      longForm = true;
      fo = PulseValue(View(j), vt_Fo);
      fm = PulseValue(View(j + 1), vt_Fm);
      for (int i = j + 2; i < FieldCount(); ++i) {
        const std::string_view field = View(i);
        // Both tags begin with 'S', which no value does.
        if (!field.starts_with('S')) continue;
        int32_t count = 0;
        if (FieldIs(field, "SG")) {
          graphAt = i + 1;
          break;
        }
        if (ExtraValuesCount(field, count) && count != 0) {
          extraCount = count;
          extraAt = i;
          break;
        }
      }
    }
  }
  // Kept from line to line: most pulses have a few extra values, which then cost no allocation.
  std::vector<int32_t>& extraIds = pulseExtraIds;
  std::vector<int32_t>& extraValues = pulseExtraValues;
  extraIds.clear();
  extraValues.clear();
  if (extraAt >= 0) {
    if (extraCount == NO_VALUE) {
      warnings.Skip(loadreason::kNumber, line, Field(extraAt));
      return;
    }
    if (extraCount > 0 && int64_t(extraAt) + extraCount >= FieldCount()) {
      warnings.Skip(loadreason::kExtraCount, line, Field(extraAt));
      return;
    }
    const int after = extraAt + 1 + std::max(extraCount, 0);
    if (extraCount > 0) ReadExtraValues(extraAt + 1, extraCount, deviceNumber, extraIds, extraValues);
    if (FieldIs(View(after), "SG")) graphAt = after + 1;
  }

  cSatMeasure* pulse = nullptr;
  if (underwater) {
    pulse = longForm ? new cNembSatMeasure(time, deviceNumber, model, measureNumber, f, fmPrime, par, temperature,
                                           etrFactor, foPrime, depth, fo, fm, foFm, mark)
                     : new cNembSatMeasure(time, deviceNumber, model, measureNumber, f, fmPrime, par, temperature,
                                           etrFactor, foPrime, depth, foFm, mark);
  } else if (longForm) {
    pulse = new cSatMeasure(time, deviceNumber, model, measureNumber, f, fmPrime, par, temperature, etrFactor, foPrime,
                            fo, fm, foFm, mark, regular);
  } else if (shortWithSection && foFm && olderRevision > 0) {
    pulse = new cSatMeasure(time, deviceNumber, model, measureNumber, f, fmPrime, par, temperature, etrFactor, foPrime,
                            f, fmPrime, true, mark, regular);
    recalculateFoFm = true;
  } else {
    pulse = new cSatMeasure(time, deviceNumber, model, measureNumber, f, fmPrime, par, temperature, etrFactor, foPrime,
                            foFm, mark, regular);
  }
  std::unique_ptr<cSatMeasure> owned(pulse);
  if (!extraIds.empty()) pulse->AddExtraValues(extraIds, extraValues);
  const std::string_view trace =
      graphAt >= 0 ? ReadPulseGraph(graphAt, deviceNumber, measureNumber, model, *pulse) : std::string_view();
  // The underwater class writes its own line.
  const std::string_view writtenLine = underwater ? std::string_view() : WrittenPulseLine(*pulse, graphAt, trace);
  if (!writtenLine.empty()) {
    Insert(owned.release(), true, writtenLine);
    return;
  }
  // A trace in the writer's form ends the pulse's line as it stands.
  if (trace.empty() || underwater) {
    Insert(owned.release());
    return;
  }
  scratchLine.clear();
  pulse->AppendFileBytesBeforeTrace(scratchLine, false);
  scratchLine += ';';
  scratchLine += trace;
  Insert(owned.release(), true, scratchLine);
}

void cDataFileReader::ReadExtraValues(int start, int count, int deviceNumber, std::vector<int32_t>& ids,
                                      std::vector<int32_t>& values) {
  for (int i = start; i < start + count; ++i) {
    std::string_view name, value;
    if (!NameAndValue(View(i), name, value)) continue;
    const int id = ValueTypeByName(name, size_t(i - start));
    if (id == kNoValueType) continue;
    AddDeviceValueType(deviceNumber, id);
    ids.push_back(id);
    values.push_back(PulseValue(value, id));
  }
}

std::string_view cDataFileReader::ReadPulseGraph(int start, int deviceNumber, int measureNumber, int model,
                                                 cSatMeasure& pulse) {
  int32_t interval = 50;
  int first = start;
  // Without an interval in the file the writer adds one, so only a trace with one can be the writer's.
  bool written = false;
  if (revision > 0 || olderRevision > 16) {
    written = queuesLines;
    interval = WrittenNumber(View(start), 0, written);
    ++first;
  }
  const int decimals = cValueTypes::decimals[vt_cFt];
  std::vector<int32_t> samples(size_t(std::max(FieldCount() - first, 0)));
  int32_t* sample = samples.data();
  // Whole samples, as the writer gives them, are read from the split's fields in one pass; any other field,
  // field by field.
  if (decimals != 0 || !fields.ShortDigitFields(first, samples.data(), samples.size(), written))
    for (int i = first; i < FieldCount(); ++i) *sample++ = WrittenNumber(fields.View(i, true), decimals, written);
  pulse.SetSatGraph(std::make_unique<cMultiOnlineMeasure>(time, deviceNumber, model, measureNumber, interval, vt_cFt,
                                                          std::move(samples)));
  // From the tag on, each field must be as the writer writes it.
  return written ? fields.TightTail(start - 1) : std::string_view();
}

std::string_view cDataFileReader::WrittenPulseLine(const cSatMeasure& pulse, int graphAt, std::string_view trace) {
  // A pulse of an older file may take its reference pair after its line is queued: its line is built as ever,
  // though the bytes compared below would be the same, the record's line as it stands now.
  if (!writtenHead || olderRevision > 0 || (graphAt >= 0 && trace.empty())) return {};
  const std::string_view whole = fields.PlainRun(0);
  if (whole.empty() || FieldCount() < 6 || fields.View(2, false) != pulse.TypeTagBytes()) return {};
  // The head was checked trimmed; the writer puts no blank around it.
  for (int column : {0, 1, 3, 4})
    if (fields.View(column, false).size() != View(column).size()) return {};
  // The line is plain: its fields stand in it, one ';' between each two. The part from the mark on ends before
  // the trace's separator or with the line.
  const char* const from = fields.View(5, false).data();
  const char* const to = graphAt >= 0 ? trace.data() - 1 : whole.data() + whole.size();
  if (to < from ||
      !pulse.WritesFromMark(std::string_view(from, size_t(to - from)), std::span(pulseFields.data(), pulseFieldCount)))
    return {};
  return whole;
}

bool cDataFileReader::ReadNamedPairs(int start, const char* oddReason, std::vector<int32_t>& ids,
                                     std::vector<int32_t>& values) {
  for (int i = start; i < FieldCount(); i += 2) {
    const int id = ValueTypeByName(View(i), size_t(i - start) / 2);
    if (id == kNoValueType) {
      warnings.Skip(loadreason::kUnknownName, line, Field(i));
      return false;
    }
    if (i + 1 >= FieldCount()) {
      warnings.Error(oddReason, line);
      break;
    }
    ids.push_back(id);
    values.push_back(ValueOf(i + 1, id));
  }
  return true;
}

void cDataFileReader::ReadLightMeterLine(int deviceNumber, int measureNumber) {
  std::vector<int32_t> ids, values;
  if (!ReadNamedPairs(5, loadreason::kOddLightMeter, ids, values)) return;
  Insert(new cLightMeterMeasure(time, deviceNumber, measureNumber, ids, values));
}

void cDataFileReader::ReadDynamicLine(std::string_view tag, int deviceNumber, int measureNumber, int model) {
  if (FieldIs(tag, "P") && devices.IsTovDevice(deviceNumber)) devices.AddSensor(deviceNumber, kPorometerSensor);
  wxArrayString fields;
  for (int i = 5; i < FieldCount(); ++i) fields.Add(RawField(i));
  std::unique_ptr<cDynMeasure> record =
      CreateDynMeasureFromFields(time, FieldText(tag), measureNumber, deviceNumber, model, fields);
  if (record) Insert(record.release());
}

void cDataFileReader::ReadUserDeviceLine(int deviceNumber, int measureNumber) {
  // The dynamic form: fixed values as written, "SP", then name and value pairs.
  std::vector<int32_t> ids, values;
  int i = 5;
  for (; i < FieldCount() && !FieldIs(View(i), "SP"); ++i) values.push_back(IntOrNone(View(i)));
  for (const int pairs = ++i; i + 1 < FieldCount(); i += 2) {
    const int id = ValueTypeByName(View(i), size_t(i - pairs) / 2);
    if (id == kNoValueType) continue;
    ids.push_back(id);
    values.push_back(ValueOf(i + 1, id));
  }
  Insert(new cUserDeviceMeasure(time, kUserDeviceModel, deviceNumber, measureNumber, ids, values, kDynKindUserDevice,
                                true));
}

inline void cDataFileReader::ReadOnlineLine(int deviceNumber, int measureNumber, int model) {
  // The writer gives two or three values.
  bool written = writtenHead && (FieldCount() == 7 || FieldCount() == 8);
  const int32_t par = WrittenNumber(View(5), cValueTypes::decimals[vt_cPar], written);
  const int32_t temperature = WrittenNumber(View(6), cValueTypes::decimals[vt_cTemp], written);
  cOnlineMeasure* record = nullptr;
  if (FieldCount() > 7)
    record = new cOnlineMeasure(time, deviceNumber, model, measureNumber, par, temperature,
                                WrittenNumber(View(7), cValueTypes::decimals[vt_cFt], written));
  else
    record = new cOnlineMeasure(time, deviceNumber, model, measureNumber, par, temperature);
  Insert(record, true, written ? fields.TightTail(0) : std::string_view());
}

void cDataFileReader::ReadMultiSampleLine(int deviceNumber, int measureNumber, int model) {
  if (FieldCount() < 7) {
    warnings.Skip(loadreason::kMultiSample, line);
    return;
  }
  const int32_t interval = Number(5, 0);
  const int id = GetValueTypes().FindValueType(Field(6));
  if (id == kNoValueType) {
    warnings.Skip(loadreason::kUnknownName, line, Field(6));
    return;
  }
  std::vector<int32_t> samples;
  for (int i = 7; i < FieldCount(); ++i) samples.push_back(ValueOf(i, id));
  Insert(new cMultiOnlineMeasure(time, deviceNumber, model, measureNumber, interval, id, std::move(samples)));
}

void cDataFileReader::ReadUniversalLine(int deviceNumber, int measureNumber, int model) {
  std::vector<int32_t> ids, values;
  if (!ReadNamedPairs(5, loadreason::kOddUniversal, ids, values)) return;
  if (devices.IsTovDevice(deviceNumber))
    for (int id : ids) devices.AddSensorForCode(deviceNumber, id);
  Insert(new cUniversalOnlineMeasure(time, deviceNumber, model, measureNumber, ids, values));
}
