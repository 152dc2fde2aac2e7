// The reader of the native data file (".tov", also the autosave and record files): it replaces the records of
// the data set by those of the file and makes a virtual device for every device that the file names and that
// is not connected. A damaged line is skipped and counted; the rest of the file loads.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/commandprocessor.h"
#include "core/valuetypes.h"
#include "data/data.h"
#include "data/fieldnumber.h"
#include "data/fieldtable.h"
#include "data/loadwarnings.h"
#include "data/localtime.h"
#include "data/satmeasure.h"

class cLoadDevices;
class cLoadProgress;
class cRecord;

enum class eLoadResult {
  lr_Loaded,              // the data set now holds what the file holds
  lr_DeviceTypeConflict,  // refused: a connected device has another type; nothing changed
};

// Turns a regression line into its record: fields are the line's fields untrimmed, date first and the tag
// third; time is the line's time. None, with reason set, for a line it cannot take. The fit side provides it
// (the data files do not depend on the fit), registered by the application.
using cRegressionRecordBuilder =
    std::function<std::unique_ptr<cRecord>(const wxArrayString& fields, int64_t time, wxString& reason)>;
// Without a builder regression lines are skipped with a warning.
void SetRegressionRecordBuilder(cRegressionRecordBuilder builder);

// Reads every line of table into data; data's mode is set by the caller. progress may be null.
eLoadResult LoadFromCsvFile(cData& data, cLoadDevices& devices, const cFieldTable& table, cLoadProgress* progress);

// The texts of the skip reasons, for callers and tests that look for them.
namespace loadreason {
extern const char* const kShortPulse;
extern const char* const kUnknownDevice;
extern const char* const kDeviceNumber;
extern const char* const kTime;
extern const char* const kSyncTag;
extern const char* const kRegression;
extern const char* const kRegressionLine;
extern const char* const kOddLightMeter;
extern const char* const kOddUniversal;
extern const char* const kUnknownName;
extern const char* const kMultiSample;
extern const char* const kExtraCount;
extern const char* const kNumber;
}  // namespace loadreason

// One reading of a data file; the state lives for one call.
class cDataFileReader {
 public:
  cDataFileReader(cData& data, cLoadDevices& devices, const cFieldTable& table, cLoadProgress* progress);
  eLoadResult Read();
  const cLoadWarnings& Warnings() const { return warnings; }

 private:
  static constexpr int kModelCount = 255;
  static constexpr int kOther = 41;

  // The fields of the current line, split once.
  wxString Field(int column) const { return TextOf(fields.View(column, true)); }
  wxString RawField(int column) const { return TextOf(fields.View(column, false)); }
  // FieldText of a field's bytes.
  wxString TextOf(std::string_view bytes) const;
  // The trimmed field's bytes: tags and numbers are read from them without a text object.
  [[gnu::always_inline]] std::string_view View(int column) const { return fields.View(column, true); }
  int FieldCount() const { return fields.Count(); }
  // ParseFixedPoint, ParseIntOrNone and ParseDouble of bytes.
  int32_t FixedPoint(std::string_view bytes, int decimals) const { return FixedPointField(bytes, decimals); }
  int32_t IntOrNone(std::string_view bytes) const;
  // FixedPoint with no decimals into value; false for none.
  bool WholeNumber(std::string_view text, int64_t& value) const;
  double Double(std::string_view bytes) const;
  int32_t Number(int column, int decimals) const { return FixedPoint(View(column), decimals); }
  // FixedPoint that, while written holds, goes on checking that the bytes are in the writer's form.
  [[gnu::always_inline]] int32_t WrittenNumber(std::string_view bytes, int decimals, bool& written) const {
    return written ? FixedPointFieldAsWritten(bytes, decimals, written) : FixedPoint(bytes, decimals);
  }
  int32_t ValueOf(int column, int valueTypeId) const {
    return FixedPoint(View(column), cValueTypes::decimals[valueTypeId]);
  }
  // The value of a pulse's field that the pulse writes back as read; a named load keeps the field in
  // pulseFields when it is in the writer's form.
  [[gnu::always_inline]] int32_t PulseValue(std::string_view bytes, int valueTypeId);
  // writtenLine: the line as the record writes it, when the reader knows it is that (a named load queues it
  // without building it again).
  void Insert(cRecord* record, bool fileRecord = true, std::string_view writtenLine = {}) {
    data.InsertEntry(record, fileRecord, writtenLine);
  }

