// The binary blocks that become data: the 32-byte records of a memory page (settings changes, measures and
// the curves they open and close) and the 35-byte settings block, whose fields set the device variables.
#include <climits>

#include "core/commands.h"
#include "core/tools/durations.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "data/localtime.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "models/classictov/classictov.h"

namespace {

constexpr int kSettingsMark = 37;  // '%'
// The curve lengths include the record that opens the curve: a light curve is closed by its ninth
// record, the opening one being the first.
constexpr int kLightCurveRecords = 9;
constexpr int kInductionCurveRecords = 14;
// For models other than 23, a value from here upwards stands for no temperature and is turned into
// NO_VALUE.
constexpr int kNoTemperatureFrom = 1001;

// A number in a block: its first byte, its width (1 or 2, big-endian), its sign and the factor it is
// multiplied by.
struct cBlockField {
  int at;
  int width;
  bool isSigned;
  int factor;
};

// The bytes are joined unsigned and only then narrowed to the signed type, which restores the
// sign: 0xFF 0x9C gives 65436 and then -100. The factor comes last, so it applies to the signed
// value. Precondition: the block holds at least at + width bytes.
int ReadField(const std::string& block, const cBlockField& field) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(block[field.at + i]); };
  int value = field.width == 2 ? byte(0) << 8 | byte(1) : byte(0);
  if (field.isSigned) value = field.width == 2 ? static_cast<int16_t>(value) : static_cast<int8_t>(value);
  return value * field.factor;
}

constexpr cBlockField Raw(int at) { return {at, 1, false, 1}; }
constexpr cBlockField Times(int at, int factor) { return {at, 1, false, factor}; }
constexpr cBlockField Signed8(int at) { return {at, 1, true, 1}; }
constexpr cBlockField Signed16(int at) { return {at, 2, true, 1}; }

const cClassicModelSet kNot21 = ~ClassicModels({21});
const cClassicModelSet kNot23 = ~ClassicModels({23});

// One item of the settings text of a settings record: key "=" value, the value a fixed-point number with its
// decimals or, with seconds, a duration shown as minutes and seconds.
struct cSettingsItem {
  const char* key;
  cBlockField field;
  // Used only when seconds is false. SW shows both steps: a raw 8 times its factor 2 is 16, shown
  // with one decimal as 1.6.
  int decimals;
  bool seconds;
  cClassicModelSet models;
};
// The order of the rows is the order of the items in the text. Offsets count from the start of the
// 32-byte record, not of the settings block below, where the same keys lie elsewhere. One byte can
// serve different keys by model: byte 3 is MF on model 21 and MI on the others, byte 20 is DO on
// model 23 and TO on the others.
const cSettingsItem kSettingsItems[] = {
    // clang-format off
  {"MF",  Raw(3),        0, false, ClassicModels({21})},
  {"MI",  Raw(3),        0, false, kNot21},
  {"SI",  Raw(4),        0, false, kAllClassicModels},
  {"SW",  Times(5, 2),   1, false, kAllClassicModels},
  {"AI",  Raw(6),        0, false, kAllClassicModels},
  {"AW",  Times(7, 5),   0, true,  kAllClassicModels},
  {"AF",  Raw(8),        2, false, kAllClassicModels},
  {"G",   Raw(9),        0, false, kNot21},
  {"D",   Raw(10),       0, false, kNot21},
  {"PG",  Raw(29),       0, false, ClassicModels({21})},
  {"MA",  Raw(30),       0, false, ClassicModels({21})},
  {"FOW", Raw(26),       0, false, ClassicModels({21})},
  {"FI",  Raw(24),       0, false, ClassicModels({21, 22, 24})},
  {"EF",  Raw(11),       2, false, kAllClassicModels},
  {"FO",  Signed16(12),  0, false, kAllClassicModels},
  {"AA",  Raw(28),       0, false, ClassicModels({21})},
  {"CW",  Times(14, 10), 0, true,  kAllClassicModels},
  {"CI",  Raw(15),       0, false, kAllClassicModels},
  {"LW",  Times(16, 5),  0, true,  kAllClassicModels},
  {"LI",  Raw(17),       0, false, kAllClassicModels},
  {"ID",  Times(18, 5),  0, true,  kAllClassicModels},
  {"IW",  Times(19, 5),  0, true,  kAllClassicModels},
  {"DO",  Signed8(20),   1, false, ClassicModels({23})},
  {"TO",  Signed8(20),   1, false, kNot23},
  {"DG",  Times(21, 2),  2, false, ClassicModels({23})},
  {"TG",  Times(21, 2),  2, false, kNot23},
  {"LO",  Signed8(22),   0, false, kAllClassicModels},
  {"LG",  Times(23, 2),  2, false, kAllClassicModels},
    // clang-format on
};

