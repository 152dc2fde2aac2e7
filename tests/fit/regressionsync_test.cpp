// The stored regression result: derived values, description and data-file line for the worked example, the
// status rules as a table, results of finished jobs (P-E data against the published values and scipy's
// maximum), the round trip through the data file's splitter and back (also against python3's csv module),
// malformed lines, and a bounded run of randomly mutated lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/tools/linetokens.h"
#include "core/tools/novalue.h"
#include "fit/funktion.h"
#include "fit/regfunction.h"
#include "fit/regressionline.h"
#include "fit/regressionsync.h"
#include "tests/core/busfakes.h"
#include "tests/fit/lightcurvefit.h"

using fittest::FromList;
using fittest::StepUntilDone;

namespace regressionsync_test {

constexpr int64_t kTime = 1700000000089;  // 2023-11-14 22:13:20.089 UTC
// kTime as the data file writes it, with the milliseconds padded to three digits. The trailing
// separator lets the tests append the rest of the line directly.
const char* const kStamp = "2023-11-14; 22:13:20.089; ";

class RegressionSyncTest : public bustest::BusTest {
 protected:
  // A finished job over the points; stdout of the fit is swallowed.
  std::unique_ptr<cRegFunction> Finished(const std::vector<double>& x, const std::vector<double>& y, int type) {
    testing::internal::CaptureStdout();
    auto job = std::make_unique<cRegFunction>(FromList(x), FromList(y), kTime, 3, type);
    StepUntilDone(*job, 1000);
    testing::internal::GetCapturedStdout();
    return job;
  }
};

// Serializes through the traced form and checks the trace on the way, which also keeps it out of
// the test output. It opens its own stdout capture, so it must not be called while another one is
// active.
wxString Line(const cRegressionSync& record) {
  testing::internal::CaptureStdout();
  wxString line = record.ToFileLine(true);
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace, "Regression sync serialized: " + line.utf8_string() + "\n");
  return line;
}

// The splitter respects quotes, so a semicolon inside a quoted comment stays in one field; the
// parser then returns null and fills reason when a field is unusable. The record's time is handed
// in as kTime.
std::unique_ptr<cRegressionSync> ReadBack(const wxString& line, wxString& reason) {
  wxArrayString fields;
  SplitQuotedLine(line, fields);
  return ReadRegressionLine(fields, kTime, reason);
}

// The derived values are stored in thousandths. With a = 120, b = 0.002 and c = 0.0005, alpha is a
// * b = 0.24, beta is a * c = 0.06 and ETRmPot is a itself. ETRm is a * b / (b + c) * (c / (b +
// c))^(c / b) = 96 * 0.2^0.25 = 64.199, and Ik is ETRm / alpha = 267.496.
TEST_F(RegressionSyncTest, WorkedExample) {
  cRegressionSync record(kTime, 3, 1, 1200, {120, 0.002, 0.0005}, "");
  EXPECT_EQ(record.GetStatus(), 1);
  EXPECT_EQ(record.GetAlpha(), 240);
  EXPECT_EQ(record.GetETRm(), 64199);
  EXPECT_EQ(record.GetIk(), 267496);
  EXPECT_EQ(record.GetBeta(), 60);
  EXPECT_EQ(record.GetETRmPot(), 120000);
  EXPECT_EQ(record.GetTypeCode(), 6);
  EXPECT_EQ(record.GetTypeTag(), "REG1");
  EXPECT_EQ(record.GetDescription(),
            "#3: alpha: 0.240, ETRm: 64.199, Ik: 267.496   ( beta: 0.060, ETRmPot: 120.000 )   (Platt et al. 1980)");
  EXPECT_EQ(Line(record), wxString(kStamp) + "REG1; 3; 1200; 1; 3; 1.20000000e2; 2.00000000e-3; 5.00000000e-4; \"\"");
}

