// The records of the data set in time order and the indexes over them: the sync index, the report lines,
// the measure numbers and the report rows. Records delivered out of order wait in a blocked form that
// takes each of them in time logarithmic in the data set, and every reader finds the flat vectors whole.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>
#include <wx/string.h>

#include "data/dataentrylist.h"
#include "data/recordtypes.h"

class cDataIndex {
 public:
  // The indexes by name, for cData::LowerBoundInIndex.
  enum eIndex { ix_Syncs = 0, ix_ReportLines = 1, ix_MeasureNumbers = 2, ix_ReportRows = 3 };
  // How a record is taken: held back unindexed (merging), placed and indexed at once, or allowed to wait
  // in the blocked form when it lands before the last record.
  enum eTake { tk_Merging, tk_Now, tk_MayWait };

  cDataIndex();
  ~cDataIndex();
  cDataIndex(const cDataIndex&) = delete;
  cDataIndex& operator=(const cDataIndex&) = delete;

  // Receives the text of a fault in the rows; the owner posts it.
  void SetFaultReporter(std::function<void(const wxString&)> report) { fault = std::move(report); }

  // --- Records ------------------------------------------------------------------------------------------------
  // Places the held records and settles first; a caller that reorders the records rebuilds the indexes.
  cDataEntryList& Entries();
  const cDataEntryList& Entries() const;
  // The records as the indexes count them: settles, and leaves the held records held.
  cDataEntryList& Records();
  const cDataEntryList& Records() const;
  // Every record, the held and waiting ones too, without settling. Inline: each insert asks it.
  int Count() const { return (waiting ? WaitingCount() : list.GetCount()) + int(held.size()); }
  bool HasHeldRecords() const { return !held.empty(); }

  // --- The indexes; each read settles ----------------------------------------------------------------------
  const std::vector<int>& Syncs() const;           // positions of the marks (codes up to kSyncSpectrum)
  const std::vector<int>& ReportLines() const;     // positions of the records the report shows
  const std::vector<int>& MeasureNumbers() const;  // ascending, one per measure row
  const std::vector<std::unique_ptr<cReportRow>>& ReportRows() const;
  int ReportRowCount() const { return int(ReportRows().size()); }
  // The time of a report row: the time of the record at its report line.
  uint64_t RowTime(int row) const;

  // --- Look-ups ----------------------------------------------------------------------------------------------
  int FindInsertIndex(uint64_t time) const;
  int FindFirstIndexAtTime(uint64_t time) const;
  int LowerBound(int value, eIndex index) const;
  int FindLineOfType(int n, int type) const;
  // The position of the n-th sync of the type, -1 for none; the count of syncs of the type.
  int FindSync(int n, int type) const;
  int CountSyncs(int type) const;
  // The position of the first sync of the type behind position, -1 for none.
  int FindSyncAfter(int position, int type) const;
  int GetSyncNumber(const cRecord* sync) const;
  int FindReportRowOfSync(int n, int type) const;

  // --- Changes -----------------------------------------------------------------------------------------------
  // Takes ownership. The report row that shows the record, -1 for none, -2 when several rows moved.
  int Insert(cRecord* record, eTake take) {
    // Most records of a load: behind the last one and no report line (no device line either), with none
    // waiting, so they only join the list. Inline: a load asks it for every record.
    const uint64_t t = record->TimeKey();
    if (!waiting && !IsReportLine(record->GetTypeCode()) && !list.Items().empty() && t >= list.Last()->TimeKey()) {
      AppendRecord(record, t);
      return -1;
    }
    return InsertPlacing(record, take);
  }
  int InsertIntoIndex(int position, bool reportLines);
  void ShiftIndexesFrom(int position);
  int UpdateReportIndex(int line);
  // Places every held record in one pass: equal times keep the stored records first, then arrival order.
  void MergeHeldRecords() const;
  // Builds every index anew from the records.
  void Rebuild();
  // Puts a comment record right behind the report line of row; the row it gets is row + 1.
  void InsertAfterRow(int row, cRecord* comment);
  // Removes and deletes the record at position; the report row it leaves: its own row, the row of its
  // measure number (after which the indexes are built anew), -1 for none.
  int Remove(int position);
  // Deletes every record and forgets every index.
  void Clear();
  // Room for about records more records in every index, its pages present: a load that knows its line count
  // grows no index step by step.
  void Reserve(int records);
  // Makes the flat vectors whole again; every reader calls it first.
  void Settle() const;

 private:
  int WaitingCount() const;
  struct cWaiting;
  class cFlatRows;
  class cWaitingRows;

  // A reader sees the same data set whether or not the held and waiting records have been placed, so a
  // const reader may place them: the one way into the index from a const member.
  cDataIndex& Placing() const { return const_cast<cDataIndex&>(*this); }
  void PlaceHeld();
  void SettleWaiting();
  int PlaceRecord(cRecord* record, bool merging);
  // PlaceRecord of a record at or behind the last one's time t: it joins the list's end.
  int AppendRecord(cRecord* record, uint64_t t) {
    auto& items = list.Items();
    items.push_back(record);
    if (record->GetTypeCode() != kSyncDeviceLine) list.Touch();
    lastInsertPosition = int(items.size()) - 1;
    lastInsertTime = t;
    return lastInsertPosition;
  }
  // Insert of any record.
  int InsertPlacing(cRecord* record, eTake take);
  void DeleteReportRows();
  void Report(const wxString& text) const;
  // The syncs of each type, as ranks in the sync index, built again after a sync came or went.
  void SyncsChanged();
  void SyncAppended(int position);
  static bool HasSyncType(int type) { return type >= 0 && type < kSyncTypes; }
  // The report row of the text line at position; each text line is the first line of its own row.
  int RowOfTextLine(int position) const;
  // The position of the record, found by its time; -1 when it is not there.
  int PositionOf(const cRecord* record) const;
  // The blocked form.
  void StartWaiting();
  int InsertWaiting(cRecord* record);

  cDataEntryList list;
  std::vector<int> syncIndex;
  std::vector<int> reportLines;
  std::vector<int> measureNumbers;
  std::vector<std::unique_ptr<cReportRow>> reportRows;
  static constexpr int kSyncTypes = 9;
  std::array<std::vector<int>, kSyncTypes> syncsOfType;
  uint64_t lastInsertTime = 0;
  int lastInsertPosition = 0;
  std::function<void(const wxString&)> fault;
  // Records delivered out of order while merging: placed in one pass when the merge ends or a reader asks.
  std::vector<cRecord*> held;
  // While records delivered out of order in normal mode wait: every record and row, the flat vectors empty.
  std::unique_ptr<cWaiting> waiting;
};
