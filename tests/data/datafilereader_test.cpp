// The data-file reader: every line form written by the record classes reads back to the same line, the
// reader's own rules (header revisions, automatic chart start, device lines, dates, the measure branch) as
// tables of file lines, and damaged lines that are skipped with one warning per reason.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "core/channels.h"
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "data/datafilereader.h"
#include "data/dynmeasure.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/spectrum.h"
#include "data/sync.h"
#include "tests/data/loadfakes.h"
#include "tests/support/testsupport.h"

namespace datafilereader_test {

using datatest::cZone;
using datatest::LoadTest;

const char* const kHeader = "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file";
// 2021-03-04 12:30:05 UTC in ms.
constexpr int64_t kT = 1614861005000;

std::vector<std::unique_ptr<cRecord>> EveryLineForm(int64_t t) {
  std::vector<std::unique_ptr<cRecord>> records;
  auto add = [&](cRecord* record) {
    records.emplace_back(record);
  };
  add(new cSync(0, kSyncUserComment, "at time 0", "none"));
  add(new cSync(t, kSyncChartStart, "Chart start", ""));
  add(new cSync(t + 1, kSyncLightCurveStart, "Light Curve start", "LC \"1\"; dark"));
  add(new cSatMeasure(t + 5, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true));
  add(new cSatMeasure(t + 6, 1, 3, 2, 480, 1100, 0, -55, 84, 300, true, 'l', true));
  add(new cSatMeasure(t + 7, 1, 3, 3, 480, 1100, 10, 200, 0, NO_VALUE, false, 'A', false));
  auto* extended = new cSatMeasure(t + 1000, 1, 3, 4, 400, 900, 250, 235, 84, NO_VALUE, 300, 1200, false, 'x', true);
  extended->AddExtraValues({vt_uPar1, vt_uTemp}, {125, -33});
  extended->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t + 1000, 1, 3, 4, 10, 1, std::vector{5, -7, NO_VALUE}));
  add(extended);
  auto* traced = new cSatMeasure(t + 1005, 1, 3, 5, 400, 900, 250, 235, 84, 310, false, ' ', true);
  traced->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t + 1005, 1, 3, 5, 20, vt_cFt, std::vector{1, 2}));
  add(traced);
  auto* spectral = new cSatMeasure(t + 1010, 1, 3, 6, 400, 900, 250, 235, 84, 310, false, ' ', true);
  spectral->AddExtraValues({45}, {77});
  add(spectral);
  add(new cNembSatMeasure(t + 2000, 1, 3, 7, 500, 1000, 250, 235, 84, 300, 125, false, ' '));
  auto* underwater =
      new cNembSatMeasure(t + 2001, 1, 3, 8, 500, 1000, 250, 235, 84, NO_VALUE, 125, 300, 1200, true, 'q');
  underwater->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t + 2001, 1, 3, 8, 10, 1, std::vector{3}));
  add(underwater);
  add(new cLightMeterMeasure(t + 3000, 2, 9, std::vector<int32_t>{vt_PAR, vt_Temp}, std::vector{1500, -12}));
  add(new cOnlineMeasure(t + 3001, 1, 3, 9, 100, 235, 400));
  add(new cOnlineMeasure(t + 3002, 1, 3, 9, NO_VALUE, -15));
  add(new cMultiOnlineMeasure(t + 3003, 1, 3, 9, 50, vt_cFt, std::vector{1, 2, 3}));
  add(new cUniversalOnlineMeasure(t + 3004, 1, 3, 9, std::vector<int32_t>{vt_uPar1, vt_uTemp},
                                  std::vector{12, NO_VALUE}));
  wxArrayString pex;
  for (const char* field : {"21", "SP", "uPar1", "12.5"}) pex.Add(field);
  add(CreateDynMeasureFromFields(t + 3005, "PEX", 10, 2, 13, pex).release());
  add(new cUserDeviceMeasure(t + 3006, 32, 2, 11, std::vector{45}, std::vector{-5}, kDynKindUserDevice, true));
  // The other dynamic tags, each with a fixed value, a missing one and a named value.
  int64_t dynamicAt = t + 3100;
  for (const char* tag : {"LM5", "PH", "PHO", "DO", "AA", "P"}) {
    wxArrayString fields;
    for (const char* field : {"-4", "-", "SP", "uPar1", "1.5"}) fields.Add(field);
    auto record = CreateDynMeasureFromFields(dynamicAt++, tag, 10, 2, 13, fields);
    EXPECT_NE(record, nullptr) << tag;
    if (record) add(record.release());
  }
  add(new cSync(t + 4000, kSyncLightCurveEnd, "Light Curve end", ""));
  add(new cSync(t + 4001, kSyncInductionCurveStart, "Induction Curve start", ""));
  add(new cSync(t + 4002, kSyncInductionCurveEnd, "Induction Curve end", ""));
  add(new cSync(t + 4003, kSyncRecoveryStart, "Recovery start", ""));
  add(new cSpectrum(t + 4004, "PAR: 12", "", {1, NO_VALUE, -3}, {1.5, -2.25e-05, 0, 1, 2, 3}, 100, 200, 3, 1, 7));
  // Coefficients whose "%g" form has an exponent with its sign, at both ends of what they hold.
  add(new cSpectrum(t + 4005, "", "", {5}, {1e-30, -1e30, 1.5e6, -3.25e-7, 123456e20, -9.87654e-21}, 1, 1, 1, 0, 0));
  add(new cSync(t + 4006, kSyncComment, "device said \"hi\"", "a;b"));
  add(new cSync(t + 4007, kSyncChartEnd, "Chart end", ""));
  return records;
}

