// Saturation-pulse arithmetic against satmeasure_reference.py, which works every step out on its own: the
// threshold cases, the described edge cases and a random sweep, for short and extended records (also in the
// underwater form), SetFoFm on short records and EtrFactorFromEtr.
#include <map>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/pulsearithmetic.h"
#include "data/satmeasure.h"
#include "tests/support/referencerows.h"

namespace satmeasure_reference_test {

using Row = std::vector<std::string>;

// A field that is not a number makes std::stol throw, which fails the test instead of passing a
// wrong input on.
int32_t Number(const std::string& field) { return field == "-" ? NO_VALUE : int32_t(std::stol(field)); }

// The inverse of Number. Comparing as text shows a missing value as "-" in a failure message, and
// requires the script to write plain decimals.
std::string Text(int32_t value) { return value == NO_VALUE ? "-" : std::to_string(value); }

// The reference rows by kind; the script sits beside this test.
const std::map<std::string, std::vector<Row>>& Rows() {
  // A function-local static is set up on first use, so the reference rows are fetched and grouped
  // once and then shared by the tests.
  static const auto rows = [] {
    std::map<std::string, std::vector<Row>> byKind;
    // Field 0 names the kind. The tests look kinds up with at(), so a kind without rows throws
    // instead of passing with nothing checked.
    for (auto& row : qvtest::ReferenceRows("tests/data/satmeasure_reference.py")) byKind[row[0]].push_back(row);
    return byKind;
  }();
  return rows;
}

// The order is that of the expected columns, which start at field 8 of a short row.
constexpr int kShortOutputs[] = {vt_YII, vt_ETR, vt_EtrFactor};
// These eleven ids match fields 11 to 21 of the 23-field rows. Field 22 tells whether Fo' was
// calculated, so an id added here shifts that field too.
constexpr int kExtendedOutputs[] = {vt_YII, vt_ETR, vt_EtrFactor, vt_Fv,   vt_qP,     vt_qN,
                                    vt_NPQ, vt_qL,  vt_YNO,       vt_YNPQ, vt_FoPrime};

// Every expected value against the record's, named by the row and the value-type id.
void ExpectValues(const cSatMeasure& record, const Row& row, size_t first, const int* ids, size_t count) {
  // Reads fields first to first + count - 1 without a bounds check, so callers assert the row size
  // beforehand.
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(Text(record.GetValue(ids[i])), row[first + i]) << row[0] << " '" << row[1] << "' id " << ids[i];
  }
}

// The measured values go in unchanged.
void ExpectInputs(const cSatMeasure& record, const Row& row) {
  // In the order of fields 2 to 5.
  const int ids[] = {vt_F, vt_FmPrime, vt_PAR, vt_Temp};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Text(record.GetValue(ids[i])), row[2 + i]) << row[1] << " id " << ids[i];
}

TEST(SatMeasureReference, ShortRecords) {
  const auto& rows = Rows().at("short");
  for (const Row& row : rows) {
    // Asserted before any field is read, since a shorter row would be indexed past its end.
    ASSERT_EQ(row.size(), 11u);
    const cSatMeasure record(1000, 1, 3, 1, Number(row[2]), Number(row[3]), Number(row[4]), Number(row[5]),
                             Number(row[6]), Number(row[7]), false, ' ', true);
    ExpectInputs(record, row);
    ExpectValues(record, row, 8, kShortOutputs, std::size(kShortOutputs));
    // Without Fo and Fm there is nothing to estimate Fo' from, so the given value, or its absence,
    // comes back unchanged and is not marked as calculated.
    EXPECT_EQ(Text(record.GetValue(vt_FoPrime)), row[7]) << row[1];
    EXPECT_FALSE(record.IsValueCalculated(vt_FoPrime)) << row[1];
  }
  // Guards against a sweep that shrinks unnoticed, which would leave the loop passing on few rows.
  EXPECT_GT(rows.size(), 1500u);
}

TEST(SatMeasureReference, ExtendedRecordsAndTheirUnderwaterForm) {
  for (const Row& row : Rows().at("extended")) {
    ASSERT_EQ(row.size(), 23u);
    const int32_t f = Number(row[2]), fmPrime = Number(row[3]), par = Number(row[4]), temp = Number(row[5]);
    const int32_t etrFactor = Number(row[6]), foPrime = Number(row[7]), fo = Number(row[8]), fm = Number(row[9]);
    const bool foFm = row[10] == "1";
    // Passing Fo and Fm selects the extended layout at construction.
    const cSatMeasure record(1000, 1, 3, 1, f, fmPrime, par, temp, etrFactor, foPrime, fo, fm, foFm, ' ', true);
    ExpectInputs(record, row);
    EXPECT_EQ(Text(record.GetValue(vt_Fo)), row[8]) << row[1];
    EXPECT_EQ(Text(record.GetValue(vt_Fm)), row[9]) << row[1];
    ExpectValues(record, row, 11, kExtendedOutputs, std::size(kExtendedOutputs));
    EXPECT_EQ(record.IsValueCalculated(vt_FoPrime), row[22] == "1") << row[1];

    // The same inputs with a depth of 125 added. Checking against the same columns shows that the
    // depth does not enter the arithmetic.
    const cNembSatMeasure underwater(1000, 1, 3, 1, f, fmPrime, par, temp, etrFactor, foPrime, 125, fo, fm, foFm, ' ');
    EXPECT_EQ(underwater.GetValue(vt_Depth), 125) << row[1];
    ExpectValues(underwater, row, 11, kExtendedOutputs, std::size(kExtendedOutputs));
    EXPECT_EQ(underwater.IsValueCalculated(vt_FoPrime), row[22] == "1") << row[1];
  }
}

TEST(SatMeasureReference, SetFoFmOnShortRecords) {
  for (const Row& row : Rows().at("setfofm")) {
    ASSERT_EQ(row.size(), 23u);
    // Built short: Fo and Fm from fields 8 and 9 are held back and arrive only through SetFoFm.
    cSatMeasure record(1000, 1, 3, 1, Number(row[2]), Number(row[3]), Number(row[4]), Number(row[5]), Number(row[6]),
                       Number(row[7]), row[10] == "1", ' ', true);
    // Must lead to the results expected of a record that gets its reference pair late, including
    // the mark on an estimated Fo'.
    record.SetFoFm(Number(row[8]), Number(row[9]));
    // Asserted first, because the short layout lacks most of the outputs compared next.
    ASSERT_TRUE(record.IsExtended());
    ExpectInputs(record, row);
    ExpectValues(record, row, 11, kExtendedOutputs, std::size(kExtendedOutputs));
    EXPECT_EQ(record.IsValueCalculated(vt_FoPrime), row[22] == "1") << row[1];
  }
}

TEST(SatMeasureReference, EtrFactorFromEtr) {
  const auto& rows = Rows().at("etrfactor");
  for (const Row& row : rows) {
    ASSERT_EQ(row.size(), 7u);
    // The arguments are PAR, F, Fm' and ETR, in the order of fields 2 to 5.
    EXPECT_EQ(Text(EtrFactorFromEtr(Number(row[2]), Number(row[3]), Number(row[4]), Number(row[5]))), row[6]) << row[1];
  }
  EXPECT_GT(rows.size(), 300u);
}

}  // namespace satmeasure_reference_test
