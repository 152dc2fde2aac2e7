// Datasets of one stored file downloaded into records: the pulse's form by the stored Fo/Fm, its extra values
// and the pH module, the graph, curve and recovery marks, chart start and stop, comments, porometer records,
// a pulse too short for its length, and the record times of local and UTC instrument clocks; a file of every
// dataset kind built by a python3 script, with its progress steps and its record times by zoneinfo.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/varcommand.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/support/referencerows.h"
#include "tests/models/download/downloadfixture.h"

namespace qvtest {
namespace datasets_test {

// 2026-06-01 12:00:00 as the instrument's clock reads it.
constexpr uint32_t kClock = 1780315200u;

// The digits are only a minimum width. A value too large for them prints longer, as 0x123 in two
// digits gives "123", and shifts the fields after it, so callers must keep values within their
// fields.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

// The length counts characters, and takes in its own four digits and the two of the type. The
// error dataset in ShortPulseIsDroppedWithAnError has a body of 14 characters, so it goes out as
// "0014", then "54" for 'T', then the body.
std::string Dataset(char type, const std::string& body) { return Hex(uint32_t(body.size() + 6), 4) + Hex(type, 2) + body; }

// The defaults give a complete pulse of 66 characters at kClock, so a test sets just the fields it
// is about. Nothing here pads or cuts the text to the length given.
struct Pulse {
  uint32_t clock = kClock;
  int status = 0;
  int hundredths = 0;
  std::string f = "0100";
  std::string fm = "0300";
  int length = 66;          // 66, or 68, 72, 76 with the fields they hold
  std::string ph = "0123";  // at 72 when the length holds it
  std::string samples;

  std::string Body() const {
    // This fixed part comes to 66 characters: 24 up to the hundredths, 8 for f and fm, 34 for the
    // rest. That holds only while f and fm are four characters each.
    std::string body = Hex(uint32_t(length), 2) + Hex(clock, 8) + "00000007" + "41" + Hex(uint32_t(status), 2) +
                       Hex(uint32_t(hundredths), 2) + f + fm + "7fff" + "0010" + "00fa" + "55" + "0a" + "0011" + "00" +
                       "0022" + "0033" + "0044";
    // Each length also holds the fields of the shorter ones: 68 adds the device number "03", 72
    // four more digits, 76 the pH. The samples follow directly, with no count of their own.
    if (length > 66) body += "03";
    if (length > 68) body += "0005";
    if (length > 72) body += ph;
    return body + samples;
  }
};

// The type letter comes first, as Download expects of its sets. The comment field has 40 digits:
// "4c6162" is "Lab", and 34 zeros fill it up.
std::string Header(uint32_t clock) {
  return "N" + Hex(clock, 8) + "0000" + "0009" + "02" + "4c6162" + std::string(34, '0');
}

class StoredDatasets : public DownloadFixture {
 protected:
  // Lists one file of the datasets given (as "type" + body) and downloads it in one reply.
  void Download(int type, const std::vector<std::string>& sets) {
    // The file has to be listed before the command can ask for it, and the datasets answer that
    // command. An ASSERT that fails in here leaves only this helper, so a test still has to check
    // what it got.
    device = Build(type);
    ASSERT_NE(device, nullptr);
    Answer(*device, "MI00000064010000");
    // The third field from the end holds the number of sets less one, so three sets give
    // "00000002". At least one set is needed, because an empty list would wrap round to ffffffff.
    Answer(*device, "ML01" "0001" "0001" "0001" "00000000" "00000000" + Hex(uint32_t(sets.size() - 1), 8) + "00000000");
    Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{0}, kStoreAddress));
    // The count has two digits, which limits one reply to 255 sets.
    std::string reply = "MR00" + Hex(uint32_t(sets.size()), 2);
    for (const std::string& s : sets) reply += Dataset(s[0], s.substr(1));
    Answer(*device, reply);
    ASSERT_FALSE(device->IsDownloading());
  }
  // "F 1000 ..." for a pulse with its form, "S2 999 Light Curve start" for a sync.
  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    for (const auto& record : data.records) {
      // Times are given in milliseconds from base, so a record at the reading kClock of a UTC
      // clock shows 0.
      const int64_t time = dynamic_cast<const cRecord&>(*record).GetTime() - base;
      if (auto* sync = dynamic_cast<const cSync*>(record.get())) {
        lines.push_back("S" + std::to_string(sync->GetTypeCode()) + " " + std::to_string(time) + " " +
                        (sync->GetDescription().empty() ? sync->GetText() : sync->GetDescription()).utf8_string());
      } else if (auto* sat = dynamic_cast<const cSatMeasure*>(record.get())) {
        lines.push_back(sat->GetTypeTag().utf8_string() + " " + std::to_string(time) +
                        (sat->IsExtended() ? " extended" : " short") + (sat->GetSatGraph() ? " graph" : ""));
      } else {
        lines.push_back("other " + std::to_string(time));
      }
    }
    return lines;
  }
  // Only pulses are counted, so marks and comments between them don't shift the index. It returns
  // null when there are too few. The record stays owned by data.records, so the pointer must not
  // be used after Clear().
  const cSatMeasure* Sat(size_t index) const {
    size_t seen = 0;
    for (const auto& record : data.records)
      if (auto* sat = dynamic_cast<const cSatMeasure*>(record.get()))
        if (seen++ == index) return sat;
    return nullptr;
  }
  // Set anew by each Download. The device belongs to the collection, so this pointer is stale once
  // a test replaces the collection, until the next Download.
  cDownloadVell2Tov* device = nullptr;
  int64_t base = int64_t(kClock) * 1000;  // a UTC clock's reading of kClock
};