TEST_F(LoadTest, EveryLineFormReadsBackToTheSameLine) {
  for (const char* zoneName : {"UTC", "Europe/Berlin"}) {
    cZone local(zoneName);
    loadDevices = {};
    loadDevices.Connect(1, 3);
    loadDevices.Connect(2, 13, false);
    std::vector<std::string> lines{kHeader}, written;
    for (const auto& record : EveryLineForm(kT)) {
      written.push_back(record->ToFileLine(false).utf8_string());
      lines.push_back(written.back());
    }
    ASSERT_EQ(LoadFromCsvFile(data, loadDevices, Table(lines), nullptr), eLoadResult::lr_Loaded);
    EXPECT_EQ(RecordLines(), written) << zoneName;
    EXPECT_TRUE(LogWith("Warning").empty()) << zoneName << ": " << (log.empty() ? "" : log.back());
    EXPECT_FALSE(data.Entries().IsModified());
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The writer's clock, an hour after the records.
int64_t FixedClock() { return kT + 3'600'000; }

// The devices of the every-line-form data set as the writer's collection holds them: comment and serial
// number with the characters that the "D" line must quote.
void ConnectWrittenDevices(datatest::cFakeDeviceSet& devices) {
  devices.Connect(1, 3, 0x87, "say \"hi\"; now", "SN;\"9\"");
  devices.Connect(2, 13, 0x0A, "", "");
}

// The data set goes out with its "D" lines and comes back into a fresh data object whose collection holds
// nothing but the virtual devices that the reader makes from them.
TEST_F(LoadTest, SavedDataSetReadIntoAFreshDataObjectSavesByteIdentical) {
  for (const char* zoneName : {"UTC", "Europe/Berlin"}) {
    cZone local(zoneName);
    const std::string home = qvtest::TestHome() + "/roundtrip-";
    datatest::cFakeDeviceSet writtenDevices;
    ConnectWrittenDevices(writtenDevices);
    cData written;
    written.SetDevices(&writtenDevices);
    written.SetClock(FixedClock);
    for (auto& record : EveryLineForm(kT)) written.InsertEntry(record.release(), true);
    ASSERT_TRUE(written.SaveDataFile(home + "1.tov")) << zoneName;
    const std::string first = ReadBytes(home + "1.tov");
    const std::string deviceLine = ";D;1;" + DeviceTypeCode(3).utf8_string() +
                                   "87;Device: " + DeviceTypeName(3).utf8_string() +
                                   ";\"say \"\"hi\"\"; now\";\"SN;\"\"9\"\"\"\r\n";
    EXPECT_NE(first.find(deviceLine), std::string::npos) << zoneName << ":\n" << first.substr(0, 300);
    datatest::cFakeDeviceSet freshDevices;
    cData reread;
    reread.SetDevices(&freshDevices);
    reread.SetClock(FixedClock);
    ASSERT_EQ(LoadFromCsvFile(reread, freshDevices, cFieldTable::FromFileBytes(first), nullptr),
              eLoadResult::lr_Loaded);
    ASSERT_EQ(freshDevices.order, (std::vector<int>{1, 2})) << zoneName;
    EXPECT_TRUE(freshDevices.devices[1].isVirtual) << zoneName;
    EXPECT_EQ(freshDevices.devices[1].type, 3) << zoneName;
    EXPECT_EQ(freshDevices.devices[1].variant, 0x87) << zoneName;
    EXPECT_EQ(freshDevices.devices[1].comment, "say \"hi\"; now") << zoneName;
    EXPECT_EQ(freshDevices.devices[1].serial, "SN;\"9\"") << zoneName;
    ASSERT_TRUE(reread.SaveDataFile(home + "2.tov")) << zoneName;
    EXPECT_EQ(ReadBytes(home + "2.tov"), first) << zoneName;
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 25) << zoneName;
    EXPECT_TRUE(LogWith("Warning").empty()) << zoneName << ": " << (log.empty() ? "" : log.back());
  }
}

// Text fields with the characters that end a field or a line: after a save and a load every record is there,
// line breaks read as one blank each, and a mark that the field cannot carry reads as a blank.
TEST_F(LoadTest, TextFieldsSurviveASaveAndALoad) {
  const std::string path = qvtest::TestHome() + "/textfields.tov";
  datatest::cFakeDeviceSet writtenDevices;
  writtenDevices.Connect(1, 3, 0x87, "line\r\nbreak", "SN\n7");
  cData written;
  written.SetDevices(&writtenDevices);
  written.SetClock(FixedClock);
  struct Row {
    const char* name;
    cRecord* record;
    std::string line;  // what the record reads back as, after the date and time
  };
  const Row rows[] = {
      {"a two-line user comment", new cSync(kT, kSyncUserComment, "first\r\nsecond", "\n"),
       ";CO;\"first second\";\" \""},
      {"a comment with a lone CR", new cSync(kT + 1, kSyncComment, "a\rb\"c", ""), ";C;\"a b\"\"c\""},
      {"mark ';'", new cSatMeasure(kT + 2, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, false, ';', true), ";F;1;1; ;"},
      {"mark '\"'", new cSatMeasure(kT + 3, 1, 3, 2, 500, 1000, 250, 235, 84, NO_VALUE, false, '"', true), ";F;2;1; ;"},
      {"mark CR", new cSatMeasure(kT + 4, 1, 3, 3, 500, 1000, 250, 235, 84, NO_VALUE, false, '\r', true), ";F;3;1; ;"},
      {"mark LF", new cSatMeasure(kT + 5, 1, 3, 4, 500, 1000, 250, 235, 84, NO_VALUE, false, '\n', true), ";F;4;1; ;"},
  };
  for (const Row& row : rows) written.InsertEntry(row.record, true);
  ASSERT_TRUE(written.SaveDataFile(path));
  datatest::cFakeDeviceSet freshDevices;
  cData reread;
  reread.SetDevices(&freshDevices);
  ASSERT_EQ(LoadFromCsvFile(reread, freshDevices, cFieldTable::FromFileBytes(ReadBytes(path)), nullptr),
            eLoadResult::lr_Loaded);
  EXPECT_EQ(freshDevices.devices[1].comment, "line break");
  EXPECT_EQ(freshDevices.devices[1].serial, "SN 7");
  std::vector<std::string> lines;
  for (const cRecord* record : reread.Entries().Items())
    if (record->GetTypeCode() != 12) lines.push_back(record->ToFileLine(false).utf8_string());
  ASSERT_EQ(lines.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_NE(lines[i].find(rows[i].line), std::string::npos) << lines[i];
  }
}

// Files of every line form as the writer made them, kept in the tree so that a change of the writer or the
// reader that alters a single byte of a stored file shows here.
TEST_F(LoadTest, CheckedInFilesRewriteToThemselves) {
  const struct {
    const char* zone;
    const char* file;
  } fixtures[] = {
      {"UTC", "everyline-utc.tov"},
      {"Europe/Berlin", "everyline-berlin.tov"},
  };
  for (const auto& fixture : fixtures) {
    cZone local(fixture.zone);
    const std::string stored = ReadBytes(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/" + fixture.file);
    ASSERT_FALSE(stored.empty()) << fixture.file;
    ASSERT_NE(stored.find(";D;1;"), std::string::npos) << fixture.file << " carries its device lines";
    datatest::cFakeDeviceSet freshDevices;
    cData reread;
    reread.SetDevices(&freshDevices);
    reread.SetClock(FixedClock);
    ASSERT_EQ(LoadFromCsvFile(reread, freshDevices, cFieldTable::FromFileBytes(stored), nullptr),
              eLoadResult::lr_Loaded)
        << fixture.file;
    const std::string path = qvtest::TestHome() + "/" + fixture.file;
    ASSERT_TRUE(reread.SaveDataFile(path)) << fixture.file;
    EXPECT_EQ(ReadBytes(path), stored) << fixture.file;
  }
}

// A file of header (when given) and lines, read with device 1 connected as a fluorometer of type 3.
struct cCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;  // the record lines of the data set afterwards
};

TEST_F(LoadTest, ReaderRulesAsFileLines) {
  const cCase cases[] = {
      {"no header: chart start 10 ms before the first pulse",
       {"2021-03-04;12:30:04;C;\"note\";\"x\"", "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84"},
       {"2021-03-04;12:30:04;C;\"note\";\"x\"", "2021-03-04;12:30:04.990;SCHS;\"Chart start\"",
        "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-"}},
      {"no header: an SCHS line first makes none",
       {"2021-03-04;12:30:04;SCHS;\"Chart start\"", "2021-03-04;12:30:05;O;1;1;100;23.5"},
       {"2021-03-04;12:30:04;SCHS;\"Chart start\"", "2021-03-04;12:30:05;O;1;1;100;23.5"}},
      {"header QV: never an automatic chart start",
       {kHeader, "2021-03-04;12:30:05;O;1;1;100;23.5"},
       {"2021-03-04;12:30:05;O;1;1;100;23.5"}},
      {"two-digit years and .5 as 5 ms",
       {kHeader, "05-03-02;12:00:00.5;C;\"a\"", "85-03-02;12:00:00;C;\"b\""},
       {"1985-03-02;12:00:00;C;\"b\"", "2005-03-02;12:00:00.005;C;\"a\""}},
      {"revision 360 takes no Fo' field: field 13 starts the reference pair",
       {"2021-03-04;12:00:00;V;QV360", "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;300;1200"},
       {"2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;~286;300;1200;0.750;0.700;0.400;0.207;"
        "0.200;0.083;0.417"}},
      {"a '~' Fo' is estimated again",
       {kHeader, "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;~1;300;1200"},
       {"2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;~286;300;1200;0.750;0.700;0.400;0.207;"
        "0.200;0.083;0.417"}},
      {"a reference from an older file's FO line marks the Fo' it estimates",
       {"2021-03-04;12:00:00;V;VOZ17", "2021-03-04;12:30:00;FO;1;1; ;300;1200;0;0;0;23.5;0.84;SG;10;1;2",
        "2021-03-04;12:30:05;F;2;1; ;500;1000;250;0;0;23.5;0.84;SG;10;1;2"},
       {"2021-03-04;12:29:59.990;SCHS;\"Chart start\"",
        "2021-03-04;12:30:00;FO;1;1; ;300;1200;0;0.750;0.0;23.5;0.84;-;300;1200;0.750;-;-;-;-;-;-;SG;10;1;2",
        "2021-03-04;12:30:05;F;2;1; ;500;1000;250;0.500;52.5;23.5;0.84;~286;300;1200;0.750;0.700;0.400;0.207;"
        "0.200;0.083;0.417;SG;10;1;2"}},
      {"empty mark field gives A, blanks a blank",
       {kHeader, "2021-03-04;12:30:05;F;1;1;;500;1000;250;0;0;23.5;0.84;-",
        "2021-03-04;12:30:06;F;2;1;  ;500;1000;250;0;0;23.5;0.84;-"},
       {"2021-03-04;12:30:05;F;1;1;A;500;1000;250;0.500;52.5;23.5;0.84;-",
        "2021-03-04;12:30:06;F;2;1; ;500;1000;250;0.500;52.5;23.5;0.84;-"}},
      {"no header: SG samples at the default interval of 50 ms",
       {"2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;SG;1;2;3"},
       {"2021-03-04;12:30:04.990;SCHS;\"Chart start\"",
        "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;SG;50;1;2;3"}},
      {"Spec: items with empty pieces around their colons, and with one piece or three",
       {kHeader,
        "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:5;:uPar1::12.5:;uTemp:1:2;uTemp:;:4.4;:"},
       {"2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;Spec:1;uPar1:12.5"}},
      {"Spec: item of an unknown name is passed over",
       {kHeader, "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:2;uPar1:12.5;nothing:3"},
       {"2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;Spec:1;uPar1:12.5"}},
      {"QVAS header: revision 1255 and header seen (no chart start, Fo' field, trace interval read)",
       {"21-03-04; 12:00:00; V; QVAS1255; Quorvantel (rev 1255) data file",
        "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;SG;10;1;2"},
       {"2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;SG;10;1;2"}},
      {"older header VOZ17: no header seen, no Fo' field, the trace's interval is read",
       {"2021-03-04;12:00:00;V;VOZ17", "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;SG;10;1;2"},
       {"2021-03-04;12:30:04.990;SCHS;\"Chart start\"",
        "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;SG;10;1;2"}},
      {"older header VOZ16: the trace has the default interval",
       {"2021-03-04;12:00:00;V;VOZ16", "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;SG;10;1;2"},
       {"2021-03-04;12:30:04.990;SCHS;\"Chart start\"",
        "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0.500;52.5;23.5;0.84;-;SG;50;10;1;2"}},
      {"online lines of 7 and 8 fields",
       {kHeader, "2021-03-04;12:30:05;O;1;1;100;23.5", "2021-03-04;12:30:06;O;1;1;100;23.5;400"},
       {"2021-03-04;12:30:05;O;1;1;100;23.5", "2021-03-04;12:30:06;O;1;1;100;23.5;400"}},
      {"light meter line ending on a name keeps the first pair",
       {kHeader, "2021-03-04;12:30:05;LM;1;1;PAR;1500;Temp"},
       {"2021-03-04;12:30:05;LM;1;1;PAR;1500"}},
      {"a universal line with a name the catalogue lacks builds nothing",
       {kHeader, "2021-03-04;12:30:05;UO;1;1;uPar1;1;nothing;2"},
       {}},
      {"an unknown sync tag is skipped and reading goes on",
       {kHeader, "2021-03-04;12:30:05;SX;\"a\"", "2021-03-04;12:30:06;SCHE;\"Chart end\""},
       {"2021-03-04;12:30:06;SCHE;\"Chart end\""}},
      {"a short pulse line is skipped and the lines after it still load",
       {kHeader, "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5", "2021-03-04;12:30:06;O;7;1;100;23.5"},
       {"2021-03-04;12:30:06;O;7;1;100;23.5"}},
      {"underwater short form: the trace directly after the fixed fields",
       {kHeader, "2021-03-04;12:30:05;AF;1;1; ;12.5;500;1000;250;0;0;23.5;0.84;-;SG;10;3;4"},
       {"2021-03-04; 12:30:05;AF;1;1;  ;12.5;500;1000;250;0.500;52.5;23.5;0.84;-;SG;10;3;4"}},
      {"underwater short form: extra values directly after the fixed fields keep the standard layout",
       {kHeader, "2021-03-04;12:30:05;AFO;1;1;q;12.5;500;1000;250;0;0;23.5;0.84;310;Spec:1;uPar1:7.7;SG;10;3"},
       {"2021-03-04; 12:30:05;AFO;1;1; q;12.5;500;1000;250;0.500;52.5;23.5;0.84;310;SG;10;3"}},
      {"user-device lines are read",
       {kHeader, "2021-03-04;12:30:05;US;3;1;SP;uPar1;12.5"},
       {"2021-03-04;12:30:05;US;3;1;SP;uPar1;12.5"}},
      {"spectrum coefficients in every form the writer writes, 'e' or 'E', exponent signed or not",
       {kHeader,
        "2021-03-04;12:30:05;SPEC;\"\";\"\";A;nm;Avg=1;Int=10;IntC=20;Offs=0;C0=1.5e+06;C1=2e+10;C2=1e-05;"
        "C3=1E+3;C4=1e6;C5=-3.25e+07;7"},
       {"2021-03-04;12:30:05;SPEC;\"\";\"\";A;nm;Avg=1;Int=10;IntC=20;Offs=0;C0=1.5e+06;C1=2e+10;C2=1e-05;"
        "C3=1000;C4=1e+06;C5=-3.25e+07;7"}},
      {"texts beyond ASCII keep their characters",
       {kHeader, "2021-03-04;12:30:05;CO;\"Gr\u00fc\u00dfe\";\"\u20ac 5\"", "2021-03-04;12:30:06;SCHE;\"\u00e9nd\""},
       {"2021-03-04;12:30:05;CO;\"Gr\u00fc\u00dfe\";\"\u20ac 5\"", "2021-03-04;12:30:06;SCHE;\"\u00e9nd\""}},
      {"a comment line keeps a leading quote of its own",
       {kHeader, "2021-03-04;12:30:05;CO;\"\"\"quoted\"\" start\""},
       {"2021-03-04;12:30:05;CO;\"\"\"quoted\"\" start\""}},
      {"lines of one second: each its milliseconds, the same clock on another day that day's",
       {kHeader, "2021-03-04;12:30:05.250;O;1;1;100;23.5", "2021-03-04;12:30:05.2x0;O;1;1;100;23.5",
        "2021-03-04;12:30:05.1000;O;1;1;100;23.5", "2021-03-04;12:30:05.;O;1;1;100;23.5",  // no digit: 0 ms
        "2021-03-04;12:30:05.5;O;1;1;100;23.5", "2021-03-04;12:30:5.100;O;1;1;100;23.5",
        "2021-03-04;12:30:05.300;O;1;1;100;23.5", "2021-03-05;12:30:05.250;O;1;1;100;23.5",
        "2021-02-30;12:30:05.400;O;1;1;100;23.5", "2021-03-04;12:30:05;O;1;1;100;23.5",
        "2021-03-04;12:30:05.999;O;1;1;100;23.5", "2021-03-04;12:30:06.001;O;1;1;100;23.5"},
       {"2021-03-04;12:30:05;O;1;1;100;23.5", "2021-03-04;12:30:05;O;1;1;100;23.5",
        "2021-03-04;12:30:05.005;O;1;1;100;23.5", "2021-03-04;12:30:05.100;O;1;1;100;23.5",
        "2021-03-04;12:30:05.250;O;1;1;100;23.5", "2021-03-04;12:30:05.300;O;1;1;100;23.5",
        "2021-03-04;12:30:05.999;O;1;1;100;23.5", "2021-03-04;12:30:06.001;O;1;1;100;23.5",
        "2021-03-05;12:30:05.250;O;1;1;100;23.5"}},
      {"each time field one past its limit is refused, the last instant of a day read",
       {kHeader, "2021-03-04;24:00:00;O;1;1;100;23.5", "2021-03-04;12:60:00;O;1;1;100;23.5",
        "2021-03-04;12:30:60;O;1;1;100;23.5", "2021-03-04;12:30:05.1000;O;1;1;100;23.5",
        "2021-03-04;23:59:59.999;O;1;1;100;23.5"},
       {"2021-03-04;23:59:59.999;O;1;1;100;23.5"}},
  };
  for (const cCase& c : cases) {
    loadDevices = {};
    loadDevices.Connect(1, 3);
    log.clear();
    LoadFromCsvFile(data, loadDevices, Table(c.lines), nullptr);
    EXPECT_EQ(RecordLines(), c.expected) << c.name;
  }
}

TEST_F(LoadTest, PulseFlagsModelAndHighestMeasureNumber) {
  loadDevices.Connect(1, 3);
  LoadFromCsvFile(data, loadDevices,
                  Table({kHeader, "2021-03-04;12:30:05;FO;4;1; ;500;1000;250;0;0;23.5;0.84;300",
                         "2021-03-04;12:30:06;*;5;1; ;500;1000;250;0;0;23.5;0.84;300", "2021-03-04;12:30:07;O;90;9;1;2",
                         "2021-03-04;12:30:08;F;12;1; ;5"}),
                  nullptr);
  ASSERT_EQ(data.Entries().GetCount(), 2);
  const auto* fo = dynamic_cast<const cSatMeasure*>(data.Entries().Item(0));
  const auto* star = dynamic_cast<const cSatMeasure*>(data.Entries().Item(1));
  ASSERT_TRUE(fo && star);
  EXPECT_TRUE(fo->IsFoFm());
  EXPECT_EQ(fo->GetModelNumber(), 41) << "no D line names device 1";
  EXPECT_EQ(fo->GetValue(vt_FoPrime), 300);
  EXPECT_FALSE(star->IsRegular());
  EXPECT_FALSE(star->IsFoFm());
  EXPECT_EQ(LogWith("Variable 14 MN=").back(), "bus Variable 14 MN=90") << "skipped lines count too";
}

// A recovered autosave whose last records carry numbers beyond the devices' counter: the next pulse counts on
// from the largest. A pulse that the devices counted before the load and whose record is still to come takes
// the number after it, not one that a loaded record carries.
TEST_F(LoadTest, TheNextNumberFollowsTheLargestLoaded) {
  struct Case {
    const char* name;
    int pulseState;  // the group's "S"
    std::string announced;
  };
  const Case cases[] = {
      {"no pulse running", 0, "bus Variable 14 MN=13"},
      {"a pulse counted before the load", 1, "bus Variable 14 MN=14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetVariableStore()->Update(cVarCommand(ch_Devices, "MN", 3, -1));
    GetVariableStore()->Update(cVarCommand(ch_Status, "S", c.pulseState, -1));
    loadDevices = {};
    loadDevices.Connect(1, 3);
    log.clear();
    LoadFromCsvFile(
        data, loadDevices,
        Table({kHeader, "2021-03-04;12:30:05;F;2;1; ;500;1000;250;0;0;23.5;0.84",
               "2021-03-04;12:30:07;F;13;1; ;500;1000;250;0;0;23.5;0.84", "2021-03-04;12:30:08;O;13;1;100;23.5",
               "2021-03-04;12:30:09;F;12;1; ;500;1000;250;0;0;23.5;0.84"}),
        nullptr);
    EXPECT_EQ(LogWith("Variable 14 MN=").back(), c.announced);
  }
  GetVariableStore()->Update(cVarCommand(ch_Status, "S", 0, -1));
}

TEST_F(LoadTest, EveryLineReadsItsOwnDate) {
  loadDevices.Connect(1, 3);
  LoadFromCsvFile(data, loadDevices,
                  Table({kHeader, "2021-03-04;12:30:05;O;1;1;100;23.5", "2021-03-05;12:30:05;O;2;1;100;23.5",
                         "2021-03-5x;12:30:05;O;3;1;100;23.5", "2021-03-05;12:30:06;O;4;1;100;23.5",
                         "21-03-04;12:30:07;O;5;1;100;23.5", "2021-03-32;12:30:08;O;6;1;100;23.5",
                         "2021-03-04;12:30:09;O;7;1;100;23.5"}),
                  nullptr);
  std::vector<int64_t> times;
  for (const cRecord* record : data.Entries().Items())
    if (record->GetTypeCode() != kSyncChartStart) times.push_back(record->GetTime());
  constexpr int64_t kDay = 86'400'000;
  EXPECT_EQ(times, (std::vector<int64_t>{kT, kT + 2000, kT + 4000, kT + kDay, kT + kDay + 1000}));
}

TEST_F(LoadTest, DeviceLines) {
  loadDevices.Connect(5, DeviceTypeFromCode("03"));
  LoadFromCsvFile(
      data, loadDevices,
      Table({kHeader, "2021-03-04;12:00:00;D;3;0587;Device: x;\"say \"\"hi\"\"; now\";SN-9",
             "2021-03-04;12:00:00;D;3;0A00;Device: y;\"second\";", "2021-03-04;12:00:00;D;4;0500;Device: z;\"\";",
             "2021-03-04;12:00:00;D;5;0300;Device: w;\"\";", "2021-03-04;12:30:05;O;1;4;100;23.5"}),
      nullptr);
  ASSERT_EQ(loadDevices.order, (std::vector<int>{5, 3, 4}));
  EXPECT_EQ(loadDevices.devices[3].comment, "say \"hi\"; now");
  EXPECT_EQ(loadDevices.devices[3].serial, "SN-9");
  EXPECT_EQ(loadDevices.devices[3].variant, 0x87);
  std::vector<std::string> syncs;
  for (const cRecord* record : data.Entries().Items())
    if (record->GetTypeCode() == kSyncDeviceLine)
      syncs.push_back(static_cast<const cSync*>(record)->GetDescription().utf8_string());
  const wxString name = DeviceTypeName(DeviceTypeFromCode("05"));
  EXPECT_EQ(syncs, (std::vector<std::string>{("Device Nr: #3, " + name + " (SN-9)").utf8_string(),
                                             ("Device Nr: #4, " + name).utf8_string()}));
  EXPECT_EQ(dynamic_cast<const cMeasure*>(data.Entries().Last())->GetModelNumber(), DeviceTypeFromCode("05"));
  EXPECT_TRUE(loadDevices.attached.count(3) && loadDevices.attached.count(4) && loadDevices.attached.count(5));
}

// The data object that the window side builds on: it reports the conflict with the file's type and the
// connected type each in its place.
class cConflictData : public cData {
 public:
  void WarnDeviceTypeConflict(int number, int fileType, int connectedType) override {
    reported.push_back({number, fileType, connectedType});
  }
  std::vector<std::vector<int>> reported;
};

TEST_F(LoadTest, DeviceTypeConflictChangesNothing) {
  loadDevices.Connect(1, 3);
  cConflictData conflicted;
  LoadFromCsvFile(conflicted, loadDevices, Table({kHeader, "2021-03-04;12:30:05;O;1;1;100;23.5"}), nullptr);
  ASSERT_EQ(conflicted.Entries().GetCount(), 1);
  log.clear();
  EXPECT_EQ(LoadFromCsvFile(
                conflicted, loadDevices,
                Table({kHeader, "2021-03-04;12:00:00;D;1;0500;Device: x;\"\";", "2021-03-04;12:30:06;O;1;1;100;23.5"}),
                nullptr),
            eLoadResult::lr_DeviceTypeConflict);
  EXPECT_EQ(conflicted.Entries().GetCount(), 1);
  EXPECT_TRUE(LogWith("MN").empty());
  EXPECT_EQ(conflicted.reported, (std::vector<std::vector<int>>{{1, DeviceTypeFromCode("05"), 3}}));
}

// Only a device that is connected, not made from a file, refuses a file that gives its number another type,
// wherever it stands among the devices; a virtual one of another type is made again from the file.
TEST_F(LoadTest, OnlyAConnectedDeviceOfAnotherTypeRefusesTheFile) {
  const int fileType = DeviceTypeFromCode("05");
  const struct {
    const char* what;
    std::vector<std::pair<int, bool>> devices;  // number and whether connected, in collection order, type 3
    bool refused;
  } cases[] = {
      {"none", {}, false},
      {"connected", {{1, true}}, true},
      {"connected after a virtual one", {{5, false}, {1, true}}, true},
      {"connected with another number", {{2, true}}, false},
      {"virtual", {{1, false}}, false},
  };
  for (const auto& c : cases) {
    cFakeLoadDevices devices;
    for (const auto& [number, connected] : c.devices) {
      wxString name;
      if (connected)
        devices.Connect(number, 3);
      else
        devices.CreateVirtualDevice(number, 3, 0, "", "", name);
    }
    cConflictData target;
    const eLoadResult result = LoadFromCsvFile(
        target, devices,
        Table({kHeader, "2021-03-04;12:00:00;D;1;0500;Device: x;\"\";", "2021-03-04;12:30:06;O;1;1;100;23.5"}),
        nullptr);
    EXPECT_EQ(result, c.refused ? eLoadResult::lr_DeviceTypeConflict : eLoadResult::lr_Loaded) << c.what;
    const std::vector<std::vector<int>> reported = {{1, fileType, 3}};
    EXPECT_EQ(target.reported, c.refused ? reported : std::vector<std::vector<int>>()) << c.what;
    if (c.refused)
      EXPECT_EQ(target.Entries().GetCount(), 0) << c.what;
    else
      EXPECT_EQ(target.Entries().Last()->GetTypeCode(), kTypeOnlineMeasure) << c.what;
  }
}

// A file of nothing but its header empties the data set: what stays are the device syncs that clearing
// makes for the connected devices; the virtual devices of the file before are gone.
TEST_F(LoadTest, HeaderOnlyFileLeavesTheConnectedDevicesSyncs) {
  datatest::cFakeDeviceSet connected;
  connected.Connect(1, 3, 0x10, "bench", "SN-1");
  data.SetDevices(&connected);
  LoadFromCsvFile(
      data, connected,
      Table({kHeader, "2021-03-04;12:00:00;D;4;0500;Device: x;\"\";", "2021-03-04;12:30:05;O;7;4;100;23.5"}), nullptr);
  ASSERT_EQ(connected.order, (std::vector<int>{1, 4}));
  log.clear();
  EXPECT_EQ(LoadFromCsvFile(data, connected, Table({kHeader}), nullptr), eLoadResult::lr_Loaded);
  EXPECT_EQ(connected.order, std::vector<int>{1});
  std::vector<std::string> entries;
  for (const cRecord* record : data.Entries().Items())
    entries.push_back(std::to_string(record->GetTypeCode()) + " " +
                      static_cast<const cSync*>(record)->GetDescription().utf8_string());
  EXPECT_EQ(entries, std::vector<std::string>{"12 Device Nr: #1, " + DeviceTypeName(3).utf8_string() + " (SN-1)"});
  EXPECT_EQ(LogWith("MN=").back(), "bus Variable 14 MN=0");
  data.SetDevices(nullptr);
}

TEST_F(LoadTest, ExtraValueNamesJoinTheDeviceValueTypes) {
  loadDevices.Connect(1, 3);
  LoadFromCsvFile(
      data, loadDevices,
      Table({kHeader, "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:2;uPar1:12.5;nothing:3",
             "2021-03-04;12:30:06;F;2;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:1;uPar1:11"}),
      nullptr);
  EXPECT_EQ(loadDevices.attached[1], std::vector<int>{GetValueTypes().FindValueTypeByName("uPar1")});
}

TEST_F(LoadTest, OneWarningPerSkipReasonWithCountAndFirstLine) {
  loadDevices.Connect(1, 3);
  const std::vector<std::string> lines = {
      kHeader,
      "2021-03-04;12:30:01;F;1;1; ;500",                                                   // short pulse line
      "2021-03-04;12:30:02;F;1;1; ;500",                                                   // short again
      "2021-03-04;12:30:03;O;1;8;100;23.5",                                                // unknown device
      "2021-03-04;12:30:04;O;1;300;100;23.5",                                              // device number out of range
      "2021-13-04\x01\x1b\x7f" + std::string(1 << 20, '7') + ";12:30:05;O;1;1;100;23.5",   // invalid date, a megabyte
      "2021-03-04;12:30:06;SX;\"a\"",                                                      // unknown sync tag
      "2021-03-04;12:30:07;LM;1;1;nothing;3",                                              // unknown name
      "2021-03-04;12:30:08;MO;1;1;50",                                                     // short sample series
      "2021-03-04;12:30:09;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:5;uPar1:1",           // count past the line
      "2021-03-04;12:30:10;REG1;1;250;3;failed;c",                                         // no regression builder
      "2021-03-04;12:30:11;LM;1;1;PAR;1500;Temp",                                          // odd pairs, record kept
      "2021-03-04;12:30:12;O;2;1;100;23.5",                                                // readable
      "2021-03-04;12:30:13;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;300;1200;Spec:x;uPar1:1",  // count no number
      "2021-03-04;12:30:14;UO;3;1;uPar1;1.5;uTemp",                                        // odd pairs, record kept
      "2021-03-04;12:30:15;MO;4;1;50;nothing;1;2",                                         // unknown label, again
      "2021-03-04;12:00:00;D;255;0500;Device: x;\"\";",                                    // device line out of range
  };
  LoadFromCsvFile(data, loadDevices, Table(lines), nullptr);
  EXPECT_EQ(RecordLines(),
            (std::vector<std::string>{"2021-03-04;12:30:11;LM;1;1;PAR;1500", "2021-03-04;12:30:12;O;2;1;100;23.5",
                                      "2021-03-04;12:30:14;UO;3;1;uPar1;1.5"}));
  const std::vector<std::string> expected = {
      std::string("bus Warning 24 AddWarning:") + loadreason::kShortPulse + ": 2 lines, first line 2 (F)",
      std::string("bus Warning 24 AddWarning:") + loadreason::kUnknownDevice + ": 1 line, first line 4 (8)",
      std::string("bus Warning 24 AddWarning:") + loadreason::kDeviceNumber + ": 2 lines, first line 5 (300)",
      std::string("bus Warning 24 AddWarning:") + loadreason::kTime +
          ": 1 line, first line 6 (2021-13-04\\x01\\x1b\\x7f" + std::string(47, '7') + "\u2026)",
      std::string("bus Warning 24 AddError:") + loadreason::kSyncTag + ": 1 line, first line 7 (SX)",
      std::string("bus Warning 24 AddWarning:") + loadreason::kUnknownName + ": 2 lines, first line 8 (nothing)",
      std::string("bus Warning 24 AddWarning:") + loadreason::kMultiSample + ": 1 line, first line 9",
      std::string("bus Warning 24 AddWarning:") + loadreason::kExtraCount + ": 1 line, first line 10 (Spec:5)",
      std::string("bus Warning 24 AddWarning:") + loadreason::kRegression + ": 1 line, first line 11 (REG1)",
      std::string("bus Warning 24 AddError:") + loadreason::kOddLightMeter + ": 1 line, first line 12",
      std::string("bus Warning 24 AddWarning:") + loadreason::kNumber + ": 1 line, first line 14 (Spec:x)",
      std::string("bus Warning 24 AddError:") + loadreason::kOddUniversal + ": 1 line, first line 15",
  };
  const std::vector<std::string> posted = LogWith("Warning 24");
  EXPECT_EQ(posted, expected);
}

TEST_F(LoadTest, RegressionLinesGoToTheRegisteredBuilder) {
  loadDevices.Connect(1, 3);
  std::vector<std::string> seen;
  SetRegressionRecordBuilder([&seen](const wxArrayString& fields, int64_t time, wxString& reason) {
    std::string joined = std::to_string(time);
    for (const wxString& field : fields) joined += "|" + field.utf8_string();
    seen.push_back(joined);
    if (fields.size() < 8) {
      reason = "too short";
      return std::unique_ptr<cRecord>();
    }
    return std::unique_ptr<cRecord>(new cSync(time, kSyncUserComment, fields[7], ""));
  });
  LoadFromCsvFile(data, loadDevices,
                  Table({kHeader, "2021-03-04;12:30:05;REG1;1;250;0;1;1.5; \"a;b\"", "2021-03-04;12:30:06;REG2;1",
                         "2021-03-04;12:30:07;REG2;2"}),
                  nullptr);
  SetRegressionRecordBuilder(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"1614861005000|2021-03-04|12:30:05|REG1|1|250|0|1|1.5| a;b",
                                            "1614861006000|2021-03-04|12:30:06|REG2|1",
                                            "1614861007000|2021-03-04|12:30:07|REG2|2"}));
  EXPECT_EQ(RecordLines(), (std::vector<std::string>{"2021-03-04;12:30:05;CO;\"1.5\""}));
  EXPECT_EQ(LogWith("Warning 24"),
            (std::vector<std::string>{std::string("bus Warning 24 AddWarning:") + loadreason::kRegressionLine +
                                      ": 2 lines, first line 3 (too short)"}));
}

