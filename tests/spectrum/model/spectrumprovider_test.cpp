/*
 * Checks how a measured spectrum becomes chart points, axes and CSV text. LoadSpectrum turns the
 * samples into a map keyed by wavelength in thousandths of a nanometre and scales the value axis
 * to the peak; Rebuild then converts the part inside the visible window to pixels, so it has to
 * follow a load or a window change before the series is read. The export tests write files below
 * the test home and read them back twice: as raw bytes for the line ends, and through a Python CSV
 * reader for the fields. Each test builds its own providers, so no test depends on another.
 */
#include "spectrum/model/spectrumprovider.h"

#include <fstream>
#include <sstream>
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "data/spectrum.h"
#include "support/referencerows.h"
#include "support/testsupport.h"

namespace spectrumprovider_test {

// Marks a missing sample in the tables below: it must give no point and must not count towards the
// peak.
constexpr int32_t N = NO_VALUE;
// 2026-03-04 05:06:07.089 UTC
constexpr int64_t kTime = 1772600767089;

// Samples come back scaled unchanged: times 10000 by the calibration time 1, divided by 10000.
cSpectrum Spectrum(std::vector<int32_t> samples, std::array<double, 6> coefficients = {400, 10, 0, 0, 0, 0},
                   int32_t unitFlag = 0, const wxString& description = "Sensor A", const wxString& text = "",
                   int32_t integrationTime = 10000, int32_t offset = 0) {
  // With the default coefficients sample i lies at 400 + 10 * i nm, so three samples give 400, 410
  // and 420. A unitFlag of 0 leads to the light axis, 1 to the reflectance axis. Values stay
  // unscaled only while integrationTime is 10000; a time of 0 or below is passed where no sample
  // may count as valid.
  return cSpectrum(kTime, description, text, std::move(samples), coefficients, integrationTime, 1, 1, unitFlag,
                   offset);
}

// Stands in for the plot window: the provider reaches it through its panel pointer, and the count
// shows how often it asked for an update.
struct cProbePlot : cSpectrumPlot {
  void Update() override { ++updates; }
  int updates = 0;
};

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps CR LF pairs intact on platforms that would translate them. A file that
  // cannot be opened yields an empty string, which ExpectPlainCrLfLines then reports.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a CSV reader makes of the file: rows of fields.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  return qvtest::ReferenceRows("tests/spectrum/model/spectrumcsv_read.py", {path});
}

// No byte-order mark, and every line ends in CR LF.
void ExpectPlainCrLfLines(const std::string& bytes) {
  // A fatal failure leaves only this helper, not the calling test. It has to come before the last
  // two bytes are taken, because size() - 2 would wrap around on an empty string.
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
    }
  }
}

std::string LocalDateTime(const cSpectrum& spectrum, bool withMilliseconds) {
  wxString date, time;
  // Expected times go through the spectrum's own formatter, so the comparisons hold in whatever
  // time zone the tests run.
  spectrum.FormatDateTime(date, time, withMilliseconds, false);
  return (date + " " + time).utf8_string();
}

TEST(SpectrumProvider, AxesOfTheTwoKinds) {
  struct Row {
    int kind;
    const wchar_t *name, *unit;
    int decimals, maximum, minimumSpan, labelFactor;
  } rows[] = {
      {sk_Light, L"Light", L"nmol m⁻² s⁻¹ nm⁻¹", 2, 1410065408, 50, 100},
      {sk_Reflectance, L"Reflection", L"%", 1, 100000000, 50, 10000},
      {7, L"Reflection", L"%", 1, 100000000, 50, 10000},
  };
  cSpectrumChartDataProvider provider;
  // One provider takes the kinds in turn, so the size check also shows that SetValueAxis replaces
  // the axes instead of appending to them. Kind 7 has no entry of its own and must fall back to
  // the reflectance axis.
  for (const Row& r : rows) {
    provider.SetValueAxis(r.kind);
    ASSERT_EQ(provider.axes.size(), 2u);
    const cSpectrumAxis& x = provider.axes[0];
    EXPECT_EQ(x.name, L"Wavelength");
    EXPECT_EQ(x.unit, L"nm");
    EXPECT_EQ(x.valueDecimals, 3);
    EXPECT_EQ(x.minimum, 350000);
    EXPECT_EQ(x.maximum, 850000);
    EXPECT_EQ(x.minimumSpan, 10000);
    EXPECT_EQ(x.labelDecimals, 0);
    EXPECT_EQ(x.FormatLabel(350000), L"350");
    const cSpectrumAxis& y = provider.axes[1];
    EXPECT_EQ(y.name, r.name);
    EXPECT_EQ(y.unit, r.unit);
    EXPECT_EQ(y.valueDecimals, r.decimals);
    EXPECT_EQ(y.labelDecimals, 0);
    EXPECT_EQ(y.minimum, 0);
    EXPECT_EQ(y.maximum, r.maximum);
    EXPECT_EQ(y.visibleTo, r.maximum);
    EXPECT_EQ(y.minimumSpan, r.minimumSpan);
    EXPECT_EQ(y.labelFactor, r.labelFactor);
  }
}

