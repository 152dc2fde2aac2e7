// The data-file line of every record class, the shared date and time fields, the binary form of a pulse and
// the reader's step that rebuilds dynamic records from a line.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/tools/bytecodec.h"
#include "core/tools/codepage.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/texttools.h"
#include "core/tools/utf8text.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "data/dynmeasure.h"
#include "data/fieldnumber.h"
#include "data/satmeasure.h"
#include "data/spectrum.h"

namespace {

constexpr int kDepthValueId = vt_Depth;
const int kPulseIds[] = {6, 7, 8, 10, 11, 9, 13, 12};
const int kExtendedIds[] = {23, 24, 25, 16, 18, 17, 19, 21, 20};
const int kUnderwaterExtendedIds[] = {23, 24, 25, 12, 16, 18, 17, 19, 21, 20};
const int kBinaryIds[] = {6, 7, 8, 9, 13, 12};
constexpr size_t kTypicalLineBytes = 192;

// The internal name of a value type as UTF-8, "" for an id outside the catalogue. The names are made once: the
// catalogue never changes one, and a pulse with extra values writes a name per value.
std::string_view NameBytes(int id) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all(static_cast<size_t>(kValueTypeCount));
    for (int type = 0; type < kValueTypeCount; ++type) all[size_t(type)] = ToStrictUtf8(GetValueTypes().GetName(type));
    return all;
  }();
  return id >= 0 && id < kValueTypeCount ? std::string_view(names[size_t(id)]) : std::string_view();
}

// One line's fields as UTF-8 bytes, field by field with ';' between the fields, handed to Sink (its Put of a
// byte and of bytes, and its PutFixedPoint): cLine builds the line, cLineMatch compares it with bytes that are
// there already. Numbers, times and tags go straight into the bytes: a loaded data set is written line by
// line, so a line must cost no text object per field.
template <class Sink>
class cFields {
 public:
  cFields(const cFields&) = delete;
  cFields& operator=(const cFields&) = delete;
  Sink& Add(std::string_view field) {
    Separate();
    Self().Put(field);
    return Self();
  }
  Sink& Add(const char* field) { return Add(std::string_view(field)); }
  Sink& Add(const std::string& field) { return Add(std::string_view(field)); }
  // One field made of several pieces.
  Sink& Add(std::initializer_list<std::string_view> pieces) {
    Separate();
    for (std::string_view piece : pieces) Self().Put(piece);
    return Self();
  }
  Sink& Add(const wxString& field) {
    Separate();
    Self().Put(ToStrictUtf8(field));
    return Self();
  }
  Sink& Number(int32_t value) {
    Separate();
    Self().PutFixedPoint(value, 0);
    return Self();
  }
  // A tag and a whole number in one field.
  Sink& TaggedNumber(std::string_view tag, int32_t value) {
    Separate();
    Self().Put(tag);
    Self().PutFixedPoint(value, 0);
    return Self();
  }
  // DoubleQuotes on the bytes: quotes doubled, each line end (CR LF, CR or LF) one blank. The three are ASCII,
  // so no other character's bytes hold them.
  Sink& Quoted(const wxString& value) {
    Separate();
    Self().Put('"');
    const std::string bytes = ToStrictUtf8(value);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '"') {
        Self().Put("\"\"");
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        Self().Put(' ');
      } else {
        Self().Put(c);
      }
    }
    Self().Put('"');
    return Self();
  }
  // A value in its stored unit, "~" in front of a calculated one: what the value catalogue gives with the
  // stored unit kept.
  Sink& TypedValue(int32_t value, int id, bool calculated = false) {
    Separate();
    if (calculated) Self().Put('~');
    Self().PutFixedPoint(value, Decimals(id));
    return Self();
  }
  // TypedValue for each of count values of one type: the type's decimals asked once.
  Sink& TypedValues(const int32_t* values, int32_t count, int id) {
    const int decimals = Decimals(id);
    for (int32_t i = 0; i < count; ++i) {
      Separate();
      Self().PutFixedPoint(values[i], decimals);
    }
    return Self();
  }
  Sink& Value(const cMeasure& m, int id) { return TypedValue(m.GetValue(id), id, m.IsValueCalculated(id)); }
  Sink& Name(int id) { return Add(NameBytes(id)); }
  // "name:value" in one field.
  Sink& NamedValue(int32_t value, int id) {
    Add(NameBytes(id));
    Self().Put(':');
    Self().PutFixedPoint(value, Decimals(id));
    return Self();
  }
  // The date and time fields of the record, the time with its milliseconds; timePrefix goes before the time.
  Sink& DateTime(const cRecord& record, bool utc, std::string_view timePrefix = {}) {
    const cDateTimeChars chars(record.GetTime(), true, utc);
    Add(chars.Date());
    Add(timePrefix);
    Self().Put(chars.Time());
    return Self();
  }
  // A mark: one character of the code page, timePrefix-like text before it.
  Sink& Mark(char mark, std::string_view prefix = {}) {
    Add(prefix);
    const auto safe = uint8_t(FileSafeMark(mark));
    const wchar_t character = CodePageChar(safe);
    // An ASCII character is its own UTF-8 byte.
    if (character < 0x80)
      Self().Put(char(character));
    else
      Self().Put(ToStrictUtf8(wxString(character)));
    return Self();
  }

 protected:
  // continued: the line has fields already, so the first field here gets a separator.
  // The catalogue is made before its decimals are read.
  explicit cFields(bool continued) : first(!continued) { GetValueTypes(); }
  ~cFields() = default;

 private:
  Sink& Self() { return static_cast<Sink&>(*this); }
  // The catalogue's decimals of id from its table, without a call: asked for nearly every field.
  static int Decimals(int id) { return id >= 0 && id < kValueTypeCount ? cValueTypes::decimals[id] : 0; }
  void Separate() {
    if (!first) Self().Put(';');
    first = false;
  }
  bool first = true;
};