TEST_F(LoadTest, ProgressRisesByWholePercents) {
  loadDevices.Connect(1, 3);
  // Fewer lines than percents skip some; more show each once, at the first line that reaches it.
  for (const int count : {1, 3, 7, 99, 100, 101, 150, 300, 1001}) {
    std::vector<std::string> lines{kHeader};
    for (int i = 1; i < count; ++i) lines.push_back("2021-03-04;12:30:05;O;1;1;100;23.5");
    datatest::cCountingProgress progress;
    LoadFromCsvFile(data, loadDevices, Table(lines), &progress);
    std::vector<int> expected;
    for (int64_t line = 0; line < count; ++line) {
      const int percent = int((line + 1) * 100 / count);
      if (percent > (expected.empty() ? 0 : expected.back())) expected.push_back(percent);
    }
    EXPECT_EQ(progress.shown, expected) << count << " lines";
    EXPECT_EQ(progress.shown.back(), 100) << count << " lines";
  }
}

TEST_F(LoadTest, ValueNamesAndDevicesChangingFromLineToLine) {
  loadDevices.Connect(1, 3);
  loadDevices.Connect(2, 3);
  const int par1 = GetValueTypes().FindValueTypeByName("uPar1"), temp = GetValueTypes().FindValueTypeByName("uTemp");
  ASSERT_NE(par1, kNoValueType);
  ASSERT_NE(temp, kNoValueType);
  // Each line names other types in the places the line before used, and the device changes between them.
  LoadFromCsvFile(
      data, loadDevices,
      Table({kHeader, "2021-03-04;12:30:05;F;1;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:2;uPar1:12.5;uTemp:3.3",
             "2021-03-04;12:30:06;F;2;2; ;500;1000;250;0;0;23.5;0.84;-;Spec:2;uTemp:4.4;uPar1:1.5",
             "2021-03-04;12:30:07;F;3;1; ;500;1000;250;0;0;23.5;0.84;-;Spec:2;nothing:1;uPar1:2.5",
             "2021-03-04;12:30:08;F;4;2; ;500;1000;250;0;0;23.5;0.84;-;Spec:1;uTemp:5.5",
             "2021-03-04;12:30:09;UO;5;1;uTemp;6.6;uPar1;7.5", "2021-03-04;12:30:10;UO;6;2;uPar1;8.5"}),
      nullptr);
  ASSERT_EQ(data.Entries().GetCount(), 6);
  const struct {
    int row, id;
    int32_t value;
  } values[] = {{0, par1, 125}, {0, temp, 33}, {1, temp, 44}, {1, par1, 15}, {2, par1, 25},
                {3, temp, 55},  {4, temp, 66}, {4, par1, 75}, {5, par1, 85}};
  for (const auto& v : values) {
    const auto* measure = dynamic_cast<const cMeasure*>(data.Entries().Item(v.row));
    ASSERT_TRUE(measure) << v.row;
    EXPECT_EQ(measure->GetValue(v.id), v.value) << "row " << v.row << ", type " << v.id;
  }
  EXPECT_EQ(dynamic_cast<const cMeasure*>(data.Entries().Item(3))->GetValue(par1), NO_VALUE);
  EXPECT_EQ(loadDevices.attached[1], (std::vector<int>{par1, temp}));
  EXPECT_EQ(loadDevices.attached[2], (std::vector<int>{temp, par1}));
}