// The top of the value axis sits a tenth above the peak: 1000 gives 1100. Small peaks share a
// lower bound, so 99 gives 110 and not 109. The result is also limited by the axis maximum: a
// reflectance peak of 2000000000 would need 2200000000, more than an int32_t holds, and must end
// at 100000000.
TEST(SpectrumProvider, LoadSpectrumScalesTheValueAxisToThePeak) {
  struct Row {
    std::vector<int32_t> samples;
    int32_t unitFlag;
    int wantTop;
    const wchar_t* axis;
  } rows[] = {
      {{5, 99, 20}, 0, 110, L"Light"},
      {{100}, 0, 110, L"Light"},
      {{1000, 3}, 1, 1100, L"Reflection"},
      {{N, 1000, N}, 0, 1100, L"Light"},
      {{2000000000}, 1, 100000000, L"Reflection"},
  };
  for (const Row& r : rows) {
    cSpectrumChartDataProvider provider;
    cProbePlot plot;
    provider.panel = &plot;
    provider.LoadSpectrum(Spectrum(r.samples, {400, 10, 0, 0, 0, 0}, r.unitFlag));
    EXPECT_EQ(provider.axes[1].name, r.axis);
    EXPECT_EQ(provider.axes[1].visibleFrom, 0);
    EXPECT_EQ(provider.axes[1].visibleTo, r.wantTop) << r.samples[0];
    // Exactly one update per load: the plot must be told, but not once for the axis and again for
    // the points.
    EXPECT_EQ(plot.updates, 1);
  }
}

// The key is the polynomial's value in nanometres times 1000, rounded. An offset of 5 puts the
// first sample at index 5, so 400 + 10 * 5 gives 450000. With a slope of 0.0001 three samples all
// round to 500000 and only the first is kept. A constant of 400.0005 gives 400000.5 and so the key
// 400001.
TEST(SpectrumProvider, PointsKeyedByWavelength) {
  struct Row {
    std::vector<int32_t> samples;
    std::array<double, 6> coefficients;
    int32_t offset;
    std::map<int, int> want;
    const char* shows;
  } rows[] = {
      {{1, 2, 3}, {400, 10, 0, 0, 0, 0}, 0, {{400000, 1}, {410000, 2}, {420000, 3}}, "one point per sample"},
      {{1, 2}, {400, 10, 0, 0, 0, 0}, 5, {{450000, 1}, {460000, 2}}, "the pixel offset shifts the index"},
      {{7, 8, 9}, {500, 0.0001, 0, 0, 0, 0}, 0, {{500000, 7}}, "the first of a thousandth stays"},
      {{1, N, 3}, {400, 10, 0, 0, 0, 0}, 0, {{400000, 1}, {420000, 3}}, "a missing sample is left out"},
      {{4, 5}, {400, 0, 1, 0, 0, 0}, 0, {{400000, 4}, {401000, 5}}, "the square term"},
      {{4, 5}, {400.0005, 0, 0, 0, 0, 0}, 0, {{400001, 4}}, "keys round half away from zero"},
  };
  for (const Row& r : rows) {
    cSpectrumChartDataProvider provider;
    provider.LoadSpectrum(Spectrum(r.samples, r.coefficients, 0, "", "", 10000, r.offset));
    EXPECT_EQ(provider.spectrumPoints, r.want) << r.shows;
  }
}