// Builds the line. The bytes gather in a small buffer that goes on the end of out a few times a line.
class cLine : public cFields<cLine> {
 public:
  explicit cLine(std::string& out, bool continued = false) : cFields(continued), out(out) {}
  // The rest of the buffer goes out with the line.
  ~cLine() { Flush(); }

 private:
  friend class cFields<cLine>;
  void Put(char c) {
    if (used == sizeof buffer) Flush();
    buffer[used++] = c;
  }
  void Put(std::string_view text) {
    if (text.empty()) return;
    if (text.size() > sizeof buffer - used) {
      Flush();
      if (text.size() > sizeof buffer) {
        out += text;
        return;
      }
    }
    std::memcpy(buffer + used, text.data(), text.size());
    used += text.size();
  }
  void PutFixedPoint(int32_t value, int decimals) {
    // More decimals than any of the catalogue's go the long way.
    if (decimals < 0 || decimals > kMostFieldDecimals) {
      Flush();
      AppendFixedPointRaw(out, value, decimals, true);
      return;
    }
    if (sizeof buffer - used < kMostFixedPointBytes + 2) Flush();
    used = size_t(PutFixedPointField(buffer + used, value, decimals) - buffer);
  }
  void Flush() {
    out.append(buffer, used);
    used = 0;
  }
  std::string& out;
  char buffer[256];
  size_t used = 0;
};

// Compares the line with bytes: Matched when the line would be exactly them. Nothing is built.
class cLineMatch : public cFields<cLineMatch> {
 public:
  // read: fields of bytes in the writer's form, in line order.
  cLineMatch(std::string_view bytes, std::span<const cWrittenField> read)
      : cFields(false),
        at(bytes.data()),
        end(at + bytes.size()),
        read(read.data()),
        readEnd(read.data() + read.size()) {}
  bool Matched() const { return at != nullptr && at == end; }