TEST_F(RegressionSyncTest, StatusRules) {
  const struct {
    const char* name;
    int type;
    // The signs are normalised where another set describes the same curve. For type 1, (a, b, c)
    // equals (-a, -b, c + b): with a = -4.1254 and b = -0.028592 the new c is 0.028946 - 0.028592
    // = 0.000354, and the line stores these new values.
    std::vector<double> params;
    // 1 means the parameters suit the model, 0 that their signs do not, 3 that the count does not
    // fit the type or the type is unknown. Type 2 needs a and b above 0 after normalising; type 1
    // needs c above 0 but accepts b = 0, where alpha is 0 and ETRm and Ik have no value.
    int status;
    // A lone dash stands for a value that is undefined or does not fit 32 bits. In thousandths a =
    // 1e7 would be 1e10, beyond 2147483647, while alpha = 1e7 * 1e-8 = 0.1 still fits. A negative
    // value is printed with a blank after its sign.
    const char* description;
    const char* fieldsAfterStatus;  // the line from the count on
  } kRows[] = {
      // clang-format off
      {"type 2 valid", 2, {40, 0.005}, 1,
       "#3: alpha: 0.200, ETRm: 40.000, Ik: 200.000   (Jassby and Platt 1976)", "2; 4.00000000e1; 5.00000000e-3"},
      {"type 2, a < 0 and b < 0 turn positive", 2, {-40, -0.005}, 1,
       "#3: alpha: 0.200, ETRm: 40.000, Ik: 200.000   (Jassby and Platt 1976)", "2; 4.00000000e1; 5.00000000e-3"},
      {"type 2, a < 0 < b", 2, {-40, 0.005}, 0, "#3: alpha: - , ETRm: - , Ik: -   (Jassby and Platt 1976)",
       "2; -4.00000000e1; 5.00000000e-3"},
      {"type 2, b = 0", 2, {40, 0}, 0, "#3: alpha: - , ETRm: - , Ik: -   (Jassby and Platt 1976)",
       // clang-format on
       "2; 4.00000000e1; 0.00000000e0"},
      {"type 1, b = 0: ETRm and Ik undefined",
       1,
       {50, 0, 0.001},
       1,
       "#3: alpha: 0.000, ETRm: -, Ik: -   ( beta: 0.050, ETRmPot: 50.000 )   (Platt et al. 1980)",
       "3; 5.00000000e1; 0.00000000e0; 1.00000000e-3"},
      {"type 1, c = 0",
       1,
       {50, 0.01, 0},
       0,
       "#3: alpha: - , ETRm: - , Ik: -   ( beta: 0.000, ETRmPot: 50.000 )   (Platt et al. 1980)",
       "3; 5.00000000e1; 1.00000000e-2; 0.00000000e0"},
      {"type 1, c < 0",
       1,
       {50, 0.01, -0.0002},
       0,
       "#3: alpha: - , ETRm: - , Ik: -   ( beta: - 0.010, ETRmPot: 50.000 )   (Platt et al. 1980)",
       "3; 5.00000000e1; 1.00000000e-2; -2.00000000e-4"},
      // clang-format off
      {"type 2 beyond 32 bits: ETRm and Ik none", 2, {1e7, 1e-8}, 1,
       "#3: alpha: 0.100, ETRm: -, Ik: -   (Jassby and Platt 1976)", "2; 1.00000000e7; 1.00000000e-8"},
      {"type 1 beyond 32 bits", 1, {3e6, 1e-7, 1e-9}, 1,
       // clang-format on
       "#3: alpha: 0.300, ETRm: -, Ik: -   ( beta: 0.003, ETRmPot: - )   (Platt et al. 1980)",
       "3; 3.00000000e6; 1.00000000e-7; 1.00000000e-9"},
      // clang-format off
      {"type 1, a < 0 and b < 0: the mirror (-a, -b, c + b) of the same curve", 1, {-4.1254, -0.028592, 0.028946},
       1, "#3: alpha: 0.118, ETRm: 3.859, Ik: 32.714   ( beta: 0.001, ETRmPot: 4.125 )   (Platt et al. 1980)",
       // clang-format on
       "3; 4.12540000e0; 2.85920000e-2; 3.54000000e-4"},
      {"type 1, a < 0 < b stays",
       1,
       {-50, 0.01, 0.001},
       0,
       "#3: alpha: - , ETRm: - , Ik: -   ( beta: - 0.050, ETRmPot: - 50.000 )   (Platt et al. 1980)",
       "3; -5.00000000e1; 1.00000000e-2; 1.00000000e-3"},
      {"type 1 with 2 parameters",
       1,
       {40, 0.005},
       3,
       "#3: Error: Unknown Type of Function",
       "Unknown Type of Function"},
      {"type 2 with 3 parameters",
       2,
       {40, 0.005, 0.001},
       3,
       "#3: Error: Unknown Type of Function",
       "Unknown Type of Function"},
      {"type 5", 5, {40, 0.005}, 3, "#3: Error: Unknown Type of Function", "Unknown Type of Function"},
  };
  for (const auto& row : kRows) {
    cRegressionSync record(kTime, 3, row.type, 800, row.params, "");
    EXPECT_EQ(record.GetStatus(), row.status) << row.name;
    EXPECT_EQ(record.GetDescription(), row.description) << row.name;
    wxString line = Line(record);
    // The line carries the status the constructor worked out; with status 3 the error text stands
    // where the parameter count would be, and no parameters are written.
    wxString expected = wxString(kStamp) + "REG" + std::to_string(row.type) + "; 3; 800; " +
                        std::to_string(row.status) + "; " + row.fieldsAfterStatus + "; \"\"";
    EXPECT_EQ(line, expected) << row.name;
    wxString reason;
    auto back = ReadBack(line, reason);
    ASSERT_TRUE(back) << row.name << ": " << reason;
    EXPECT_EQ(back->GetStatus(), row.status) << row.name;
    EXPECT_EQ(back->GetDescription(), row.description) << row.name;
    // Only these three are required to be empty: a type 1 record with status 0 can still show beta
    // and ETRmPot, as the row with c < 0 does.
    if (row.status != 1) {
      for (int32_t value : {back->GetAlpha(), back->GetETRm(), back->GetIk()}) EXPECT_EQ(value, NO_VALUE) << row.name;
    }
  }
}