TEST(SpectrumProvider, NoValidSampleGivesAnEmptyPlot) {
  const cSpectrum noTime = Spectrum({100, 200, 300}, {400, 10, 0, 0, 0, 0}, 0, "", "", 0);
  const cSpectrum negativeTime = Spectrum({100, 200}, {400, 10, 0, 0, 0, 0}, 0, "", "", -5);
  const cSpectrum allMissing = Spectrum({N, N});
  for (const cSpectrum* spectrum : {&noTime, &negativeTime, &allMissing}) {
    cSpectrumChartDataProvider provider;
    // A valid spectrum goes in first, so that the second load has old points and an axis top of
    // 2200 to get rid of; on a fresh provider leftovers would go unnoticed.
    provider.LoadSpectrum(Spectrum({1000, 2000}));
    provider.LoadSpectrum(*spectrum);
    provider.Rebuild(600, 400);
    EXPECT_TRUE(provider.spectrumPoints.empty());
    EXPECT_FALSE(provider.HasData());
    EXPECT_EQ(provider.axes[1].visibleTo, 110);
    EXPECT_EQ(provider.FormatCsv("head"), "head\r\nnm;nmol m⁻² s⁻¹ nm⁻¹\r\n");
  }
}

// At one pixel a nanometre, x is the distance from the window's left end in nanometres. For 505 to
// 600 nm the point at 500 is taken along and lands at -5, so the line enters from outside the
// plot. A point exactly on an end needs no further neighbour: 500 to 600 gives 11 points. When no
// point lies inside or beyond on the right, the neighbour at 800 is left out too, yet the empty
// series itself remains.
TEST(SpectrumProvider, RebuildCoversTheWindowAndOnePointBeyondEachEnd) {
  std::vector<int32_t> samples(41);
  for (int i = 0; i < 41; ++i) samples[size_t(i)] = 100 * i;  // 400, 410, ... 800 nm
  struct Row {
    int from, to;
    size_t count;
    double firstX, lastX;
    const char* shows;
  } rows[] = {
      {500000, 600000, 11, 0, 100, "both ends on points"},
      {505000, 600000, 11, -5, 95, "enters at the left edge from the point before"},
      {500000, 595000, 11, 0, 100, "leaves past the right edge at the first point beyond"},
      {350000, 850000, 41, 50, 450, "the whole range"},
      {810000, 850000, 0, 0, 0, "no point reaches the window"},
  };
  for (const Row& r : rows) {
    cSpectrumChartDataProvider provider;
    provider.LoadSpectrum(Spectrum(samples));
    provider.axes[0].SetVisibleRange(r.from, r.to);
    const int width = (r.to - r.from) / 1000;  // one pixel a nanometre
    provider.Rebuild(width, 400);
    ASSERT_EQ(provider.series.size(), 1u) << r.shows;
    const std::vector<cChartPoint>& points = provider.series[0].points;
    ASSERT_EQ(points.size(), r.count) << r.shows;
    if (r.count == 0) continue;
    EXPECT_EQ(points.front().x, r.firstX) << r.shows;
    EXPECT_EQ(points.back().x, r.lastX) << r.shows;
  }
  cSpectrumChartDataProvider provider;
  provider.LoadSpectrum(Spectrum(samples));
  // The window is still the full 350 to 850 nm, and y counts upwards from the bottom edge: 4400
  // units over 440 px are 10 a pixel.
  provider.Rebuild(500, 440);
  // 4000 on 0..4400 over 440 px.
  EXPECT_EQ(provider.series[0].points.back().y, 400);
  EXPECT_TRUE(provider.series[0].thickLine);
}