TEST_F(LoadTest, CutAtEveryByteOfTheLastLinesKeepsEveryWholeLineBefore) {
  loadDevices.Connect(1, 3);
  loadDevices.Connect(2, 13, false);
  std::string text = std::string(kHeader) + "\r\n";
  // A few whole lines, then the last lines of the fixture, cut at each of their bytes.
  const std::vector<std::unique_ptr<cRecord>> records = EveryLineForm(kT);
  for (size_t i = 0; i < records.size(); ++i)
    if (i < 3 || i + 4 >= records.size()) text += records[i]->ToFileLine(false).utf8_string() + "\r\n";
  const size_t tailStart = text.rfind("\r\n", text.size() - 150);
  for (size_t cut = tailStart; cut <= text.size(); ++cut) {
    const std::string part = text.substr(0, cut);
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = part.find("\r\n", start)) != std::string::npos) {
      lines.push_back(part.substr(start, end - start));
      start = end + 2;
    }
    const size_t whole = lines.size() - 1;  // record lines complete before the cut
    if (start < part.size()) lines.push_back(part.substr(start));
    LoadFromCsvFile(data, loadDevices, Table(lines), nullptr);
    const std::vector<std::string> read = RecordLines();
    ASSERT_GE(read.size(), whole) << "cut at " << cut;
    for (size_t i = 0; i < whole; ++i) ASSERT_EQ(read[i], lines[i + 1]) << "cut at " << cut;
  }
}

}  // namespace datafilereader_test

