// The pulse trace without a window: the trace texts as a bus fluorometer posts them and as other senders
// may word them, the stored trace of a pulse, the scaling against python3 and the export file.
#include "ui/satgraphtrace.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tools/novalue.h"
#include "data/satmeasure.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/support/referencerows.h"
#include "tests/support/testsupport.h"

namespace satgraphtrace_test {

constexpr int32_t N = NO_VALUE;

std::vector<int32_t> Numbers(const std::string& list) {
  std::vector<int32_t> numbers;
  for (const wxString& item : wxSplit(wxString(list), ',', '\0'))
    if (!item.empty()) numbers.push_back(int32_t(std::stoll(item.ToStdString())));
  return numbers;
}

TEST(SatTraceText, AcceptsOnlyItsOwnFormAndReadsItsItems) {
  struct cCase {
    const char* name;
    const char* text;
    int device;
    int span;
    bool taken;
    int32_t interval, f, fmPrime;
    std::vector<int32_t> samples;
  };
  const cCase cases[] = {
      {"global form, global panel",
       "SATGraph=50:[310:1520],305,1480,1512",
       -1,
       1400,
       true,
       50,
       310,
       1520,
       {305, 1480, 1512}},
      {"device form on a global panel", "SATGraph(#2)=50:[310:1520],305", -1, 1400, false, 0, N, N, {}},
      {"device form, its panel", "SATGraph(#2)=50:[310:1520],305", 2, 1400, true, 50, 310, 1520, {305}},
      {"global form on a device panel", "SATGraph=50:[310:1520],305", 2, 1400, false, 0, N, N, {}},
      {"another device's form", "SATGraph(#2)=50:[310:1520],305", 3, 1400, false, 0, N, N, {}},
      {"device 12 is not device 2", "SATGraph(#12)=50:[1:2],3", 2, 1400, false, 0, N, N, {}},
      {"nothing after the prefix", "SATGraph=", -1, 1400, false, 0, N, N, {}},
      {"only empty items", "SATGraph=,,", -1, 1400, false, 0, N, N, {}},
      {"another name", "SATGraphs=50:[1:2],3", -1, 1400, false, 0, N, N, {}},
      {"interval 0", "SATGraph=0:[1:2],3", -1, 1400, false, 0, N, N, {}},
      {"negative interval", "SATGraph=-50:[1:2],3", -1, 1400, false, 0, N, N, {}},
      {"interval no value", "SATGraph=-:[1:2],3", -1, 1400, false, 0, N, N, {}},
      {"interval only: an empty trace", "SATGraph=50", -1, 1400, true, 50, N, N, {}},
      {"levels without samples", "SATGraph=50:[310:1520]", -1, 1400, true, 50, 310, 1520, {}},
      {"missing F and Fm' as the device writes them", "SATGraph=50:[-:-],7", -1, 1400, true, 50, N, N, {7}},
      {"no result: the first item holds the first sample",
       "SATGraph=50:305,1480",
       -1,
       1400,
       true,
       50,
       N,
       N,
       {305, 1480}},
      {"empty items skipped", "SATGraph=50:[1:2],,5,,6,", -1, 1400, true, 50, 1, 2, {5, 6}},
      {"negative samples", "SATGraph=50:[1:2],-12,- 3", -1, 1400, true, 50, 1, 2, {-12, -3}},
      {"a sample that is no number stays in as no value",
       "SATGraph=50:[1:2],5,x,7",
       -1,
       1400,
       true,
       50,
       1,
       2,
       {5, N, 7}},
      {"sample time at the span is kept", "SATGraph=50:[1:2],1,2,3", -1, 100, true, 50, 1, 2, {1, 2}},
      {"the first sample of the short form counts as the first", "SATGraph=50:1,2,3", -1, 100, true, 50, N, N, {1, 2}},
      {"span below the first sample time", "SATGraph=50:[1:2],1,2", -1, 49, true, 50, 1, 2, {}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cSatTrace trace;
    trace.samples = {99};
    ASSERT_EQ(ParseSatTraceText(c.text, c.device, c.span, trace), c.taken);
    if (!c.taken) {
      EXPECT_EQ(trace.samples, std::vector<int32_t>{99}) << "an ignored text changes nothing";
      continue;
    }
    EXPECT_EQ(trace.interval, c.interval);
    EXPECT_EQ(trace.f, c.f);
    EXPECT_EQ(trace.fmPrime, c.fmPrime);
    EXPECT_EQ(trace.samples, c.samples);
  }
}

TEST(SatTraceText, TimeSpanKeepsTheSamplesWithinIt) {
  wxString text = "SATGraph=50:[310:1520]";
  for (int i = 0; i < 40; ++i) text << "," << i;
  const std::pair<int, size_t> spans[] = {{1400, 28}, {1420, 28}, {1450, 29}, {1000000, 40}, {0, 0}};
  for (const auto& [span, kept] : spans) {
    cSatTrace trace;
    ASSERT_TRUE(ParseSatTraceText(text, -1, span, trace));
    EXPECT_EQ(trace.samples.size(), kept) << "span " << span;
  }
}

class SatTraceFromDevice : public qvtest::BusTovFixture {};

// What the bus fluorometer posts after a pulse reads back to the samples it decoded and its record's levels.
TEST_F(SatTraceFromDevice, PostedTextsReadBackToTheDevicesSamples) {
  struct cCase {
    const char* name;
    const char* result;  // the pulse result before the trace; null for none
    std::string hex;
    int32_t f, fmPrime;
    std::vector<int32_t> samples;
  };
  const cCase cases[] = {
      {"with a record", "01f407d0", "0064ffff05dc", 500, 2000, {100, -1, 1500}},
      {"with a record, one sample", "01f407d0", "0064", 500, 2000, {100}},
      {"without a record", nullptr, "0001", N, N, {1}},
      {"without a record, several samples", nullptr, "00010002fff0", N, N, {1, 2, -16}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cBusTov& device = Make();
    if (c.result) device.ParseSatResult(c.result, 1000);
    recorder->Clear();
    device.OnSatGraph(c.hex);
    std::vector<wxString> posted;
    for (const qvtest::RecordedCommand& command : recorder->log)
      if (command.kind == cc_Plain && command.name.StartsWith("SATGraph")) posted.push_back(command.name);
    ASSERT_EQ(posted.size(), 1u);
    cSatTrace trace;
    ASSERT_TRUE(ParseSatTraceText(posted[0], qvtest::kTovAddress, 1000000, trace)) << posted[0];
    EXPECT_EQ(trace.interval, 50);
    EXPECT_EQ(trace.f, c.f);
    EXPECT_EQ(trace.fmPrime, c.fmPrime);
    EXPECT_EQ(trace.samples, c.samples);
  }
}

std::unique_ptr<cSatMeasure> Pulse(int32_t f, int32_t fmPrime) {
  return std::make_unique<cSatMeasure>(0, 1, 3, 1, f, fmPrime, 250, 235, 84, NO_VALUE, false, ' ', true);
}

std::unique_ptr<cMultiOnlineMeasure> Graph(int32_t interval, int count) {
  std::vector<int32_t> samples;
  for (int i = 0; i < count; ++i) samples.push_back(1000 + i);
  return std::make_unique<cMultiOnlineMeasure>(0, 1, 3, 1, interval, 1, std::move(samples));
}

TEST(StoredSatTrace, TakesTheGraphBelowTheTimeSpan) {
  struct cCase {
    const char* name;
    int32_t interval;
    int count;
    int span;
    size_t kept;
  };
  const cCase cases[] = {
      {"span 1400 keeps samples 0 to 27", 50, 40, 1400, 28},
      {"span 1420 keeps samples 0 to 28", 50, 40, 1420, 29},
      {"the whole graph within the span", 50, 40, 1000000, 40},
      {"span 0 keeps none", 50, 40, 0, 0},
      {"a negative interval reads as a long one", -50, 40, 1400, 1},
      {"a negative span reads as a long one", 50, 40, -1, 40},
      {"an empty graph", 50, 0, 1400, 0},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto pulse = Pulse(310, 1520);
    pulse->SetSatGraph(Graph(c.interval, c.count));
    cSatTrace trace;
    ASSERT_TRUE(StoredSatTrace(*pulse, c.span, trace));
    EXPECT_EQ(trace.interval, c.interval);
    EXPECT_EQ(trace.f, 310);
    EXPECT_EQ(trace.fmPrime, 1520);
    ASSERT_EQ(trace.samples.size(), c.kept);
    for (size_t k = 0; k < c.kept; ++k) EXPECT_EQ(trace.samples[k], int32_t(1000 + k));
  }
  cSatTrace untouched;
  untouched.samples = {7};
  EXPECT_FALSE(StoredSatTrace(*Pulse(310, 1520), 1400, untouched)) << "no graph attached";
  EXPECT_EQ(untouched.samples, std::vector<int32_t>{7});
}

TEST(SatScale, WorkedValuesAndNoValueSamples) {
  struct cCase {
    const char* name;
    std::vector<int32_t> samples;
    int64_t top, bottom;
  };
  const cCase cases[] = {
      {"no samples", {}, 180, -183},
      {"all 1000: widened to 850 to 1150", {1000, 1000, 1000}, 1180, 817},
      {"no-value samples take no part", {1000, N, 1000}, 1180, 817},
      {"only no-value samples", {N, N}, 180, -183},
      {"an odd shortfall widens by one more", {1000, 1001}, 1181, 817},
      {"a range of 300 is kept", {0, 300}, 330, -33},
  };
  for (const cCase& c : cases) {
    const cSatScale scale = SatScale(c.samples);
    EXPECT_EQ(scale.top, c.top) << c.name;
    EXPECT_EQ(scale.bottom, c.bottom) << c.name;
  }
}

TEST(SatScale, AgreesWithPythonOverRandomTraces) {
  const auto rows = qvtest::ReferenceRows("tests/ui/satgraphscale_reference.py");
  ASSERT_EQ(rows.size(), 60u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 6u);
    const int width = std::stoi(row[0]);
    const int height = std::stoi(row[1]);
    cSatTrace trace;
    trace.samples = Numbers(row[2]);
    trace.fmPrime = 1;
    SCOPED_TRACE(std::to_string(trace.samples.size()) + " samples in " + row[0] + " x " + row[1]);
    const cSatGraphPicture picture = SatGraphPicture(trace, width, height);
    EXPECT_EQ(picture.scale.top, std::stoll(row[3]));
    EXPECT_EQ(picture.scale.bottom, std::stoll(row[4]));
    std::string points;
    for (const cGraphPoint& p : picture.trace)
      points += (points.empty() ? "" : ",") + std::to_string(p.x) + ":" + std::to_string(p.y);
    EXPECT_EQ(points, row[5]);
  }
}

TEST(SatGraphPicture, PointsDashesAndBackground) {
  cSatTrace trace;
  trace.samples = {1000, 1000, 1000};
  trace.f = 1000;
  // 1000 in 817..1180 over 50 pixels: 50 + (183 × 50) / -363 = 25.
  cSatGraphPicture picture = SatGraphPicture(trace, 101, 50);
  EXPECT_EQ(picture.background, (cRgb{255, 180, 180})) << "Fm' no value";
  EXPECT_EQ(picture.trace, (std::vector<cGraphPoint>{{0, 25}, {50, 25}, {101, 25}}));
  ASSERT_EQ(picture.fDashes.size(), 13u) << "x = 0, 8, ... 96";
  EXPECT_EQ(picture.fDashes.front(), (cGraphSegment{{0, 25}, {4, 25}}));
  EXPECT_EQ(picture.fDashes.back(), (cGraphSegment{{96, 25}, {100, 25}}));
  EXPECT_TRUE(picture.fmPrimeDashes.empty()) << "a level without a value draws no line";

  trace.fmPrime = 1180;
  trace.samples = {1000, N, 1000};
  picture = SatGraphPicture(trace, 101, 50);
  EXPECT_EQ(picture.background, (cRgb{255, 255, 255}));
  EXPECT_EQ(picture.trace, (std::vector<cGraphPoint>{{0, 25}, {101, 25}})) << "the no-value sample is skipped";
  ASSERT_FALSE(picture.fmPrimeDashes.empty());
  EXPECT_EQ(picture.fmPrimeDashes.front().from.y, 0) << "top maps to 0";

  trace.samples = {1000};
  picture = SatGraphPicture(trace, 101, 50);
  EXPECT_TRUE(picture.trace.empty()) << "one sample draws no line";
  EXPECT_TRUE(SatGraphPicture(trace, 0, 50).fDashes.empty()) << "no dashes in an empty buffer";

  trace.f = 2000000000;  // far above the range: its line lies outside the window
  picture = SatGraphPicture(trace, 16, 50);
  ASSERT_EQ(picture.fDashes.size(), 2u);
  EXPECT_LT(picture.fDashes[0].from.y, 0);
}

std::string FileBytes(const wxString& path) {
  wxFile file(path);
  std::string bytes(size_t(file.Length()), '\0');
  file.Read(bytes.data(), bytes.size());
  return bytes;
}

TEST(SatExport, WritesTheLinesWithCrLfForACsvReader) {
  struct cCase {
    const char* name;
    cSatTrace trace;
    std::string bytes;
    std::vector<std::vector<std::string>> rows;
  };
  const cCase cases[] = {
      {"the worked example",
       {{305, 1480, 1512}, 310, 1520, 50},
       "Time/ms;Ft\r\nF;310\r\nFm';1520\r\n0;305\r\n50;1480\r\n100;1512\r\n",
       {{"Time/ms", "Ft"}, {"F", "310"}, {"Fm'", "1520"}, {"0", "305"}, {"50", "1480"}, {"100", "1512"}}},
      {"an empty panel", {}, "Time/ms;Ft\r\nF;-\r\nFm';-\r\n", {{"Time/ms", "Ft"}, {"F", "-"}, {"Fm'", "-"}}},
      {"a negative sample",
       {{-12}, N, -3, 20},
       "Time/ms;Ft\r\nF;-\r\nFm';- 3\r\n0;- 12\r\n",
       {{"Time/ms", "Ft"}, {"F", "-"}, {"Fm'", "- 3"}, {"0", "- 12"}}},
  };
  const wxString path = wxString::FromUTF8(qvtest::TestHome()) + "/trace.csv";
  {
    wxFile longer;
    ASSERT_TRUE(longer.Create(path, true));
    longer.Write(std::string(500, 'x').data(), 500);
  }
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteSatExport(path, c.trace));
    EXPECT_EQ(FileBytes(path), c.bytes) << "what the file held before is gone";
    EXPECT_EQ(qvtest::ReferenceRows("tests/ui/satexport_reference.py", {path.utf8_string()}), c.rows);
  }
}

TEST(SatExport, AFileThatCannotBeWrittenIsReported) {
  const wxString folder = wxString::FromUTF8(qvtest::TestHome());
  EXPECT_FALSE(WriteSatExport(folder + "/no such folder/trace.csv", cSatTrace()));
  EXPECT_FALSE(WriteSatExport(folder, cSatTrace())) << "a folder";
}

}  // namespace satgraphtrace_test