TEST(SpectrumProvider, TheWavelengthWindowStaysWhenTheNextSpectrumLoads) {
  cSpectrumChartDataProvider provider;
  provider.axes[0].SetVisibleRange(500000, 600000);
  // The loads go from reflectance to light, so the value axis changes its kind in between; the
  // user's wavelength window must survive that.
  provider.LoadSpectrum(Spectrum({1, 2, 3}, {400, 10, 0, 0, 0, 0}, 1));
  provider.LoadSpectrum(Spectrum({1, 2, 3}));
  EXPECT_EQ(provider.axes[0].visibleFrom, 500000);
  EXPECT_EQ(provider.axes[0].visibleTo, 600000);
}

TEST(SpectrumProvider, ClearLeavesNoData) {
  cSpectrumChartDataProvider provider;
  cProbePlot plot;
  provider.panel = &plot;
  provider.LoadSpectrum(Spectrum({1, 2, 3}));
  provider.Rebuild(500, 300);
  provider.Clear();
  EXPECT_FALSE(provider.HasData());
  EXPECT_TRUE(provider.spectrumPoints.empty());
  // One update comes from LoadSpectrum and one from Clear; Rebuild must not ask for any, since the
  // plot itself calls for it while updating.
  EXPECT_EQ(plot.updates, 2);
}

// The polynomial against numpy's polyval, through the keys of the point map.
TEST(SpectrumProvider, WavelengthKeysAgreeWithNumpy) {
  const auto rows = qvtest::ReferenceRows("tests/spectrum/model/spectrum_reference.py");
  int checked = 0;
  for (const auto& row : rows) {
    // A key row holds the tag, six coefficients from the constant term upwards, the pixel and the
    // expected key in thousandths of a nanometre. Rows with other tags are passed over.
    if (row[0] != "key") continue;
    cSpectrumChartDataProvider provider;
    for (int k = 0; k < 6; ++k) provider.coefficients[size_t(k)] = std::stod(row[size_t(k + 1)]);
    const int pixel = std::stoi(row[7]);
    EXPECT_EQ(std::llround(provider.GetWavelength(pixel) * 1000), std::stoll(row[8])) << row[1] << " at " << pixel;
    ++checked;
  }
  // Without this lower bound the test would pass unnoticed if the script returned no key rows.
  EXPECT_GT(checked, 500);
}

// Both columns join their fields with semicolons and no trailing one. Light is divided by 10000
// and shown with four decimals, reflectance by 100000 with five, so the same sample 123456 reads
// 12.3456 or 1.23456. A zero is a value and stays in the list.
TEST(SpectrumProvider, ListColumns) {
  cSpectrumChartDataProvider provider;
  EXPECT_EQ(provider.GetListColumns(), std::make_pair(std::string(), std::string()));
  provider.LoadSpectrum(Spectrum({123456, 5, 0}));
  EXPECT_EQ(provider.GetListColumns(),
            std::make_pair(std::string("400.000;410.000;420.000"), std::string("12.3456;0.0005;0.0000")));
  provider.LoadSpectrum(Spectrum({123456}, {400.25, 0, 0, 0, 0, 0}, 1));
  EXPECT_EQ(provider.GetListColumns(), std::make_pair(std::string("400.250"), std::string("1.23456")));
}

// Holds the field separator, double quotes and characters outside ASCII, so both the quoting and
// the UTF-8 encoding have to be right for it to read back unchanged.
const wxString kAwkward = wxString::FromUTF8("5 µmol; 3 € \"best\"");