// These records are made from a text alone, without a fit. The largest PAR is then written as 0,
// and the text must come back from the field after the status as the error, not as the comment.
TEST_F(RegressionSyncTest, ErrorRecordsOfTheDataObject) {
  for (const char* text :
       {"Not enough measures for calculating regression data", "First 3 ETR-Values are not increasing"}) {
    cRegressionSync record(kTime, 7, 2, text);
    EXPECT_EQ(record.GetStatus(), 3);
    EXPECT_EQ(record.GetDescription(), wxString("#7: Error: ") + text);
    wxString line = Line(record);
    EXPECT_EQ(line, wxString(kStamp) + "REG2; 7; 0; 3; " + text + "; \"\"");
    wxString reason;
    auto back = ReadBack(line, reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->GetStatus(), 3);
    EXPECT_EQ(back->GetErrorText(), text);
    EXPECT_EQ(back->GetDescription(), record.GetDescription());
  }
}

TEST_F(RegressionSyncTest, ResultsOfFinishedJobs) {
  // The published P-E fits and their derived values.
  // A scattered curve whose type-1 fit ends on the mirror (-4.1254, -0.028592, 0.028946) of the model.
  const std::vector<double> kScatteredPar = {0, 40, 90, 160, 250, 370, 530, 760, 1080, 1500, 2000};
  // The raw parameters of this fit need the sign change before anything is derived: alpha is then
  // 4.1254 * 0.028592 = 0.118 and beta 4.1254 * 0.000354 = 0.00146.
  const std::vector<double> kScatteredP = {1.8, 2.4, 4.2, 4.7, 3.3, 4.2, 1.3, 3.6, 2.4, 4.2, 1.2};
  const struct {
    int type;
    const std::vector<double>& x;
    const std::vector<double>& y;
    int32_t maxPar;
    double alpha, beta, etrm, ik;  // NAN where the type has none
  } kRows[] = {
      {1, fittest::kPePar, fittest::kPeP, 1200, 0.196280, 0.00400741, 39.3981, 200.724},
      {2, fittest::kPePar, fittest::kPeP, 1200, 0.157136, NAN, 38.7106, 246.351},
      {1, kScatteredPar, kScatteredP, 2000, 0.118, 0.00146, 3.859, 32.716},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << ", " << row.x.size() << " points");
    cRegressionSync record(Finished(row.x, row.y, row.type));
    EXPECT_EQ(record.GetStatus(), 1) << row.type;
    // The solver status is the one the fit ended with, while GetStatus is the record's own
    // judgement of the parameters.
    EXPECT_EQ(record.GetSolverStatus(), 1) << row.type;
    EXPECT_GT(record.GetIterations(), 0) << row.type;
    EXPECT_EQ(record.GetMaxPar(), row.maxPar) << row.type;
    EXPECT_EQ(record.GetTime(), kTime) << row.type;
    EXPECT_EQ(record.GetCurveNr(), 3) << row.type;
    // Stored values are whole thousandths, so a difference of one unit is allowed at any size:
    // beta 0.00400741 is stored as 4 against 4.00741. For large values 0.1 percent takes over,
    // about 39 units for an ETRm of 39.3981.
    const auto near = [](int32_t stored, double expected) {
      return std::abs(stored - 1000 * expected) <= std::max(1.0, 1e-3 * std::abs(1000 * expected));
    };
    EXPECT_TRUE(near(record.GetAlpha(), row.alpha)) << row.type << " alpha " << record.GetAlpha();
    EXPECT_TRUE(near(record.GetETRm(), row.etrm)) << row.type << " ETRm " << record.GetETRm();
    EXPECT_TRUE(near(record.GetIk(), row.ik)) << row.type << " Ik " << record.GetIk();
    if (std::isnan(row.beta))
      EXPECT_EQ(record.GetBeta(), NO_VALUE);
    else
      EXPECT_TRUE(near(record.GetBeta(), row.beta)) << row.type << " beta " << record.GetBeta();
  }

  // ETRm is the maximum of the fitted Platt curve.
  cRegressionSync platt(Finished(fittest::kPePar, fittest::kPeP, 1));
  std::ostringstream input;
  input.precision(17);
  input << platt.GetParams()[0] << ' ' << platt.GetParams()[1] << ' ' << platt.GetParams()[2] << '\n';
  qvtest::ProcessResult peak = qvtest::RunPython("tests/fit/regressionline_reference.py", {"etrm"}, input.str());
  ASSERT_EQ(peak.status, 0);
  EXPECT_NEAR(platt.GetETRm(), 1000 * std::stod(peak.out), 0.5 + 1e-6);
}

