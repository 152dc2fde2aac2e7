// The memory records of the family: the shared first 26 characters, each model's record and its line for the
// memory list, and the record time of the instrument's clock reading.
#include <iterator>

#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "core/tools/timestamps.h"
#include "data/satmeasure.h"
#include "devices/filedownloadhelper.h"
#include "devices/replyfields.h"
#include "models/ringtov/ringtov.h"

namespace {

// The fields every layout begins with.
struct cRecordField {
  // Positions and lengths count hex characters, two to a byte, from the start of one record's
  // text.
  size_t at;
  size_t length;
};
constexpr cRecordField kMark = {0, 2};
// Read as one number with the highest digit first, whereas DecodeClock assembles the clock reply
// from its lowest byte upwards.
constexpr cRecordField kTime = {2, 8};
constexpr cRecordField kF = {10, 4};
constexpr cRecordField kFmPrime = {14, 4};
constexpr cRecordField kPar = {18, 4};
constexpr cRecordField kTemperature = {22, 4};
// cWoldeTov's description ends with this byte, read signed.
constexpr cRecordField kWoldeLast = {30, 2};

// In hundredths, 84 being 0.84. It serves the models whose records carry no factor of their own.
constexpr int kDefaultEtrFactor = 84;
// One below the largest signed 32-bit number. A later second counts as no time.
constexpr int64_t kLastRecordSecond = 2147483646;
constexpr uint32_t kNoRecordTime = 0xffffffff;

wxString Field(const wxString& text, cRecordField field) { return text.Mid(field.at, field.length); }
int Unsigned(const wxString& text, cRecordField field) { return ParseHexUnsigned(Field(text, field)); }
int Signed(const wxString& text, cRecordField field) { return ParseHexSigned(Field(text, field)); }
int SignedOrNone(const wxString& text, cRecordField field) { return ParseHexSignedOrNone(Field(text, field)); }
// The cast keeps the full 32 bits, so that "ffffffff" compares equal to kNoRecordTime.
uint32_t TimeField(const wxString& text) { return uint32_t(ParseHexUnsigned(Field(text, kTime))); }

wxString Fixed(int value, int decimals) { return FormatFixedPoint(value, decimals, true); }

// Date and time of the record's clock reading as the instrument shows it; "-" for a record without a time.
wxString DateAndTime(const wxString& text) {
  // The reading is formatted directly, without the conversion and limits of RingRecordTime, so the
  // list can show a time for a record whose data time is 0.
  const uint32_t seconds = TimeField(text);
  if (seconds == kNoRecordTime) return "-;-";
  return FormatUtc(int64_t{seconds} * 1000, "%Y-%m-%d") + ";" + FormatUtc(int64_t{seconds} * 1000, "%H:%M:%S");
}

}  // namespace

// Returns milliseconds cut to whole seconds, for example 1700000000123 becomes 1700000000000. The
// result is 0 for a missing reading, a negative time or one past kLastRecordSecond.
int64_t RingRecordTime(uint32_t deviceSeconds) {
  if (deviceSeconds == kNoRecordTime) return 0;
  const int64_t ms = DeviceClockToRecordTime(deviceSeconds);
  if (ms < 0 || ms / 1000 > kLastRecordSecond) return 0;
  return ms / 1000 * 1000;
}

std::unique_ptr<cSatMeasure> cRingTov::MakePulse(int index, const wxString& text, int etrFactor, int foPrime, bool foFm,
                                                 int fo, int fm) const {
  const int64_t time = RingRecordTime(TimeField(text));
  // A mark that the data file cannot carry reads as a blank, as in the pulse results.
  const char mark = FileSafeMark(static_cast<char>(Unsigned(text, kMark)));
  // These two fields may hold the no-value word and then become NO_VALUE. The two after them are
  // read as plain signed numbers.
  const int f = SignedOrNone(text, kF);
  const int fmPrime = SignedOrNone(text, kFmPrime);
  const int par = Signed(text, kPar);
  const int temperature = Signed(text, kTemperature);
  // The shorter constructor is taken only when both values are missing. One present value is
  // enough for the longer one, which then receives the other as NO_VALUE.
  if (fo == NO_VALUE && fm == NO_VALUE)
    return std::make_unique<cSatMeasure>(time, deviceNumber, modelNumber, index, f, fmPrime, par, temperature,
                                         etrFactor, foPrime, foFm, mark, true);
  return std::make_unique<cSatMeasure>(time, deviceNumber, modelNumber, index, f, fmPrime, par, temperature, etrFactor,
                                       foPrime, fo, fm, foFm, mark, true);
}

// The plain record has the default factor and no further reference values. cNembTov builds on it,
// while cOldTarvikTov calls MakePulse itself with what its longer record holds.
std::unique_ptr<cSatMeasure> cRingTov::MakeMemoryRecord(int index, const wxString& text) {
  return MakePulse(index, text, kDefaultEtrFactor, NO_VALUE, false, NO_VALUE, NO_VALUE);
}

