// Local calendar times to UTC milliseconds against python3 zoneinfo with fold=0: the gap and the repeated hour
// in several zones, a leap day, a half-hour daylight saving and a time after 2038.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "data/data.h"
#include "data/localtime.h"
#include "tests/data/testzone.h"
#include "tests/support/testsupport.h"

namespace {

struct cTimeRow {
  const char* name;
  const char* zone;
  int year, month, day, hour, minute, second, ms;
};

const cTimeRow kRows[] = {
    {"utc plain",                "UTC",                 2021,  3,  4, 12, 30,  5, 250},
    {"utc leap day",             "UTC",                 2024,  2, 29, 23, 59, 59,   0},
    {"utc after 2038",           "UTC",                 2040,  7,  1,  0,  0,  0,   5},
    {"utc before 1970",          "UTC",                 1969, 12, 31, 23,  0,  0,   0},
    {"berlin winter",            "Europe/Berlin",       2021,  1, 15,  8,  0,  0,   0},
    {"berlin gap",               "Europe/Berlin",       2021,  3, 28,  2, 30,  0,   0},
    {"berlin after gap",         "Europe/Berlin",       2021,  3, 28,  3, 30,  0,   0},
    {"berlin repeated hour",     "Europe/Berlin",       2021, 10, 31,  2, 30,  0,   0},
    {"berlin after repeat",      "Europe/Berlin",       2021, 10, 31,  3,  0,  0,   0},
    {"berlin leap day summer",   "Europe/Berlin",       2020,  2, 29, 12,  0,  0,   0},
    {"berlin after 2038",        "Europe/Berlin",       2040,  7,  1, 12,  0,  0,   0},
    {"london gap",               "Europe/London",       2021,  3, 28,  1, 30,  0,   0},
    {"london repeated hour",     "Europe/London",       2021, 10, 31,  1, 30,  0,   0},
    {"new york gap",             "America/New_York",    2021,  3, 14,  2, 30,  0,   0},
    {"new york repeated hour",   "America/New_York",    2021, 11,  7,  1, 30,  0,   0},
    {"lord howe gap",            "Australia/Lord_Howe", 2021, 10,  3,  2, 15,  0,   0},
    {"lord howe repeated half",  "Australia/Lord_Howe", 2021,  4,  4,  1, 45,  0,   0},
    {"lord howe summer",         "Australia/Lord_Howe", 2022,  1, 10, 10,  0,  0,   0},
};

TEST(LocalTime, MatchesZoneinfoFoldZero) {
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
    // The record file started at that instant is named by the same local date-time; a time in the gap has
    // no name of its own (it reads as the hour after).
    if (std::string(r.name).find("gap") != std::string::npos || r.year < 1970) continue;
    cData data;
    data.SetClock([reference] { return int64_t(reference); });
    const std::string folder = qvtest::TestHome() + "/record-" + std::to_string(&r - kRows);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(data.StartRecordFile(wxString::FromUTF8(folder))) << r.name;
    char name[64];
    std::snprintf(name, sizeof name, "Quorvantel-Record-%04d-%02d-%02d-%02d_%02d_%02d.tov", r.year, r.month, r.day,
                  r.hour, r.minute, r.second);
    EXPECT_EQ(wxFileName(data.RecordPath()).GetFullName(), name) << r.name;
    data.StopRecordFile();
  }
}

TEST(LocalTime, CacheAgreesAcrossTheChangeDays) {
  const struct {
    const char* zone;
    int year, month, day;
  } changes[] = {{"Europe/Berlin", 2021, 3, 28},     {"Europe/Berlin", 2021, 10, 31},
                 {"America/New_York", 2021, 11, 7}, {"Australia/Lord_Howe", 2021, 4, 4}};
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
}

}  // namespace
