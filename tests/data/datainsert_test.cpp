/*
 * Tests what cData does with records as they are delivered: where they land in time order, which
 * indexes and report rows follow, what is announced and when lines queue for the file. The
 * fixture's data and recorder are the shared state, and the recorder gathers announcements until a
 * test clears it. The mode changes how a delivery is handled, so a test sets it before delivering.
 * The random tests compare the result either with a list they sort themselves or, as a text
 * snapshot, between two passes over the same deliveries, one of which reads after each delivery.
 */
#include <algorithm>
#include <random>

#include "support/datafixture.h"
#include "support/testsupport.h"

using namespace datatest;

namespace datainsert_test {

class Insertion : public DataTest {
 protected:
  // A failed assertion leaves only this helper, not the test that called it, so tests with long
  // sequences ask HasFatalFailure() before they go on. CheckIndexes also reads the data, so
  // deliveries that should wait for a later read must go through Deliver instead.
  void DeliverChecked(cRecord* record) {
    Deliver(record);
    ASSERT_EQ(CheckIndexes(*data), "");
  }
  int64_t TimeAt(int p) const { return data->Entries().Item(p)->GetTime(); }
  int CodeAt(int p) const { return data->Entries().Item(p)->GetTypeCode(); }
};

TEST_F(Insertion, FirstPulseGetsChartStartAndItsRowCountsIt) {
  // One delivery makes two entries: the chart start 1 ms before the pulse, then the pulse. The
  // chart start takes row 0 and is announced first, so the pulse is announced with row 1.
  DeliverChecked(Pulse(kBaseTime, 1, 1));
  ASSERT_EQ(data->Entries().GetCount(), 2);
  EXPECT_EQ(CodeAt(0), kSyncChartStart);
  EXPECT_EQ(TimeAt(0), kBaseTime - 1);
  EXPECT_EQ(Announced(), (std::vector<std::string>{"4 NewSync 0", "6 NewSlowData 1"}));
  EXPECT_TRUE(data->Entries().IsModified());
  EXPECT_FALSE(data->ChartStartNeeded());
}

TEST_F(Insertion, ChartStartBeforeAnyMeasureMakesNoAutomaticOne) {
  DeliverChecked(Sync(kBaseTime, kSyncChartStart, "Chart start"));
  // The chart start is already there, so this pulse adds nothing but itself, and two deliveries
  // leave two entries.
  DeliverChecked(Pulse(kBaseTime + 10, 1, 1));
  EXPECT_EQ(data->Entries().GetCount(), 2);
  EXPECT_EQ(Announced(), (std::vector<std::string>{"4 NewSync 0", "6 NewSlowData 1"}));
}

TEST_F(Insertion, EqualTimesKeepArrivalOrderAndEarlierRecordsShiftEveryIndex) {
  DeliverChecked(Sync(kBaseTime, kSyncChartStart));
  DeliverChecked(Pulse(kBaseTime + 100, 1, 1));
  DeliverChecked(Sync(kBaseTime + 100, kSyncComment, "a"));
  DeliverChecked(Sync(kBaseTime + 50, kSyncComment, "b"));
  DeliverChecked(Online(kBaseTime + 100, 1, 1));
  // By time the list is now: chart start at 0, "b" at 50, then the four records at 100 in the
  // order they came: pulse, "a", online sample, "c".
  DeliverChecked(Sync(kBaseTime + 100, kSyncComment, "c"));
  const auto& items = data->Entries().Items();
  // The cast is unchecked, so this may be called only for positions that hold a sync; here these
  // are 1, 3 and 5.
  auto description = [&](int p) {
    return static_cast<const cSync*>(items[size_t(p)])->GetDescription();
  };
  EXPECT_EQ(description(1), "b");
  EXPECT_EQ(CodeAt(2), kTypeSatMeasure);
  EXPECT_EQ(description(3), "a");
  EXPECT_EQ(CodeAt(4), kTypeOnlineMeasure);
  EXPECT_EQ(description(5), "c");
  // An indexed record before every other one: position 0 enters each index once, the rest move up.
  DeliverChecked(Sync(kBaseTime - 500, kSyncLightCurveStart));
  // The new light-curve start takes position 0 and pushes the chart start to 1. The three comments
  // are syncs by class but do not stand in this index.
  EXPECT_EQ(data->SyncIndex(), (std::vector<int>{0, 1}));
  // Position 5 is left out: the online sample moved there from 4, and online samples have no
  // report line.
  EXPECT_EQ(data->ReportLines(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
}

TEST_F(Insertion, PulsesOfOneNumberShareARowWithTheBestTag) {
  DeliverChecked(Pulse(kBaseTime, 1, 7));
  // The same number 7 from device 2, so this pulse joins row 1 instead of opening one. The row is
  // announced a second time with its old number, and the row's tag becomes "F/FO".
  auto* fo = new cSatMeasure(kBaseTime + 10, 2, 26, 7, 400, 1000, 0, 235, 84, NO_VALUE, true, ' ', true);
  DeliverChecked(fo);
  DeliverChecked(Pulse(kBaseTime + 20, 3, 8));
  ASSERT_EQ(data->ReportRowCount(), 3);
  const cReportRow& row = *data->ReportRows()[1];
  EXPECT_EQ(row.count, 2);
  EXPECT_EQ(row.deviceNumbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(row.tag, "F/FO");
  EXPECT_EQ(Announced(),
            (std::vector<std::string>{"4 NewSync 0", "6 NewSlowData 1", "6 NewSlowData 1", "6 NewSlowData 2"}));
  // An earlier pulse of a known number becomes the row's first record.
  DeliverChecked(Pulse(kBaseTime + 5, 4, 8));
}

// A row shows that one of its pulses has a trace, whichever pulse class carries it and whether the pulse
// opens the row or joins it.
TEST_F(Insertion, PulseRowsKnowTheirTraces) {
  // Gives the pulse a trace of two samples that repeats the pulse's own time, device and number,
  // and returns the pulse so that the call can stand inside a delivery.
  auto withTrace = [](cSatMeasure* pulse) {
    pulse->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(pulse->GetTime(), pulse->GetDeviceNumber(), 26,
                                                             pulse->GetMeasureNumber(), 10, vt_cFt,
                                                             std::vector<int32_t>{500, 510}));
    return pulse;
  };
  DeliverChecked(Pulse(kBaseTime, 1, 7));
  DeliverChecked(withTrace(Pulse(kBaseTime + 10, 1, 8)));
  DeliverChecked(withTrace(new cNembSatMeasure(kBaseTime + 20, 1, 26, 9, 500, 1000, 100, 235, 84, NO_VALUE, 3, false,
                                               ' ')));
  DeliverChecked(Online(kBaseTime + 25, 1, 10));
  // The chart start and the pulses 7, 8 and 9 make four rows; the online sample of number 10 opens
  // none.
  ASSERT_EQ(data->ReportRowCount(), 4);
  const auto& rows = data->ReportRows();
  EXPECT_FALSE(rows[1]->hasPulseTrace);
  EXPECT_TRUE(rows[2]->hasPulseTrace);
  EXPECT_TRUE(rows[3]->hasPulseTrace);
  // A second pulse of number 7 joins row 1, which had no trace until now, so joining alone must
  // set the flag.
  DeliverChecked(withTrace(Pulse(kBaseTime + 30, 2, 7)));
  EXPECT_TRUE(data->ReportRows()[1]->hasPulseTrace);
}

TEST_F(Insertion, AnnouncementByTypeCode) {
  struct Case {
    const char* name;
    cRecord* record;
    const char* expected;
  };
  DeliverChecked(Sync(kBaseTime, kSyncChartStart));
  recorder->Clear();
  // All records are made before the first delivery and then go into the same data in this order,
  // so the row numbers build on the earlier cases. The device line at time 0 goes in front of
  // everything, which puts the light-curve start behind it, the chart start and two comments: row
  // 4. Reordering the cases changes the expected numbers.
  const Case cases[] = {
      {"online sample", Online(kBaseTime + 1, 1, 0), "7 NewFastData"},
      {"code 18 has no row", new TestRecord(18, kBaseTime + 2), "0 Update"},
      {"comment 10", Sync(kBaseTime + 3, kSyncComment), "5 NewComment 1"},
      {"comment 11", Sync(kBaseTime + 4, kSyncUserComment), "5 NewComment 2"},
      {"device line", Sync(0, kSyncDeviceLine, "Device Nr: #1"), "5 NewComment 0"},
      {"light-curve start", Sync(kBaseTime + 5, kSyncLightCurveStart), "4 NewSync 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->Clear();
    DeliverChecked(c.record);
    EXPECT_EQ(Announced(), std::vector<std::string>{c.expected});
  }
}

TEST_F(Insertion, ModesDecideAnnouncementsIndexesAndFileLines) {
  // With a path set, lines can queue. The few deliveries here stay below the count that flushes,
  // so the test needs no writable path.
  data->SetAutosavePath("/nonexistent/tovautosave.tov");
  data->SetMode(cData::kModeLoading);
  DeliverChecked(Pulse(kBaseTime, 1, 1));
  EXPECT_EQ(Announced(), std::vector<std::string>{});
  // Two lines for one delivery: the automatic chart start queues one as well as the pulse.
  EXPECT_EQ(data->PendingLineCount(), 2);
  data->SetMode(cData::kModeMerging);
  // Delivered without the index check, because a merge holds its records back: the row count stays
  // 2 until the mode returns to normal. Merged records queue no lines either.
  Deliver(Pulse(kBaseTime - 100, 1, 2));
  Deliver(Pulse(kBaseTime + 100, 1, 3));
  EXPECT_EQ(data->PendingLineCount(), 2);
  EXPECT_EQ(data->ReportRowCount(), 2);
  EXPECT_EQ(Announced(), std::vector<std::string>{});
  data->SetMode(cData::kModeNormal);
  EXPECT_EQ(CheckIndexes(*data), "");
  // The chart start, the loaded pulse and the two merged ones. The merged pulse at -100 ms comes
  // before the chart start at -1 ms and gets no chart start of its own.
  EXPECT_EQ(data->Entries().GetCount(), 4);
  EXPECT_EQ(TimeAt(0), kBaseTime - 100);
}

// While loading, a record earlier than the last goes to its place at once: one on the last sync's place pushes
// that sync on, one among the others leaves the syncs before it alone, and online records between join the
// list where they belong.
TEST_F(Insertion, LoadingPlacesEarlierRecordsAtOnce) {
  data->SetMode(cData::kModeLoading);
  DeliverChecked(Pulse(kBaseTime, 1, 1));
  DeliverChecked(Online(kBaseTime + 10, 1, 1));
  DeliverChecked(Sync(kBaseTime + 100, kSyncLightCurveStart));
  DeliverChecked(Sync(kBaseTime + 200, kSyncLightCurveStart));
  DeliverChecked(Pulse(kBaseTime + 150, 1, 2));
  DeliverChecked(Online(kBaseTime + 120, 1, 2));
  DeliverChecked(Pulse(kBaseTime + 300, 1, 3));
  // The earliest of the late arrivals goes to position 2, right after the pulse at 0, and so moves
  // both light-curve starts and everything between them up by one.
  DeliverChecked(Pulse(kBaseTime + 5, 2, 1));
  DeliverChecked(Online(kBaseTime + 250, 1, 3));
  if (HasFatalFailure()) return;
  data->SetMode(cData::kModeNormal);
  EXPECT_EQ(CheckIndexes(*data), "");
  // The final order is -1, 0, 5, 10, 100, 120, 150, 200, 250 and 300 ms. The syncs at -1, 100 and
  // 200 ms therefore stand at positions 0, 4 and 7.
  EXPECT_EQ(data->SyncIndex(), (std::vector<int>{0, 4, 7}));
}

TEST_F(Insertion, FileLinesQueueOnlyWithAPathOrWhileLoadingANamedFile) {
  Deliver(Pulse(kBaseTime, 1, 1));
  EXPECT_EQ(data->PendingLineCount(), 0);
  data->SetMode(cData::kModeLoadingNamed);
  // The first pulse already brought the chart start, so this one queues a single line although no
  // path is set.
  Deliver(Pulse(kBaseTime + 1, 1, 2));
  EXPECT_EQ(data->PendingLineCount(), 1);
}

TEST_F(Insertion, TheHundredAndFirstPendingLineFlushes) {
  const std::string path = qvtest::TestHome() + "/flush.tov";
  data->SetAutosavePath(path);
  Deliver(Sync(kBaseTime, kSyncChartStart));
  // The chart start and 99 samples make exactly 100 waiting lines, which still do not flush. The
  // next delivery goes over the limit and leaves none waiting, so its own line is flushed too.
  for (int i = 1; i < 100; ++i) Deliver(Online(kBaseTime + i, 1, 0));
  EXPECT_EQ(data->PendingLineCount(), 100);
  Deliver(Online(kBaseTime + 100, 1, 0));
  EXPECT_EQ(data->PendingLineCount(), 0);
  EXPECT_TRUE(DefaultDataFileSystem().Exists(path));
}

TEST_F(Insertion, LightCurvePulsesComeByRisingPar) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  Deliver(Sync(kBaseTime + 1, kSyncLightCurveStart));
  // The third pulse has a higher par than the fourth, so arrival order and par order differ.
  // Sorted by par the numbers are 1, 2, 4, 3, and the two pulses with par 0 keep their arrival
  // order.
  const int32_t pars[] = {0, 0, 50, 20};
  for (int i = 0; i < 4; ++i) Deliver(Pulse(kBaseTime + 10 + i, 1, i + 1, pars[i]));
  Deliver(Sync(kBaseTime + 20, kSyncLightCurveEnd));
  // The call with 0 starts the walk over the first light curve and must come before the calls with
  // -1, which step through it until null. It uses up none of the pulses: all four numbers come
  // from the later calls.
  ASSERT_NE(data->NextLightCurveMeasure(0), nullptr);
  std::vector<int> order;
  while (cRecord* r = data->NextLightCurveMeasure(-1)) order.push_back(MeasureNumberOf(r));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
}

// Random deliveries of every kind, checked after each one, then a merge ended by "DownloadFinished".
TEST_F(Insertion, RandomDeliveriesKeepEveryIndexAndMergeModeEndsInOrder) {
  // A fixed seed makes a failure come back on the next run.
  std::mt19937 random(20261215);
  // Two of the six draws fall to the default, so about a third of the records are pulses. Sync
  // types 0 to 8 come in any order, so an end may arrive without its start.
  auto make = [&](int64_t t) -> cRecord* {
    switch (random() % 6) {
      case 0: return Sync(t, int(random() % 9));
      case 1: return Sync(t, 10 + int(random() % 2));
      case 2: return Online(t, 1, int(random() % 5));
      case 3: return new TestRecord(18, t);
      default: return Pulse(t, 1 + int(random() % 3), 1 + int(random() % 20));
    }
  };
  for (int i = 0; i < 300; ++i) {
    // 300 records share 1000 possible times, so equal times occur and the arrival order among them
    // is tested as well.
    DeliverChecked(make(kBaseTime + int64_t(random() % 1000)));
    if (HasFatalFailure()) return;
  }
  data->SetMergeDistance(10000);
  data->SetMode(cData::kModeMerging);
  // Time and code are copied because a record may be gone when the merge has ended. The pointer is
  // then compared as an address and not followed.
  struct Expected {
    int64_t time;
    int code;
    const cRecord* record;
  };
  std::vector<Expected> expected;
  // The stored records go in first, so that the stable sort below puts them ahead of merged ones
  // with the same time, and merged ones among themselves in arrival order.
  for (const cRecord* r : data->Entries().Items()) expected.push_back({r->GetTime(), r->GetTypeCode(), r});
  for (int i = 0; i < 200; ++i) {
    cRecord* r = make(kBaseTime + int64_t(random() % 1000));
    // Read before the delivery, which hands the record over.
    expected.push_back({r->GetTime(), r->GetTypeCode(), r});
    Deliver(r);
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Expected& a, const Expected& b) { return a.time < b.time; });
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, -1));
  EXPECT_EQ(data->Mode(), cData::kModeNormal);
  EXPECT_EQ(CheckIndexes(*data), "");
  std::vector<const cRecord*> order, wanted;
  for (const cRecord* r : data->Entries().Items()) order.push_back(r);
  // Records with codes 2 to 8 must be gone after the merge, the ones stored before it as well as
  // the merged ones.
  for (const Expected& e : expected)
    if (e.code < 2 || e.code > 8) wanted.push_back(e.record);
  EXPECT_TRUE(order == wanted);
}

