/*
 * Tests selecting and removing on a cData filled with a few records. A selection comes from row
 * numbers, from a posted command with a time range or from a chart record. It is kept as times,
 * and the rows are worked out from them when asked for. The tests deliver first, clear the
 * recorder where announcements matter, then select or remove, and compare the entries, the indexes
 * and what was posted.
 */
#include "support/datafixture.h"

using namespace datatest;

namespace dataselection_test {

class Selection : public DataTest {
 protected:
  void Check() { EXPECT_EQ(CheckIndexes(*data), ""); }
  // Commands and announcements carry absolute times, so an offset from kBaseTime is turned into
  // that text.
  std::string T(int64_t offset) const { return std::to_string(kBaseTime + offset); }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const cRecord* r : data->Entries().Items()) codes.push_back(r->GetTypeCode());
    return codes;
  }
};

TEST_F(Selection, RowsAreClampedAndAnnouncedWithTheirTimes) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  for (int i = 1; i < 5; ++i) Deliver(Pulse(kBaseTime + i * 100, 1, i));
  recorder->Clear();
  // Rows run from 0, the chart start, to 4. The 7 is cut to 4 and the two ends are swapped, which
  // gives rows 3 to 4 and their times 300 and 400 ms.
  data->SetSelection(7, 3);
  int first = -1, last = -1;
  EXPECT_TRUE(data->GetSelectionRows(first, last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"8 Selection=" + T(300) + "," + T(400), "0 SelectionChanged"}));
}

TEST_F(Selection, CommandRangeBetweenRowsFindsARowThatArrivesLater) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  Deliver(Pulse(kBaseTime + 100, 1, 1));
  Deliver(Pulse(kBaseTime + 400, 1, 2));
  // The range lies between the pulses at 100 and 400 ms, so it covers no row yet. The selection is
  // active all the same, because its times are kept.
  recorder->Post(std::make_unique<cCommand>(ch_Selection, "Selection=" + T(200) + "," + T(300)));
  int first, last;
  EXPECT_FALSE(data->GetSelectionRows(first, last));
  EXPECT_TRUE(data->SelectionActive());
  EXPECT_FALSE(data->SelectionRowsValid());
  Deliver(Pulse(kBaseTime + 250, 1, 3));
  // Must be asked before the rows are read: the delivery only marks them as out of date, and the
  // next GetSelectionRows works them out again. The pulse at 250 ms is then row 2.
  EXPECT_TRUE(data->SelectionStale());
  data->GetSelectionRows(first, last);
  EXPECT_TRUE(data->SelectionRowsValid());
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 2);
  recorder->Post(std::make_unique<cCommand>(ch_Selection, "Selection=0"));
  EXPECT_FALSE(data->SelectionActive());
}

TEST_F(Selection, ChartRecordsAndUnknownSyncTypes) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  Deliver(Sync(kBaseTime + 10, kSyncLightCurveStart));
  Deliver(Pulse(kBaseTime + 20, 1, 1));
  Deliver(Online(kBaseTime + 30, 1, 1));
  recorder->Clear();
  // From the chart start to the last record that has a row.
  data->SelectChartRecord(0, kSyncChartStart);
  // The online sample at 30 ms has no row, so the range ends with the pulse at 20 ms.
  EXPECT_EQ(Posted(), (std::vector<std::string>{"8 Selection=" + T(0) + "," + T(20), "0 SelectionChanged"}));
  recorder->Clear();
  // There is one light curve, with number 0, so asking for number 1 selects and posts nothing. An
  // end type is refused with an error instead.
  data->SelectChartRecord(1, kSyncLightCurveStart);
  EXPECT_EQ(Posted(), std::vector<std::string>{});
  data->SelectChartRecord(0, kSyncLightCurveEnd);
  EXPECT_EQ(Posted(), std::vector<std::string>{"24 AddError SelectChartRecord called with SyncType: 3 L0"});
}

TEST_F(Selection, RemovingATimeRangeKeepsDeviceLinesAndRestoresTheChartStart) {
  Deliver(Sync(0, kSyncDeviceLine, "Device Nr: #1"));
  Deliver(Pulse(kBaseTime, 1, 1));  // with its automatic chart start at -1 ms
  Deliver(Pulse(kBaseTime + 1000, 1, 2));
  recorder->Post(std::make_unique<cCommand>(ch_Selection, "Selection=" + T(-1) + "," + T(500)));
  recorder->Clear();
  data->RemoveSelectedData();
  Check();
  EXPECT_EQ(Codes(), (std::vector<int>{kSyncDeviceLine, kSyncChartStart, kTypeSatMeasure}));
  // The range took the first pulse and its chart start, so the remaining pulse at 1000 ms gets a
  // new one 1 ms before it.
  EXPECT_EQ(data->Entries().Item(1)->GetTime(), kBaseTime + 999);
  EXPECT_FALSE(data->SelectionActive());
  EXPECT_EQ(Announced(), std::vector<std::string>{"0 RemovedSelectedData"});
}