namespace datafilereader_test {

// A pulse as its record writes it, dated at the cases' date and clock.
struct cPulseForm {
  bool extended = false;  // with the reference pair 300, 1200
  char mark = 'x';
  bool foFm = false;
  bool regular = true;
  int32_t temperature = 235;
  int32_t foPrime = 286;  // NO_VALUE: estimated from the pair, or missing in a short record
  bool extras = false;    // two, the second negative
  bool trace = true;
  bool manyExtras = false;  // twenty, more than a named load keeps in hand
};

std::string WrittenPulse(const cPulseForm& form) {
  const int64_t t = 1614861006000;
  std::unique_ptr<cSatMeasure> pulse =
      form.extended ? std::make_unique<cSatMeasure>(t, 1, 3, 1, 503, 1000, 250, form.temperature, 84, form.foPrime, 300,
                                                    1200, form.foFm, form.mark, form.regular)
                    : std::make_unique<cSatMeasure>(t, 1, 3, 1, 503, 1000, 250, form.temperature, 84, form.foPrime,
                                                    form.foFm, form.mark, form.regular);
  if (form.extras) pulse->AddExtraValues({45, 46}, {125, -33});
  if (form.manyExtras) {
    // Types that the reader finds again by their names.
    std::vector<int32_t> ids, values;
    for (int id = 20; id < kValueTypeCount && ids.size() < 20; ++id) {
      const wxString name = GetValueTypes().GetName(id);
      if (!name.empty() && GetValueTypes().FindValueTypeByName(name) == id) {
        ids.push_back(id);
        values.push_back(id * 10 + 5);
      }
    }
    EXPECT_EQ(ids.size(), 20u);
    pulse->AddExtraValues(ids, values);
  }
  if (form.trace)
    pulse->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t, 1, 3, 1, 10, vt_cFt, std::vector<int32_t>{500, 510}));
  const std::string line = pulse->ToFileLine(false).utf8_string();
  size_t head = line.find(';');
  head = line.find(';', head + 1);
  return "2021-03-04;12:30:06" + line.substr(head);
}