 private:
  friend class cFields<cLineMatch>;
  // After the first difference the cursor stands nowhere, and every later comparison fails at once.
  void Differs() { at = end = nullptr; }
  void Put(char c) {
    if (at != end && *at == c)
      ++at;
    else
      Differs();
  }
  void Put(std::string_view text) {
    if (size_t(end - at) >= text.size() && (text.empty() || std::memcmp(at, text.data(), text.size()) == 0))
      at += text.size();
    else
      Differs();
  }
  // A field found in the writer's form is taken when it stands where the value goes; one passed otherwise
  // holds other bytes than the line would, so the match has failed there already. Any other field is read
  // back in PutFixedPointField's one form and compared as a number, rather than the value written and compared
  // byte by byte: "-" for none, "- " before a negative, the whole part without a zero in front of another
  // digit, then for decimals > 0 the point and exactly that many digits.
  [[gnu::always_inline]] void PutFixedPoint(int32_t value, int decimals) {
    if (read != readEnd && read->at == at && read->value == value && read->decimals == decimals) {
      at += read->size;
      ++read;
      return;
    }
    if (at == end) {
      Differs();
      return;
    }
    if (decimals < 0 || decimals > kMostFieldDecimals) {
      Put(FormatFixedPointRaw(value, decimals, true));
      return;
    }
    if (value == NO_VALUE) {
      Put('-');
      return;
    }
    if (value < 0) Put("- ");
    const uint64_t magnitude = value < 0 ? 0u - uint64_t(uint32_t(value)) : uint64_t(value);
    if (at == nullptr || !ReadsAs(magnitude & 0xFFFFFFFFu, decimals)) Differs();
  }
  // The cursor is kept apart from the members: the bytes read could alias them.
  [[gnu::always_inline]] bool ReadsAs(uint64_t magnitude, int decimals) {
    const char* p = at;
    const char* const stop = end;
    auto digit = [&p, stop] {
      return p == stop ? 10u : unsigned(uint8_t(*p)) - unsigned('0');
    };
    unsigned d = digit();
    if (d > 9) return false;
    uint64_t read = d;
    ++p;
    // A zero stands alone before the point.
    if (d != 0)
      for (int digits = 1; (d = digit()) <= 9; ++p, ++digits) {
        if (digits == 10) return false;
        read = read * 10 + d;
      }
    if (decimals > 0) {
      if (p == stop || *p != '.') return false;
      ++p;
      for (int i = 0; i < decimals; ++i, ++p) {
        if ((d = digit()) > 9 || read > UINT32_MAX) return false;
        read = read * 10 + d;
      }
    }
    at = p;
    return read == magnitude;
  }
  const char* at;
  const char* end;
  const cWrittenField* read;
  const cWrittenField* readEnd;
};

// The line's bytes as text; they are UTF-8 that cLine built.
wxString LineText(const std::string& bytes) { return wxString::FromUTF8Unchecked(bytes.data(), bytes.size()); }

// Date, time, tag, measure number and device number: the head of every measure line.
void MeasureHead(cLine& line, const cMeasure& m, bool utc, std::string_view tag) {
  line.DateTime(m, utc).Add(tag).Number(m.GetMeasureNumber()).Number(m.GetDeviceNumber());
}

// A pulse's fields from the mark on: its line after the head and before the trace.
// Every id written is in the pulse's layout, so the values are read by position without a search.
template <class Line>
void AddPulseFieldsFromMark(Line& line, const cSatMeasure& pulse) {
  const int32_t* values = pulse.PulseValues();
  const cValueLayout& layout = pulse.Layout();
  auto value = [&](int id) {
    return values[layout.positions[size_t(id)]];
  };
  line.Mark(pulse.GetMark());
  for (int id : kPulseIds) line.TypedValue(value(id), id, pulse.PulseValueCalculated(id));
  if (pulse.IsExtended())
    for (int id : kExtendedIds) line.TypedValue(value(id), id, pulse.PulseValueCalculated(id));
  if (pulse.HasExtraValues()) {
    line.TaggedNumber(kExtraValuesTag, int32_t(pulse.GetExtraIds().size()));
    for (int32_t id : pulse.GetExtraIds()) line.NamedValue(pulse.PulseValue(id), id);
  }
}

void AddTrace(cLine& line, const cSatMeasure& pulse) {
  const cMultiOnlineMeasure* trace = pulse.GetSatGraph();
  if (!trace) return;
  line.Add("SG").Number(trace->GetInterval());
  line.TypedValues(trace->GetValues(), trace->GetValueCount(), trace->GetValueTypeId());
}

// "%g" with '.' whatever the locale.
std::string FormatG(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, size_t(result.ptr - buffer));
}

void AppendBytes(std::string& out, int32_t value, int n) { out += IntToBytesRaw(value, n); }

// The sync's line up to its text: date, time, tag, the quoted description and, when there is one or the
// sync is a spectrum, the quoted text.
void SyncHead(cLine& line, const cSync& sync, bool utc) {
  line.DateTime(sync, utc).Add(SyncTypeTagBytes(sync.GetTypeCode())).Quoted(sync.GetDescription());
  if (!sync.GetText().empty() || sync.IsSpectrum()) line.Quoted(sync.GetText());
}

}  // namespace

std::string cRecord::ToFileBytes(bool utc) const {
  std::string bytes;
  bytes.reserve(kTypicalLineBytes);
  AppendFileBytes(bytes, utc);
  return bytes;
}

void cRecord::AppendFileBytes(std::string& out, bool utc) const { out += ToStrictUtf8(ToFileLine(utc)); }