TEST_F(Selection, RemovingMeasuresOfATimeSelectionRemovesTheRange) {
  Deliver(Pulse(kBaseTime, 1, 1));
  Deliver(Pulse(kBaseTime + 1000, 1, 1));
  Deliver(Pulse(kBaseTime + 2000, 1, 2));
  // Both pulses of number 1 share a row that begins at 0 ms, outside the range. Only the pulse at
  // 1000 ms is removed, so the range counts here and not the row.
  recorder->Post(std::make_unique<cCommand>(ch_Selection, "Selection=" + T(500) + "," + T(1500)));
  data->RemoveSelectedMeasures();
  Check();
  EXPECT_EQ(Codes(), (std::vector<int>{kSyncChartStart, kTypeSatMeasure, kTypeSatMeasure}));
}

// The last selected row merges three pulses of number 12; two of them come later than the row's first record.
TEST_F(Selection, RemovingMeasuresTakesTheWholeLastRowAndItsOnlineRecordsBetween) {
  Deliver(Pulse(kBaseTime, 1, 11));
  Deliver(Pulse(kBaseTime + 100, 1, 12));
  Deliver(Sync(kBaseTime + 150, kSyncComment, "in between"));
  Deliver(Online(kBaseTime + 160, 1, 12));
  Deliver(Pulse(kBaseTime + 200, 2, 12));
  Deliver(Online(kBaseTime + 250, 1, 12));
  Deliver(Pulse(kBaseTime + 300, 3, 12));
  Deliver(Online(kBaseTime + 400, 1, 12));
  ASSERT_EQ(data->ReportRowCount(), 4);
  // Rows 1 and 2 are the numbers 11 and 12. The online samples at 160 and 250 ms go with them, as
  // they lie before the row's last pulse at 300 ms; the one at 400 ms stays, and so does the
  // comment in between.
  data->SetSelection(1, 2);
  data->RemoveSelectedMeasures();
  Check();
  EXPECT_EQ(Codes(), (std::vector<int>{kSyncChartStart, kSyncComment, kTypeOnlineMeasure}));
  EXPECT_EQ(data->Entries().Last()->GetTime(), kBaseTime + 400);
}

TEST_F(Selection, ClearAllStartsWithOneDeviceLinePerDevice) {
  devices.Add(1).serialNumber = "S1";
  devices.Add(2).isVirtual = true;
  devices.Add(3);
  Deliver(Pulse(kBaseTime, 1, 1));
  recorder->Clear();
  data->ClearAll();
  Check();
  // Devices 1 and 3 get a line, the virtual device 2 none.
  ASSERT_EQ(data->Entries().GetCount(), 2);
  const auto* first = static_cast<const cSync*>(data->Entries().Item(0));
  EXPECT_EQ(first->GetDescription(), "Device Nr: #1, VELL-TOV-II (S1)");
  EXPECT_EQ(first->GetTime(), 0);
  EXPECT_TRUE(data->Entries().IsModified());
  EXPECT_TRUE(data->ChartStartNeeded());
  EXPECT_EQ(Announced(), std::vector<std::string>{"0 DataCleared"});
}

TEST_F(Selection, RemovingOneRecordAnnouncesItsRow) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  Deliver(Sync(kBaseTime + 10, kSyncComment, "gone"));
  Deliver(Pulse(kBaseTime + 20, 1, 1));
  Deliver(Online(kBaseTime + 30, 1, 1));
  Deliver(Pulse(kBaseTime + 40, 1, 2));
  recorder->Clear();
  // The argument is a position in the entry list, which shifts after each removal: the online
  // sample moves from 3 to 2. A comment or pulse is announced with its row, the online sample,
  // which has none, with its position.
  data->RemoveEntry(1, true);
  Check();
  EXPECT_EQ(data->ReportRows()[1]->reportLine, 1);
  data->RemoveEntry(2, true);
  Check();
  data->RemoveEntry(1, true);
  Check();
  EXPECT_EQ(Announced(),
            (std::vector<std::string>{"5 RemovedComment 1", "7 RemovedFastMeasure 2", "6 RemovedSlowMeasure 1"}));
}

}  // namespace dataselection_test