// "Export current" and "Export all" of light and reflectance spectra, read back by a CSV reader.
TEST(SpectrumExport, FilesReadBackIntoTheirFields) {
  const std::string folder = qvtest::TestHome() + "/";
  const cSpectrum light = Spectrum({123456, 5}, {400, 10, 0, 0, 0, 0}, 0, kAwkward, "");
  const cSpectrum reflectance = Spectrum({10, 99999}, {400, 10, 0, 0, 0, 0}, 1, "Plate", kAwkward);

  cSpectrumChartDataProvider provider;
  const wxString header = "2026-03-04 06:06:07; " + kAwkward + "; " + kAwkward;
  struct Current {
    const cSpectrum* spectrum;
    std::vector<std::vector<std::string>> rows;
  } currents[] = {
      {&light, {{"nm", "nmol m⁻² s⁻¹ nm⁻¹"}, {"400.000", "12.3456"}, {"410.000", "0.0005"}}},
      {&reflectance, {{"nm", "%"}, {"400.000", "0.00010"}, {"410.000", "0.99999"}}},
  };
  for (const Current& c : currents) {
    provider.LoadSpectrum(*c.spectrum);
    const std::string path = folder + "current.csv";
    ASSERT_TRUE(provider.ExportCsv(wxString::FromUTF8(path), header));
    const std::string bytes = ReadBytes(path);
    ExpectPlainCrLfLines(bytes);
    // Line 1 stands as it was passed, byte for byte.
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), header.utf8_string());
    const auto rows = ReadCsv(path);
    ASSERT_EQ(rows.size(), c.rows.size() + 1);
    // Comparison starts at the second row: the header line is written without quoting, so the
    // semicolons in it split it into fields of the reader's making.
    EXPECT_EQ(std::vector<std::vector<std::string>>(rows.begin() + 1, rows.end()), c.rows);
  }

  const cSpectrum plain = Spectrum({7, 8}, {400, 10, 0, 0, 0, 0}, 0, "Leaf", "");
  std::string bytes;
  // Light and reflectance may share a list as long as their wavelengths agree; each row keeps the
  // decimals of its own kind. The null entry stands for an item without a spectrum and leaves no
  // row.
  ASSERT_TRUE(FormatSpectrumListCsv({&light, nullptr, &reflectance, &plain}, bytes));
  ExpectPlainCrLfLines(bytes);
  const std::string path = folder + "all.csv";
  ASSERT_TRUE(WriteSpectrumFile(wxString::FromUTF8(path), bytes));
  // Description and text share one field, joined by a semicolon and a space; an empty text adds no
  // separator, as the rows of light and plain show.
  const std::vector<std::vector<std::string>> want = {
      {"nm", "", "400.000", "410.000"},
      {LocalDateTime(light, true), kAwkward.utf8_string(), "12.3456", "0.0005"},
      {LocalDateTime(reflectance, true), "Plate; " + kAwkward.utf8_string(), "0.00010", "0.99999"},
      {LocalDateTime(plain, true), "Leaf", "0.0007", "0.0008"},
  };
  EXPECT_EQ(ReadCsv(path), want);
  // The milliseconds are the last three digits of kTime, and no time zone changes them.
  EXPECT_NE(LocalDateTime(light, true).find(".089"), std::string::npos);
}

// The first spectrum that has points sets the wavelengths, and later ones must match them exactly.
// An empty one is therefore accepted before that reference, with a row that has no values, but
// refused after it. A refusal must leave the output string empty rather than holding the rows
// formatted so far.
TEST(SpectrumExport, ListEdgeCases) {
  const cSpectrum first = Spectrum({1, 2});
  const cSpectrum empty = Spectrum({N, N}, {400, 10, 0, 0, 0, 0}, 0, "Dark");
  const cSpectrum otherSpectrometer = Spectrum({1, 2}, {401, 10, 0, 0, 0, 0});
  const cSpectrum shorter = Spectrum({1});
  struct Row {
    std::vector<const cSpectrum*> spectra;
    bool ok;
    std::string bytes;
    const char* shows;
  } rows[] = {
      {{}, true, "nm;;\r\n", "an empty list"},
      {{nullptr, nullptr}, true, "nm;;\r\n", "items without spectra are skipped"},
      {{&empty, &first}, true,
       "nm;;400.000;410.000\r\n" + LocalDateTime(empty, true) + ";\"Dark\";\r\n" + LocalDateTime(first, true) +
           ";\"Sensor A\";0.0001;0.0002\r\n",
       "an empty spectrum before the reference sets none"},
      {{&first, &empty}, false, "", "an empty spectrum after the reference differs from it"},
      {{&first, &otherSpectrometer}, false, "", "other wavelengths"},
      {{&first, &shorter}, false, "", "fewer wavelengths"},
  };
  for (const Row& r : rows) {
    std::string bytes;
    EXPECT_EQ(FormatSpectrumListCsv(r.spectra, bytes), r.ok) << r.shows;
    EXPECT_EQ(bytes, r.bytes) << r.shows;
  }
}

}  // namespace spectrumprovider_test