// One row of the settings block: the variable it sets and whether the value also goes back to the
// instrument.
enum eBlockCondition { bc_Always, bc_FarRed, bc_WithCycleWidth };
struct cBlockSetting {
  const char* name;
  cBlockField field;
  // Turns the sign round before the variable is set; only DEPTHO uses it, so -12 in the block sets
  // 12.
  bool negated;
  // Handed on as the last argument of SetVariable, and true only for PMG, FRI and FRW.
  bool send;
  cClassicModelSet models;
  // Looks at the state of the device, beyond its model: bc_FarRed rows are skipped while farRed is
  // false, bc_WithCycleWidth rows while cwOmitted is true.
  eBlockCondition condition;
};
// Offsets count from the start of the 35-byte settings block. Two rows may name the same variable
// as long as their model sets do not overlap: MEA comes from byte 23 on models 21 and 35 and from
// byte 0 on the rest, while on model 21 byte 0 is MI. The rows are applied from top to bottom.
const cBlockSetting kBlockSettings[] = {
    // clang-format off
  {"MEA",    Raw(0),        false, false, ~ClassicModels({21, 35}),        bc_Always},
  {"MI",     Raw(0),        false, false, ClassicModels({21}),             bc_Always},
  {"MEA",    Raw(23),       false, false, ClassicModels({21, 35}),         bc_Always},
  {"PMG",    Raw(17),       false, true,  ClassicModels({21}),             bc_Always},
  {"FRI",    Raw(18),       false, true,  kAllClassicModels,               bc_FarRed},
  {"FRW",    Raw(19),       false, true,  kAllClassicModels,               bc_FarRed},
  {"AI",     Raw(2),        false, false, kAllClassicModels,               bc_Always},
  {"AW",     Times(3, 5),   false, false, kAllClassicModels,               bc_Always},
  {"AF",     Raw(4),        false, false, ClassicModels({19, 22, 23, 24}), bc_Always},
  {"SI",     Raw(5),        false, false, kAllClassicModels,               bc_Always},
  {"SW",     Times(6, 2),   false, false, kAllClassicModels,               bc_Always},
  {"LG",     Times(7, 2),   false, false, kAllClassicModels,               bc_Always},
  {"LO",     Signed8(8),    false, false, kAllClassicModels,               bc_Always},
  {"DEPTHG", Times(9, 2),   false, false, ClassicModels({23}),             bc_Always},
  {"TG",     Times(9, 2),   false, false, kNot23,                          bc_Always},
  {"DEPTHO", Signed8(10),   true,  false, ClassicModels({23}),             bc_Always},
  {"TO",     Signed8(10),   false, false, kNot23,                          bc_Always},
  {"G",      Raw(11),       false, false, kAllClassicModels,               bc_Always},
  {"DL",     Raw(12),       false, false, ClassicModels({19, 23}),         bc_Always},
  {"EF",     Raw(13),       false, false, kAllClassicModels,               bc_Always},
  {"CW",     Times(14, 10), false, false, kAllClassicModels,               bc_WithCycleWidth},
  {"FZ",     Signed16(15),  false, false, kAllClassicModels,               bc_Always},
  {"LCW",    Times(24, 5),  false, false, kAllClassicModels,               bc_Always},
  {"ICW",    Times(25, 5),  false, false, kAllClassicModels,               bc_Always},
  {"ICD",    Times(26, 5),  false, false, kAllClassicModels,               bc_Always},
  {"CI",     Raw(27),       false, false, kAllClassicModels,               bc_Always},
  {"LCI",    Raw(28),       false, false, kAllClassicModels,               bc_Always},
  {"AA",     Raw(22),       false, false, ClassicModels({21}),             bc_Always},
  {"TRM",    Raw(29),       false, false, ClassicModels({35}),             bc_Always},
  {"MLC",    Raw(30),       false, false, ClassicModels({35}),             bc_Always},
    // clang-format on
};

// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59. Halves above 9 are not
// rejected here; 0xFF gives 165, which the range checks in RecordTime have to catch.
int Bcd(const std::string& record, size_t at) {
  const int byte = static_cast<unsigned char>(record[at]);
  return (byte >> 4) * 10 + (byte & 0x0f);
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The local time of a record's BCD fields in ms, impossible fields replaced; 0 (no time) for a time that
// does not fit the instrument's 32-bit seconds.
int64_t RecordTime(const std::string& record) {
  int hour = Bcd(record, 3), minute = Bcd(record, 4), second = Bcd(record, 5);
  int day = Bcd(record, 6), month = Bcd(record, 7);
  const int y = Bcd(record, 8);
  // The two-digit year turns at 80: 24 becomes 2024 and 85 becomes 1985. A field of 79 becomes
  // 2079, which the 32-bit limit at the end turns into no time.
  const int year = y < 80 ? 2000 + y : 1900 + y;
  if (hour >= 24) hour = 0;
  if (minute >= 60) minute = 0;
  if (second >= 60) second = 0;
  // The month is put right before the day is checked, because the longest day allowed depends on
  // it.
  if (month < 1 || month > 12) month = 1;
  const bool shortMonth = month == 4 || month == 6 || month == 9 || month == 11;
  // A day its month does not have becomes the first of that month: 31 April turns into 1 April,
  // and 29 February into 1 February outside leap years.
  if (day < 1 || day > 31 || (month == 2 && day > (LeapYear(year) ? 29 : 28)) || (shortMonth && day == 31)) day = 1;
  const int64_t ms = LocalDateTimeToMs(year, month, day, hour, minute, second, 0);
  // 32-bit seconds end in January 2038, so a later date, like one before 1970, comes back as 0.
  return ms / 1000 > INT32_MAX || ms < 0 ? 0 : ms;
}

}  // namespace

// Builds a line such as "SI=8;SW=1.6" from a raw settings record. Rows of other models are left
// out, since their bytes mean something else on this one.
std::string cClassicTov::SettingsText(const std::string& record) const {
  std::string text;
  for (const cSettingsItem& item : kSettingsItems) {
    if (!InClassicModels(item.models, modelNumber)) continue;
    const int value = ReadField(record, item.field);
    const wxString shown = item.seconds ? FormatMinutesSeconds(value) : FormatFixedPoint(value, item.decimals, true);
    // The separator goes in front of an item and not behind it, so the text neither starts nor
    // ends with a semicolon.
    text += (text.empty() ? "" : ";") + std::string(item.key) + "=" + shown.utf8_string();
  }
  return text;
}