// line with the first occurrence of from replaced by to.
std::string Replaced(std::string line, const std::string& from, const std::string& to) {
  const size_t at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << line;
  return at == std::string::npos ? line : line.replace(at, from.size(), to);
}

// A named load queues every record's line for the autosave and record files. An online line in the writer's
// form is queued as the file holds it, and so is a pulse's line; every other form must still queue the line
// its record writes, so each case below is one form that is or is not the writer's next to one that is, in
// files cut into lines each way.
TEST_F(LoadTest, NamedLoadQueuesTheLineEachRecordWrites) {
  const char* const pulse = "2021-03-04;12:30:06;F;1;1; ;500;1000;250;0;0;23.5;0.84;-";
  const std::string full = WrittenPulse({.extended = true, .mark = ' ', .foPrime = NO_VALUE, .extras = true});
  const std::string plain = WrittenPulse({});
  const struct {
    const char* name;
    std::string line;  // follows one line in the writer's form
    const char* header = kHeader;
  } cases[] = {
      {"a trace in the writer's form", std::string(pulse) + ";SG;10;1;2;300"},
      {"a pulse as written: short", plain},
      {"a pulse as written: short without trace", WrittenPulse({.trace = false})},
      {"a pulse as written: short without Fo'", WrittenPulse({.foPrime = NO_VALUE})},
      {"a pulse as written: blank mark", WrittenPulse({.mark = ' '})},
      {"a pulse as written: irregular", WrittenPulse({.regular = false})},
      {"a pulse as written: Fo and Fm", WrittenPulse({.foFm = true})},
      {"a pulse as written: negative temperature", WrittenPulse({.temperature = -33})},
      {"a pulse as written: extra values", WrittenPulse({.extras = true})},
      {"a pulse as written: extra values without trace", WrittenPulse({.extras = true, .trace = false})},
      {"a pulse as written: more extra values than are kept", WrittenPulse({.manyExtras = true})},
      {"a pulse as written: extended, Fo' estimated", full},
      {"a pulse as written: extended, Fo' measured", WrittenPulse({.extended = true, .extras = true})},
      {"a pulse as written: extended without trace", WrittenPulse({.extended = true, .trace = false})},
      {"a pulse as written: extended Fo and Fm", WrittenPulse({.extended = true, .foFm = true, .foPrime = NO_VALUE})},
      {"a pulse as written: extended, irregular", WrittenPulse({.extended = true, .regular = false})},
      {"a pulse as written: extended, negative", WrittenPulse({.extended = true, .temperature = -33, .extras = true})},
      {"a pulse's Fo' estimated without its flag", Replaced(full, ";~", ";")},
      {"a pulse's measured Fo' flagged", Replaced(plain, ";0.84;", ";0.84;~")},
      {"a pulse's computed yield off by one", Replaced(full, ";0.497;", ";0.498;")},
      {"a pulse's computed quenching off by one", Replaced(full, ";0.696;", ";0.697;")},
      {"a pulse's ETR off by one", Replaced(plain, ";52.2;", ";52.3;")},
      {"a pulse's negative without blank", Replaced(full, ";uTemp:- 3.3", ";uTemp:-3.3")},
      {"a pulse's temperature with a blank minus", Replaced(plain, ";23.5;", ";- 23.5;")},
      {"a pulse's missing value as blank", Replaced(plain, ";23.5;", "; ;")},
      {"a pulse's extra values in the other order",
       Replaced(full, ";uPar1:12.5;uTemp:- 3.3", ";uTemp:- 3.3;uPar1:12.5")},
      {"a pulse's extra values counted with a zero", Replaced(full, ";Spec:2;", ";Spec:02;")},
      {"a pulse's extra value named twice", Replaced(full, ";uTemp:- 3.3", ";uPar1:- 3.3")},
      {"a pulse's extra value of an unknown name", Replaced(full, ";uTemp:- 3.3", ";uNothing:- 3.3")},
      {"a pulse's extra value without a name", Replaced(full, ";uTemp:- 3.3", ";:- 3.3")},
      {"a pulse's extra value with decimals", Replaced(full, ";uPar1:12.5;", ";uPar1:12.50;")},
      {"a pulse's empty mark, the older default", Replaced(plain, ";1;x;", ";1;;")},
      {"a pulse's default mark written", Replaced(plain, ";1;x;", ";1;A;")},
      {"a pulse's mark of two characters", Replaced(plain, ";1;x;", ";1;xy;")},
      {"a pulse's mark with blanks", Replaced(plain, ";1;x;", ";1; x ;")},
      {"a pulse's blank mark of two blanks", Replaced(full, ";1; ;", ";1;  ;")},
      {"a pulse's mark above ASCII", Replaced(plain, ";1;x;", ";1;\xB5;")},
      {"a pulse's quoted mark", Replaced(plain, ";1;x;", ";1;\"x\";")},
      {"a pulse's separator mark quoted", Replaced(plain, ";1;x;", ";1;\";\";")},
      {"a pulse's tag in lower case", Replaced(WrittenPulse({.foFm = true}), ";FO;", ";fo;")},
      {"a pulse's tag with a blank", Replaced(plain, ";F;", ";F ;")},
      {"a pulse's device number with a blank", Replaced(plain, ";F;1;1;", ";F;1; 1;")},
      {"a pulse's measure number with a zero", Replaced(plain, ";F;1;1;", ";F;01;1;")},
      {"a pulse's clock with a blank", Replaced(plain, ";12:30:06;", ";12:30:06 ;")},
      {"a pulse's value with a leading zero", Replaced(plain, ";503;", ";0503;")},
      {"a pulse's value with decimals", Replaced(plain, ";503;", ";503.0;")},
      {"a pulse's ETR factor of zero, kept as the default", Replaced(plain, ";0.84;", ";0.00;")},
      {"a pulse's reference Fo with a zero in front",
       Replaced(WrittenPulse({.extended = true, .trace = false}), ";300;", ";0300;")},
      {"a pulse's extra value with a zero in front", Replaced(full, ";uPar1:12.5;", ";uPar1:012.5;")},
      {"a pulse's computed yield with a zero in front", Replaced(full, ";0.497;", ";00.497;")},
      {"a pulse's computed yield without its zero", Replaced(full, ";0.497;", ";.497;")},
      {"a pulse with a field past its values", Replaced(WrittenPulse({.trace = false}), ";286", ";286;7")},
      {"a pulse ending in a separator", WrittenPulse({.trace = false}) + ";"},
      {"a field past a pulse's extra values",
       Replaced(WrittenPulse({.extras = true, .trace = false}), ";uTemp:- 3.3", ";uTemp:- 3.3;7")},
      {"a pulse with a field before its trace", Replaced(plain, ";SG;", ";7;SG;")},
      {"a pulse with its trace's interval missing", Replaced(plain, ";SG;10;", ";SG;")},
      {"a pulse missing its last value", Replaced(WrittenPulse({.trace = false}), ";286", "")},
      {"a pulse without Fo' of an older revision", Replaced(WrittenPulse({.trace = false}), ";286", ""),
       "2021-03-04;12:00:00;V;QV360"},
      {"a pulse as written in an older file", full, "2021-03-04;12:00:00;V;VOZ17"},
      {"a short Fo and Fm pulse of an older file", WrittenPulse({.foFm = true, .extras = true}),
       "2021-03-04;12:00:00;V;VOZ17"},
      {"an underwater pulse as written", "2021-03-04;12:30:06;AF;1;1; ;12.5;503;1000;250;0.497;52.2;23.5;0.84;286"},
      {"a trace after extra values", std::string(pulse) + ";Spec:1;uPar1:12.5;SG;10;1;2"},
      {"a trace after the reference pair", std::string(pulse) + ";300;1200;SG;10;1;2"},
      {"a trace after a mark above ASCII", "2021-03-04;12:30:06;F;1;1;\xB5;500;1000;250;0;0;23.5;0.84;-;SG;10;1"},
      {"a trace after a quoted mark", "2021-03-04;12:30:06;F;1;1;\"x\";500;1000;250;0;0;23.5;0.84;-;SG;10;1"},
      {"a trace without samples", std::string(pulse) + ";SG;10"},
      {"a trace without interval", std::string(pulse) + ";SG"},
      // Older files have no Fo' field.
      {"a trace of an older file, without interval", "2021-03-04;12:30:06;F;1;1; ;500;1000;250;0;0;23.5;0.84;SG;10;1;2",
       "2021-03-04;12:00:00;V;VOZ16"},
      {"a trace of an older file with interval", "2021-03-04;12:30:06;F;1;1; ;500;1000;250;0;0;23.5;0.84;SG;10;1;2",
       "2021-03-04;12:00:00;V;VOZ17"},
      {"blanks in a trace", std::string(pulse) + ";SG;10; 1;2 "},
      {"a blank before the trace's tag", std::string(pulse) + "; SG;10;1;2"},
      {"leading zeros in a trace", std::string(pulse) + ";SG;010;01;2"},
      {"decimals in a trace", std::string(pulse) + ";SG;10;1.0;2"},
      {"missing and negative samples", std::string(pulse) + ";SG;10;-;- 1"},
      {"a trace ending in a separator", std::string(pulse) + ";SG;10;1;2;"},
      {"a quoted sample", std::string(pulse) + ";SG;10;\"1\";2"},
      {"a Windows-1252 byte in a sample", std::string(pulse) + ";SG;10;1;2\xB5"},
      {"an underwater trace", "2021-03-04;12:30:06;AF;1;1; ;12.5;500;1000;250;0;0;23.5;0.84;-;SG;10;3;4"},
      {"the writer's form with milliseconds and Ft", "2021-03-04;12:30:06.250;O;1;1;101;23.5;401"},
      {"zero milliseconds", "2021-03-04;12:30:06.000;O;1;1;101;23.5"},
      {"zero milliseconds in the second of the line before", "2021-03-04;12:30:05.000;O;1;1;101;23.5"},
      {"milliseconds in the second of the line before", "2021-03-04;12:30:05.250;O;1;1;101;23.5"},
      {"two digits of milliseconds in the second of the line before", "2021-03-04;12:30:05.25;O;1;1;101;23.5"},
      {"two lines of one second in the repeated hour of autumn",
       "2021-10-31;02:30:00;O;1;1;101;23.5\r\n2021-10-31;02:30:00.250;O;1;1;101;23.5"},
      {"two lines of one second in the skipped hour of spring",
       "2021-03-28;02:30:00.250;O;1;1;101;23.5\r\n2021-03-28;02:30:00.500;O;1;1;101;23.5"},
      {"milliseconds of one and two digits", "2021-03-04;12:30:06.5;O;1;1;101;23.5"},
      {"milliseconds of two digits", "2021-03-04;12:30:06.25;O;1;1;101;23.5"},
      {"a field past Ft", "2021-03-04;12:30:06;O;1;1;101;23.5;401;7"},
      {"no temperature", "2021-03-04;12:30:06;O;1;1;101"},
      {"an empty last field", "2021-03-04;12:30:06;O;1;1;101;23.5;401;"},
      {"blanks around fields", "2021-03-04;12:30:06;O;1;1; 101;23.5 ;401"},
      {"a blank before the clock", "2021-03-04; 12:30:06;O;1;1;101;23.5"},
      {"a tab after the tag", "2021-03-04;12:30:06;O\t;1;1;101;23.5"},
      {"a quoted value", "2021-03-04;12:30:06;O;1;1;\"101\";23.5"},
      {"leading zeros", "2021-03-04;12:30:06;O;1;1;0101;023.5;0"},
      {"leading zeros in the numbers", "2021-03-04;12:30:06;O;007;01;101;23.5"},
      {"a zero before the point", "2021-03-04;12:30:06;O;1;1;0;0.5;0"},
      {"too few decimals", "2021-03-04;12:30:06;O;1;1;101;23"},
      {"too many decimals", "2021-03-04;12:30:06;O;1;1;101;23.55"},
      {"a point without decimals", "2021-03-04;12:30:06;O;1;1;101.;23.5"},
      {"decimals where there are none", "2021-03-04;12:30:06;O;1;1;101.0;23.5"},
      {"no digit before the point", "2021-03-04;12:30:06;O;1;1;101;.5"},
      {"negative, missing and estimated values", "2021-03-04;12:30:06;O;1;1;- 101;-;~5"},
      {"the largest value and one past it", "2021-03-04;12:30:06;O;1;1;2147483647;23.5;2147483648"},
      {"a number past ten bytes", "2021-03-04;12:30:06;O;1;1;101;23.5;30000000000"},
      {"a missing measure number", "2021-03-04;12:30:06;O;-;1;101;23.5"},
      {"a two-digit year", "21-03-04;12:30:06;O;1;1;101;23.5"},
      {"a four-digit year that is moved: 21", "0021-03-04;12:30:06;O;1;1;101;23.5"},
      {"a four-digit year that is moved: 921", "0921-03-04;12:30:06;O;1;1;101;23.5"},
      {"a four-digit year that is moved: 1899", "1899-03-04;12:30:06;O;1;1;101;23.5"},
      {"a month of one digit", "2021-3-04;12:30:06;O;1;1;101;23.5"},
      {"the first instant, written without date and time", "1970-01-01;00:00:00;O;1;1;101;23.5"},
      {"before 1970", "1969-12-31;23:59:59;O;1;1;101;23.5"},
      {"the skipped hour of spring", "2021-03-28;02:30:00;O;1;1;101;23.5"},
      {"the repeated hour of autumn", "2021-10-31;02:30:00;O;1;1;101;23.5"},
      {"a Windows-1252 byte in a value", "2021-03-04;12:30:06;O;1;1;101;23.5;40\xB5"},
      {"a comment as written", "2021-03-04;12:30:06;C;\"mark\";\"text\""},
      {"a user comment as written", "2021-03-04;12:30:06;CO;\"mark\";\"text\""},
      {"a chart start as written", "2021-03-04;12:30:06;SCHS;\"Chart start\""},
      {"a sync with milliseconds", "2021-03-04;12:30:06.250;SCHE;\"end\";\"of it\""},
      {"a comment with doubled quotes and separators", "2021-03-04;12:30:06;C;\"a\"\";b\";\"\"\"\"\""},
      {"a comment with empty texts", "2021-03-04;12:30:06;C;\"\";\"\""},
      {"a comment with an empty description", "2021-03-04;12:30:06;C;\"\";\"text\""},
      {"a comment of one field", "2021-03-04;12:30:06;C;\"mark\""},
      {"a comment without texts", "2021-03-04;12:30:06;C"},
      {"a comment with a field past its text", "2021-03-04;12:30:06;C;\"mark\";\"text\";\"more\""},
      {"a comment ending in a separator", "2021-03-04;12:30:06;C;\"mark\";"},
      {"a comment's text unquoted", "2021-03-04;12:30:06;C;\"mark\";text"},
      {"a comment's text quoted in part", "2021-03-04;12:30:06;C;\"mark\";\"te\"xt"},
      {"a comment quoted in two pieces", "2021-03-04;12:30:06;C;\"ma\"x\"rk\""},
      {"a comment's text with a quote only at its end", "2021-03-04;12:30:06;C;\"mark\";text\""},
      {"a comment's quote not closed", "2021-03-04;12:30:06;C;\"mark\";\"text"},
      {"a comment's quote closed inside a field", "2021-03-04;12:30:06;C;\"a\"\";\"b\""},
      {"a comment with a blank around its quotes", "2021-03-04;12:30:06;C; \"mark\";\"text\""},
      {"a comment with a tab inside", "2021-03-04;12:30:06;C;\"ma\trk\";\"text\""},
      {"a comment above ASCII", "2021-03-04;12:30:06;C;\"\xC2\xB5\";\"text\""},
      {"a comment of another tag", "2021-03-04;12:30:06;CX;\"mark\";\"text\""},
      {"a comment with a blank after its tag", "2021-03-04;12:30:06;C ;\"mark\";\"text\""},
      {"a comment with a quoted tag", "2021-03-04;12:30:06;\"C\";\"mark\";\"text\""},
      {"a comment with a quoted date", "\"2021-03-04\";12:30:06;C;\"mark\";\"text\""},
      {"a comment with a blank before its clock", "2021-03-04; 12:30:06;C;\"mark\";\"text\""},
      {"a comment with a zero in its milliseconds", "2021-03-04;12:30:06.000;C;\"mark\";\"text\""},
      {"a short chart start tag", "2021-03-04;12:30:06;S;\"Chart start\""},
  };
  const std::string writtenForm = "2021-03-04;12:30:05;O;1;1;100;23.5;400";
  const char* const lineEnds[] = {"\r\n", "\n", "\r"};
  for (const char* zoneName : {"UTC", "Europe/Berlin"}) {
    cZone local(zoneName);
    for (const auto& c : cases) {
      for (const char* end : lineEnds) {
        for (const bool lastEnded : {true, false}) {
          // A byte of Windows-1252 in a comment makes the whole file read as that code page.
          for (const char* comment : {"", "2021-03-04;12:30:04;C;\"caf\xE9\"\r\n"}) {
            const std::string bytes =
                std::string(c.header) + end + comment + writtenForm + end + c.line + (lastEnded ? end : "");
            loadDevices = {};
            loadDevices.Connect(1, 3);
            const size_t before = data.PendingBytes().size();
            data.SetMode(cData::kModeLoadingNamed);
            LoadFromCsvFile(data, loadDevices, cFieldTable::FromFileBytes(bytes), nullptr);
            data.SetMode(cData::kModeNormal);
            // In the order of the file; the data set keeps time order, which puts time 0 first.
            std::vector<std::string> expected = RecordLines(), queued;
            std::stringstream pending(std::string(data.PendingBytes().substr(before)));
            for (std::string line; std::getline(pending, line, '\n');) {
              EXPECT_TRUE(line.ends_with('\r')) << c.name;
              queued.push_back(line.substr(0, line.size() - 1));
            }
            ASSERT_NE(std::find(queued.begin(), queued.end(), writtenForm), queued.end()) << c.name;
            std::sort(expected.begin(), expected.end());
            std::sort(queued.begin(), queued.end());
            EXPECT_EQ(queued, expected) << zoneName << ", " << c.name << ", line end " << int(end[0])
                                        << (lastEnded ? "" : ", last line unended")
                                        << (*comment ? ", Windows-1252" : "");
          }
        }
      }
    }
  }
}

}  // namespace datafilereader_test