TEST_F(RegressionSyncTest, EndsOfFitsThatAreNoResult) {
  // A model that throws at once: the solver's error text, the error layout; the parameters stay unwritten.
  cRegressionSync failed(Finished({10, 50, 200, 800}, {1, 5}, 1));
  EXPECT_EQ(failed.GetSolverStatus(), 3);
  EXPECT_EQ(failed.GetStatus(), 3);
  EXPECT_EQ(failed.GetDescription(), "#3: Error: Beim Berechnen der Regression ist ein Fehler aufgetreten");
  wxString line = Line(failed);
  EXPECT_EQ(line, wxString(kStamp) + "REG1; 3; 800; 3; Beim Berechnen der Regression ist ein Fehler aufgetreten; \"\"");
  wxString reason;
  auto back = ReadBack(line, reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(back->GetStatus(), 3);
  EXPECT_EQ(back->GetDescription(), failed.GetDescription());

  // A fit that reached the iteration limit keeps its comment; read back, the solver status and count are 0.
  auto job = Finished(fittest::kPePar, fittest::kPeP, 2);
  // The fit itself converged, so its status is overwritten to stand for a run that did not. This
  // needs the const_cast because the job hands out a const model, and it has to happen before the
  // job is moved into the record.
  const_cast<Funktion*>(job->GetFunktion())->setStatus(2, "");
  cRegressionSync limit(std::move(job));
  // The record stays at status 1 because the parameters are usable; that the fit did not converge
  // shows in the comment.
  EXPECT_EQ(limit.GetStatus(), 1);
  EXPECT_EQ(limit.GetComment(), "Keine Konvergenz beim Berechnen der Regression");
  auto again = ReadBack(Line(limit), reason);
  ASSERT_TRUE(again) << reason;
  EXPECT_EQ(again->GetStatus(), 1);
  EXPECT_EQ(again->GetComment(), "Keine Konvergenz beim Berechnen der Regression");
  EXPECT_EQ(again->GetSolverStatus(), 0);
  EXPECT_EQ(again->GetIterations(), 0);

  // Exact data: the exact parameters, status 1 and every derived value a number.
  cRegressionSync exact(Finished(
      {10, 50, 200, 800}, {40 * std::tanh(0.05), 40 * std::tanh(0.25), 40 * std::tanh(1.0), 40 * std::tanh(4.0)}, 2));
  EXPECT_EQ(exact.GetStatus(), 1);
  EXPECT_NEAR(exact.GetParams()[0], 40, 1e-9);
  // a = 40 and b = 0.005 give alpha 0.2, ETRm 40 and Ik 40 / 0.2 = 200, each in thousandths. Exact
  // equality can be asked for because rounding to whole numbers hides the last digits of the fit.
  EXPECT_EQ(exact.GetAlpha(), 200);
  EXPECT_EQ(exact.GetETRm(), 40000);
  EXPECT_EQ(exact.GetIk(), 200000);
  EXPECT_EQ(Line(exact).Find("nan"), wxNOT_FOUND);
}

TEST_F(RegressionSyncTest, RoundTripAgainstPythonCsv) {
  // The rows aim at the edges of the number and quote formats: a value that rounds up to a new
  // decade, a zero, the subnormal 1e-310, doubled quotes, and a comment that consists of a quoted
  // separator.
  const struct {
    int type;
    std::vector<double> params;
    const char* comment;
  } kRows[] = {
      {1, {43.5448618, 0.00450754328, 9.20297822e-05}, ""},
      {2, {38.7109155, 0.00405910746}, "plain comment"},
      {2, {9.9999999996, 1.23456789012e-7}, "He said \"hi\"; twice"},
      {1, {-1234.56789, 0, 5e-300}, "\";\""},
      {2, {1e-310, 123456789.5}, "trailing blank "},
      {1, {300.0, 0.0102634575567, 0.00396320677422}, "a;b;c"},
  };
  std::string input;
  std::vector<wxString> lines;
  for (const auto& row : kRows) {
    cRegressionSync record(kTime, 2, row.type, 1500, row.params, wxString::FromUTF8(row.comment));
    lines.push_back(Line(record));
    input += lines.back().utf8_string() + "\t";
    for (double p : row.params) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g ", p);
      input += text;
    }
    input += "\n";
  }
  // The core's scientific form rounds up into the next decade.
  EXPECT_NE(lines[2].Find("; 1.00000000e1; 1.23456789e-7; "), wxNOT_FOUND) << lines[2];
  qvtest::ProcessResult python = qvtest::RunPython("tests/fit/regressionline_reference.py", {"split"}, input);
  ASSERT_EQ(python.status, 0);
  std::istringstream out(python.out);
  for (size_t r = 0; r < lines.size(); ++r) {
    const auto& row = kRows[r];
    std::string fieldLine, paramLine;
    std::getline(out, fieldLine);
    std::getline(out, paramLine);
    wxArrayString fields;
    SplitQuotedLine(lines[r], fields);
    std::vector<std::string> expected;
    // Splits at the unit separator by hand so that an empty last field, such as an empty comment,
    // is kept as a field of its own.
    for (size_t start = 0;;) {
      size_t end = fieldLine.find('\x1f', start);
      expected.push_back(fieldLine.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    ASSERT_EQ(fields.size(), expected.size()) << lines[r];
    for (size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(fields[i].Strip(wxString::leading).utf8_string(), expected[i]) << lines[r] << " field " << i;

    wxString reason;
    auto back = ReadRegressionLine(fields, kTime, reason);
    ASSERT_TRUE(back) << lines[r] << ": " << reason;
    // Blanks at the ends of a comment are not preserved: "trailing blank " comes back without its
    // last character.
    EXPECT_EQ(back->GetComment(), wxString::FromUTF8(row.comment).Strip(wxString::both)) << lines[r];
    cRegressionSync original(kTime, 2, row.type, 1500, row.params, "");
    EXPECT_EQ(back->GetStatus(), original.GetStatus()) << lines[r];
    EXPECT_EQ(back->GetMaxPar(), 1500);
    std::istringstream pythonParams(paramLine);
    for (size_t j = 0; j < back->GetParams().size(); ++j) {
      std::string text;
      pythonParams >> text;
      double reference = std::strtod(text.c_str(), nullptr);
      // The exponent gives the size of the last written digit: 4.35448618e1 has eight decimals, so
      // one unit there is 10^(1 - 8) = 1e-7. The value read back may differ by that much, with a
      // little slack for floating-point error.
      int exponent = std::stoi(text.substr(text.find('e') + 1));
      double unit = std::pow(10.0, exponent - 8);
      EXPECT_LE(std::abs(back->GetParams()[j] - reference), unit * 1.000001)
          << lines[r] << " p" << j + 1 << ": " << back->GetParams()[j] << " against " << text;
    }
  }
}

TEST_F(RegressionSyncTest, MalformedLinesAreSkipped) {
  // The count of 4 comes with four numbers, so it is the limit of 3 that rejects it, and the huge
  // count has to be refused although its line holds only one number. Values like 1.5 for the
  // status or 1.0.1 for a parameter must not be accepted by their readable beginning.
  const struct {
    const char* name;
    const char* line;
  } kRows[] = {
      {"five fields", "2023-11-14; 22:13:20; REG1; 3; 800"},
      {"no type", "2023-11-14; 22:13:20; REG; 3; 800; 1; 2; 1e1; 1e-3; \"\""},
      {"type no number", "2023-11-14; 22:13:20; REGx; 3; 800; 1; 2; 1e1; 1e-3; \"\""},
      {"curve no number", "2023-11-14; 22:13:20; REG2; x; 800; 1; 2; 1e1; 1e-3; \"\""},
      {"max PAR no number", "2023-11-14; 22:13:20; REG2; 3; PAR; 1; 2; 1e1; 1e-3; \"\""},
      {"status no number", "2023-11-14; 22:13:20; REG2; 3; 800; one; 2; 1e1; 1e-3; \"\""},
      {"status with a point", "2023-11-14; 22:13:20; REG2; 3; 800; 1.5; 2; 1e1; 1e-3; \"\""},
      {"no count", "2023-11-14; 22:13:20; REG2; 3; 800; 1"},
      {"count negative", "2023-11-14; 22:13:20; REG2; 3; 800; 1; -1; \"\""},
      {"count 4", "2023-11-14; 22:13:20; REG2; 3; 800; 1; 4; 1; 2; 3; 4; \"\""},
      {"count huge", "2023-11-14; 22:13:20; REG2; 3; 800; 1; 2000000000; 1; \"\""},
      {"count past the fields", "2023-11-14; 22:13:20; REG1; 3; 800; 1; 3; 1e1; 1e-3"},
      {"parameter no number", "2023-11-14; 22:13:20; REG2; 3; 800; 1; 2; 1e1; abc; \"\""},
      {"parameter with two points", "2023-11-14; 22:13:20; REG2; 3; 800; 1; 2; 1.0.1; 1e-3; \"\""},
      {"parameter empty", "2023-11-14; 22:13:20; REG2; 3; 800; 1; 2; ; 1e-3; \"\""},
  };
  for (const auto& row : kRows) {
    wxString reason;
    EXPECT_FALSE(ReadBack(row.line, reason)) << row.name;
    EXPECT_FALSE(reason.empty()) << row.name;
  }
  // A missing comment reads empty; a count not matching the type still gives a record, with status 3.
  wxString reason;
  auto noComment = ReadBack("2023-11-14; 22:13:20; REG2; 3; 800; 1; 2; 4e1; 5e-3", reason);
  ASSERT_TRUE(noComment) << reason;
  EXPECT_EQ(noComment->GetStatus(), 1);
  EXPECT_EQ(noComment->GetComment(), "");
  // Parameters in printf's "%e" form, the exponent with its sign, read as written.
  auto signedExponents = ReadBack("2023-11-14; 22:13:20; REG2; 3; 800; 1; 2; 4.000000e+01; 5.0E-03; \"\"", reason);
  ASSERT_TRUE(signedExponents) << reason;
  EXPECT_EQ(signedExponents->GetParams(), (std::vector<double>{40, 0.005}));
  auto mismatch = ReadBack("2023-11-14; 22:13:20; REG1; 3; 800; 1; 2; 4e1; 5e-3; \"x\"", reason);
  ASSERT_TRUE(mismatch) << reason;
  // The status 1 written in the line does not win: REG1 needs three parameters, and the record
  // judges type and count anew.
  EXPECT_EQ(mismatch->GetStatus(), 3);
  EXPECT_EQ(mismatch->GetErrorText(), "Unknown Type of Function");
}

TEST_F(RegressionSyncTest, RandomlyMutatedLinesNeverCrash) {
  // One seed for each layout: parameters with a quoted comment, an error text in place of the
  // count, and a status 0 record with a negative parameter.
  const wxString seeds[] = {
      wxString(kStamp) + "REG1; 3; 1200; 1; 3; 1.20000000e2; 2.00000000e-3; 5.00000000e-4; \"a \"\"b\"\"; c\"",
      wxString(kStamp) + "REG2; 7; 0; 3; Not enough measures for calculating regression data; \"\"",
      wxString(kStamp) + "REG2; 1; 800; 0; 2; -4.00000000e1; 5.00000000e-3; \"\"",
  };
  const std::string alphabet = "0123456789;\"-.eE REG\t,x";
  // A fixed seed with plain remainders repeats the same edits in each run and with each standard
  // library, since the standard fixes the sequence of mt19937 but not the results of its
  // distributions.
  std::mt19937 engine(17);
  int taken = 0;
  // Held open over the loop because ToFileLine(true) prints; Line would open a second capture and
  // cannot be used here.
  testing::internal::CaptureStdout();
  for (int round = 0; round < 2000; ++round) {
    wxString line = seeds[round % 3];
    const int edits = 1 + int(engine() % 4);
    for (int e = 0; e < edits; ++e) {
      // May equal the length, which is a valid place to insert; erasing and replacing need an
      // existing character and skip that case.
      const size_t at = engine() % (line.length() + 1);
      const wxString c(alphabet[engine() % alphabet.size()]);
      switch (engine() % 3) {
        case 0: line.insert(at, c); break;
        case 1:
          if (at < line.length()) line.erase(at, 1);
          break;
        default:
          if (at < line.length()) line.replace(at, 1, c);
          break;
      }
    }
    wxString reason;
    if (auto record = ReadBack(line, reason)) {
      ++taken;
      // An accepted line has to survive use as well, so its record is described and written out;
      // the results are not compared.
      record->GetDescription();
      record->ToFileLine(true);
    }
  }
  testing::internal::GetCapturedStdout();
  // Ensures that some mutated lines got past the parser; otherwise the calls on the record would
  // not have run at all.
  EXPECT_GT(taken, 0);
}

}  // namespace regressionsync_test