// Gives seven columns split by semicolons, beginning with date and time. The temperature and the
// last column have one decimal, so 253 is shown as 25.3.
wxString cRingTov::FormatMemoryRecord(const wxString& text) const {
  return DateAndTime(text) + ";" + Fixed(Signed(text, kF), 0) + ";" + Fixed(Signed(text, kFmPrime), 0) + ";" +
         Fixed(Signed(text, kPar), 0) + ";" + Fixed(Signed(text, kTemperature), 1) + ";" +
         Fixed(Signed(text, kWoldeLast), 1);
}

namespace {

// cNembTov's fields after the shared ones.
constexpr cRecordField kDepth = {26, 4};
constexpr cRecordField kNembBattery = {30, 2};
// The last field ends at character 34, the record length in the model rows of cNembTov.
constexpr cRecordField kPmGain = {32, 2};

}  // namespace

// The three values must stand in the order of extraSatIds, which the constructor fills with depth,
// battery and gain.
std::unique_ptr<cSatMeasure> cNembTov::MakeMemoryRecord(int index, const wxString& text) {
  std::unique_ptr<cSatMeasure> record = cRingTov::MakeMemoryRecord(index, text);
  // "8000" is the sensor's no-value, as for every other word.
  record->AddExtraValues(extraSatIds,
                         {SignedOrNone(text, kDepth), Unsigned(text, kNembBattery), Unsigned(text, kPmGain)});
  return record;
}

// Depth is the first column after the time, though it follows the shared fields in the record. The
// closing 0.84 is fixed text and has to change together with kDefaultEtrFactor.
wxString cNembTov::FormatMemoryRecord(const wxString& text) const {
  return DateAndTime(text) + ";" + Fixed(Signed(text, kDepth), 1) + ";" + Fixed(Signed(text, kF), 0) + ";" +
         Fixed(Signed(text, kFmPrime), 0) + ";" + Fixed(Signed(text, kPar), 0) + ";" +
         Fixed(Signed(text, kTemperature), 1) + ";0.84";
}

namespace {

// cOldTarvikTov's fields after the shared ones.
constexpr cRecordField kTarvikBattery = {30, 2};
constexpr cRecordField kEtrFactor = {34, 2};
constexpr cRecordField kStatus = {36, 2};
constexpr cRecordField kAirTemperature = {42, 4};
constexpr cRecordField kAirHumidity = {46, 4};
// Ends at character 54, the record length in this model's row.
constexpr cRecordField kFoPrime = {50, 4};

// The bit lies just above the five bits of the kind: status 0x23 is kind 3 with this bit set.
constexpr int kFoMeasureBit = 0x20;
constexpr int kNoFoPrime = 0x7fff;

// The curve text of the description by the status byte's kind.
const char* const kCurveTexts[] = {"", "", "", "LC", "LC + Rec", "IC", "IC + Rec"};

}  // namespace

// Returns the whole byte. MarkRecord and the functions below mask out the kind or single bits
// themselves.
int RingRecordStatus(const wxString& text) { return Unsigned(text, kStatus); }

// The result depends on earlier calls as well as on the text, since parser carries two values from
// record to record. Records must therefore be built in ring order.
std::unique_ptr<cSatMeasure> cOldTarvikTov::MakeMemoryRecord(int index, const wxString& text) {
  const int status = Unsigned(text, kStatus);
  const std::vector<int32_t> extras = {HexWordValue(Field(text, kAirHumidity), hexPlain, 1),
                                       HexWordValue(Field(text, kAirTemperature), hexPlain, 1),
                                       Unsigned(text, kTarvikBattery)};
  bool foFm = false;
  int foPrime = NO_VALUE;
  if (HasFeature(fwRecordFoPrime)) {
    foFm = (status & kFoMeasureBit) != 0;
    // A record with the bit set supplies the pair that it and all following records use, until the
    // next such record replaces it.
    if (foFm) {
      parser.value1 = SignedOrNone(text, kF);
      parser.value2 = SignedOrNone(text, kFmPrime);
    }
    foPrime = Unsigned(text, kFoPrime);
    // The word "7fff" stands for a missing value here, not "8000" as in the signed fields.
    if (foPrime == kNoFoPrime) foPrime = NO_VALUE;
  }
  std::unique_ptr<cSatMeasure> record =
      MakePulse(index, text, Unsigned(text, kEtrFactor), foPrime, foFm, parser.value1, parser.value2);
  record->AddExtraValues(extraSatIds, extras);
  return record;
}

wxString cOldTarvikTov::FormatMemoryRecord(const wxString& text) const {
  const int kind = Unsigned(text, kStatus) & 0x1f;
  // Kinds 0 to 6 have an entry, so status 0x83 gives kind 3 and "LC". The mask allows kinds up to
  // 31, and those beyond the table show an empty text.
  const char* curve = kind < int(std::size(kCurveTexts)) ? kCurveTexts[kind] : "";
  return DateAndTime(text) + ";" + Fixed(Signed(text, kF), 0) + ";" + Fixed(Signed(text, kFmPrime), 0) + ";" +
         Fixed(Signed(text, kPar), 0) + ";" + Fixed(Signed(text, kTemperature), 1) + ";" +
         Fixed(Unsigned(text, kEtrFactor), 2) + ";" + curve;
}