wxString cSync::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cSpectrum::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cSatMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cNembSatMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cDynMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cLightMeterMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cOnlineMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cMultiOnlineMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }
wxString cUniversalOnlineMeasure::ToFileLine(bool utc) const { return LineText(ToFileBytes(utc)); }

namespace {

// "%Y-%m-%d" of tm at out; the end of it.
char* PutDate(char* out, const std::tm& tm) {
  char* d = PutZeroPadded(out, tm.tm_year + 1900, 4);
  *d++ = '-';
  d = PutZeroPadded(d, tm.tm_mon + 1, 2);
  *d++ = '-';
  return PutZeroPadded(d, tm.tm_mday, 2);
}

// The cache of the innermost cLocalDaysScope of the thread.
thread_local cLocalDayCache* scopedDays = nullptr;

}  // namespace

// The broken-down local time of consecutive lines: the zone's offset is taken as fixed over a local day when it
// is the same at the day's first and last second (a day with a change keeps asking the zone). The date field of
// a steady day is kept as written, so that its lines write only their clocks.
class cLocalDayCache {
 public:
  std::tm Local(std::time_t t) {
    if (InSteadyDay(t)) {
      std::tm tm = day;
      const auto seconds = int(t - dayStart);
      tm.tm_hour = seconds / 3600;
      tm.tm_min = seconds / 60 % 60;
      tm.tm_sec = seconds % 60;
      return tm;
    }
    std::tm tm{};
    localtime_r(&t, &tm);
    dayStart = t - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    std::tm first{}, last{};
    const std::time_t lastSecond = dayStart + kDaySeconds - 1;
    steady = localtime_r(&dayStart, &first) && localtime_r(&lastSecond, &last) && first.tm_gmtoff == tm.tm_gmtoff &&
             last.tm_gmtoff == tm.tm_gmtoff && first.tm_isdst == tm.tm_isdst && last.tm_isdst == tm.tm_isdst &&
             first.tm_hour == 0 && first.tm_min == 0 && first.tm_sec == 0 && first.tm_mday == tm.tm_mday;
    day = tm;
    dateLength = size_t(PutDate(date, tm) - date);
    return tm;
  }
  // The seconds of t since the start of its local day, with the day's date field, when t lies in the steady
  // day of the last Local; false otherwise.
  bool SteadyClock(std::time_t t, int& seconds, std::string_view& dateField) const {
    if (!InSteadyDay(t)) return false;
    seconds = int(t - dayStart);
    dateField = std::string_view(date, dateLength);
    return true;
  }

 private:
  static constexpr std::time_t kDaySeconds = 86400;
  bool InSteadyDay(std::time_t t) const { return steady && t >= dayStart && t < dayStart + kDaySeconds; }
  bool steady = false;
  std::time_t dayStart = 0;
  std::tm day{};
  char date[32] = {};
  size_t dateLength = 0;
};

cLocalDaysScope::cLocalDaysScope() : days(std::make_unique<cLocalDayCache>()), outer(scopedDays) {
  scopedDays = days.get();
}

cLocalDaysScope::~cLocalDaysScope() { scopedDays = outer; }

cDateTimeChars::cDateTimeChars(int64_t ms, bool withMilliseconds, bool utc) {
  if (ms == 0) return;
  int64_t seconds = ms / 1000;
  int64_t rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  const std::time_t t = std::time_t(seconds);
  int hour = 0, minute = 0, second = 0;
  int daySeconds = 0;
  std::string_view dayDate;
  if (!utc && scopedDays && scopedDays->SteadyClock(t, daySeconds, dayDate)) {
    std::memcpy(date, dayDate.data(), dayDate.size());
    dateLength = dayDate.size();
    hour = daySeconds / 3600;
    minute = daySeconds / 60 % 60;
    second = daySeconds % 60;
  } else {
    // A time the zone functions cannot break down keeps the zeroed fields, as it always did.
    std::tm tm{};
    if (utc) {
      gmtime_r(&t, &tm);
    } else if (scopedDays) {
      tm = scopedDays->Local(t);
    } else {
      localtime_r(&t, &tm);
    }
    dateLength = size_t(PutDate(date, tm) - date);
    hour = tm.tm_hour;
    minute = tm.tm_min;
    second = tm.tm_sec;
  }
  char* c = PutZeroPadded(time, hour, 2);
  *c++ = ':';
  c = PutZeroPadded(c, minute, 2);
  *c++ = ':';
  c = PutZeroPadded(c, second, 2);
  if (withMilliseconds && rest > 0) {
    *c++ = '.';
    c = PutZeroPadded(c, int(rest), 3);
  }
  timeLength = size_t(c - time);
}

