// Matrix and Vektor: every raise with its texts and the kind that reaches the caller, the objects left
// unchanged, and the edge cases of empty operands, NaN and −0.0, swaps and self-assignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "fit/absvalue.h"
#include "fit/calc.h"
#include "fit/matrix.h"
#include "fit/mexception.h"
#include "tests/fit/raised.h"

using fittest::Capture;
using fittest::Distance;
using fittest::Elements;
using fittest::Raised;
using fittest::Rows;
using fittest::Same;

namespace matrix_test {

// NaN compares unequal even to itself, so EXPECT_EQ cannot check for it; a test that expects it
// has to use std::isnan.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The operands every row works on; a row may raise on any of them, none may change.
struct Operands {
  // Together with B this gives a valid product but an invalid sum, so one pair serves both the
  // rows that must raise and those that must not.
  Matrix A = Rows({{1, 2, 3}, {4, 5, 6}});             // 2 x 3
  Matrix B = Rows({{1, 2}, {3, 4}, {5, 6}});           // 3 x 2
  // The first column is 0 throughout, so exchanging rows cannot supply a first pivot either.
  Matrix S = Rows({{0, 1}, {0, 2}});                   // zero first pivot
  // Row 3 is twice row 2, which makes the matrix singular. Eliminating from the row that starts
  // with 4 uses the factors 0.25 and 0.5, which are exact in binary, so the last pivot is exactly
  // 0 and not a small rounding error.
  Matrix Z = Rows({{1, 1, 1}, {2, 1, 1}, {4, 2, 2}});  // LU passes, last pivot 0
  Matrix T = Rows({{1, 1}, {0, 0}});                   // upper triangular, 0.0 on the diagonal
  Matrix E;                                            // empty
  // Has as many elements as A has columns, so A * v is valid while A * w, with two elements,
  // raises.
  Vektor v = Elements({1, 2, 3});
  Vektor w = Elements({1, 2});
  Vektor e;  // empty
};

// The expected texts stand in the order kind, type, function, error, history. Kind is the class
// the caller can catch, type is what the exception says of itself; the two differ in the row
// "invert zero last pivot".
struct RaiseCase {
  const char* name;
  std::function<void(Operands&)> call;
  Raised expected;
};

const char* const kDim = "DimensionException";
const char* const kSingular = "MatrixSingularException";
const char* const kCtor = "Matrix::Matrix(int n,int m)";
const char* const kCtorError = "Spalten- oder Zeilenzahl nicht größer 0";
const char* const kElem = "Elementindex nicht im Bereich der Matrix";
const char* const kElemOf = "Matrix::elem(int n,int m)";
// Texts are compared character by character, so the spacing matters: here the blank stands before
// the ampersand, in kMatrixMult after it.
const char* const kMatrixAdd = "Matrix::add(const Matrix &N)";
const char* const kMatrixMult = "Matrix::mult(const Matrix& N)";
const char* const kMatrixMultV = "Matrix::mult(const Vektor& N)";
const char* const kVektorSet = "Vektor::setElem(int,double)";
const char* const kVektorAdd = "Vektor::addElem(int,double)";
const char* const kSet = "Matrix::setElem(int n,int m,double x)";
const char* const kAdd = "Matrix::addElem(int n,int m,double x)";

// Function names the place that raised, history the callers it passed through, innermost first,
// each followed by "...". A + B with unlike sizes therefore reports Matrix::add, with operator+ in
// the history, while A.add(B) has an empty history. The sum of two empty matrices fails in the
// constructor instead, because their sizes agree but no 0 x 0 result can be built. setElem(3, 4,
// 1) on the 2 x 3 matrix is wrong in both indices and must report the row.
const RaiseCase kRaises[] = {
    {"ctor 0 rows", [](Operands&) { Matrix(0, 3); }, {kDim, kDim, kCtor, kCtorError, ""}},
    {"ctor 0 columns", [](Operands&) { Matrix(3, 0); }, {kDim, kDim, kCtor, kCtorError, ""}},
    {"ctor negative", [](Operands&) { Matrix(-1, 2); }, {kDim, kDim, kCtor, kCtorError, ""}},
    {"elem row n+1", [](Operands& o) { o.A.elem(3, 1); }, {kDim, kDim, kElemOf, kElem, ""}},
    {"elem column 0", [](Operands& o) { o.A.elem(1, 0); }, {kDim, kDim, kElemOf, kElem, ""}},
    {"elem of empty", [](Operands& o) { o.E.elem(1, 1); }, {kDim, kDim, kElemOf, kElem, ""}},
    {"setElem 0,0", [](Operands& o) { o.A.setElem(0, 0, 1); }, {kDim, kDim, kSet, "Zeilenindex", ""}},
    {"setElem 1,m+1", [](Operands& o) { o.A.setElem(1, 4, 1); }, {kDim, kDim, kSet, "Spaltenindex", ""}},
    {"setElem row first", [](Operands& o) { o.A.setElem(3, 4, 1); }, {kDim, kDim, kSet, "Zeilenindex", ""}},
    {"addElem 0,1", [](Operands& o) { o.A.addElem(0, 1, 1); }, {kDim, kDim, kAdd, "Zeilenindex", ""}},
    {"addElem 2,0", [](Operands& o) { o.A.addElem(2, 0, 1); }, {kDim, kDim, kAdd, "Spaltenindex", ""}},
    {"swap rows 0,1",
     [](Operands& o) { o.A.vertauscheZeilen(0, 1); },
     {kDim, kDim, "Matrix::vertauscheZeilen(int i,int j)", "", ""}},
    {"swap rows 1,n+1",
     [](Operands& o) { o.A.vertauscheZeilen(1, 3); },
     {kDim, kDim, "Matrix::vertauscheZeilen(int i,int j)", "", ""}},
    {"swap columns 1,m+1",
     [](Operands& o) { o.A.vertauscheSpalten(1, 4); },
     {kDim, kDim, "Matrix::vertauscheSpalten(int i,int j)", "", ""}},
    {"identity of size 0",
     [](Operands&) { Matrix::EinheitsMatrix(0); },
     {kDim, kDim, kCtor, kCtorError, "Matrix::EinheitsMatrix(int)..."}},
    {"add 2x3 and 3x2", [](Operands& o) { o.A.add(o.B); }, {kDim, kDim, kMatrixAdd, "", ""}},
    {"operator+ 2x3 and 3x2",
     [](Operands& o) { o.A + o.B; },
     {kDim, kDim, kMatrixAdd, "", "Matrix::operator+(const Matrix&)..."}},
    {"operator- 2x3 and 3x2",
     [](Operands& o) { o.A - o.B; },
     {kDim, kDim, kMatrixAdd, "", "Matrix::operator-(const Matrix&)..."}},
    {"sum of empties",
     [](Operands& o) { o.E + o.E; },
     {kDim, kDim, kCtor, kCtorError, "Matrix::operator+(const Matrix&)..."}},
    {"mult inner counts", [](Operands& o) { o.A.mult(o.A); }, {kDim, kDim, kMatrixMult, "", ""}},
    {"operator* inner counts",
     [](Operands& o) { o.A* o.A; },
     {kDim, kDim, kMatrixMult, "", "Matrix::operator*(const Matrix&)..."}},
    {"product of empties",
     [](Operands& o) { o.E* o.E; },
     {kDim, kDim, kCtor, kCtorError, "Matrix::operator*(const Matrix&)..."}},
    {"mult vector", [](Operands& o) { o.A.mult(o.w); }, {kDim, kDim, kMatrixMultV, "", ""}},
    {"matrix times vector",
     [](Operands& o) { o.A* o.w; },
     {kDim, kDim, kMatrixMultV, "", "operator*(const Matrix&, const Vektor&)..."}},
    {"transpose of empty", [](Operands& o) { o.E.transponiere(); }, {kDim, kDim, kCtor, kCtorError, ""}},
    {"invert singular",
     [](Operands& o) { o.S.invert(); },
     {kSingular, kSingular, "LRDec::LRDec(const Matrix&)", "", "Matrix::invert()..."}},
    {"invert not square",
     [](Operands& o) { o.A.invert(); },
     {kDim, kDim, "LRDec::LRDec(const Matrix&)", "Matrix nicht quadratisch", "Matrix::invert()..."}},
    {"invert empty",
     [](Operands& o) { o.E.invert(); },
     {kDim, kDim, "LRDec::LRDec(const Matrix&)", "Matrix ist leer", "Matrix::invert()..."}},
    {"invert zero last pivot",
     [](Operands& o) { o.Z.invert(); },
     {"MException", kSingular, "Calc::oDrMGauss(const Matrix&, const Vektor&)", "",
      "Calc::lrGauss(const LRDec&, const Vektor&)...Matrix::invert()..."}},
    {"invert triangular with 0.0",
     [](Operands& o) { o.T.invert_Dreiecksmatrix(); },
     {kSingular, kSingular, "Calc::oDrMGauss(const Matrix&, const Vektor&)", "", "Matrix::invert_Dreiecksmatrix()..."}},
    {"vector of 0", [](Operands&) { Vektor(0); }, {kDim, kDim, "Vektor::Vektor(int)", "", ""}},
    {"vector of -2", [](Operands&) { Vektor(-2); }, {kDim, kDim, "Vektor::Vektor(int)", "", ""}},
    {"vector elem 0", [](Operands& o) { o.v.elem(0); }, {kDim, kDim, "Vektor::elem(int)", "", ""}},
    {"vector elem n+1", [](Operands& o) { o.v.elem(4); }, {kDim, kDim, "Vektor::elem(int)", "", ""}},
    {"vector setElem", [](Operands& o) { o.v.setElem(4, 1); }, {kDim, kDim, kVektorSet, "", ""}},
    {"vector addElem", [](Operands& o) { o.v.addElem(0, 1); }, {kDim, kDim, kVektorAdd, "", ""}},
    {"vector swap",
     [](Operands& o) { o.v.vertauscheElte(1, 4); },
     {kDim, kDim, "Vektor::vertauscheElte(int,int)", "", ""}},
    {"vector add", [](Operands& o) { o.v.add(o.w); }, {kDim, kDim, "Vektor::add(const Vektor&)", "", ""}},
    {"vector operator+",
     [](Operands& o) { o.v + o.w; },
     {kDim, kDim, "Vektor::add(const Vektor&)", "", "Vektor::operator+(const Vektor&)..."}},
    {"vector operator-",
     [](Operands& o) { o.v - o.w; },
     {kDim, kDim, "Vektor::add(const Vektor&)", "", "Vektor::operator-(const Vektor&)..."}},
    {"sum of empty vectors",
     [](Operands& o) { o.e + o.e; },
     {kDim, kDim, "Vektor::Vektor(int)", "", "Vektor::operator+(const Vektor&)..."}},
    {"dot product", [](Operands& o) { o.v.mult(o.w); }, {kDim, kDim, "Vektor::mult(const Vektor&)", "", ""}},
    {"dot operator*",
     [](Operands& o) { o.v* o.w; },
     {kDim, kDim, "Vektor::mult(const Vektor&)", "", "Vektor::operator*(const Vektor&)..."}},
    {"empty vector as matrix",
     [](Operands& o) { static_cast<Matrix>(o.e); },
     {kDim, kDim, kCtor, kCtorError, "Vektor::operator Matrix()..."}},
};

// Each row gets its own Operands, so damage done by one call cannot reach the next row. A second,
// untouched set serves as the measure, since both are built from the same initializers.
TEST(MatrixRaises, EveryRaiseCarriesItsTextsAndLeavesTheOperandsAsTheyWere) {
  for (const RaiseCase& row : kRaises) {
    SCOPED_TRACE(row.name);
    Operands o;
    const Operands before;
    // A call that raises nothing yields an empty Raised, which no row expects, so a lost exception
    // fails here as well.
    EXPECT_EQ(Capture([&] { row.call(o); }), row.expected);
    // Compares all operands and not only those the row uses, so a write through the wrong object
    // shows up too.
    EXPECT_TRUE(Same(o.A, before.A) && Same(o.B, before.B) && Same(o.S, before.S) && Same(o.Z, before.Z) &&
                Same(o.T, before.T) && Same(o.E, before.E));
    EXPECT_TRUE(Same(o.v, before.v) && Same(o.w, before.w) && Same(o.e, before.e));
  }
}

// The results are dropped on purpose, as only the operands count here. The inverse is taken of A *
// B, which is {{22, 28}, {49, 64}} with determinant 36, because A itself is not square.
TEST(MatrixArithmetic, ResultsAreNewObjectsAndTheOperandsStayAsTheyWere) {
  const struct {
    const char* name;
    std::function<void(Operands&)> call;
  } rows[] = {
      {"sum",
       [](Operands& o) {
         o.A + o.A;
       }},
      {"difference",
       [](Operands& o) {
         o.A - o.A;
       }},
      {"negation",
       [](Operands& o) {
         -o.A;
       }},
      {"product",
       [](Operands& o) {
         o.A* o.B;
       }},
      {"matrix times vector",
       [](Operands& o) {
         o.A* o.v;
       }},
      {"scaled",
       [](Operands& o) {
         2.0 * o.A;
       }},
      {"transpose",
       [](Operands& o) {
         o.A.transponiere();
       }},
      {"inverse",
       [](Operands& o) {
         (o.A * o.B).invert();
       }},
      {"vector sum",
       [](Operands& o) {
         o.v + o.v;
       }},
      {"vector difference",
       [](Operands& o) {
         o.v - o.v;
       }},
      {"vector scaled",
       [](Operands& o) {
         o.v * 3.0;
       }},
      {"dot product",
       [](Operands& o) {
         o.v* o.v;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Operands o;
    const Operands before;
    // An empty Raised stands for a call without an exception. Without this check, a row that
    // raised early would pass with its operands unchanged and prove nothing.
    EXPECT_EQ(Capture([&] { row.call(o); }), Raised{});
    EXPECT_TRUE(Same(o.A, before.A) && Same(o.B, before.B) && Same(o.v, before.v));
  }
}

TEST(MatrixArithmetic, ProductOfNxMAndMxPIsNxP) {
  // The elements of both factors are left unset, so only the shape of the product may be checked.
  Matrix P = Matrix(4, 2) * Matrix(2, 5);
  EXPECT_EQ(P.zeilen(), 4);
  EXPECT_EQ(P.spalten(), 5);
}

TEST(MatrixEdgeCases, EmptyOperandsScaleToEmptyAndHaveZeroNorms) {
  // Scaling has to accept an empty matrix, unlike the sum and the product of empties, which raise
  // in the constructor according to kRaises.
  Matrix scaled = Matrix().mult(2.0);
  EXPECT_EQ(scaled.zeilen(), 0);
  EXPECT_EQ(scaled.spalten(), 0);
  EXPECT_EQ((-Matrix()).zeilen(), 0);
  EXPECT_EQ(Vektor().mult(2.0).dim(), 0);
  // The dot product of two empty vectors is an empty sum, so it gives 0.0 and does not raise.
  EXPECT_EQ(Vektor() * Vektor(), 0.0);
  EXPECT_EQ(Vektor().norm(), 0.0);
  EXPECT_EQ(Vektor().normSquared(), 0.0);
}

// The rows put NaN first, in the middle and alone, because a maximum that starts from the first
// element would keep a leading NaN: comparisons with NaN are false.
TEST(MatrixEdgeCases, MaxNormSkipsNaNAndIsNeverNegative) {
  const struct {
    const char* name;
    Vektor v;
    double expected;
  } rows[] = {
      {"(-3, NaN, 2)", Elements({-3.0, kNaN, 2.0}), 3.0},
      {"empty", Vektor(), 0.0},
      {"(-0.0)", Elements({-0.0}), 0.0},
      {"(NaN)", Elements({kNaN}), 0.0},
      {"(NaN, -4)", Elements({kNaN, -4.0}), 4.0},
      {"(1, -1) first of equal", Elements({1.0, -1.0}), 1.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double result = row.v.maxNorm();
    EXPECT_EQ(result, row.expected);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the row (-0.0) needs this separate look at the
    // sign.
    EXPECT_FALSE(std::signbit(result));
  }
}

// absValue differs from std::abs in one point that callers may notice: -0.0 keeps its sign.
// Replacing one by the other would therefore change results bit for bit.
TEST(MatrixEdgeCases, AbsValueKeepsMinusZeroAndNaN) {
  EXPECT_EQ(absValue(-2.5), 2.5);
  EXPECT_EQ(absValue(2.5), 2.5);
  EXPECT_TRUE(std::signbit(absValue(-0.0)));
  EXPECT_TRUE(std::isnan(absValue(kNaN)));
}

// Equal indices are valid as long as they lie in range, so a caller that searches for a pivot need
// not test whether it is already in place.
TEST(MatrixEdgeCases, SwappingAnIndexWithItselfChangesNothing) {
  Operands o;
  const Operands before;
  o.B.vertauscheZeilen(2, 2);
  o.B.vertauscheSpalten(1, 1);
  o.v.vertauscheElte(3, 3);
  EXPECT_TRUE(Same(o.B, before.B));
  EXPECT_TRUE(Same(o.v, before.v));
}

// Each swap leaves a row, column or element between or beside the exchanged ones, which must stay
// where it was.
TEST(MatrixEdgeCases, SwapsExchangeWholeRowsColumnsAndElements) {
  Operands o;
  o.B.vertauscheZeilen(1, 3);
  EXPECT_TRUE(Same(o.B, Rows({{5, 6}, {3, 4}, {1, 2}})));
  o.A.vertauscheSpalten(1, 3);
  EXPECT_TRUE(Same(o.A, Rows({{3, 2, 1}, {6, 5, 4}})));
  o.v.vertauscheElte(1, 2);
  EXPECT_TRUE(Same(o.v, Elements({2, 1, 3})));
}

// Both sides are the same object, reached through a reference. An assignment that gave up its old
// elements before copying would lose them here.
TEST(MatrixEdgeCases, SelfAssignmentLeavesTheObjectAsItWas) {
  Operands o;
  const Operands before;
  Matrix& alias = o.A;
  o.A = alias;
  Vektor& valias = o.v;
  o.v = valias;
  EXPECT_TRUE(Same(o.A, before.A));
  EXPECT_TRUE(Same(o.v, before.v));
}

TEST(MatrixEdgeCases, CopiesAndAssignmentsAreDeep) {
  Operands o;
  Matrix copy(o.A);
  Matrix assigned;
  assigned = o.A;
  // The source is changed after copying: a copy that shared its storage would now show 99 instead
  // of 1.
  o.A.setElem(1, 1, 99.0);
  EXPECT_EQ(copy.elem(1, 1), 1.0);
  EXPECT_EQ(assigned.elem(1, 1), 1.0);
  Vektor vcopy(o.v);
  o.v.setElem(1, 99.0);
  EXPECT_EQ(vcopy.elem(1), 1.0);
}

TEST(MatrixEdgeCases, VectorAsMatrixIsOneColumn) {
  // The initialization goes through Vektor's conversion to Matrix, so n elements become n rows of
  // one column.
  Matrix M = Elements({1, 2, 3});
  EXPECT_TRUE(Same(M, Rows({{1}, {2}, {3}})));
}

// Fixes the layout to the character: a blank follows each matrix element, including the last of a
// row, and an empty line separates the matrix from the vector. 1e-16 has to appear as 0, while
// 0.125 keeps all its digits.
TEST(MatrixPrint, WritesRowsWithBlanksAndTinyValuesAsZero) {
  // From here until GetCapturedStdout, standard output is collected instead of shown, so both
  // print calls must stand between the two.
  testing::internal::CaptureStdout();
  Rows({{1, 1e-16}, {-2.5, 0.125}}).print();
  Elements({1, 2.5}).print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 0 \n-2.5 0.125 \n\n< 1 2.5 >\n");
}

}  // namespace matrix_test

// The in-place reflections against the explicit products with diag(I(k−1), I − β·v·vᵀ), from the first and a
// later row or column, and a v that does not fit the block.
TEST(MatrixReflections, MatchTheExplicitBlockProducts) {
  const Matrix M = Rows({{1, -2, 3, 0.5}, {4, 5, -6, 2}, {-7, 8, 9, 1}, {0.25, -1, 2, 3}});
  for (int k = 1; k <= 3; ++k) {
    // The reflection acts on rows k to 4, so v needs 4 - k + 1 elements: four for k = 1, two for k
    // = 3.
    Vektor v(5 - k);
    for (int i = 1; i <= v.dim(); ++i) v.setElem(i, M.elem(k + i - 1, k));
    // The column part goes in and v is then used as the reflection vector that belongs to beta.
    // The two must stay together, as a beta from another v would not give a reflection.
    double beta = Calc::householderVektor(v);
    Matrix H = Calc::reflectionMatrix(v, beta);
    // EinheitsMatrix(0) raises, so for k = 1 the block H is used alone. For k = 3, F is the 2 x 2
    // identity followed by the 2 x 2 block H.
    Matrix F = k == 1 ? H : Calc::diag(Matrix::EinheitsMatrix(k - 1), H);
    Matrix left = M, right = M;
    left.reflectRows(k, v, beta);
    right.reflectColumns(k, v, beta);
    // Reflecting rows corresponds to F on the left and reflecting columns to F on the right. Both
    // start from their own copy of M because they work in place.
    EXPECT_LT(Distance(left, F * M), 1e-14) << "rows from " << k;
    EXPECT_LT(Distance(right, M * F), 1e-14) << "columns from " << k;
    // Since v was made from column k, the row reflection must also clear that column below the
    // diagonal, which the comparison with F * M alone does not demand.
    for (int i = k + 1; i <= 4; ++i) EXPECT_LT(std::abs(left.elem(i, k)), 1e-14) << "column " << k << " row " << i;
  }
  Matrix A = M;
  // From row 2 of 4 a vector of three elements is needed, so two are too few.
  EXPECT_EQ(Capture([&] { A.reflectRows(2, Elements({1, 2}), 0.5); }).kind, "DimensionException");
  // Five elements would fit the length rule for k = 0 (4 - 0 + 1 = 5), so only a check of the
  // index itself can raise here.
  EXPECT_EQ(Capture([&] { A.reflectColumns(0, Elements({1, 2, 3, 4, 5}), 0.5); }).kind, "DimensionException");
  // The checks must come before the first write, or a rejected call would leave a half-reflected
  // matrix.
  EXPECT_TRUE(Same(A, M));
}

// Reflecting only the columns from k on, where the columns before are 0 from row k down, gives the full
// reflection's numbers bit for bit; a first column past the last changes nothing, one before the first raises.
TEST(MatrixReflections, FromALaterColumnMatchTheFullReflection) {
  const Matrix M = Rows({{1, -2, 3, 0.5}, {0, 5, -6, 2}, {0, 0, 9, 1}, {0, 0, 2, 3}, {0, 0, -4, 0.75}});
  for (int k = 1; k <= 3; ++k) {
    Vektor v(6 - k);
    // Column 3 is the first one with values in all five rows. Columns 1 and 2 are 0 below the
    // diagonal and would give a v with little in it for k = 1 and k = 2.
    for (int i = 1; i <= v.dim(); ++i) v.setElem(i, M.elem(k + i - 1, std::max(k, 3)));
    const double beta = Calc::householderVektor(v);
    Matrix full = M, part = M;
    full.reflectRows(k, v, beta);
    // The last argument is the first column to reflect. The columns before it are 0 in rows k to
    // 5, so their product with v is 0 and leaving them out changes nothing; with other values
    // there the shortcut would be wrong.
    part.reflectRows(k, v, beta, k);
    EXPECT_TRUE(Same(part, full)) << "from " << k;
  }
  Matrix A = M;
  // The matrix has 4 columns, so starting at column 5 leaves an empty range, which is allowed. The
  // vector still has to fit rows 3 to 5.
  A.reflectRows(3, Elements({1, 2, 3}), 0.5, 5);
  EXPECT_TRUE(Same(A, M));
  EXPECT_EQ(Capture([&] { A.reflectRows(3, Elements({1, 2, 3}), 0.5, 0); }).kind, "DimensionException");
  EXPECT_TRUE(Same(A, M));
}

// A vector reflected in place has the numbers of the same reflection of it as a one-column matrix.
TEST(MatrixReflections, OfAVectorMatchTheOneColumnMatrix) {
  const Vektor y = Elements({0.3, -2, 7, 1e-3, 5});
  for (int k = 1; k <= 5; ++k) {
    Vektor v(6 - k);
    // These values have no relation to y, so the reflection clears nothing and the comparison
    // covers ordinary numbers in all positions. For k = 5, v has a single element.
    for (int i = 1; i <= v.dim(); ++i) v.setElem(i, std::cos(i + k) + 0.1 * k);
    const double beta = Calc::householderVektor(v);
    // The conversion makes a 5 x 1 copy, so y stays unchanged for the other path and for the next
    // k.
    Matrix column = y;
    column.reflectRows(k, v, beta);
    Vektor reflected = y;
    reflected.reflect(k, v, beta);
    EXPECT_TRUE(Same(Matrix(reflected), column)) << "from " << k;
  }
  Vektor z = y;
  EXPECT_EQ(Capture([&] { z.reflect(2, Elements({1, 2}), 0.5); }).kind, "DimensionException");
  // Six elements match the length rule for k = 0 (5 - 0 + 1 = 6), so the start index must be
  // rejected for its own sake.
  EXPECT_EQ(Capture([&] { z.reflect(0, Elements({1, 2, 3, 4, 5, 6}), 0.5); }).kind, "DimensionException");
  EXPECT_TRUE(Same(z, y));
}

namespace matrix_test {

// Distinct values, so that a lost or shifted element shows.
Matrix Numbered(int rows, int columns) {
  Matrix M(rows, columns);
  // Element (2, 3) becomes 203.5. Values stay distinct while there are fewer than 100 columns, and
  // halves are exact in binary, so they can be compared without a tolerance.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) M.setElem(i, j, i * 100.0 + j + 0.5);
  return M;
}

// Element 3 becomes 3.25: distinct and exact for the same reason as in Numbered.
Vektor NumberedVektor(int n) {
  Vektor v(n);
  for (int i = 1; i <= n; ++i) v.setElem(i, i + 0.25);
  return v;
}

// Small objects keep their elements inside, large ones on the heap: copies and moves of either kind, also
// into an object of the other kind, keep every element, and a moved-from object is empty.
TEST(MatrixStorage, CopiesAndMovesKeepEveryElementWhereverItLives) {
  struct Size {
    int rows, columns;
  };
  // The sizes hold 1, 39, 48, 49 and 169 elements, and each is also moved and copied over each of
  // the others. If the number of elements kept inside the object changes, the sizes must still lie
  // on both sides of it, or one kind goes untested.
  const Size sizes[] = {{1, 1}, {13, 3}, {6, 8}, {7, 7}, {13, 13}};
  for (const Size& size : sizes) {
    for (const Size& other : sizes) {
      const std::string name = std::to_string(size.rows) + "x" + std::to_string(size.columns) + " over " +
                               std::to_string(other.rows) + "x" + std::to_string(other.columns);
      const Matrix original = Numbered(size.rows, size.columns);
      Matrix source = original;
      Matrix target = Numbered(other.rows, other.columns);
      // The target already holds elements of its own size, which must give way completely,
      // whatever kind of storage either side uses.
      target = std::move(source);
      EXPECT_TRUE(Same(target, original)) << name;
      // Looking at the source after the move is intended: a moved-from matrix has 0 rows and a
      // null data pointer, and code may rely on that.
      EXPECT_EQ(source.zeilen(), 0) << name;
      EXPECT_EQ(source.data(), nullptr) << name;
      Matrix constructed(std::move(target));
      EXPECT_TRUE(Same(constructed, original)) << name;
      EXPECT_EQ(target.data(), nullptr) << name;
      Matrix assigned = Numbered(other.rows, other.columns);
      assigned = constructed;
      // Changes the source of the copy before comparing, so elements shared between the two
      // objects would show as -1 at (1, 1).
      constructed.setElem(1, 1, -1.0);
      EXPECT_TRUE(Same(assigned, original)) << name;
    }
  }
  // The same sequence for vectors, with 16 and 17 elements as neighbouring sizes and 16 pairs of
  // lengths in all.
  for (int n : {1, 16, 17, 40}) {
    const Vektor original = NumberedVektor(n);
    for (int m : {3, 16, 17, 40}) {
      Vektor source = original;
      Vektor target = NumberedVektor(m);
      target = std::move(source);
      // The length is checked by itself because the loop below runs to n and would not notice a
      // target that stayed longer.
      EXPECT_EQ(target.dim(), n) << n << " over " << m;
      EXPECT_EQ(source.data(), nullptr) << n << " over " << m;
      Vektor constructed(std::move(target));
      Vektor assigned = NumberedVektor(m);
      assigned = constructed;
      constructed.setElem(1, -1.0);
      for (int i = 1; i <= n; ++i) EXPECT_EQ(assigned.elem(i), original.elem(i)) << n << " over " << m;
    }
  }
}

// The row reflection has kernels of its own for the few columns of a fit; every width against H·M.
TEST(MatrixReflections, RowReflectionOfEveryWidthMatchesTheExplicitProduct) {
  // Each width can take a different path through the reflection, so a new kernel for more columns
  // needs this bound raised to cover it.
  for (int columns = 1; columns <= 6; ++columns) {
    Matrix M(7, columns);
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= columns; ++j) M.setElem(i, j, std::sin(i * 1.7 + j * 0.3) * (i + j));
    // Starting at row 2 also tests that row 1 is left alone. With one column it has to be 1,
    // because v is read from column k, which must exist.
    const int k = columns == 1 ? 1 : 2;
    Vektor v(8 - k);
    for (int i = 1; i <= v.dim(); ++i) v.setElem(i, M.elem(k + i - 1, k));
    const double beta = Calc::householderVektor(v);
    const Matrix H = Calc::reflectionMatrix(v, beta);
    // The identity above H keeps the rows before k unchanged; for k = 1 there are none, and an
    // identity of size 0 would raise.
    const Matrix F = k == 1 ? H : Calc::diag(Matrix::EinheitsMatrix(k - 1), H);
    Matrix left = M;
    left.reflectRows(k, v, beta);
    EXPECT_LT(Distance(left, F * M), 1e-13) << columns << " columns";
  }
}

}  // namespace matrix_test
