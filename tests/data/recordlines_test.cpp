/*
 * Pins down, byte by byte, what records write to a data file, and checks how dynamic records are
 * built back from text fields. Records are made in memory and their output is compared with
 * literals, with the C library's own formatting or with the record's own matcher. Most tests use
 * the instant kT under a process zone of UTC, which the fixture sets before each test. Zone and
 * locale belong to the whole process, so a test that changes them has to keep the change to its
 * own scope.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/tools/hexformat.h"
#include "core/tools/novalue.h"
#include "core/tools/texttools.h"
#include "core/tools/utf8text.h"
#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/spectrum.h"
#include "data/sync.h"
#include "tests/data/testzone.h"

namespace recordlines_test {

// Ends in 000, so lines made from it show no milliseconds; the cases add 250 or 5 to get them.
constexpr int64_t kT = 1614861005000;  // 2021-03-04 12:30:05 UTC

class RecordLines : public testing::Test {
 protected:
  void SetUp() override {
    // The C library may keep using the old zone until tzset reads TZ again, so both calls are
    // needed, in this order.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// The caller owns the result. Stored numbers are scaled: 235 is 23.5 degrees and 84 is a factor of
// 0.84. The yield is (1000 - 500) / 1000 = 0.500, and the rate 0.500 * 250 * 0.84 * 0.5 = 52.5,
// the two derived fields in the expected lines.
cSatMeasure* ShortPulse(int64_t t) {
  return new cSatMeasure(t, 1, 26, 17, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true);
}

// Holds a function instead of a record, so each record is made only when its case runs, and the
// loop takes ownership of it.
struct LineCase {
  const char* name;
  std::function<cRecord*()> make;
  const char* line;
};

TEST_F(RecordLines, EveryLineForm) {
  // Chosen for the forms a coefficient can take: the line keeps six significant digits, so
  // 123456789 becomes 1.23457e+08, and zero is a bare 0. The spectrum case captures this array by
  // reference, so it must outlive the loop.
  const std::array<double, 6> coefficients{1.5, 1e-05, -2.25, 0, 123456789, 0.1};
  const LineCase cases[] = {
      {"example pulse, 250 ms", [] { return ShortPulse(kT + 250); },
       "2021-03-04;12:30:05.250;F;17;1; ;500;1000;250;0.500;52.5;23.5;0.84;-"},
      {"whole second", [] { return ShortPulse(kT); },
       "2021-03-04;12:30:05;F;17;1; ;500;1000;250;0.500;52.5;23.5;0.84;-"},
      {"5 ms", [] { return ShortPulse(kT + 5); },
       "2021-03-04;12:30:05.005;F;17;1; ;500;1000;250;0.500;52.5;23.5;0.84;-"},
      {"not regular", [] { return new cSatMeasure(kT, 1, 26, 2, 500, 1000, 250, 235, 84, 300, false, 'x', false); },
       "2021-03-04;12:30:05;*;2;1;x;500;1000;250;0.500;52.5;23.5;0.84;300"},
      {"Fo/Fm, negative temperature",
       [] { return new cSatMeasure(kT, 3, 26, 2, 500, 1000, 0, -55, 84, NO_VALUE, true, ' ', true); },
       "2021-03-04;12:30:05;FO;2;3; ;500;1000;0;0.500;0.0;- 5.5;0.84;-"},
      {"underwater Fo/Fm",
       [] { return new cNembSatMeasure(kT, 1, 6, 4, 500, 1000, 250, 235, 84, NO_VALUE, 125, true, ' '); },
       "2021-03-04; 12:30:05;AFO;4;1;  ;12.5;500;1000;250;0.500;52.5;23.5;0.84;-"},
      {"extended with estimated Fo'",
       [] { return new cSatMeasure(kT, 1, 26, 5, 500, 1000, 250, 235, 84, NO_VALUE, 300, 1200, false, ' ', true); },
       "2021-03-04;12:30:05;F;5;1; ;500;1000;250;0.500;52.5;23.5;0.84;~286;300;1200;0.750;0.700;0.400;0.207;0.200;"
       "0.083;0.417"},
      {"extra values",
       [] {
         auto* p = ShortPulse(kT);
         // The first list holds ids, the second their values in tenths: 123 gives 12.3 and -7
         // gives "- 0.7", with a blank after the minus. The number of pairs comes first, as
         // Spec:2.
         p->AddExtraValues({45, 46}, {123, -7});
         return p;
       },
       "2021-03-04;12:30:05;F;17;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;Spec:2;uPar1:12.3;uTemp:- 0.7"},
      {"pulse trace",
       [] {
         auto* p = ShortPulse(kT);
         // The pulse takes over the trace. Its interval of 20 and its samples follow the pulse's
         // own fields on the same line, after SG.
         p->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(kT, 1, 26, 17, 20, 1, std::vector<int32_t>{400, 900}));
         return p;
       },
       "2021-03-04;12:30:05;F;17;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;SG;20;400;900"},
      {"sync without text", [] { return new cSync(kT, 2, "Light Curve start", ""); },
       "2021-03-04;12:30:05;SLCS;\"Light Curve start\""},
      {"comment with quote and text", [] { return new cSync(kT, 11, "say \"hi\";", "t"); },
       "2021-03-04;12:30:05;CO;\"say \"\"hi\"\";\";\"t\""},
      {"comment beyond ASCII",
       [] {
         // FromUTF8 is needed because a wxString made from a plain literal is converted through
         // the current locale, which would spoil these characters.
         return new cSync(kT, 11, wxString::FromUTF8("5 \xc2\xb5mol \xe2\x82\xac"), wxString::FromUTF8("\xc3\xbc"));
       },
       "2021-03-04;12:30:05;CO;\"5 \xc2\xb5mol \xe2\x82\xac\";\"\xc3\xbc\""},
      {"code-page mark",
       [] { return new cSatMeasure(kT, 1, 26, 2, 500, 1000, 250, 235, 84, 300, false, '\xb5', true); },
       "2021-03-04;12:30:05;F;2;1;\xc2\xb5;500;1000;250;0.500;52.5;23.5;0.84;300"},
      {"device line writes none", [] { return new cSync(0, 12, "Device Nr: #1", "c"); }, ""},
      {"record without time", [] { return new cSync(0, 10, "x", ""); }, ";;C;\"x\""},
      {"spectrum",
       [&] {
         // The missing sample in the middle keeps its place as "-", so later samples don't move
         // up.
         return new cSpectrum(kT, "PAR: 5", "", {10, NO_VALUE, -3}, coefficients, 100, 200, 3, 1, 7);
       },
       "2021-03-04;12:30:05;SPEC;\"PAR: 5\";\"\";A;%;Avg=3;Int=100;IntC=200;Offs=7;C0=1.5;C1=1e-05;C2=-2.25;C3=0;"
       "C4=1.23457e+08;C5=0.1;10;-;- 3"},
      {"online with Ft", [] { return new cOnlineMeasure(kT, 2, 26, 9, 120, 215, 333); },
       "2021-03-04;12:30:05;O;9;2;120;21.5;333"},
      {"online without Ft", [] { return new cOnlineMeasure(kT, 2, 26, 9, 120, 215); },
       "2021-03-04;12:30:05;O;9;2;120;21.5"},
      {"sample series",
       [] {
         // The two nines differ: the first is the measure number, the second the value id, which
         // gives the name Temp and the one decimal of the samples.
         return new cMultiOnlineMeasure(kT, 2, 26, 9, 50, 9, {235, -10});
       },
       "2021-03-04;12:30:05;MO;9;2;50;Temp;23.5;- 1.0"},
      {"universal",
       [] {
         return new cUniversalOnlineMeasure(kT, 2, 26, 9, {8, 78}, {300, NO_VALUE});
       },
       "2021-03-04;12:30:05;UO;9;2;PAR;300;pH;-"},
      {"light meter",
       [] {
         // The constructor takes no model number here, and the line turns its two numbers round:
         // 4, 3 are written as 3;4.
         return new cLightMeterMeasure(kT, 4, 3, {45, 46}, {1000, 215});
       },
       "2021-03-04;12:30:05;LM;3;4;uPar1;100.0;uTemp;21.5"},
      {"dynamic",
       [] {
         // One list holds the fixed values first and the dynamic ones after them. 120 and 215 are
         // fixed, SP marks the change, and 700 belongs to id 78, so it is written as pH;7.00.
         return new cDynTovOnlineMeasure(kT, 26, 1, 8, {78}, {120, 215, 700}, kDynKindTovOnline, false);
       },
       "2021-03-04;12:30:05;DO;8;1;120;21.5;SP;pH;7.00"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<cRecord> record(c.make());
    EXPECT_EQ(record->ToFileLine(true).utf8_string(), c.line);
  }
}

// The writer's date and time fields are printf's "%04d-%02d-%02d" and "%02d:%02d:%02d" with ".%03d" for the
// milliseconds: the files written before must stay byte for byte what they were.
TEST_F(RecordLines, DateAndTimeFields) {
  // Time 0 means no time, so the first instant that can be written is 1 ms later. Before 1970 the
  // seconds must round down: -1 ms is second -1 plus 999 ms, hence 23:59:59.999. Whole seconds
  // leave out the fraction even when milliseconds are asked for.
  const struct {
    const char* name;
    int64_t ms;
    bool withMilliseconds;
    const char* date;
    const char* time;
  } rows[] = {
      {"no time", 0, true, "", ""},
      {"first millisecond", 1, true, "1970-01-01", "00:00:00.001"},
      {"milliseconds left out", 1, false, "1970-01-01", "00:00:00"},
      {"one millisecond before 1970", -1, true, "1969-12-31", "23:59:59.999"},
      {"leap day", 1709251199000 + 10, true, "2024-02-29", "23:59:59.010"},
      {"after 2038", 2147483648000, true, "2038-01-19", "03:14:08"},
      {"three-digit year padded", -30610224001000, true, "0999-12-31", "23:59:59"},
      {"first year", -62135596800000 + 500, true, "0001-01-01", "00:00:00.500"},
      {"year 0", -62167219200000, true, "0000-01-01", "00:00:00"},
      {"a year before 0: the minus counts in the width", -62198755200000, true, "-001-01-01", "00:00:00"},
      {"last four-digit year", 253402300799999, true, "9999-12-31", "23:59:59.999"},
      {"five-digit year", 253402300800000, true, "10000-01-01", "00:00:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    wxString date, time;
    FormatDateTimeFields(row.ms, date, time, row.withMilliseconds, true);
    EXPECT_EQ(date.utf8_string(), row.date);
    EXPECT_EQ(time.utf8_string(), row.time);
    // The same row goes through the second formatter, since both have to give identical fields.
    const cDateTimeChars chars(row.ms, row.withMilliseconds, true);
    EXPECT_EQ(chars.Date(), row.date);
    EXPECT_EQ(chars.Time(), row.time);
  }
}

// Quoted texts: quotes doubled and every line end one blank, as the text function does it, for mixtures of line
// ends, quotes and characters of several bytes.
TEST_F(RecordLines, QuotedTextsAsTheTextFunctionQuotesThem) {
  const char* const texts[] = {"",           "\"",         "\"\"",          "a\r\nb",     "a\rb\nc",  "\r\r\n\n\r",
                               "\n\r\n\"x\"", "end\r",      "\xc3\xbc\"\r\n\xe2\x82\xac", "\r\n\r\n", "x\"\"\"y"};
  for (const char* text : texts) {
    // The added "!" keeps the comment from ever being empty. With an empty one the line would have
    // no third quoted field, as in the case "sync without text", and the expected text below would
    // not fit the first row.
    const wxString description = wxString::FromUTF8(text), comment = wxString::FromUTF8(std::string(text) + "!");
    const cSync sync(kT, 11, description, comment);
    // The expected text is built with DoubleQuotes, so this checks that the two ways of quoting
    // agree; the literal with "hi" in EveryLineForm fixes the result itself.
    const std::string expected = "2021-03-04;12:30:05;CO;\"" + ToStrictUtf8(DoubleQuotes(description)) + "\";\"" +
                                 ToStrictUtf8(DoubleQuotes(comment)) + "\"";
    EXPECT_EQ(sync.ToFileBytes(true), expected) << "\"" << text << "\"";
  }
}

// The local fields as the zone functions give them, whatever the writer keeps of the last day it wrote.
std::string ZoneFields(int64_t ms) {
  // Division cuts towards zero, which is right for the instants used here, all after 1970.
  const std::time_t t = std::time_t(ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// Leaves out the milliseconds and asks for local time, so the text has the same form as that of
// ZoneFields.
std::string WrittenFields(int64_t ms) {
  const cDateTimeChars chars(ms, false, false);
  return std::string(chars.Date()) + " " + std::string(chars.Time());
}

TEST_F(RecordLines, LocalFieldsAcrossChangesAndZones) {
  const struct {
    const char* zone;
    int64_t change;  // a change of the zone's offset, ms
  } rows[] = {
      {"Europe/Berlin", 1616893200000},        // 2021-03-28 01:00 UTC, an hour forward
      {"Europe/Berlin", 1635642000000},        // 2021-10-31 01:00 UTC, an hour back
      {"America/New_York", 1636264800000},     // 2021-11-07 06:00 UTC
      {"Australia/Lord_Howe", 1617462000000},  // 2021-04-03 15:00 UTC, half an hour back
      {"Asia/Kolkata", 1614859200000},         // no change; an offset of hours and a half
      {"UTC", 1614859200000},
  };
  for (const auto& row : rows) {
    datatest::cZone zone(row.zone);
    // Declared after the zone, so the scope begins once the new zone is set and ends before the
    // zone object does.
    const cLocalDaysScope days;
    // Every 7 minutes from two days before to two days after, then every second of the hour around it.
    for (int64_t ms = row.change - 2 * 86400000; ms <= row.change + 2 * 86400000; ms += 7 * 60000)
      ASSERT_EQ(WrittenFields(ms), ZoneFields(ms)) << row.zone << " at " << ms;
    // Covers half an hour on each side of the change. When Berlin goes back, 00:30 and 01:30 UTC
    // are both written as 02:30:00, so an offset kept for the whole day would fail on one side.
    for (int64_t ms = row.change - 1800000; ms <= row.change + 1800000; ms += 1000)
      ASSERT_EQ(WrittenFields(ms), ZoneFields(ms)) << row.zone << " at " << ms;
  }
  // Outside a scope the zone may change between two lines: the same instant in one zone after another.
  for (const char* name : {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "Europe/Berlin"}) {
    // kT is 13:30:05 in Berlin, 07:30:05 in New York and 18:00:05 in Kolkata. An offset left from
    // the zone before would show at once, also on the return to Berlin.
    datatest::cZone zone(name);
    EXPECT_EQ(WrittenFields(kT), ZoneFields(kT)) << name;
    {
      const cLocalDaysScope days;
      EXPECT_EQ(WrittenFields(kT), ZoneFields(kT)) << name << " in a scope";
    }
  }
}

TEST_F(RecordLines, NumbersKeepTheirPointUnderAGermanLocale) {
  // This locale has a decimal comma, so a plain printf would write 0,5. The locale must be
  // installed, or the test stops here.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all is not installed";
  cSpectrum spectrum(kT, "", "", {}, {0.5, 2.75, 1e-7, 0, 0, 0}, 1, 1, 1, 0, 0);
  const wxString line = spectrum.ToFileLine(true);
  // Set back before the check, so that a failure doesn't leave the comma to the tests that follow.
  std::setlocale(LC_ALL, "C");
  EXPECT_NE(line.find("C0=0.5;C1=2.75;C2=1e-07"), wxString::npos) << line;
}

TEST_F(RecordLines, BinaryFormOfAShortPulse) {
  std::unique_ptr<cSatMeasure> pulse(ShortPulse(kT + 250));
  // Numbers are written with the high byte first. 001a is model 26 and 0028 the 40 bytes that
  // follow: 1 + 4 + 2 + 1, six values of 4, and 8 for the time. 00000011 is measure 17, 20 the
  // blank mark, 80000000 the missing Fo', and the last eight bytes are kT + 250.
  EXPECT_EQ(BytesToHexRaw(pulse->ToBinaryRecord()),
            "001a0028"
            "00"
            "00000011"
            "0001"
            "20"
            "000001f4"
            "000003e8"
            "000000fa"
            "000000eb"
            "00000054"
            "80000000"
            "00000177fd3771c2");
  // A sync record has no binary form and gives an empty string.
  cSync sync(kT, 0, "", "");
  EXPECT_EQ(sync.ToBinaryRecord(), "");
}

// A pulse matches the bytes it writes from its mark on and no bytes one edit away from them: each byte left
// out, replaced by and preceded by each of the bytes that numbers and fields are made of. The pulses hold every
// number form: whole and with decimals, zero, negative, missing and estimated.
TEST_F(RecordLines, PulseMatchesOnlyTheBytesItWrites) {
  std::vector<std::unique_ptr<cSatMeasure>> pulses;
  pulses.emplace_back(ShortPulse(kT));
  pulses.emplace_back(new cSatMeasure(kT, 1, 26, 17, 400, 900, 250, -35, 84, NO_VALUE, 300, 1200, false, 'x', true));
  pulses.back()->AddExtraValues({vt_uPar1, vt_uTemp}, {125, -33});
  pulses.emplace_back(new cSatMeasure(kT, 1, 26, 17, 5, 10, 0, 0, 0, 7, false, 'A', false));
  const std::string bytes = "0159.-~ ;:x";
  for (const auto& pulse : pulses) {
    const std::string line = pulse->ToFileBytes(false);
    size_t from = 0;
    // Steps past five semicolons, those after date, time, tag, measure number and the number next
    // to it, so that from stands on the mark.
    for (int field = 0; field < 5; ++field) from = line.find(';', from) + 1;
    const std::string written = line.substr(from);
    EXPECT_TRUE(pulse->WritesFromMark(written)) << written;
    // Runs one past the last byte, so that bytes added at the end are tried too; leaving out and
    // replacing have nothing to work on there.
    for (size_t i = 0; i <= written.size(); ++i) {
      if (i < written.size()) {
        const std::string left = std::string(written).erase(i, 1);
        EXPECT_FALSE(pulse->WritesFromMark(left)) << left;
      }
      for (const char c : bytes) {
        const std::string inserted = std::string(written).insert(i, 1, c);
        EXPECT_FALSE(pulse->WritesFromMark(inserted)) << inserted;
        // Replacing a byte by itself would give back the written text, which does match. The
        // insertion above still runs for such a byte, since a doubled one makes the text longer.
        if (i == written.size() || written[i] == c) continue;
        std::string replaced = written;
        replaced[i] = c;
        EXPECT_FALSE(pulse->WritesFromMark(replaced)) << replaced;
      }
    }
  }
}

// The dynamic ids and values belong together by position, so both lists need the same length.
struct DynCase {
  const char* name;
  const char* tag;
  std::vector<const char*> fields;
  int model;                   // expected model number, 0 for no record
  std::vector<int32_t> fixed;  // the fixed values
  std::vector<int32_t> dynamicIds;
  std::vector<int32_t> dynamicValues;
};

// The numbers show that a field loses its point instead of being scaled: "21.5" gives 215 and
// "1.0" gives 10, but "1" gives 1. Blanks around a number don't matter, and a fixed field that is
// absent or no number becomes NO_VALUE.
TEST_F(RecordLines, DynamicRecordsFromFields) {
  const DynCase cases[] = {
      {"unknown name dropped with its pair",
       "DO",
       {" 21.5 ", "SP", "pH", "7.00", "Nonsense", "3"},
       26,
       {215, NO_VALUE},
       {78},
       {700}},
      {"lone known name at the end", "DO", {"1", "2", "SP", "pH", "7.00", "PAR"}, 26, {1, 2}, {78}, {700}},
      {"no SP: all fixed",
       "PEX",
       {"1.0", "x"},
       13,
       {10, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE},
       {},
       {}},
      {"algae analysis takes model 37", "AA", {"SP", "PAR", "12"}, 37, {}, {8}, {12}},
      {"porometer keeps the file's model", "P", {}, 26, {}, {}, {}},
      {"user device takes model 32", "US", {"SP", "PAR", "12"}, 32, {}, {8}, {12}},
      {"other tag", "UO", {"1"}, 0, {}, {}, {}},
  };
  for (const DynCase& c : cases) {
    SCOPED_TRACE(c.name);
    wxArrayString fields;
    for (const char* f : c.fields) fields.Add(f);
    // The file's model is 26 for every case. DO and P keep it, while PEX, AA and US put 13, 37 and
    // 32 in its place.
    auto record = CreateDynMeasureFromFields(kT, c.tag, 5, 2, 26, fields);
    if (c.model == 0) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    // Ends the test on a null record, which the lines below would otherwise dereference.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTypeTag(), c.tag);
    EXPECT_EQ(record->GetModelNumber(), c.model);
    // The fixed values stand at the front of the record's array, so the first FixedCount() numbers
    // are compared without the dynamic ones.
    EXPECT_EQ(std::vector<int32_t>(record->GetValues(), record->GetValues() + record->FixedCount()), c.fixed);
    EXPECT_EQ(record->GetDynamicIds(), c.dynamicIds);
    // Reads by id and not by position, the way other code asks for a value.
    for (size_t i = 0; i < c.dynamicIds.size(); ++i) EXPECT_EQ(record->GetValue(c.dynamicIds[i]), c.dynamicValues[i]);
  }
}

}  // namespace recordlines_test