void FormatDateTimeFields(int64_t ms, wxString& date, wxString& timeText, bool withMilliseconds, bool utc) {
  const cDateTimeChars chars(ms, withMilliseconds, utc);
  date = wxString::FromAscii(chars.Date().data(), chars.Date().size());
  timeText = wxString::FromAscii(chars.Time().data(), chars.Time().size());
}

void cRecord::FormatDateTime(wxString& date, wxString& timeText, bool withMilliseconds, bool utc) const {
  FormatDateTimeFields(time, date, timeText, withMilliseconds, utc);
}

void cSync::AppendFileBytes(std::string& out, bool utc) const {
  if (GetTypeCode() == kSyncDeviceLine) return;
  cLine line(out);
  SyncHead(line, *this, utc);
}

void cSpectrum::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  SyncHead(line, *this, utc);
  line.Add("A").Add(unitFlag == 1 ? "%" : "nm");
  line.Add({"Avg=", FormatFixedPointRaw(averaging, 0, true)});
  line.Add({"Int=", FormatFixedPointRaw(integrationTime, 0, true)});
  line.Add({"IntC=", FormatFixedPointRaw(calibrationIntegrationTime, 0, true)});
  line.Add({"Offs=", FormatFixedPointRaw(offset, 0, true)});
  for (size_t i = 0; i < coefficients.size(); ++i) line.Add({"C", std::to_string(i), "=", FormatG(coefficients[i])});
  for (int32_t sample : samples) line.Number(sample);
}

char FileSafeMark(char mark) {
  const auto byte = uint8_t(mark);
  const bool printable = (byte >= 0x20 && byte < 0x7f) || byte >= 0xa0;
  return printable && mark != ';' && mark != '"' ? mark : ' ';
}

void cSatMeasure::AppendFileBytes(std::string& out, bool utc) const {
  AppendFileBytesBeforeTrace(out, utc);
  cLine line(out, true);
  AddTrace(line, *this);
}

void cSatMeasure::AppendFileBytesBeforeTrace(std::string& out, bool utc) const {
  cLine line(out);
  MeasureHead(line, *this, utc, TypeTagBytes());
  AddPulseFieldsFromMark(line, *this);
}

bool cSatMeasure::WritesFromMark(std::string_view bytes, std::span<const cWrittenField> read) const {
  cLineMatch line(bytes, read);
  AddPulseFieldsFromMark(line, *this);
  return line.Matched();
}

std::string cSatMeasure::ToBinaryRecord() const {
  std::string body;
  AppendBytes(body, (extended ? 2 : 0) | (trace ? 4 : 0), 1);
  AppendBytes(body, GetMeasureNumber(), 4);
  AppendBytes(body, GetDeviceNumber(), 2);
  AppendBytes(body, uint8_t(mark), 1);
  for (int id : kBinaryIds) AppendBytes(body, GetValue(id), 4);
  if (extended) {
    AppendBytes(body, GetValue(vt_Fo), 4);
    AppendBytes(body, GetValue(vt_Fm), 4);
  }
  if (trace) {
    AppendBytes(body, trace->GetValueCount(), 2);
    AppendBytes(body, trace->GetInterval(), 4);
    for (int32_t i = 0; i < trace->GetValueCount(); ++i) AppendBytes(body, trace->GetValues()[i], 4);
  }
  AppendBytes(body, int32_t(uint64_t(GetTime()) >> 32), 4);
  AppendBytes(body, int32_t(uint32_t(GetTime())), 4);
  std::string record;
  AppendBytes(record, 0, 1);
  AppendBytes(record, GetModelNumber(), 1);
  AppendBytes(record, int32_t(body.size()), 2);
  return record + body;
}

void cNembSatMeasure::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  line.DateTime(*this, utc, " ").Add(GetTypeTag()).Number(GetMeasureNumber()).Number(GetDeviceNumber());
  line.Mark(mark, " ").Value(*this, kDepthValueId);
  for (int id : kPulseIds) line.Value(*this, id);
  if (IsExtended())
    for (int id : kUnderwaterExtendedIds) line.Value(*this, id);
  AddTrace(line, *this);
}

void cDynMeasure::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  MeasureHead(line, *this, utc, ToStrictUtf8(GetTypeTag()));
  const int32_t* ids = GetValueTypeIds();
  for (int32_t p = 0; p < FixedCount(); ++p) line.TypedValue(values[size_t(p)], ids[p]);
  line.Add("SP");
  for (int32_t p = FixedCount(); p < GetValueCount(); ++p) line.Name(ids[p]).TypedValue(values[size_t(p)], ids[p]);
}

