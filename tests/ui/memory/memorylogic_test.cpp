// The memory page's window-free rules as tables: where a device goes in the choice and which item stays
// selected, the page arithmetic of the file list with its arrows' requests, rows as positions, the ring
// range read from the fields, and the order of the download steps for every answer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/memory/memorylogic.h"

namespace memorylogic_test {

// Feeds tables of plain values to the memory page's rules and compares results, so no window or
// device is needed. The choice, page, row and ring functions are called directly with numbers or
// field texts. The two download starts instead run against cStepLog, which gives the row's answers
// and records the steps taken, so the recorded order is itself the result under test. Rows share
// nothing: each loop pass builds its own vector or step object, and a trace names the row that
// failed.
TEST(MemoryChoiceOrder, InsertionKeepsNumbersAscendingAndTheSelectedItem) {
  struct Row {
    const char* name;
    std::vector<int> before;
    int number;
    int selection;  // before
    bool added;
    // Index to insert at, or -1 both for appending at the end and for nothing inserted; the added
    // flag tells the two apart.
    int position;
    // An insertion at or before the selected index pushes the selected item up by one: with {3, 7}
    // and index 1 selected, 5 goes in at 1 and 7 is then at 2.
    int newSelection;
    std::vector<int> after;
  };
  const Row rows[] = {
      {"the first device is selected", {}, 5, -1, true, -1, 0, {5}},
      {"a lower number goes before the selected one", {5}, 3, 0, true, 0, 1, {3, 5}},
      {"a higher number goes to the end", {3, 5}, 7, 1, true, -1, 1, {3, 5, 7}},
      {"between two, after the selected one", {3, 7}, 5, 0, true, 1, 0, {3, 5, 7}},
      {"between two, at the selected one", {3, 7}, 5, 1, true, 1, 2, {3, 5, 7}},
      {"nothing selected selects the first", {3, 7}, 5, -1, true, 1, 0, {3, 5, 7}},
      {"a listed number changes nothing", {3, 5}, 5, 1, false, -1, 1, {3, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A copy, because the call changes the vector in place and the row is const.
    std::vector<int> numbers = row.before;
    const cChoiceInsertion insertion = InsertDeviceNumber(numbers, row.number, row.selection);
    EXPECT_EQ(insertion.added, row.added);
    EXPECT_EQ(insertion.position, row.position);
    EXPECT_EQ(insertion.selection, row.newSelection);
    EXPECT_EQ(numbers, row.after);
  }
  // The result is an index, not a device number: 5 is at index 1 of {3, 5, 7}, and the absent 4
  // gives -1 rather than the place where it would go.
  EXPECT_EQ(FindDeviceNumber({3, 5, 7}, 5), 1);
  EXPECT_EQ(FindDeviceNumber({3, 5, 7}, 4), -1);
}

TEST(MemoryFilePages, PageLineArrowsAndRequests) {
  struct Row {
    const char* name;
    // Counts from 0 at the device's first page, while the shown number runs the other way: shown
    // page = page count - index, so index 0 of 3 pages is page 3.
    int pageIndex;
    int fileCount;
    int page;
    int count;
    bool previous;
    bool next;
    int previousRequest;  // -1: none
    int nextRequest;
  };
  // Ten files fill a page, so 23 files make 3 pages and 11 make 2. Previous asks for index + 1 and
  // next for index - 1, but not below 0: the middle page (index 1) requests 2 and 0. The requests
  // are computed even for a disabled arrow, as on page 1 of 3, where previous still yields 3.
  // Index 5 of 3 pages is held at page 1, whose next request is therefore 1, not 4.
  const Row rows[] = {
      {"23 files, the device's first page is the last shown", 0, 23, 3, 3, true, false, 1, 0},
      {"23 files, the middle page", 1, 23, 2, 3, true, true, 2, 0},
      {"23 files, the newest page", 2, 23, 1, 3, false, true, 3, 1},
      {"exactly ten files make one page", 0, 10, 1, 1, false, false, 1, 0},
      {"eleven files make two", 0, 11, 2, 2, true, false, 1, 0},
      {"no files: page 1 out of 0", 0, 0, 1, 0, false, false, -1, 0},
      {"no files and a page above 0 does not wrap", 3, 0, 1, 0, false, false, -1, 0},
      {"a page index beyond the count shows page 1", 5, 23, 1, 3, false, true, 3, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const cFilePage shown = FilePageOf(row.pageIndex, row.fileCount);
    EXPECT_EQ(shown.page, row.page);
    EXPECT_EQ(shown.count, row.count);
    EXPECT_EQ(shown.previousEnabled, row.previous);
    EXPECT_EQ(shown.nextEnabled, row.next);
    // Without files there is no previous request at all; -1 can stand for that in the table
    // because no row expects a negative index.
    EXPECT_EQ(PreviousPageIndex(shown).value_or(-1), row.previousRequest);
    EXPECT_EQ(NextPageIndex(shown), row.nextRequest);
  }
}

TEST(MemoryFilePages, RowsBecomeAscendingPositions) {
  struct Row {
    const char* name;
    std::vector<int> rows;
    // Needed for the reversal: position = rowCount - 1 - row, so rows 0 and 2 of ten become 9 and
    // 7, returned sorted as {7, 9}.
    int rowCount;
    std::vector<int> positions;
  };
  const Row rows[] = {
      {"rows 0 and 2 of ten", {0, 2}, 10, {7, 9}},
      {"the top row is the device's last line", {0}, 3, {2}},
      {"the bottom row is its first", {2}, 3, {0}},
      {"every row", {0, 1, 2}, 3, {0, 1, 2}},
      {"none", {}, 3, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RowsToPositions(row.rows, row.rowCount), row.positions);
  }
}

TEST(MemoryRingRange, FieldsCountFromOneAndOnlyRealPositionsDownload) {
  struct Row {
    const char* name;
    const char* start;
    const char* end;
    std::vector<int> range;  // empty: no "MemDownload"
  };
  // Both fields lose one: "5" and "120" become {4, 119}. A start above the end is kept as it is,
  // since the range may run past the end of the ring and go on at its beginning. A field that is
  // no number of at least 1 gives no range, which is why an end of "0" is refused instead of
  // turning into -1.
  const Row rows[] = {
      {"start 5 and end 120", "5", "120", {4, 119}},
      {"the first position", "1", "1", {0, 0}},
      {"a wrapped range", "16380", "4", {16379, 3}},
      {"an empty start field", "", "120", {}},
      {"an end field of \"-\"", "5", "-", {}},
      {"an end of 0 (an empty ring)", "1", "0", {}},
      {"a negative start", "- 3", "10", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto range = RingDownloadRange(row.start, row.end);
    EXPECT_EQ(range.has_value(), !row.range.empty());
    // The check above does not stop the test when it fails, so an empty result must not be
    // dereferenced here.
    if (range) {
      EXPECT_EQ(*range, row.range);
    }
  }
}

// Notes every step in order; the answers come from the row.
class cStepLog : public cDownloadSteps {
 public:
  bool empty = false;
  cDataPrompts::eDownloadTarget target = cDataPrompts::dt_Clear;
  bool measuring = false;
  // Stays as the row set it: SwitchClock only writes to the log, so ClockRunning gives the same
  // answer after "C=0".
  bool clock = false;
  bool clearAccepted = true;
  bool mergeAccepted = true;
  // Holds questions to the user and actions only. DataEmpty, MeasureRunning and ClockRunning leave
  // no entry, so the tables do not fix when or how often they are asked.
  std::vector<std::string> log;

  bool DataEmpty() override { return empty; }
  cDataPrompts::eDownloadTarget AskTarget() override {
    log.push_back("dialog");
    return target;
  }
  bool MeasureRunning() override { return measuring; }
  void TellMeasureRunning() override { log.push_back("measure running"); }
  bool ClockRunning() override { return clock; }
  void SwitchClock(bool on) override { log.push_back(on ? "C=1" : "C=0"); }
  bool ClearData() override {
    // Noted before the answer is returned, so a refused clear still shows up in the log.
    log.push_back("clear?");
    return clearAccepted;
  }
  bool ArmMerge() override {
    log.push_back("merge?");
    return mergeAccepted;
  }
  void SetLoadingMode() override { log.push_back("mode 1"); }
  void StartDownload() override { log.push_back("MemDownload"); }
};

using Target = cDataPrompts::eDownloadTarget;
constexpr Target kCancel = cDataPrompts::dt_Cancel;
constexpr Target kClear = cDataPrompts::dt_Clear;
constexpr Target kMerge = cDataPrompts::dt_Merge;

// The clock is switched off before the clear or merge question. A refusal switches it on again at
// once ("C=1") and leaves restartClock false; a started download leaves it off and sets
// restartClock, so the caller knows to switch it on later. Clearing sets the loading mode before
// the start, merging does not.
TEST(MemoryDownloadSteps, FileStartForEveryAnswer) {
  struct Row {
    const char* name;
    bool empty;
    Target target;
    bool measuring;
    bool clock;
    bool clearAccepted;
    bool mergeAccepted;
    std::vector<std::string> log;
    bool restartClock;
  };
  // The first two rows carry kMerge although the data is empty: "clear?" without "dialog" shows
  // that the target was not even asked for. The rows with a running measure also have the clock
  // on, so a missing "C=0" proves that the start gave up before touching it.
  const Row rows[] = {
      {"empty data: no dialog, cleared, mode 1", true, kMerge, false, false, true, true,
       {"clear?", "mode 1", "MemDownload"}, false},
      {"empty data with the clock running", true, kMerge, false, true, true, true,
       {"C=0", "clear?", "mode 1", "MemDownload"}, true},
      {"records, dialog cancelled: nothing else", false, kCancel, false, true, true, true, {"dialog"}, false},
      {"records, clear", false, kClear, false, false, true, true, {"dialog", "clear?", "mode 1", "MemDownload"}, false},
      {"records, clear refused", false, kClear, false, false, false, true, {"dialog", "clear?"}, false},
      {"records, clear refused with the clock running: it runs again", false, kClear, false, true, false, true,
       {"dialog", "C=0", "clear?", "C=1"}, false},
      {"records, merge: no download mode", false, kMerge, false, false, true, true,
       {"dialog", "merge?", "MemDownload"}, false},
      {"records, merge with the clock running", false, kMerge, false, true, true, true,
       {"dialog", "C=0", "merge?", "MemDownload"}, true},
      {"records, merge refused with the clock running: it runs again", false, kMerge, false, true, true, false,
       {"dialog", "C=0", "merge?", "C=1"}, false},
      {"a measure running: after the dialog, and the clock left alone", false, kClear, true, true, true, true,
       {"dialog", "measure running"}, false},
      {"a measure running with empty data", true, kClear, true, true, true, true, {"measure running"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cStepLog steps;
    steps.empty = row.empty;
    steps.target = row.target;
    steps.measuring = row.measuring;
    steps.clock = row.clock;
    steps.clearAccepted = row.clearAccepted;
    steps.mergeAccepted = row.mergeAccepted;
    bool restartClock = false;
    const bool started = RunFileDownloadStart(steps, restartClock);
    EXPECT_EQ(steps.log, row.log);
    // A start counts as successful exactly when the download was its last step, so no column is
    // needed. back() requires a non-empty log, which a new row must keep to.
    EXPECT_EQ(started, row.log.back() == "MemDownload");
    EXPECT_EQ(restartClock, row.restartClock);
  }
}

TEST(MemoryDownloadSteps, RingStartAsksEveryTimeAndNeverTouchesTheClock) {
  struct Row {
    const char* name;
    bool empty;
    Target target;
    bool clearAccepted;
    std::vector<std::string> log;
  };
  // The merge row refuses a clear as well, which must not matter, and its log has no "merge?":
  // unlike the file start, this one begins the merge download without arming it first. No row has
  // "mode 1" either.
  const Row rows[] = {
      {"empty data still asks", true, kClear, true, {"dialog", "clear?", "MemDownload"}},
      {"cancelled", false, kCancel, true, {"dialog"}},
      {"clear refused", false, kClear, false, {"dialog", "clear?"}},
      {"merge: no question", false, kMerge, false, {"dialog", "MemDownload"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cStepLog steps;
    steps.empty = row.empty;
    steps.target = row.target;
    steps.clearAccepted = row.clearAccepted;
    // Clock and measure are both on for every row, so a "C=0" or "measure running" step would
    // appear in the log and fail the comparison.
    steps.clock = true;
    steps.measuring = true;
    RunRingDownloadStart(steps);
    EXPECT_EQ(steps.log, row.log);
  }
}

}  // namespace memorylogic_test