  bool FindDeviceTypeConflict();
  void ReadLine();
  // Inline in its one caller, as ReadOnlineLine: a step of nearly every line.
  [[gnu::always_inline]] bool ReadTime(int64_t& time);
  // ReadTime's clock of lastDate read in full: plainClock tells whether it is in the writer's form.
  bool ReadClock(std::string_view timeText, int64_t& result, int64_t& ms, bool& plainClock);
  // The chart start that a file without one gets before its first record; asked while one is pending and no
  // header has been seen.
  void AutomaticChartStart(std::string_view tag);
  void ReadHeader();
  void ReadDeviceLine();
  void ReadRegressionLine(std::string_view tag);
  void ReadSyncLine(std::string_view tag);
  // The whole line of a sync or comment of kind, when a named load can queue it as it stands; else empty.
  std::string_view WrittenSyncLine(std::string_view tag, int kind) const;
  void ReadSpectrum();
  void Finish();

  // Measure lines.
  void ReadMeasureLine(std::string_view tag);
  void ReadPulseLine(std::string_view tag, int deviceNumber, int measureNumber, int model);
  void ReadExtraValues(int start, int count, int deviceNumber, std::vector<int32_t>& ids, std::vector<int32_t>& values);
  // The trace's fields, from its tag, when a named load can queue them as they stand; else empty.
  std::string_view ReadPulseGraph(int start, int deviceNumber, int measureNumber, int model, cSatMeasure& pulse);
  // The whole line, when it is the one pulse writes: graphAt and trace are ReadPulseGraph's; else empty.
  std::string_view WrittenPulseLine(const cSatMeasure& pulse, int graphAt, std::string_view trace);
  void ReadLightMeterLine(int deviceNumber, int measureNumber);
  void ReadDynamicLine(std::string_view tag, int deviceNumber, int measureNumber, int model);
  void ReadUserDeviceLine(int deviceNumber, int measureNumber);
  [[gnu::always_inline]] void ReadOnlineLine(int deviceNumber, int measureNumber, int model);
  void ReadMultiSampleLine(int deviceNumber, int measureNumber, int model);
  void ReadUniversalLine(int deviceNumber, int measureNumber, int model);
  // Name and value pairs from start; false (line skipped) for a name the catalogue lacks.
  bool ReadNamedPairs(int start, const char* oddReason, std::vector<int32_t>& ids, std::vector<int32_t>& values);
  void AddDeviceValueType(int deviceNumber, int id);
  // FindValueTypeByName, looked up once per name and load; slot: the name's place among a line's names.
  int ValueTypeByName(std::string_view name, size_t slot);
  void CountRecovery(int deviceNumber);

  cData& data;
  cLoadDevices& devices;
  const cFieldTable& table;
  cLoadProgress* progress;
  cLineFields fields;  // of the line being read
  cLoadWarnings warnings;
  cLocalTimeCache localTime;
  mutable wxString scratch;                              // the number parsers' text
  std::string scratchLine;                               // a pulse's line, or its fields to compare, for a named load
  std::vector<int32_t> pulseExtraIds, pulseExtraValues;  // of the pulse line being read
  // Of it, the fields in the writer's form: room for a pulse's measured values and a few extra values; the
  // fields past it are compared as they stand.
  std::array<cWrittenField, 16> pulseFields;
  size_t pulseFieldCount = 0;

  struct cDateParts {
    std::string text;
    bool valid = false;    // a real calendar day, its two-digit year placed
    bool written = false;  // in the writer's form
    int64_t days = 0;      // DaysFromCivil of it
  };
  cDateParts lastDate;  // the last date that read as numbers
  struct cSecond {
    uint64_t clock = 0;   // the clock's "HH:MM:SS" bytes
    int64_t instant = 0;  // that second of lastDate, in ms
    bool known = false;
  };
  cSecond lastSecond;  // of the last clock of lastDate read in the writer's form
  int line = 0;
  int64_t time = 0;
  bool writtenTime = false;  // the line's date and clock are the ones the writer gives for time
  bool writtenHead = false;  // so are they and the measure line's two numbers
  bool queuesLines = false;  // a named load: the data object queues every record's line
  bool headerSeen = false;
  int revision = 0;
  int olderRevision = 0;
  bool chartStartPending = true;
  std::array<int, kModelCount> models;
  std::map<int, std::vector<int>> deviceValueTypes;
  std::map<int, int> lightCurveCounters;
  std::map<std::string, int, std::less<>> valueTypeNames;
  // The name last looked up in each place of a line, a key of valueTypeNames.
  struct cNameMemo {
    const std::string* name = nullptr;
    int id = 0;
  };
  std::array<cNameMemo, 8> nameMemos;
  std::vector<int>* lastDeviceTypes = nullptr;  // deviceValueTypes' entry of lastTypesDevice
  int lastTypesDevice = -1;
  bool recovery = false;
  bool recalculateFoFm = false;
  int32_t highestMeasureNumber = 0;
};
