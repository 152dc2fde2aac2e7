// Local calendar times to UTC milliseconds against python3 zoneinfo with fold=0: the gap and the repeated hour
// in several zones, leap days, a half-hour daylight saving, the two-digit year pivots and times after 2038; as
// the conversion gives them, and as the data-file reader, both older-file importers and the record-file name
// read and write them wherever their formats can hold the date-time.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "data/data.h"
#include "data/datafilereader.h"
#include "data/localtime.h"
#include "data/olderimport.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "tests/data/loadfakes.h"
#include "tests/support/testsupport.h"

namespace localtime_test {

struct cTimeRow {
  const char* name;
  const char* zone;
  int year, month, day, hour, minute, second, ms;
};

const cTimeRow kRows[] = {
    // clang-format off
    {"utc plain",                "UTC",                 2021,  3,  4, 12, 30,  5, 250},
    {"utc leap day",             "UTC",                 2024,  2, 29, 23, 59, 59,   0},
    {"utc leap day 1996",        "UTC",                 1996,  2, 29, 12,  0,  0,   0},
    {"utc after 2038",           "UTC",                 2040,  7,  1,  0,  0,  0,   5},
    {"utc before 1970",          "UTC",                 1969, 12, 31, 23,  0,  0,   0},
    {"utc year 80 of the reader", "UTC",                1980,  1,  1,  0,  0,  0,   0},
    {"utc year 79",              "UTC",                 2079, 12, 31, 23, 59, 59,   0},
    {"utc year 81 of the export", "UTC",                1981,  1,  1,  0,  0,  0,   0},
    {"utc year 80 of the export", "UTC",                2080,  6, 30, 12,  0,  0,   0},
    {"utc chart year 19",        "UTC",                 2019,  1,  2,  3,  4,  5,   0},
    {"utc chart year 90",        "UTC",                 1990, 12, 31, 23, 59, 59,   0},
    {"berlin winter",            "Europe/Berlin",       2021,  1, 15,  8,  0,  0,   0},
    {"berlin gap",               "Europe/Berlin",       2021,  3, 28,  2, 30,  0,   0},
    {"berlin after gap",         "Europe/Berlin",       2021,  3, 28,  3, 30,  0,   0},
    {"berlin repeated hour",     "Europe/Berlin",       2021, 10, 31,  2, 30,  0,   0},
    {"berlin after repeat",      "Europe/Berlin",       2021, 10, 31,  3,  0,  0,   0},
    {"berlin leap day summer",   "Europe/Berlin",       2020,  2, 29, 12,  0,  0,   0},
    {"berlin after 2038",        "Europe/Berlin",       2040,  7,  1, 12,  0,  0,   0},
    {"berlin gap 2015",          "Europe/Berlin",       2015,  3, 29,  2, 30,  0,   0},
    {"berlin repeated hour 2015", "Europe/Berlin",      2015, 10, 25,  2, 30,  0,   0},
    {"berlin repeated hour 1998", "Europe/Berlin",      1998, 10, 25,  2, 59, 59,   0},
    {"london gap",               "Europe/London",       2021,  3, 28,  1, 30,  0,   0},
    {"london repeated hour",     "Europe/London",       2021, 10, 31,  1, 30,  0,   0},
    {"london gap 2019",          "Europe/London",       2019,  3, 31,  1,  0,  0,   0},
    {"london repeated hour 2019", "Europe/London",      2019, 10, 27,  1, 30,  0,   0},
    {"new york gap",             "America/New_York",    2021,  3, 14,  2, 30,  0,   0},
    {"new york repeated hour",   "America/New_York",    2021, 11,  7,  1, 30,  0,   0},
    {"new york gap 2018",        "America/New_York",    2018,  3, 11,  2, 30,  0,   0},
    {"new york repeated hour 2018", "America/New_York", 2018, 11,  4,  1,  0,  0,   0},
    {"lord howe gap",            "Australia/Lord_Howe", 2021, 10,  3,  2, 15,  0,   0},
    {"lord howe repeated half",  "Australia/Lord_Howe", 2021,  4,  4,  1, 45,  0,   0},
    {"lord howe summer",         "Australia/Lord_Howe", 2022,  1, 10, 10,  0,  0,   0},
    {"lord howe gap 2019",       "Australia/Lord_Howe", 2019, 10,  6,  2, 15,  0,   0},
    {"lord howe repeated half 2019", "Australia/Lord_Howe", 2019, 4, 7, 1, 30,  0,   0},
    // clang-format on
};

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The reader's time field: the digits after the point are milliseconds as they stand (".5" is 5 ms).
std::string ClockText(const cTimeRow& r) {
  return Digits(r.hour, 2) + ":" + Digits(r.minute, 2) + ":" + Digits(r.second, 2) +
         (r.ms ? "." + std::to_string(r.ms) : "");
}

// The time of the first record with that type code; -1 when none has it.
int64_t TimeOfFirst(const cData& data, int typeCode) {
  for (const cRecord* record : data.Entries().Items())
    if (record->GetTypeCode() == typeCode) return record->GetTime();
  return -1;
}

int64_t TimeOfFirstPulse(const cData& data) {
  for (const cRecord* record : data.Entries().Items())
    if (dynamic_cast<const cSatMeasure*>(record)) return record->GetTime();
  return -1;
}

using LocalTimeInFiles = datatest::LoadTest;

TEST_F(LocalTimeInFiles, MatchesZoneinfoFoldZero) {
  std::ostringstream input;
  for (const cTimeRow& r : kRows)
    input << r.zone << ' ' << r.year << ' ' << r.month << ' ' << r.day << ' ' << r.hour << ' ' << r.minute << ' '
          << r.second << ' ' << r.ms << '\n';
  const qvtest::ProcessResult result = qvtest::RunPython("tests/data/localtime_reference.py", {}, input.str());
  ASSERT_EQ(result.status, 0);
  std::istringstream expected(result.out);
  for (const cTimeRow& r : kRows) {
    long long reference = 0;
    ASSERT_TRUE(expected >> reference) << r.name;
    datatest::cZone zone(r.zone);
    EXPECT_EQ(LocalDateTimeToMs(r.year, r.month, r.day, r.hour, r.minute, r.second, r.ms), reference) << r.name;
    // The cache of a reader that has already read a line of the same day.
    cLocalTimeCache cache;
    cache.ToMs(r.year, r.month, r.day, 0, 0, 0, 0);
    EXPECT_EQ(cache.ToMs(r.year, r.month, r.day, r.hour, r.minute, r.second, r.ms), reference) << r.name << " cached";

    // The data-file reader, with the year in four digits and, where its pivot gives the same year, in two.
    const std::string monthDay = "-" + Digits(r.month, 2) + "-" + Digits(r.day, 2);
    std::vector<std::string> dates{Digits(r.year, 4) + monthDay};
    if (r.year >= 1980 && r.year <= 2079) dates.push_back(Digits(r.year % 100, 2) + monthDay);
    for (const std::string& date : dates) {
      const std::string line = date + ";" + ClockText(r) + ";C;\"at\"";
      loadDevices = {};
      LoadFromCsvFile(data, loadDevices, Table({"2021-03-04;12:00:00;V;QV1255", line}), nullptr);
      EXPECT_EQ(TimeOfFirst(data, kSyncComment), reference) << r.name << ", reader: " << line;
    }

    // The text export has two-digit years (81 to 80 is 1981 to 2080) and whole seconds.
    const std::string dayMonthYear = Digits(r.day, 2) + "." + Digits(r.month, 2) + "." + Digits(r.year % 100, 2);
    if (r.year >= 1981 && r.year <= 2080 && r.ms == 0) {
      wxArrayString rows;
      rows.Add("No. ,Mark,   H:M:S,  D.M.Y,F,Fm',Y(II),ETR,PAR,Temp,Ubat,n.u.,Temp2,qP,qN,NPQ");
      // clang-format off
      rows.Add("  1,    ," + ClockText(r) + "," + dayMonthYear + ",500,1000,0.500,10.0,100,23.5,3.2,0,18.0,0.1,0.2,0.3");
      // clang-format on
      loadDevices = {};
      ImportTextExport(data, loadDevices, rows, 1, nullptr, false);
      EXPECT_EQ(TimeOfFirstPulse(data), reference) << r.name << ", text export: " << rows[1];
    }

    // A chart title's date matches with a year 90 to 99 or 10 to 19 only; whole seconds.
    if (((r.year >= 1990 && r.year <= 1999) || (r.year >= 2010 && r.year <= 2019)) && r.ms == 0) {
      const std::string title = "IC " + dayMonthYear + " " + ClockText(r);
      std::string chart("\0\1", 2);
      chart += title + std::string("\0\0\1\0\0", 5);  // the title's end, no pulses, spacing 1, no trace
      loadDevices = {};
      ImportChartFile(data, loadDevices, chart);
      EXPECT_EQ(TimeOfFirst(data, kSyncChartStart), reference) << r.name << ", chart title " << title;
    }

    // The record file started at that instant is named by the same local date-time; a time in the gap has
    // no name of its own (it reads as the hour after).
    if (std::string(r.name).find("gap") != std::string::npos || r.year < 1970) continue;
    cData recording;
    recording.SetClock([reference] { return int64_t(reference); });
    const std::string folder = qvtest::TestHome() + "/record-" + std::to_string(&r - kRows);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(recording.StartRecordFile(wxString::FromUTF8(folder))) << r.name;
    char name[64];
    std::snprintf(name, sizeof name, "Quorvantel-Record-%04d-%02d-%02d-%02d_%02d_%02d.tov", r.year, r.month, r.day,
                  r.hour, r.minute, r.second);
    EXPECT_EQ(wxFileName(recording.RecordPath()).GetFullName(), name) << r.name;
    recording.StopRecordFile();
  }
  const std::vector<std::string> warnings = LogWith("Warning 24");
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST(LocalTime, CacheAgreesAcrossTheChangeDays) {
  const struct {
    const char* zone;
    int year, month, day;
    // clang-format off
  } changes[] = {{"Europe/Berlin", 2021, 3, 28},     {"Europe/Berlin", 2021, 10, 31},
                 {"America/New_York", 2021, 11, 7}, {"Australia/Lord_Howe", 2021, 4, 4}};
  // clang-format on
  for (const auto& change : changes) {
    datatest::cZone zone(change.zone);
    cLocalTimeCache cache;
    // Every 10 minutes from three days before the change to three days after, as a file's lines would come.
    for (int minutes = -3 * 1440; minutes <= 3 * 1440; minutes += 10) {
      const int64_t expected = LocalDateTimeToMs(change.year, change.month, change.day, 0, minutes, 0, 0);
      ASSERT_EQ(cache.ToMs(change.year, change.month, change.day, 0, minutes, 0, 0), expected)
          << change.zone << " minute " << minutes;
    }
  }
}

TEST(LocalTime, CalendarArithmetic) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 13, 1), DaysFromCivil(2001, 1, 1));
  EXPECT_EQ(DaysFromCivil(2000, 0, 1), DaysFromCivil(1999, 12, 1));
  EXPECT_EQ(DaysFromCivil(2000, 1, 32), DaysFromCivil(2000, 2, 1));
  EXPECT_TRUE(IsValidDate(2024, 2, 29));
  EXPECT_FALSE(IsValidDate(2023, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(2021, 4, 31));
  EXPECT_FALSE(IsValidDate(2021, 0, 1));
  EXPECT_TRUE(IsValidDate(10000, 1, 1));
  EXPECT_TRUE(IsValidDate(-100000000, 1, 1));
  EXPECT_FALSE(IsValidDate(840302021, 3, 4));
  EXPECT_FALSE(IsValidDate(-100000001, 1, 1));
}

}  // namespace localtime_test