TEST_F(StoredDatasets, MarksAroundPulsesAndFiles) {
  struct Row {
    const char* name;
    std::vector<Pulse> pulses;
    std::vector<std::string> records;
  };
  // One hundredth is 10 ms of record time, so at(20, 0xc1) is expected as a pulse at 200.
  auto at = [](int hundredths, int status) {
    Pulse p;
    p.hundredths = hundredths;
    p.status = status;
    return p;
  };
  // The marks keep a small distance from their record, which fixes their order by time: a start
  // lies 1 ms before its pulse and an end 1 ms after it. Chart start lies 5 ms before the header
  // and chart stop 5 ms after the last record, so a last pulse at 100 gives 105.
  const Row rows[] = {
      {"a header and nothing else", {}, {"S0 -5 Chart start", "S10 0 File Nr. 9 | File Dev. ID #2, LUN-TOV: Lab",
                                         "S1 5 Chart stop"}},
      {"a light curve opened and closed by the end of the file",
       {at(0, 0x83), at(10, 0x04)},
       {"S0 -5 Chart start", "S10 0 File Nr. 9 | File Dev. ID #2, LUN-TOV: Lab", "S2 -1 Light Curve start",
        "F 0 short", "S3 1 Light Curve end", "F 100 short", "S3 101 Light Curve end", "S1 105 Chart stop"}},
      {"bit 7 with kind 1 closes an induction curve and opens nothing; recovery",
       {at(0, 0x85), at(20, 0xc1)},
       {"S0 -5 Chart start", "S10 0 File Nr. 9 | File Dev. ID #2, LUN-TOV: Lab", "S4 -1 Induction Curve start",
        "F 0 short", "S5 1 Induction Curve end", "S7 199 Recovery start", "F 200 short", "S1 205 Chart stop"}},
      {"an Fo/Fm record makes the next ones extended; bit 4 tags them *",
       {at(0, 0x20), at(10, 0x10)},
       {"S0 -5 Chart start", "S10 0 File Nr. 9 | File Dev. ID #2, LUN-TOV: Lab", "FO 0 extended", "* 100 extended",
        "S1 105 Chart stop"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> sets = {Header(kClock)};
    for (const Pulse& p : row.pulses) sets.push_back("F" + p.Body());
    Clear();
    Download(29, sets);
    EXPECT_EQ(Records(), row.records);
    // A new collection drops this row's device, so the next row can build one at the same port and
    // address without state left from this one, such as a stored Fo/Fm.
    collection = std::make_unique<TestCollection>();
  }
}

TEST_F(StoredDatasets, FoFmWithoutValuesStaysShort) {
  Pulse fofm;
  fofm.status = 0x20;
  // "8000" stands for no value. The first pulse is still marked as Fo/Fm by 0x20, but it leaves no
  // Fo behind, so the second one stays short. With the default values the same status makes the
  // next pulse extended, as the last row of the test above shows.
  fofm.f = fofm.fm = "8000";
  Download(29, {"F" + fofm.Body(), "F" + Pulse().Body()});
  ASSERT_NE(Sat(1), nullptr);
  EXPECT_FALSE(Sat(1)->IsExtended());
  EXPECT_EQ(device->StoredFo(), NO_VALUE);
}

TEST_F(StoredDatasets, ExtraValuesPhModuleAndGraph) {
  struct Row {
    const char* name;
    int length;
    std::string ph;
    std::string samples;
    std::vector<int32_t> extras;  // oxygen, air humidity, X1, X2, battery, then depth or pH
    bool graph;
  };
  // The extras don't follow the order in the record: battery "55" is stored ahead of oxygen "0011"
  // but comes out after X2. The samples show that one value, "0001", makes no graph while two do.
  const Row rows[] = {
      {"the shortest record: no device number, depth or pH", 66, "", "0001", {0x11, 0x22, 0x33, 0x44, 0x55}, false},
      {"a pH field attaches the module", 76, "0123", "00010002", {0x11, 0x22, 0x33, 0x44, 0x55, 0x123}, true},
      {"8001 is no pH sensor", 76, "8001", "", {0x11, 0x22, 0x33, 0x44, 0x55}, false},
      {"a record that ends before the field attaches nothing", 72, "", "", {0x11, 0x22, 0x33, 0x44, 0x55}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pulse p;
    p.length = row.length;
    p.ph = row.ph;
    p.samples = row.samples;
    Clear();
    Download(29, {"F" + p.Body()});
    const cSatMeasure* sat = Sat(0);
    ASSERT_NE(sat, nullptr);
    std::vector<int32_t> extras;
    for (int id : sat->GetExtraIds()) extras.push_back(sat->GetValue(id));
    EXPECT_EQ(extras, row.extras);
    EXPECT_EQ(sat->GetSatGraph() != nullptr, row.graph);
    if (sat->GetSatGraph()) {
      const cMultiOnlineMeasure& graph = *sat->GetSatGraph();
      EXPECT_EQ(std::vector<int32_t>(graph.GetValues(), graph.GetValues() + graph.GetValueCount()),
                (std::vector<int32_t>{1, 2}));
    }
    EXPECT_EQ(sat->GetDeviceNumber(), row.length > 66 ? 3 : kStoreAddress) << "the record's own number when it has one";
    collection = std::make_unique<TestCollection>();
  }
}

TEST_F(StoredDatasets, ShortPulseIsDroppedWithAnError) {
  std::string body = Pulse().Body();
  // Only the text is cut, from 66 to 40 characters; its own length field still says 66. The
  // dataset around it is well formed, with a length of 46, so the reader can find the next one.
  body.resize(40);
  Download(29, {"F" + body, "T" + Hex(kClock, 8) + "01" + "4869"});
  // The error dataset behind the dropped pulse still arrives, so one bad pulse doesn't end the
  // download. Without a header dataset there are no chart marks either.
  EXPECT_EQ(Records(), (std::vector<std::string>{"S10 0 #2: LUN-TOV | ERROR: Hi"}));
  bool told = false;
  for (const std::string& line : Lines({}))
    told = told || line.find("File download: SatPulse length too small: 40") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(StoredDatasets, PorometerRecordAndItsPulseShareTheTime) {
  // L counts its own two digits as well, 2 + 12 = 14, so the pulse's body starts at character 14
  // of the dataset. One dataset thus gives two records.
  const std::string porometer = "0e" + std::string(12, '0');  // L = 14: ten characters of porometer values
  Pulse p;
  p.hundredths = 0;
  Download(29, {"P" + porometer + p.Body()});
  ASSERT_EQ(data.records.size(), 2u);
  EXPECT_EQ(dynamic_cast<const cRecord&>(*data.records[0]).GetTime(),
            dynamic_cast<const cRecord&>(*data.records[1]).GetTime());
  EXPECT_NE(Sat(0), nullptr);
  EXPECT_TRUE(device->HasValueType(vt_cPoroGS)) << "the porometer module is attached";
}

TEST_F(StoredDatasets, RecordTimesFollowTheInstrumentClock) {
  datatest::cZone zone("Europe/Berlin");
  struct Row {
    int type;
    int64_t offset;  // record time minus the reading taken as UTC
  };
  // Model 29 reads the clock as UTC and model 40 as local time. Noon in Berlin in June is 10:00
  // UTC, so the same reading gives 1780308000000 instead of 1780315200000.
  for (const Row& row : {Row{29, 0}, Row{40, -7200000}}) {
    SCOPED_TRACE(row.type);
    Clear();
    Download(row.type, {"F" + Pulse().Body()});
    ASSERT_NE(Sat(0), nullptr);
    EXPECT_EQ(Sat(0)->GetTime(), base + row.offset) << "a local clock in summer time is two hours ahead of UTC";
    collection = std::make_unique<TestCollection>();
  }
}

// Empty parts are kept: "a;;b" gives three parts, a separator at the end gives an empty last one,
// and an empty text gives one empty part rather than none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Only lines with the value 1 count as a step; other texts on the progress channel are passed
// over.
int ProgressSteps(const std::vector<std::string>& lines) {
  int steps = 0;
  for (const std::string& line : lines) steps += line == "22 ProgressWindowProgress=1";
  return steps;
}

TEST_F(StoredDatasets, FilesBuiltByTheReferenceGiveTheirRecordsAndSteps) {
  const std::vector<std::vector<std::string>> cases =
      ReferenceRows("tests/models/download/datasets_reference.py", {"cases"});
  ASSERT_FALSE(cases.empty());
  // The columns used are the name at 1, the number of steps at 2, the datasets at 3 and the
  // expected records at 4. Records contain spaces, which is why they are split at ';' and the
  // datasets at ' '.
  for (const std::vector<std::string>& c : cases) {
    ASSERT_EQ(c.size(), 5u);
    SCOPED_TRACE(c[1]);
    Clear();
    Download(29, Split(c[3], ' '));
    EXPECT_EQ(Records(), Split(c[4], ';'));
    EXPECT_EQ(ProgressSteps(Lines({ch_Progress})), std::stoi(c[2]));
    collection = std::make_unique<TestCollection>();
  }
}

class StoredDatasetZones : public StoredDatasets, public testing::WithParamInterface<const char*> {};

TEST_P(StoredDatasetZones, EveryKindGivesItsStepsAndZoneinfoTimes) {
  datatest::cZone zone(GetParam());
  struct Row {
    int type;
    const char* clock;
  };
  // The script gets the same zone and kind of clock as the model under test, so its sets and times
  // belong together and must not be shared between the two rows.
  for (const Row& row : {Row{40, "local"}, Row{29, "utc"}}) {
    SCOPED_TRACE(std::string(row.clock) + " clock");
    const std::vector<std::vector<std::string>> lines =
        ReferenceRows("tests/models/download/datasets_reference.py", {GetParam(), row.clock});
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0][0], "sets");
    ASSERT_EQ(lines[1][0], "steps");
    ASSERT_EQ(lines[2][0], "times");
    Clear();
    // The first word of each line is its label, so the values start at index 1.
    Download(row.type, std::vector<std::string>(lines[0].begin() + 1, lines[0].end()));
    EXPECT_EQ(ProgressSteps(Lines({ch_Progress})), std::stoi(lines[1][1]));
    std::vector<int64_t> times;
    for (const auto& record : data.records) {
      auto* sync = dynamic_cast<const cSync*>(record.get());
      // The header's own time isn't a record here, but chart start lies 5 ms before it, so adding
      // 5 gives it back. Other syncs are left out, as the reference lists only the header and the
      // pulses.
      if (sync && sync->GetTypeCode() == kSyncChartStart) times.push_back(sync->GetTime() + 5);
      if (auto* sat = dynamic_cast<const cSatMeasure*>(record.get())) times.push_back(sat->GetTime());
    }
    std::vector<int64_t> expected;
    for (size_t k = 1; k < lines[2].size(); ++k) expected.push_back(std::stoll(lines[2][k]));
    EXPECT_EQ(times, expected) << "the header's time (chart start + 5 ms), then every pulse's";
    collection = std::make_unique<TestCollection>();
  }
}

// The test names take three letters of the zone, "UTC", "Eur" and "Ame", because gtest allows no
// '/' in them. A further zone must differ in those letters, since names must be unique.
INSTANTIATE_TEST_SUITE_P(Zones, StoredDatasetZones, testing::Values("UTC", "Europe/Berlin", "America/New_York"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

}  // namespace datasets_test
}  // namespace qvtest
