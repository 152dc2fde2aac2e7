// What every record of a data set has: a type code, a time and its tag in the data file. The bus carries
// records as cDataEntry; every record class derives from cRecord.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <wx/string.h>

#include "core/dataentry.h"
#include "data/recordpool.h"

class cMeasure;

class cRecord : public cDataEntry {
 public:
  // time: ms since 1970 UTC, 0 for a record without time.
  cRecord(int32_t typeCode, int64_t time) : time(time), typeCode(typeCode) {}
  QV_RECORD_POOL_OPERATORS

  // The record's tag in the data file.
  virtual wxString GetTypeTag() const = 0;
  // The record's line of the data file without line end; empty for a record that writes no line.
  virtual wxString ToFileLine(bool utc) const = 0;
  // The same line as the file holds it, UTF-8: the records of this folder build it as bytes, so that writing
  // a line costs no text object.
  std::string ToFileBytes(bool utc) const;
  // ToFileBytes appended to out: a writer of many lines builds them in its own buffer, without a string a line.
  virtual void AppendFileBytes(std::string& out, bool utc) const;
  // The record as a measure, none for the other records: the index asks it of every record the report shows,
  // where a dynamic_cast would search the class tree.
  virtual const cMeasure* AsMeasure() const { return nullptr; }
  // The compact binary form; empty for every record but the saturation pulses.
  virtual std::string ToBinaryRecord() const { return std::string(); }
  // The date and time fields of the record's line: both empty for a record without time.
  void FormatDateTime(wxString& date, wxString& timeText, bool withMilliseconds, bool utc) const;

  int32_t GetTypeCode() const { return typeCode; }
  int64_t GetTime() const { return time; }
  bool HasTime() const { return time != 0; }
  // The time as the data set orders it: unsigned, so that a record without time (0) comes first.
  uint64_t TimeKey() const { return uint64_t(time); }

 private:
  // The time first: a derived record's fields fill the space behind the type code.
  int64_t time;
  int32_t typeCode;
};

// "%Y-%m-%d" and "%H:%M:%S", the time followed by "." and three digits when withMilliseconds is set and the
// millisecond part is above 0; local time unless utc.
void FormatDateTimeFields(int64_t ms, wxString& date, wxString& timeText, bool withMilliseconds, bool utc);

// The same two fields as ASCII in place, for writers that build lines as bytes; both empty for time 0.
struct cDateTimeChars {
  cDateTimeChars(int64_t ms, bool withMilliseconds, bool utc);
  std::string_view Date() const { return {date, dateLength}; }
  std::string_view Time() const { return {time, timeLength}; }

 private:
  char date[32];
  char time[24];
  size_t dateLength = 0;
  size_t timeLength = 0;
};

// While one lives on a thread, the local date and time fields of that thread's lines come from a cache of the
// last local day: for loops over many lines (a load, a save) in which the zone does not change.
class cLocalDayCache;
class cLocalDaysScope {
 public:
  cLocalDaysScope();
  ~cLocalDaysScope();
  cLocalDaysScope(const cLocalDaysScope&) = delete;
  cLocalDaysScope& operator=(const cLocalDaysScope&) = delete;

 private:
  std::unique_ptr<cLocalDayCache> days;
  cLocalDayCache* outer;
};

// The record that travelled as a cDataEntry; none when the entry is no record.
inline const cRecord* AsRecord(const cDataEntry* entry) { return dynamic_cast<const cRecord*>(entry); }
inline cRecord* AsRecord(cDataEntry* entry) { return dynamic_cast<cRecord*>(entry); }