// The indexes of a whole data set and everything posted, to compare two ways of building it.
std::string Snapshot(const cData& data, const std::vector<std::string>& posted) {
  // Holds numbers and text but no addresses, since the two data sets compared have different
  // record objects. Times are written relative to kBaseTime.
  std::string out;
  for (const cRecord* r : data.Entries().Items())
    out += std::to_string(r->GetTime() - kBaseTime) + ":" + std::to_string(r->GetTypeCode()) + " ";
  auto list = [&](const char* name, const std::vector<int>& values) {
    out += std::string("\n") + name;
    for (int v : values) out += " " + std::to_string(v);
  };
  list("sync", data.SyncIndex());
  list("lines", data.ReportLines());
  list("numbers", data.MeasureNumbers());
  for (const auto& row : data.ReportRows()) {
    list("row", {row->reportLine, row->measureNumber, row->count, row->measureRow, row->hasPulseTrace});
    list(" devices", row->deviceNumbers);
    out += " " + row->tag.utf8_string();
  }
  for (const std::string& line : posted) out += "\n" + line;
  return out;
}

// Deliveries that go ascending into the middle wait in the run's tails until something reads; reading after
// each one or only at the end must give the same rows, announcements and indexes.
TEST_F(Insertion, ARunIntoTheMiddleEndsAsIfEachDeliveryWereReadAtOnce) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::string snapshots[2];
    // Pass 0 reads only after the last delivery, pass 1 after each one. Both start from a new
    // cData and the same seed, so they deliver equal records.
    for (int readEach = 0; readEach < 2; ++readEach) {
      data = std::make_unique<cData>();
      data->SetDevices(&devices);
      data->SetClock([this] { return now; });
      std::mt19937 random(seed);
      // 120 records 100 ms apart, three to a number: deliveries 3, 4 and 5 all carry number 2, as
      // pulses of devices 2 and 1 that share a row and an online sample.
      for (int i = 0; i < 120; ++i) {
        const int64_t t = kBaseTime + i * 100;
        if (i % 3 == 2)
          Deliver(Online(t, 1, 1 + i / 3));
        else if (i % 17 == 0)
          Deliver(Sync(t, i % 2 ? kSyncComment : kSyncLightCurveStart));
        else
          Deliver(Pulse(t, 1 + i % 2, 1 + i / 3));
      }
      // Drops the announcements of the stored set, so that the snapshot holds just those of the
      // run.
      recorder->Clear();
      int64_t t = kBaseTime + 2000;
      for (int i = 0; i < 150; ++i) {
        const int step = int(random() % 10);
        // Mostly forward in small steps, at times on a stored time, now and then back or past the end.
        t = step == 0 ? t - 900 : step == 1 ? kBaseTime + 20000 + i : t + int64_t(random() % 3) * 50;
        // Half of them take the number of a stored pulse near their time.
        const int number = random() % 2 ? int(random() % 50) : 1 + int((t - kBaseTime) / 300 + random() % 2);
        // A stored pulse's number follows from its time as 1 + ms / 300. At 2000 ms the near draw
        // gives 7 or 8, and pulses of number 7 are stored at 1800 and 1900 ms.
        switch (random() % 8) {
          case 0: Deliver(Sync(t, int(random() % 9))); break;
          case 1: Deliver(Sync(t, 10 + int(random() % 2))); break;
          case 2: Deliver(Online(t, 2, number)); break;
          case 3: Deliver(new TestRecord(18, t)); break;
          default: Deliver(Pulse(t, 1 + int(random() % 3), number)); break;
        }
        if (readEach) {
          ASSERT_EQ(CheckIndexes(*data), "") << "delivery " << i;
        }
      }
      ASSERT_EQ(CheckIndexes(*data), "");
      snapshots[readEach] = Snapshot(*data, recorder->Lines());
      recorder->Clear();
    }
    EXPECT_EQ(snapshots[0], snapshots[1]);
  }
}

}  // namespace datainsert_test

