// The light-curve models: start values, f and every Jacobian column against central differences computed by
// python3 (x = 0 included), the stored and the argument forms agreeing, the status word's trace line and the
// size errors of short parameter vectors, short y and empty data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fit/funktion1.h"
#include "fit/funktiontanh.h"
#include "support/testsupport.h"
#include "tests/fit/raised.h"

using fittest::Capture;
using fittest::Elements;
using fittest::Same;

namespace models_test {

// Any type other than 1 builds the tanh model. The size-error test passes a y shorter than x
// through here, so construction itself must not throw.
std::unique_ptr<Funktion> Make(int type, const Vektor& x, const Vektor& y) {
  if (type == 1) return std::make_unique<Funktion1>(x, y);
  return std::make_unique<Funktiontanh>(x, y);
}

// Vektor counts its elements from 1, so values[i] becomes element i + 1.
Vektor FromList(const std::vector<double>& values) {
  Vektor v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v.setElem(static_cast<int>(i + 1), values[i]);
  return v;
}

TEST(Models, StartValuesAndStatus) {
  const struct {
    int type;
    std::vector<double> start;
  } kRows[] = {
      {1, {100, 0.002, 0.0005}},
      {2, {100, 0.002}},
  };
  for (const auto& row : kRows) {
    auto model = Make(row.type, Elements({0, 10}), Elements({0, 1}));
    EXPECT_TRUE(Same(model->getParameter(), FromList(row.start))) << "type " << row.type;
    EXPECT_EQ(model->getStatus(), 0) << "type " << row.type;
  }
}

// The length of p must be the model's parameter count, because the tests derive k, and with it the
// number of reference rows to read, from p.size().
struct ModelCase {
  const char* name;
  int type;
  std::vector<double> p;
};

// x = 0 has to stay the first point, since element 1 is later checked for exact zeros, and the
// nine-element y vectors below have to match the number of points.
const std::vector<double> kPoints = {0, 5, 10, 50, 150, 400, 800, 1200, 2000};

const ModelCase kModelCases[] = {
    {"Platt at its start values", 1, {100, 0.002, 0.0005}},
    {"Platt at the P-E fit", 1, {43.5448, 0.00450755, 9.20295e-5}},
    {"Platt strongly inhibited", 1, {300, 0.01, 0.004}},
    {"Platt with negative c", 1, {20, 0.03, -0.0002}},
    {"tanh at its start values", 2, {100, 0.002}},
    {"tanh at the P-E fit", 2, {38.7106, 0.00405925}},
    {"tanh with negative a and b", 2, {-50, -0.01}},
};

// Parses "tag v1 v2 ..." lines of the reference script.
std::vector<std::vector<double>> ReadRows(std::istream& in, int count) {
  std::vector<std::vector<double>> rows;
  // Consumes exactly count lines, so successive calls walk through the script's output case by
  // case. The leading tag is read and dropped.
  for (int i = 0; i < count; ++i) {
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    std::vector<double> values;
    std::string text;
    while (fields >> text) values.push_back(std::stod(text));
    rows.push_back(values);
  }
  return rows;
}

// One script run serves all cases, with one input line per case: type, parameters, a bar, x
// values. The answers are read in the same order, so both loops must walk kModelCases alike.
TEST(Models, ValuesAndJacobianAgainstCentralDifferences) {
  std::ostringstream input;
  // Seventeen significant digits are enough for a double to survive the trip through text
  // unchanged.
  input.precision(17);
  for (const auto& row : kModelCases) {
    input << row.type;
    for (double v : row.p) input << ' ' << v;
    input << " |";
    for (double x : kPoints) input << ' ' << x;
    input << '\n';
  }
  qvtest::ProcessResult reference = qvtest::RunPython("tests/fit/models_reference.py", {}, input.str());
  ASSERT_EQ(reference.status, 0) << reference.out;
  std::istringstream out(reference.out);

  const Vektor x = FromList(kPoints);
  // With y all zero the residuals are expected to equal the model values, so f can be checked
  // through residuen.
  const Vektor zeros(x.dim());
  for (const auto& row : kModelCases) {
    const int k = static_cast<int>(row.p.size());
    // Row 0 holds f and row j the Jacobian column of parameter j, each over all points, hence k +
    // 1 rows and the index [j][i - 1] beside the 1-based J.elem(i, j).
    auto rows = ReadRows(out, k + 1);
    auto model = Make(row.type, x, zeros);
    const Vektor p = FromList(row.p);
    Vektor f = model->residuen(p);
    Matrix J = model->jacobiMatrix(p);
    ASSERT_EQ(J.zeilen(), x.dim()) << row.name;
    ASSERT_EQ(J.spalten(), k) << row.name;
    for (int i = 1; i <= x.dim(); ++i) {
      // The bound is absolute near zero and relative for large values: an expected 99 allows
      // 1e-10. The Jacobian below gets 1e-6 instead, because central differences carry truncation
      // and cancellation errors of their own.
      EXPECT_NEAR(f.elem(i), rows[0][i - 1], 1e-12 * (1 + std::abs(rows[0][i - 1])))
          << row.name << " f, x " << x.elem(i);
      for (int j = 1; j <= k; ++j) {
        double expected = rows[j][i - 1];
        EXPECT_NEAR(J.elem(i, j), expected, 1e-6 * (1 + std::abs(expected)))
            << row.name << " column " << j << ", x " << x.elem(i);
      }
    }
    // x = 0 goes through the same formulas and gives exact zeros.
    EXPECT_EQ(f.elem(1), 0.0) << row.name;
    for (int j = 1; j <= k; ++j) EXPECT_EQ(J.elem(1, j), 0.0) << row.name << " column " << j;
  }
}

TEST(Models, StoredFormsFollowSetParameter) {
  const Vektor x = FromList(kPoints);
  const Vektor y = Elements({0, 1, 2.5, 9, 20, 31, 35, 33, 30});
  for (const auto& row : kModelCases) {
    auto model = Make(row.type, x, y);
    const Vektor p = FromList(row.p);
    // Taken through the argument form while the model still holds its start values, so the exact
    // match after setParameter shows that both forms compute alike.
    const double before = model->quadratSumme(p);
    model->setParameter(p);
    EXPECT_TRUE(Same(model->getParameter(), p)) << row.name;
    EXPECT_EQ(model->quadratSumme(), before) << row.name;
    EXPECT_TRUE(Same(model->residuen(), model->residuen(p))) << row.name;
    EXPECT_TRUE(Same(model->jacobiMatrix(), model->jacobiMatrix(p))) << row.name;
    EXPECT_DOUBLE_EQ(model->quadratSumme(), model->residuen().normSquared()) << row.name;
  }
}

// A model answers a repeated evaluation from its latest one: a parameter one unit in the last place apart is
// another point, and every answer is what a fresh model computes there.
TEST(Models, RepeatedEvaluationsAnswerForTheirOwnParameters) {
  const Vektor x = FromList(kPoints);
  const Vektor y = Elements({0, 1, 2.5, 9, 20, 31, 35, 33, 30});
  for (const auto& row : kModelCases) {
    const Vektor p = FromList(row.p);
    const Vektor q = [&p] {
      Vektor nudged = p;
      // Moves only the last parameter, to the next larger double; for a negative value that is a
      // step towards zero.
      nudged.setElem(p.dim(), std::nextafter(p.elem(p.dim()), 1e300));
      return nudged;
    }();
    auto model = Make(row.type, x, y);
    // Within a pass quadratSumme repeats the point of residuen, and the next pass switches to the
    // other point, so both reuse and replacement of the kept evaluation are compared with a fresh
    // model.
    for (const Vektor* point : {&p, &q, &p, &q}) {
      auto fresh = Make(row.type, x, y);
      EXPECT_TRUE(Same(model->residuen(*point), fresh->residuen(*point))) << row.name;
      EXPECT_EQ(model->quadratSumme(*point), fresh->quadratSumme(*point)) << row.name;
    }
    model->setParameter(q);
    auto fresh = Make(row.type, x, y);
    EXPECT_TRUE(Same(model->residuen(), fresh->residuen(q))) << row.name;
  }
}

// The tanh model reads two parameters, so the trailing 99 must neither enter the sum nor show up
// in getParameter, where Same would notice a third element.
TEST(Models, LongerParameterVectorIsReadUpToK) {
  auto model = Make(2, Elements({0, 10, 100}), Elements({0, 1, 5}));
  EXPECT_EQ(model->quadratSumme(Elements({30, 0.01, 99})), model->quadratSumme(Elements({30, 0.01})));
  model->setParameter(Elements({30, 0.01, 99}));
  EXPECT_TRUE(Same(model->getParameter(), Elements({30, 0.01})));
}

TEST(Models, SizeErrorsRaiseDimensionException) {
  const Vektor x = Elements({0, 10, 100, 400});
  const Vektor y = Elements({0, 1, 5, 9});
  const struct {
    const char* name;
    int type;
    std::function<void(Funktion&)> call;
    Vektor x, y;
  } kRows[] = {
      {"Platt quadratSumme, p of 2", 1,
       [](Funktion& f) {
         f.quadratSumme(Elements({1, 2}));
       },
       x, y},
      {"Platt jacobiMatrix, p of 2", 1,
       [](Funktion& f) {
         f.jacobiMatrix(Elements({1, 2}));
       },
       x, y},
      {"Platt residuen, p of 2", 1,
       [](Funktion& f) {
         f.residuen(Elements({1, 2}));
       },
       x, y},
      {"Platt setParameter, p of 2", 1,
       [](Funktion& f) {
         f.setParameter(Elements({1, 2}));
       },
       x, y},
      {"tanh residuen, p of 1", 2, [](Funktion& f) { f.residuen(Elements({1})); }, x, y},
      {"tanh setParameter, p of 1", 2, [](Funktion& f) { f.setParameter(Elements({1})); }, x, y},
      {"Platt residuen, y shorter", 1, [](Funktion& f) { f.residuen(); }, x, Elements({0, 1})},
      {"tanh quadratSumme, y shorter", 2, [](Funktion& f) { f.quadratSumme(); }, x, Elements({0})},
      {"Platt jacobiMatrix, no points", 1, [](Funktion& f) { f.jacobiMatrix(); }, Vektor(), Vektor()},
      {"tanh residuen, no points", 2, [](Funktion& f) { f.residuen(); }, Vektor(), Vektor()},
  };
  for (const auto& row : kRows) {
    auto model = Make(row.type, row.x, row.y);
    // Make and this read stand outside Capture, so the expected error can come only from the call.
    // The snapshot then shows that setParameter rejects a short vector before it overwrites
    // anything.
    const Vektor before = model->getParameter();
    EXPECT_EQ(Capture([&] { row.call(*model); }).kind, "DimensionException") << row.name;
    EXPECT_TRUE(Same(model->getParameter(), before)) << row.name << ": parameters changed";
  }
}

// An empty text prints nothing, and the other text comes out between "CR " and a newline. The
// status is stored both times and does not appear in the output.
TEST(Models, SetStatusWritesItsTextOnly) {
  Funktiontanh model(Elements({0, 10}), Elements({0, 1}));
  testing::internal::CaptureStdout();
  model.setStatus(2, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(model.getStatus(), 2);
  testing::internal::CaptureStdout();
  model.setStatus(3, "QRDec::QRDec(const Matrix&, bool)...");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CR QRDec::QRDec(const Matrix&, bool)...\n");
  EXPECT_EQ(model.getStatus(), 3);
}

}  // namespace models_test