// Records have to come in memory order, because the meaning of one depends on those before it:
// pendingSettings, importReference, curveSteps and lastDownloadMs carry over between calls. A
// settings record is only kept; any other kind becomes a measure, with the sync marks it calls for
// around it.
void cClassicTov::ParseMemoryRecord(int recordNumber, const std::string& record) {
  const int etrFactor = VariableValue("EF");
  const unsigned char kind = static_cast<unsigned char>(record[2]);
  if (kind == kSettingsMark) {
    // Held back until the next measure, whose time it borrows. A second settings record before
    // that measure replaces the first, so only the latest settings are shown.
    pendingSettings = record;
    return;
  }
  const int64_t t = RecordTime(record);
  if (!pendingSettings.empty()) {
    // Two milliseconds before the measure leaves room for a curve start mark at t - 1, so the
    // order in time is settings, curve start, measure.
    PostCommand(std::make_unique<cDataDeliveryCommand>(
        std::make_unique<cSync>(t - 2, kSyncComment, wxString::FromUTF8(SettingsText(pendingSettings)), wxString())));
    pendingSettings.clear();
  }
  const int f = ReadField(record, Signed16(9));
  const int fm = ReadField(record, Signed16(11));
  const int par = ReadField(record, Signed16(17));
  // The same two bytes serve two purposes: on model 23 they hold the depth with its sign reversed,
  // on the others the temperature. Model 23 has its temperature in byte 24, in units ten times as
  // large.
  const int field19 = ReadField(record, Signed16(19));
  const int depth = -field19;
  int temperature = modelNumber == 23 ? ReadField(record, Signed8(24)) * 10 : field19;
  if (modelNumber != 23 && temperature >= kNoTemperatureFrom) temperature = NO_VALUE;

  // These four kinds bring their own Fo and Fm. They replace the reference before the measure is
  // built, so such a record refers to itself and the following ones refer to it until the next of
  // these kinds.
  const bool foFm = kind == 'l' || kind == 'i' || kind == 'q' || kind == 'f';
  if (foFm) {
    importReference[0] = f;
    importReference[1] = fm;
  }
  std::unique_ptr<cSatMeasure> measure;
  // Until the download has met a first Fo/Fm record there is no reference, and the measure is
  // built with the constructor that takes none.
  if (importReference[0] == NO_VALUE && importReference[1] == NO_VALUE)
    measure = std::make_unique<cSatMeasure>(t, deviceNumber, modelNumber, recordNumber, f, fm, par, temperature,
                                            etrFactor, NO_VALUE, foFm, char(kind), true);
  else
    measure = std::make_unique<cSatMeasure>(t, deviceNumber, modelNumber, recordNumber, f, fm, par, temperature,
                                            etrFactor, NO_VALUE, importReference[0], importReference[1], foFm,
                                            char(kind), true);
  if (modelNumber == 23) measure->AddExtraValues(extraSatIds, {depth});

  bool opensLight = false;
  bool opensInduction = false;
  auto postMark = [&](int64_t time, int32_t type, const char* description) {
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(time, type, description, wxString())));
  };
  if (kind == 'l') {
    // An older curve is closed while lastDownloadMs still holds the time of the previous measure,
    // so its end mark lands 1 ms after its own last point and not after the record that opens the
    // new curve.
    MarkCurveEnd();
    WriteTraceLine("Start light curve at " + std::to_string(t - 1));
    postMark(t - 1, kSyncLightCurveStart, "Light Curve start");
    opensLight = true;
  } else if (kind == 'i' || kind == 'q') {
    MarkCurveEnd();
    postMark(t - 1, kSyncInductionCurveStart, "Induction Curve start");
    opensInduction = true;
  } else if (kind == 'r' || kind == 'f') {
    // These kinds end a running curve without opening another.
    MarkCurveEnd();
  }
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(measure)));
  // Set after the marks above, which need the previous time, and before the checks below, which
  // need this one.
  lastDownloadMs = t;
  WriteTraceLine("Set last download measure time to " + std::to_string(t));
  // The counter moves only when this record opens a curve or one is already running; otherwise the
  // short circuit leaves it at 0. The opening record makes it 1, eight more make it 9, and the end
  // mark follows at once, 1 ms after this record.
  if ((opensLight || curveSteps[0] > 0) && ++curveSteps[0] == kLightCurveRecords) MarkCurveEnd();
  if ((opensInduction || curveSteps[1] > 0) && ++curveSteps[1] == kInductionCurveRecords) MarkCurveEnd();
}

// Closes whichever curve is open and does nothing when none is, so callers need not check first.
// While lastDownloadMs is 0 there is no measure time to hang a mark on, and it returns early.
void cClassicTov::MarkCurveEnd() {
  if (lastDownloadMs == 0) return;
  if (curveSteps[0] > 0) {
    PostCommand(std::make_unique<cDataDeliveryCommand>(
        std::make_unique<cSync>(lastDownloadMs + 1, kSyncLightCurveEnd, "Light Curve end", wxString())));
    curveSteps[0] = 0;
    WriteTraceLine("Mark light curve end at " + std::to_string(lastDownloadMs));
  }
  if (curveSteps[1] > 0) {
    PostCommand(std::make_unique<cDataDeliveryCommand>(
        std::make_unique<cSync>(lastDownloadMs + 1, kSyncInductionCurveEnd, "Induction Curve end", wxString())));
    curveSteps[1] = 0;
  }
}

// Walks the table and sets one variable for each row that fits the model and the state of the
// device. The highest offset in the table is 30, so the block must have at least 31 bytes.
void cClassicTov::ParseParameterBlock(const std::string& block) {
  for (const cBlockSetting& row : kBlockSettings) {
    if (!InClassicModels(row.models, modelNumber)) continue;
    if ((row.condition == bc_FarRed && !farRed) || (row.condition == bc_WithCycleWidth && cwOmitted)) continue;
    const int value = ReadField(block, row.field);
    SetVariable(row.name, row.negated ? -value : value, true, row.send);
  }
}