void cLightMeterMeasure::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  MeasureHead(line, *this, utc, "LM");
  const int32_t* ids = GetValueTypeIds();
  for (int32_t p = 0; p < GetValueCount(); ++p) line.Name(ids[p]).TypedValue(values[size_t(p)], ids[p]);
}

void cOnlineMeasure::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  MeasureHead(line, *this, utc, "O");
  line.Value(*this, 2).Value(*this, 3);
  if (GetValueCount() == 3) line.Value(*this, 1);
}

void cMultiOnlineMeasure::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  MeasureHead(line, *this, utc, "MO");
  line.Number(intervalMs).Add(GetValueTypes().GetLabel(valueTypeId));
  line.TypedValues(GetValues(), GetValueCount(), valueTypeId);
}

void cUniversalOnlineMeasure::AppendFileBytes(std::string& out, bool utc) const {
  cLine line(out);
  MeasureHead(line, *this, utc, "UO");
  for (size_t p = 0; p < ids.size(); ++p) line.Name(ids[p]).TypedValue(values[p], ids[p]);
}

namespace {

using cDynFactory = std::unique_ptr<cDynMeasure> (*)(int64_t, int32_t, int32_t, int32_t, const std::vector<int32_t>&,
                                                     const std::vector<int32_t>&, int, bool);

template <class T>
std::unique_ptr<cDynMeasure> Make(int64_t time, int32_t model, int32_t device, int32_t number,
                                  const std::vector<int32_t>& ids, const std::vector<int32_t>& values, int kind,
                                  bool slow) {
  return std::make_unique<T>(time, model, device, number, ids, values, kind, slow);
}

struct cDynTagRow {
  const char* tag;
  cDynFactory make;
  int kind;
  bool slow;
  int32_t modelNumber;  // -1: the model number that the file's device line gives
};

// The tags are compared whole, in this order.
const cDynTagRow kDynTags[] = {
    // clang-format off
    {"DO",  Make<cDynTovOnlineMeasure>,   kDynKindTovOnline,      false, -1},
    {"PEX", Make<cPex500Measure>,         kDynKindPex500,         true,  13},
    {"LM5", Make<cPex500MeasureOld>,      kDynKindPex500Old,      true,  13},
    {"PH",  Make<cPex485pHMeasure>,       kDynKindPex485pH,       true,  12},
    {"PHO", Make<cPex485pHOnlineMeasure>, kDynKindPex485pHOnline, false, 12},
    {"AA",  Make<cAlgaeAnalysisMeasure>,  kDynKindAlgaeAnalysis,  true,  37},
    {"P",   Make<cPorometerMeasure>,      kDynKindPorometer,      true,  -1},
    {"US",  Make<cUserDeviceMeasure>,     kDynKindUserDevice,     true,  32},
    // clang-format on
};

wxString Trimmed(const wxString& text) { return wxString(text).Trim(true).Trim(false); }

}  // namespace

std::unique_ptr<cDynMeasure> CreateDynMeasureFromFields(int64_t time, const wxString& tag, int32_t measureNumber,
                                                        int32_t deviceNumber, int32_t modelNumber,
                                                        const wxArrayString& fields) {
  const cDynTagRow* row = nullptr;
  for (const cDynTagRow& candidate : kDynTags)
    if (tag == candidate.tag) {
      row = &candidate;
      break;
    }
  if (!row) return nullptr;

  std::vector<int32_t> values, ids;
  size_t i = 0;
  for (; i < fields.size(); ++i) {
    const wxString field = Trimmed(fields[i]);
    if (field == "SP") {
      ++i;
      break;
    }
    values.push_back(ParseIntOrNone(field, true));
  }
  // A name without its value field at the end is dropped with its pair.
  for (; i + 1 < fields.size(); i += 2) {
    const int id = GetValueTypes().FindValueTypeByName(Trimmed(fields[i]));
    if (id == kNoValueType) continue;
    ids.push_back(id);
    values.push_back(ParseFixedPoint(Trimmed(fields[i + 1]), GetValueTypes().GetDecimals(id)));
  }
  const int32_t model = row->modelNumber < 0 ? modelNumber : row->modelNumber;
  return row->make(time, model, deviceNumber, measureNumber, ids, values, row->kind, row->slow);
}
