// The imports of the older generation's text export and chart file against fixtures that python3 builds with
// their expected entries (times from zoneinfo, fold=0) in UTC and Europe/Berlin; chart files cut at every
// byte; the number of the importer's device.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "core/tools/codepage.h"
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/olderimport.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "tests/data/loadfakes.h"
#include "tests/support/testsupport.h"

namespace olderimport_test {

using datatest::cZone;
using datatest::LoadTest;

// Binary mode keeps the bytes as they are, carriage returns and zeros included, which the cuts at
// exact positions rely on. A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drops one carriage return per line, so "a\r\nb\n" gives a and b. A final line end adds no empty
// row, while a blank line in between stays one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Numbers go out as stored, without a decimal point: a temperature of 23.5 reads 235.
std::string Value(int32_t value) { return value == NO_VALUE ? "-" : std::to_string(value); }

// The entries as the fixture writes them.
std::vector<std::string> Dump(const cData& data) {
  std::vector<std::string> rows;
  // Rows keep the order of the entries, so comparing them checks the order too. A record that fits
  // none of the three branches still gets a row, starting with "?", and so can't drop out of the
  // comparison unnoticed.
  for (const cRecord* record : data.Entries().Items()) {
    const std::string time = std::to_string(record->GetTime());
    if (const auto* pulse = dynamic_cast<const cSatMeasure*>(record)) {
      // An estimated Fo' becomes "~" without its number: the fixture has to know that the record
      // estimates it, not the result.
      rows.push_back("P\t" + time + "\t" + std::to_string(pulse->GetMeasureNumber()) + "\t" +
                     Value(pulse->GetValue(vt_F)) + "\t" + Value(pulse->GetValue(vt_FmPrime)) + "\t" +
                     Value(pulse->GetValue(vt_PAR)) + "\t" + Value(pulse->GetValue(vt_Temp)) + "\t" +
                     Value(pulse->GetValue(vt_EtrFactor)) + "\t" + Value(pulse->GetValue(vt_Depth)) + "\t" +
                     std::string(1, pulse->GetMark()) + "\t" + (pulse->IsFoFm() ? "1" : "0") + "\t" +
                     (pulse->IsExtended() ? "1" : "0") + "\t" +
                     (pulse->IsValueCalculated(vt_FoPrime) ? "~" : Value(pulse->GetValue(vt_FoPrime))));
    } else if (const auto* series = dynamic_cast<const cMultiOnlineMeasure*>(record)) {
      // The row holds one vt_cFt value for the series, not the list of its samples.
      rows.push_back("M\t" + time + "\t" + std::to_string(series->GetMeasureNumber()) + "\t" +
                     std::to_string(series->GetInterval()) + "\t" + Value(series->GetValue(vt_cFt)));
    } else if (const auto* sync = dynamic_cast<const cSync*>(record)) {
      rows.push_back("S\t" + time + "\t" + std::to_string(sync->GetTypeCode()) + "\t" +
                     sync->GetDescription().utf8_string() + "\t" + sync->GetText().utf8_string());
    } else {
      rows.push_back("? " + time);
    }
  }
  return rows;
}

class OlderImportTest : public LoadTest {
 protected:
  std::string Fixture(const char* zone) {
    std::string name = zone;
    // A slash would make a subfolder. Europe/Berlin gives olderfiles-Europe_Berlin, so the
    // fixtures of the two zones stay apart.
    for (char& c : name)
      if (c == '/') c = '_';
    const std::string folder = qvtest::TestHome() + "/olderfiles-" + name;
    // EXPECT, because gtest's ASSERT returns without a value and doesn't compile in a function
    // that returns a string. After a failed script the test is marked as failed but runs on.
    const qvtest::ProcessResult result = qvtest::RunPython("tests/data/olderfiles_fixture.py", {folder, zone});
    EXPECT_EQ(result.status, 0);
    return folder + "/";
  }
  // Splits the raw bytes first and decodes line by line afterwards, so the importer gets its lines
  // without line ends.
  static wxArrayString TextLines(const std::string& bytes) {
    wxArrayString lines;
    for (const std::string& line : Lines(bytes)) lines.Add(BytesToText(line));
    return lines;
  }
};

TEST_F(OlderImportTest, TextExportsMatchTheFixture) {
  for (const char* zoneName : {"UTC", "Europe/Berlin"}) {
    const std::string folder = Fixture(zoneName);
    cZone local(zoneName);
    for (const bool karsel : {false, true}) {
      const std::string name = karsel ? "karsel" : "textexport";
      // Devices and log start anew, or the counts below would include the import before. The
      // entries in data are not cleared here, so from the second round on the comparison also
      // shows that an import replaces what was loaded.
      loadDevices = {};
      log.clear();
      ImportTextExport(data, loadDevices, TextLines(ReadFile(folder + name + ".csv")), 1, nullptr, karsel);
      EXPECT_EQ(Dump(data), Lines(ReadFile(folder + name + ".tsv"))) << name << " in " << zoneName;
      // Stops the test here if device 1 wasn't made, before its entry is read below.
      ASSERT_EQ(loadDevices.order, std::vector<int>{1});
      EXPECT_EQ(loadDevices.devices[1].type, karsel ? 23 : 1);
      EXPECT_FALSE(data.Entries().IsModified());
      EXPECT_EQ(LogWith("Warning 24").size(), 2u) << "the short row and the invalid date, once each";
      EXPECT_EQ(LogWith("MN=").back(), "bus Variable 14 MN=16") << "the last measure in time";
    }
  }
}

TEST_F(OlderImportTest, ChartFileMatchesTheFixture) {
  for (const char* zoneName : {"UTC", "Europe/Berlin"}) {
    const std::string folder = Fixture(zoneName);
    cZone local(zoneName);
    loadDevices = {};
    log.clear();
    ImportChartFile(data, loadDevices, ReadFile(folder + "chart.tcf"));
    EXPECT_EQ(Dump(data), Lines(ReadFile(folder + "chart.tsv"))) << zoneName;
    EXPECT_EQ(loadDevices.devices[1].type, 19);
    // Two titles with a bad time share one warning, which gives their number and quotes the first
    // of them.
    EXPECT_EQ(LogWith("Warning 24"),
              std::vector<std::string>{std::string("bus Warning 24 AddWarning:") + loadreason::kChartTitleTime +
                                       ": 2 lines, first line 27 (bad date 31.02.98 10:00:00)"})
        << zoneName;
  }
}

TEST_F(OlderImportTest, ChartFileCutAnywhereKeepsWhatWasRead) {
  const std::string bytes = ReadFile(Fixture("UTC") + "chart.tcf");
  // A longer piece of the file may never yield fewer pulses than a shorter one, so each round is
  // measured against the last.
  size_t previousPulses = 0;
  // Every byte through the first records (count, titles, pulses, traces), then every 13th.
  for (size_t cut = 0; cut < bytes.size(); cut += cut < 200 ? 1 : 13) {
    loadDevices = {};
    log.clear();
    ImportChartFile(data, loadDevices, bytes.substr(0, cut));
    size_t pulses = 0, starts = 0, ends = 0;
    for (const cRecord* record : data.Entries().Items()) {
      // Each comparison adds 0 or 1, which makes these three sums plain counts.
      pulses += dynamic_cast<const cSatMeasure*>(record) != nullptr;
      starts += record->GetTypeCode() == kSyncChartStart;
      ends += record->GetTypeCode() == kSyncChartEnd;
    }
    ASSERT_GE(pulses, previousPulses) << "cut at " << cut;
    ASSERT_EQ(starts, ends) << "every chart closed, cut at " << cut;
    previousPulses = pulses;
    // With no bytes at all, the end-of-file warning isn't checked. Every other cut is shorter than
    // the whole file and has to report its early end exactly once.
    if (cut > 0) {
      ASSERT_EQ(LogWith(loadreason::kChartFileEnd).size(), 1u) << "cut at " << cut;
    }
  }
}

TEST_F(OlderImportTest, EmptyChartFileClearsAndStillMakesTheDevice) {
  data.InsertEntry(new cSync(1000, kSyncComment, "before", ""), true);
  // The explicit length is needed: built from the literal alone, the string would end at the first
  // zero byte and be empty.
  const std::string none("\0\0", 2);
  ImportChartFile(data, loadDevices, none);
  // The comment inserted above is gone, and the device line at time 0 is the single entry left.
  EXPECT_EQ(Dump(data), std::vector<std::string>{"S\t0\t12\tDevice Nr: #1, Quorvantel-2 TOV\t"});
  EXPECT_EQ(LogWith("MN=").back(), "bus Variable 14 MN=0");
}

TEST_F(OlderImportTest, DeviceNumberIsOneAboveTheHighestUpTo254) {
  const struct {
    const char* name;
    std::vector<int> connected;
    int expected;
  } rows[] = {
      {"none", {}, 1},
      {"3 and 7", {7, 3}, 8},
      {"only above 254", {300}, 1},
      {"254 and above", {254, 300}, 255},
  };
  for (const auto& row : rows) {
    datatest::cFakeLoadDevices devices;
    // Numbers are connected in the order of the row, so {7, 3} also shows that the highest counts
    // and not the last.
    for (int number : row.connected) devices.Connect(number, 3);
    EXPECT_EQ(ImportDeviceNumber(devices), row.expected) << row.name;
  }
}

}  // namespace olderimport_test
