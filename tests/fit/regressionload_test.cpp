// Regression lines of a data file read through the fit side's builder once the factories are registered: the
// record is a regression result that writes its line back unchanged, and a damaged line is skipped with the
// fit side's reason.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "data/datafilereader.h"
#include "fit/regressionfactories.h"
#include "fit/regressionsync.h"
#include "tests/data/loadfakes.h"

namespace regressionload_test {

using datatest::LoadTest;

TEST_F(LoadTest, RegressionLinesReadThroughTheFitSide) {
  RegisterRegressionFactories();
  loadDevices.Connect(1, 3);
  const char* const header = "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file";
  LoadFromCsvFile(data, loadDevices,
                  Table({header, "2021-03-04;12:30:05;REG1;1;250;0;2;1.5;2.5;\"say \"\"x\"\"; now\"",
                         "2021-03-04;12:30:06;REG2;1;250;0;5;1;2"}),
                  nullptr);
  ASSERT_EQ(data.Entries().GetCount(), 1);
  const auto* result = dynamic_cast<const cRegressionSync*>(data.Entries().Item(0));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetCurveNr(), 1);
  const std::string written = result->ToFileLine(false).utf8_string();
  EXPECT_EQ(LogWith(loadreason::kRegressionLine).size(), 1u) << "the count 5 is outside 0-3";

  // What the writer made reads back to the same line.
  log.clear();
  LoadFromCsvFile(data, loadDevices, Table({header, written}), nullptr);
  ASSERT_EQ(data.Entries().GetCount(), 1);
  EXPECT_EQ(data.Entries().Item(0)->ToFileLine(false).utf8_string(), written);
  EXPECT_TRUE(LogWith("Warning 24").empty());
  SetRegressionRecordBuilder(nullptr);
}

}  // namespace regressionload_test