namespace datainsert_test {

// The look-ups of syncs, lines and rows against walks over the indexes; "" when they agree.
std::string CheckSyncLookups(const cData& data) {
  // Disagreements are collected as text instead of asserted, so one call reports all of them.
  std::string fault;
  const cDataEntryList& entries = data.Entries();
  // A row knows its report line, and the line knows the position in the entry list, so the code
  // takes both steps.
  auto codeOfRow = [&](size_t row) {
    return entries.Item(data.ReportLines()[size_t(data.ReportRows()[row]->reportLine)])->GetTypeCode();
  };
  // Maps an end, or a regression, to the start it belongs to; other types stand for themselves.
  auto startOf = [](int type) {
    return type == kSyncChartEnd                                   ? kSyncChartStart
           : type == kSyncLightCurveEnd || type == kSyncRegression ? kSyncLightCurveStart
           : type == kSyncInductionCurveEnd                        ? kSyncInductionCurveStart
                                                                   : type;
  };
  for (int type = -1; type <= kSyncDeviceLine; ++type) {
    std::vector<int> lines, startRows;
    for (size_t line = 0; line < data.ReportLines().size(); ++line)
      if (entries.Item(data.ReportLines()[line])->GetTypeCode() == type) lines.push_back(int(line));
    for (size_t row = 0; row < data.ReportRows().size(); ++row)
      if (codeOfRow(row) == startOf(type)) startRows.push_back(int(row));
    // Goes one past the last match, where the look-up must answer -1; a type without lines is
    // asked once.
    for (int n = 0; n <= int(lines.size()); ++n) {
      if (data.FindLineOfType(n, type) != (n < int(lines.size()) ? lines[size_t(n)] : -1))
        fault += "line " + std::to_string(n) + " of " + std::to_string(type) + "; ";
    }
    for (int n = 0; n <= int(startRows.size()); ++n) {
      int expected = n < int(startRows.size()) ? startRows[size_t(n)] : -1;
      // For an end type, n counts the starts, and the answer is the first row of that type after
      // the nth start. Other starts do not stop the search: with starts in rows 2 and 5 and one
      // end in row 7, both n = 0 and n = 1 give 7.
      if (expected >= 0 && startOf(type) != type) {
        size_t row = size_t(expected) + 1;
        while (row < data.ReportRows().size() && codeOfRow(row) != type) ++row;
        expected = row < data.ReportRows().size() ? int(row) : -1;
      }
      if (data.FindReportRowOfSync(n, type) != expected)
        fault += "row of sync " + std::to_string(n) + " of " + std::to_string(type) + "; ";
    }
  }
  for (int p : data.SyncIndex()) {
    const cRecord* sync = entries.Item(p);
    // A sync's number is the count of matching starts up to and including itself, less one. An end
    // before any start gives -1, and one after the second start gives 1.
    int expected = -1;
    for (int q : data.SyncIndex()) {
      if (entries.Item(q)->GetTypeCode() == startOf(sync->GetTypeCode())) ++expected;
      if (q == p) break;
    }
    if (data.GetSyncNumber(sync) != expected) fault += "number of the sync at " + std::to_string(p) + "; ";
  }
  for (int type = -1; type <= 9; ++type) {
    std::vector<int> walked;
    for (int p : data.SyncIndex())
      if (data.Entries().Item(p)->GetTypeCode() == type) walked.push_back(p);
    if (data.CountSyncs(type) != int(walked.size())) fault += "count of type " + std::to_string(type) + "; ";
    // Asks one below and one above the valid range too; both must give -1.
    for (int n = -1; n <= int(walked.size()); ++n) {
      const int expected = n >= 0 && n < int(walked.size()) ? walked[size_t(n)] : -1;
      if (data.FindSync(n, type) != expected)
        fault += "sync " + std::to_string(n) + " of " + std::to_string(type) + "; ";
    }
  }
  return fault;
}

// Orders that take the records out of time order one by one: whether each delivery is read at once or
// all only at the end, the rows, announcements and indexes come out the same.
TEST_F(Insertion, OutOfOrderDeliveriesEndAsIfEachWereReadAtOnce) {
  struct Order {
    const char* name;
    // The time of delivery i of n, relative to a stored set spanning 0..60000 ms.
    int64_t (*time)(int i, int n, std::mt19937& random);
  };
  const Order orders[] = {
      {"reverse",
       [](int i, int n, std::mt19937&) {
         // Falls from 60000 ms to 86 ms in steps of about 86 ms, so nearly every delivery goes in
         // front of the one before. The largest product, 699 * 60000, fits an int.
         return int64_t(60000 - i * 60000 / n);
       }},
      {"random",
       [](int, int, std::mt19937& random) {
         return int64_t(random() % 61000);
       }},
      {"download with a live record after every 10th",
       [](int i, int, std::mt19937&) {
         // Ten records climb through the middle, from 15000 ms up in steps of 20, then one lands
         // behind the stored end at 59900 ms and breaks the run.
         return i % 11 == 10 ? int64_t(70000 + i) : int64_t(15000 + i * 20);
       }},
      {"all on one stored time",
       [](int, int, std::mt19937&) {
         // A stored pulse has this time, so every delivery must go behind it and behind the
         // deliveries before.
         return int64_t(30000);
       }},
  };
  constexpr int kStored = 600, kDelivered = 700;
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    std::string snapshots[2];
    for (int readEach = 0; readEach < 2; ++readEach) {
      data = std::make_unique<cData>();
      data->SetDevices(&devices);
      data->SetClock([this] { return now; });
      for (int i = 0; i < kStored; ++i) {
        const int64_t t = kBaseTime + i * 100;
        if (i % 3 == 2)
          Deliver(Online(t, 1, 1 + i / 3));
        else if (i % 17 == 0)
          Deliver(Sync(t, i % 34 ? kSyncComment : kSyncLightCurveStart));
        else
          Deliver(Pulse(t, 1 + i % 2, 1 + i / 3));
      }
      recorder->Clear();
      std::mt19937 random(7);
      for (int i = 0; i < kDelivered; ++i) {
        const int64_t t = kBaseTime + order.time(i, kDelivered, random);
        // Numbers of stored pulses near the time, so that rows join and move up, and new ones.
        const int number = random() % 3 ? 1 + int((t - kBaseTime) / 300 + random() % 3) : 1000 + int(random() % 300);
        // Stored numbers end at 200, so the draws from 1000 to 1299 open new rows unless an
        // earlier delivery has used them.
        switch (random() % 8) {
          case 0: Deliver(Sync(t, int(random() % 9))); break;
          case 1: Deliver(Sync(t, 10 + int(random() % 2))); break;
          case 2: Deliver(Online(t, 2, number)); break;
          case 3: Deliver(new TestRecord(18, t)); break;
          default: Deliver(Pulse(t, 1 + int(random() % 3), number)); break;
        }
        if (readEach) {
          ASSERT_EQ(CheckIndexes(*data), "") << "delivery " << i;
        }
      }
      ASSERT_EQ(CheckIndexes(*data), "");
      // The look-ups are checked once per pass, after the indexes they are compared with have been
      // found in order.
      ASSERT_EQ(CheckSyncLookups(*data), "");
      snapshots[readEach] = Snapshot(*data, recorder->Lines());
      recorder->Clear();
    }
    EXPECT_EQ(snapshots[0], snapshots[1]);
  }
}

}  // namespace datainsert_test
