// Placing records by time, the sync index, the report lines and the report rows, the blocked form that
// takes records out of order, and the look-ups over the indexes.
#include "data/dataindex.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/tools/presentmemory.h"
#include "data/measure.h"
#include "data/recordtypes.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace {

// The code that counts a chart, a light curve or an induction curve: the start sync's.
int StartCode(int code) {
  switch (code) {
    case kSyncChartEnd: return kSyncChartStart;
    case kSyncLightCurveEnd:
    case kSyncRegression: return kSyncLightCurveStart;
    case kSyncInductionCurveEnd: return kSyncInductionCurveStart;
    default: return code;
  }
}

// What a measure adds to the row of its measure number that it joins.
struct RowJoin {
  RowJoin(const cRecord* record, int device) : device(device), tag(record->GetTypeTag()) {
    const bool isPulse = record->GetTypeCode() == kTypeSatMeasure;
    const cMeasure* measure = isPulse ? record->AsMeasure() : nullptr;
    const cSatMeasure* pulse = measure ? measure->AsPulse() : nullptr;
    pulseTrace = pulse && pulse->GetSatGraph();
  }
  void Into(cReportRow& row) const {
    if (pulseTrace) row.hasPulseTrace = true;
    ++row.count;
    row.AddDeviceNumber(device);
    row.AddTag(tag);
  }
  int device = 0;
  bool pulseTrace = false;
  cRowTag tag;
};

// The row of a new report line at line, the same whichever form the rows stand in. Rows: OpenAt() gives
// the rows before the line; Knows/AddNumber keep the measure numbers; Insert puts a new row at k; RowOf
// finds the row of a measure number (-1 for none) and At gives it; Lead makes the new line the first of
// the row's number, the row moving from r up to k.
template <class Rows>
int PlaceReportRow(Rows& rows, const cRecord* record, int line) {
  const cMeasure* measure = record->AsMeasure();
  const int m = measure ? measure->GetMeasureNumber() : 0;
  const int d = measure ? measure->GetDeviceNumber() : 0;
  const int k = rows.OpenAt();
  if (IsTextLine(record->GetTypeCode())) {
    rows.Insert(k, std::make_unique<cReportRow>(line));
    return k;
  }
  const RowJoin join(record, d);
  if (!rows.Knows(m)) {
    rows.AddNumber(m);
    rows.Insert(k, std::make_unique<cReportRow>(line, m, d, join.pulseTrace, join.tag));
    return k;
  }
  const int r = rows.RowOf(m, k);
  if (r < 0) {
    rows.Fault(wxString::Format("Data, UpdateReportIndex: Messungsnummer wurde nicht gefunden %d", m));
    return -2;
  }
  cReportRow& row = rows.At(r);
  if (r < k) {
    join.Into(row);
    return r;
  }
  row.reportLine = line;
  rows.Lead(m, r, k);
  if (r == k) {
    join.Into(row);
    return k;
  }
  // The first row of the number lay further on: several rows moved.
  row.deviceNumbers.push_back(d);
  ++row.count;
  row.AddTag(join.tag);
  return -2;
}

}  // namespace

// --- The blocked form ----------------------------------------------------------------------------------------

// Every record in blocks of a few hundred, each record with the row it heads, and per block the count of
// rows, summed in a Fenwick tree: a record goes into its block and finds the rows before it in time
// logarithmic in the data set. Positions and report lines are worked out when the form settles.
struct cDataIndex::cWaiting {
  struct cSlot {
    uint64_t time;
    uint32_t order;  // among equal times, the order of arrival
    int32_t code;    // the record's type code, kept here so that settling reads no record
    cRecord* record;
    cReportRow* row;  // the row this record is the first line of, owned here; null for none
  };
  using cBlock = std::vector<cSlot>;
  static constexpr size_t kFill = 256;         // records per block when the form starts
  static constexpr size_t kLimit = 2 * kFill;  // a block beyond this splits in two

  using cKey = std::pair<uint64_t, uint32_t>;  // time and order
  std::vector<cBlock> blocks;
  std::vector<cKey> lastKeys;  // each block's last key, searched without touching a block
  std::vector<int> blockRows;  // the rows each block heads
  std::vector<int> rowSums;    // Fenwick tree over blockRows
  // The slot of the first record of each measure number, by time and order.
  std::unordered_map<int, cKey> firstOfNumber;
  std::vector<int> newNumbers;  // measure numbers that came while waiting
  uint32_t nextOrder = 0;
  int count = 0;

  ~cWaiting() {
    for (cBlock& block : blocks)
      for (cSlot& slot : block) delete slot.row;
  }

  static int RowsIn(const cBlock& block) {
    return int(std::count_if(block.begin(), block.end(), [](const cSlot& slot) { return slot.row != nullptr; }));
  }
  void AddRows(size_t block, int delta) {
    blockRows[block] += delta;
    for (size_t i = block + 1; i <= rowSums.size(); i += i & (~i + 1)) rowSums[i - 1] += delta;
  }
  void SumRows() {
    rowSums = blockRows;
    for (size_t i = 1; i <= rowSums.size(); ++i)
      if (const size_t up = i + (i & (~i + 1)); up <= rowSums.size()) rowSums[up - 1] += rowSums[i - 1];
  }
  // The rows headed by the records before slot i of block b.
  int RowsBefore(size_t b, size_t i) const {
    int sum = 0;
    for (size_t j = b; j > 0; j -= j & (~j + 1)) sum += rowSums[j - 1];
    for (size_t s = 0; s < i; ++s)
      if (blocks[b][s].row) ++sum;
    return sum;
  }
  // The block and slot of the record with this time and order.
  std::pair<size_t, size_t> Find(cKey key) const {
    const size_t b = size_t(std::lower_bound(lastKeys.begin(), lastKeys.end(), key) - lastKeys.begin());
    const cBlock& block = blocks[b];
    const auto slot = std::lower_bound(block.begin(), block.end(), key, [](const cSlot& s, cKey k) {
      return cKey{s.time, s.order} < k;
    });
    return {b, size_t(slot - block.begin())};
  }
  // The block that takes a record of this time after every record of its time: the first that ends later,
  // else the last.
  size_t BlockFor(uint64_t time) const {
    const auto later =
        std::partition_point(lastKeys.begin(), lastKeys.end() - 1, [&](const cKey& k) { return k.first <= time; });
    return size_t(later - lastKeys.begin());
  }
  // Splits the block when it outgrew the limit.
  void Split(size_t b) {
    if (blocks[b].size() <= kLimit) return;
    cBlock back(blocks[b].begin() + long(kFill), blocks[b].end());
    blocks[b].resize(kFill);
    blockRows.insert(blockRows.begin() + long(b) + 1, RowsIn(back));
    blockRows[b] -= blockRows[b + 1];
    lastKeys.insert(lastKeys.begin() + long(b), cKey{blocks[b].back().time, blocks[b].back().order});
    blocks.insert(blocks.begin() + long(b) + 1, std::move(back));
    SumRows();
  }
};

// The rows while records wait: the new record sits at slot i of block b.
class cDataIndex::cWaitingRows {
 public:
  cWaitingRows(cDataIndex& index, size_t b, size_t i) : index(index), w(*index.waiting), b(b), i(i) {}
  int OpenAt() const { return w.RowsBefore(b, i); }
  bool Knows(int m) const { return w.firstOfNumber.count(m) > 0; }
  void AddNumber(int m) { w.newNumbers.push_back(m); }
  void Insert(int, std::unique_ptr<cReportRow> row) {
    cWaiting::cSlot& slot = w.blocks[b][i];
    if (row->measureRow) w.firstOfNumber[row->measureNumber] = {slot.time, slot.order};
    slot.row = row.release();
    w.AddRows(b, 1);
  }
  int RowOf(int m, int) {
    first = w.Find(w.firstOfNumber.at(m));
    return w.RowsBefore(first.first, first.second);
  }
  cReportRow& At(int) const { return *w.blocks[first.first][first.second].row; }
  void Lead(int m, int, int) {
    cWaiting::cSlot& slot = w.blocks[b][i];
    std::swap(slot.row, w.blocks[first.first][first.second].row);
    w.AddRows(first.first, -1);
    w.AddRows(b, 1);
    w.firstOfNumber[m] = {slot.time, slot.order};
  }
  void Fault(const wxString& text) const { index.Report(text); }

 private:
  cDataIndex& index;
  cWaiting& w;
  size_t b, i;
  std::pair<size_t, size_t> first{};
};

// The rows in the flat vectors: the new line is at line.
class cDataIndex::cFlatRows {
 public:
  cFlatRows(cDataIndex& index, int line) : index(index), rows(index.reportRows), line(line) {}
  // The rows from the line on move one line on.
  int OpenAt() const {
    // A line appended behind every row needs no search through the rows.
    const int k =
        rows.empty() || rows.back()->reportLine < line ? int(rows.size()) : index.LowerBound(line, ix_ReportRows);
    for (size_t i = size_t(k); i < rows.size(); ++i) ++rows[i]->reportLine;
    return k;
  }
  // A load brings the measure numbers mostly in ascending order: a number beyond the last needs no search.
  bool Knows(int m) const {
    const auto& numbers = index.measureNumbers;
    return !numbers.empty() && m <= numbers.back() && std::binary_search(numbers.begin(), numbers.end(), m);
  }
  void AddNumber(int m) {
    auto& numbers = index.measureNumbers;
    if (numbers.empty() || m > numbers.back())
      numbers.push_back(m);
    else
      numbers.insert(std::lower_bound(numbers.begin(), numbers.end(), m), m);
  }
  void Insert(int k, std::unique_ptr<cReportRow> row) { rows.insert(rows.begin() + k, std::move(row)); }
  // The rows next to the line first, then those before it, then those after it.
  int RowOf(int m, int k) const {
    auto isRowOf = [&](int r) {
      return r >= 0 && size_t(r) < rows.size() && rows[size_t(r)]->measureRow && rows[size_t(r)]->measureNumber == m;
    };
    if (isRowOf(k - 1)) return k - 1;
    if (isRowOf(k)) return k;
    for (int r = 0; r < int(rows.size()); ++r)
      if (isRowOf(r)) return r;
    return -1;
  }
  cReportRow& At(int r) const { return *rows[size_t(r)]; }
  void Lead(int, int r, int k) { std::rotate(rows.begin() + k, rows.begin() + r, rows.begin() + r + 1); }
  void Fault(const wxString& text) const { index.Report(text); }

 private:
  cDataIndex& index;
  std::vector<std::unique_ptr<cReportRow>>& rows;
  int line;
};

void cDataIndex::StartWaiting() {
  auto w = std::make_unique<cWaiting>();
  auto& items = list.Items();
  const size_t n = items.size();
  w->blocks.reserve(n / cWaiting::kFill + 1);
  for (size_t p = 0; p < n; ++p) {
    if (p % cWaiting::kFill == 0) {
      w->blocks.emplace_back();
      w->blocks.back().reserve(cWaiting::kLimit + 1);
    }
    w->blocks.back().push_back({items[p]->TimeKey(), uint32_t(p), items[p]->GetTypeCode(), items[p], nullptr});
  }
  for (std::unique_ptr<cReportRow>& row : reportRows) {
    const size_t p = size_t(reportLines[size_t(row->reportLine)]);
    cWaiting::cSlot& slot = w->blocks[p / cWaiting::kFill][p % cWaiting::kFill];
    if (row->measureRow) w->firstOfNumber[row->measureNumber] = {slot.time, slot.order};
    slot.row = row.release();
  }
  for (const cWaiting::cBlock& block : w->blocks) {
    w->blockRows.push_back(cWaiting::RowsIn(block));
    w->lastKeys.push_back({block.back().time, block.back().order});
  }
  w->SumRows();
  w->nextOrder = uint32_t(n);
  w->count = int(n);
  reportRows.clear();
  items.clear();
  syncIndex.clear();
  reportLines.clear();
  waiting = std::move(w);
}

int cDataIndex::InsertWaiting(cRecord* record) {
  cWaiting& w = *waiting;
  const uint64_t t = record->TimeKey();
  const int code = record->GetTypeCode();
  const size_t b = w.BlockFor(t);
  cWaiting::cBlock& block = w.blocks[b];
  const auto slot = std::upper_bound(block.begin(), block.end(), t,
                                     [](uint64_t time, const cWaiting::cSlot& s) { return time < s.time; });
  const size_t i = size_t(slot - block.begin());
  block.insert(slot, {t, w.nextOrder++, code, record, nullptr});
  if (i + 1 == block.size()) w.lastKeys[b] = {t, block.back().order};
  ++w.count;
  if (code != kSyncDeviceLine) list.Touch();
  lastInsertTime = t;
  int result = -1;
  if (IsReportLine(code)) {
    cWaitingRows rows(*this, b, i);
    result = PlaceReportRow(rows, record, 0);
  }
  w.Split(b);
  return result;
}

void cDataIndex::SettleWaiting() {
  if (!waiting) return;
  const std::unique_ptr<cWaiting> w = std::move(waiting);
  auto& items = list.Items();
  items.reserve(size_t(w->count));
  for (cWaiting::cBlock& block : w->blocks) {
    for (cWaiting::cSlot& slot : block) {
      const int p = int(items.size());
      const int code = slot.code;
      items.push_back(slot.record);
      if (IsSyncLine(code)) syncIndex.push_back(p);
      if (!IsReportLine(code)) continue;
      reportLines.push_back(p);
      if (!slot.row) continue;
      slot.row->reportLine = int(reportLines.size()) - 1;
      reportRows.emplace_back(std::exchange(slot.row, nullptr));
    }
  }
  std::sort(w->newNumbers.begin(), w->newNumbers.end());
  const auto middle = measureNumbers.insert(measureNumbers.end(), w->newNumbers.begin(), w->newNumbers.end());
  std::inplace_merge(measureNumbers.begin(), middle, measureNumbers.end());
  lastInsertPosition = 0;
  SyncsChanged();
}

// --- The flat form ---------------------------------------------------------------------------------------------

cDataIndex::cDataIndex() = default;

cDataIndex::~cDataIndex() { Clear(); }

void cDataIndex::Report(const wxString& text) const {
  if (fault) fault(text);
}

void cDataIndex::Settle() const { Placing().SettleWaiting(); }

void cDataIndex::MergeHeldRecords() const { Placing().PlaceHeld(); }

void cDataIndex::PlaceHeld() {
  SettleWaiting();
  if (held.empty()) return;
  auto earlier = [](const cRecord* a, const cRecord* b) {
    return a->TimeKey() < b->TimeKey();
  };
  std::stable_sort(held.begin(), held.end(), earlier);
  auto& items = list.Items();
  std::vector<cRecord*> merged;
  merged.reserve(items.size() + held.size());
  std::merge(items.begin(), items.end(), held.begin(), held.end(), std::back_inserter(merged), earlier);
  items.swap(merged);
  held.clear();
  lastInsertPosition = 0;
}

cDataEntryList& cDataIndex::Entries() {
  PlaceHeld();
  return list;
}

const cDataEntryList& cDataIndex::Entries() const {
  MergeHeldRecords();
  return list;
}

cDataEntryList& cDataIndex::Records() {
  SettleWaiting();
  return list;
}

const cDataEntryList& cDataIndex::Records() const {
  Settle();
  return list;
}

int cDataIndex::WaitingCount() const { return waiting->count; }

const std::vector<int>& cDataIndex::Syncs() const {
  Settle();
  return syncIndex;
}

const std::vector<int>& cDataIndex::ReportLines() const {
  Settle();
  return reportLines;
}

const std::vector<int>& cDataIndex::MeasureNumbers() const {
  Settle();
  return measureNumbers;
}

const std::vector<std::unique_ptr<cReportRow>>& cDataIndex::ReportRows() const {
  Settle();
  return reportRows;
}

uint64_t cDataIndex::RowTime(int row) const {
  Settle();
  return uint64_t(list.Item(reportLines[size_t(reportRows[size_t(row)]->reportLine)])->GetTime());
}

void cDataIndex::DeleteReportRows() {
  reportRows.clear();
  measureNumbers.clear();
}

void cDataIndex::Clear() {
  Settle();
  // Every record and row goes back to the pool: one lock for all of them.
  const cBlockPool::cHold hold(recordpool::Blocks());
  for (cRecord* record : held) delete record;
  held.clear();
  list.DeleteAll();
  syncIndex.clear();
  reportLines.clear();
  DeleteReportRows();
  SyncsChanged();
}

void cDataIndex::Reserve(int records) {
  Settle();
  // A load adds a few records of its own (chart starts), which must not double an index at its end.
  const size_t room = size_t(std::max(records, 0)) + size_t(std::max(records, 0)) / 32 + 64;
  // Every record joins the list, so its pages are made present at once; the report's indexes take only the
  // records the report shows, often a few of them, and fault in what they use.
  auto reserve = [room](auto& index, bool present) {
    const size_t before = index.capacity();
    index.reserve(index.size() + room);
    if (present && index.capacity() > before) MakePagesPresent(index.data(), index.capacity() * sizeof(index[0]));
  };
  reserve(list.Items(), true);
  reserve(reportLines, false);
  reserve(measureNumbers, false);
  reserve(reportRows, false);
}

void cDataIndex::SyncsChanged() {
  for (std::vector<int>& ranks : syncsOfType) ranks.clear();
  for (size_t s = 0; s < syncIndex.size(); ++s) {
    const int type = list.Item(syncIndex[s])->GetTypeCode();
    if (type >= 0 && type < kSyncTypes) syncsOfType[size_t(type)].push_back(int(s));
  }
}

void cDataIndex::SyncAppended(int position) {
  const int type = list.Item(position)->GetTypeCode();
  if (type >= 0 && type < kSyncTypes) syncsOfType[size_t(type)].push_back(int(syncIndex.size()) - 1);
}

int cDataIndex::FindInsertIndex(uint64_t time) const {
  Settle();
  const auto& items = list.Items();
  if (time >= items.back()->TimeKey()) return -1;
  if (time < items.front()->TimeKey()) return 0;
  const auto found =
      std::upper_bound(items.begin(), items.end(), time, [](uint64_t t, const cRecord* r) { return t < r->TimeKey(); });
  return int(found - items.begin());
}

int cDataIndex::FindFirstIndexAtTime(uint64_t time) const {
  Settle();
  const auto& items = list.Items();
  if (items.back()->TimeKey() < time) return -1;
  const auto found =
      std::lower_bound(items.begin(), items.end(), time, [](const cRecord* r, uint64_t t) { return r->TimeKey() < t; });
  return int(found - items.begin());
}

int cDataIndex::LowerBound(int value, eIndex index) const {
  Settle();
  if (index == ix_ReportRows) {
    const auto found = std::lower_bound(reportRows.begin(), reportRows.end(), value,
                                        [](const std::unique_ptr<cReportRow>& r, int v) { return r->reportLine < v; });
    return int(found - reportRows.begin());
  }
  const std::vector<int>& a = index == ix_Syncs ? syncIndex : index == ix_ReportLines ? reportLines : measureNumbers;
  return int(std::lower_bound(a.begin(), a.end(), value) - a.begin());
}

int cDataIndex::InsertIntoIndex(int position, bool toReportLines) {
  Settle();
  std::vector<int>& a = toReportLines ? reportLines : syncIndex;
  if (a.empty() || position > a.back()) {
    a.push_back(position);
    if (!toReportLines) SyncAppended(position);
    return int(a.size()) - 1;
  }
  // A value equal to position belongs to the record that the new one pushed one place on.
  const auto at = std::lower_bound(a.begin(), a.end(), position);
  const int k = int(at - a.begin());
  a.insert(at, position);
  for (auto it = a.begin() + k + 1; it != a.end(); ++it) ++*it;
  if (!toReportLines) SyncsChanged();
  return k;
}

void cDataIndex::ShiftIndexesFrom(int position) {
  Settle();
  for (std::vector<int>* a : {&syncIndex, &reportLines})
    for (auto it = std::lower_bound(a->begin(), a->end(), position); it != a->end(); ++it) ++*it;
}

// Appends, or places the record after every record of its time; -1 while merging when it is held back.
int cDataIndex::PlaceRecord(cRecord* record, bool merging) {
  auto& items = list.Items();
  const uint64_t t = record->TimeKey();
  if (items.empty() || t >= items.back()->TimeKey()) return AppendRecord(record, t);
  int position;
  if (merging) {
    held.push_back(record);
    position = -1;
  } else {
    const size_t next = size_t(lastInsertPosition) + 1;
    const bool shortcut =
        t >= lastInsertTime && next < items.size() && items[next]->TimeKey() > t && items[next - 1]->TimeKey() <= t;
    position = shortcut ? int(next) : FindInsertIndex(t);
    items.insert(items.begin() + position, record);
  }
  if (record->GetTypeCode() != kSyncDeviceLine) list.Touch();
  if (position >= 0) lastInsertPosition = position;
  lastInsertTime = t;
  return position;
}

int cDataIndex::InsertPlacing(cRecord* record, eTake take) {
  const uint64_t t = record->TimeKey();
  if (waiting && take != tk_MayWait) SettleWaiting();
  if (waiting || (take == tk_MayWait && list.GetCount() > 0 && t < list.Last()->TimeKey())) {
    if (!waiting) StartWaiting();
    return InsertWaiting(record);
  }
  const int code = record->GetTypeCode();
  const bool appended = list.GetCount() == 0 || t >= list.Last()->TimeKey();
  // The first record, or one behind the records that waited: as Insert appends it.
  if (appended && !IsReportLine(code)) {
    AppendRecord(record, t);
    return -1;
  }
  const int position = PlaceRecord(record, take == tk_Merging);
  if (take == tk_Merging) return -1;
  if (!IsReportLine(code)) {
    if (!appended) ShiftIndexesFrom(position);
    return -1;
  }
  const int line = InsertIntoIndex(position, true);
  const int result = UpdateReportIndex(line);
  if (!IsSyncLine(code)) {
    // A record behind every sync moves none of them.
    if (!syncIndex.empty() && position <= syncIndex.back())
      for (auto it = syncIndex.begin() + LowerBound(position, ix_Syncs); it != syncIndex.end(); ++it) ++*it;
  } else {
    InsertIntoIndex(position, false);
  }
  return result;
}

int cDataIndex::UpdateReportIndex(int line) {
  Settle();
  cFlatRows rows(*this, line);
  return PlaceReportRow(rows, list.Item(reportLines[size_t(line)]), line);
}

void cDataIndex::Rebuild() {
  PlaceHeld();
  syncIndex.clear();
  reportLines.clear();
  DeleteReportRows();
  for (int p = 0; p < list.GetCount(); ++p) {
    const int code = list.Item(p)->GetTypeCode();
    if (IsSyncLine(code)) syncIndex.push_back(p);
    if (IsReportLine(code)) {
      reportLines.push_back(p);
      UpdateReportIndex(int(reportLines.size()) - 1);
    }
  }
  SyncsChanged();
}

void cDataIndex::InsertAfterRow(int row, cRecord* comment) {
  PlaceHeld();
  const int p = reportLines[size_t(reportRows[size_t(row)]->reportLine)];
  if (p == list.GetCount() - 1) {
    list.Add(comment, false);
    reportLines.push_back(p + 1);
    reportRows.push_back(std::make_unique<cReportRow>(int(reportLines.size()) - 1));
    return;
  }
  list.Items().insert(list.Items().begin() + p + 1, comment);
  list.Touch();
  const int line = reportRows[size_t(row)]->reportLine + 1;
  for (auto it = reportLines.begin() + line; it != reportLines.end(); ++it) ++*it;
  reportLines.insert(reportLines.begin() + line, p + 1);
  for (size_t i = size_t(row) + 1; i < reportRows.size(); ++i) ++reportRows[i]->reportLine;
  reportRows.insert(reportRows.begin() + row + 1, std::make_unique<cReportRow>(line));
  for (auto it = syncIndex.begin() + LowerBound(p + 1, ix_Syncs); it != syncIndex.end(); ++it) ++*it;
}

int cDataIndex::Remove(int position) {
  PlaceHeld();
  const int s = LowerBound(position, ix_Syncs);
  const int l = LowerBound(position, ix_ReportLines);
  std::unique_ptr<cRecord> record(list.Item(position));
  list.Items().erase(list.Items().begin() + position);
  list.SetModified();

  const bool wasSync = s < int(syncIndex.size()) && syncIndex[size_t(s)] == position;
  if (wasSync) syncIndex.erase(syncIndex.begin() + s);
  for (auto it = syncIndex.begin() + s; it != syncIndex.end(); ++it) --*it;
  if (wasSync) SyncsChanged();

  int row = -1;
  const bool hadLine = l < int(reportLines.size()) && reportLines[size_t(l)] == position;
  if (hadLine) reportLines.erase(reportLines.begin() + l);
  for (auto it = reportLines.begin() + l; it != reportLines.end(); ++it) --*it;
  if (hadLine) {
    const int k = LowerBound(l, ix_ReportRows);
    if (k < ReportRowCount() && !reportRows[size_t(k)]->measureRow) {
      reportRows.erase(reportRows.begin() + k);
      for (size_t i = size_t(k); i < reportRows.size(); ++i) --reportRows[i]->reportLine;
      row = k;
    } else {
      const cMeasure* measure = record->AsMeasure();
      const int m = measure ? measure->GetMeasureNumber() : 0;
      for (size_t i = 0; i < reportRows.size(); ++i)
        if (reportRows[i]->measureRow && reportRows[i]->measureNumber == m) row = int(i);
      Rebuild();
    }
  }
  return row;
}

// --- Look-ups --------------------------------------------------------------------------------------------------

int cDataIndex::FindLineOfType(int n, int type) const {
  Settle();
  if (HasSyncType(type)) {
    const int position = FindSync(n, type);
    return position < 0 ? -1 : LowerBound(position, ix_ReportLines);
  }
  int count = 0;
  for (size_t line = 0; line < reportLines.size(); ++line) {
    if (list.Item(reportLines[line])->GetTypeCode() != type) continue;
    if (count++ == n) return int(line);
  }
  return -1;
}

int cDataIndex::FindSync(int n, int type) const {
  Settle();
  if (!HasSyncType(type) || n < 0) return -1;
  const std::vector<int>& ranks = syncsOfType[size_t(type)];
  return size_t(n) < ranks.size() ? syncIndex[size_t(ranks[size_t(n)])] : -1;
}

int cDataIndex::CountSyncs(int type) const {
  Settle();
  return HasSyncType(type) ? int(syncsOfType[size_t(type)].size()) : 0;
}

int cDataIndex::FindSyncAfter(int position, int type) const {
  Settle();
  if (!HasSyncType(type)) return -1;
  const std::vector<int>& ranks = syncsOfType[size_t(type)];
  const auto next = std::lower_bound(ranks.begin(), ranks.end(), LowerBound(position + 1, ix_Syncs));
  return next == ranks.end() ? -1 : syncIndex[size_t(*next)];
}

int cDataIndex::RowOfTextLine(int position) const {
  return LowerBound(LowerBound(position, ix_ReportLines), ix_ReportRows);
}

int cDataIndex::PositionOf(const cRecord* record) const {
  const auto& items = list.Items();
  if (items.empty()) return -1;
  for (int p = FindFirstIndexAtTime(record->TimeKey()); p >= 0 && size_t(p) < items.size(); ++p) {
    if (items[size_t(p)] == record) return p;
    if (items[size_t(p)]->TimeKey() != record->TimeKey()) break;
  }
  return -1;
}

int cDataIndex::GetSyncNumber(const cRecord* sync) const {
  Settle();
  const int start = StartCode(sync->GetTypeCode());
  // The record found by its time: the syncs of the start type up to its rank count.
  if (const int position = HasSyncType(start) ? PositionOf(sync) : -1; position >= 0) {
    const int rank = LowerBound(position, ix_Syncs);
    if (size_t(rank) == syncIndex.size() || syncIndex[size_t(rank)] != position) return -1;
    const std::vector<int>& ranks = syncsOfType[size_t(start)];
    return int(std::upper_bound(ranks.begin(), ranks.end(), rank) - ranks.begin()) - 1;
  }
  // A record out of time order, which a comment put behind a row can leave, is walked for.
  int count = -1;
  for (int p : syncIndex) {
    const cRecord* record = list.Item(p);
    if (record->GetTypeCode() == start) ++count;
    if (record == sync) return count;
  }
  return -1;
}

int cDataIndex::FindReportRowOfSync(int n, int type) const {
  Settle();
  const int start = StartCode(type);
  if (HasSyncType(start) && HasSyncType(type)) {
    const int first = FindSync(n, start);
    if (first < 0) return -1;
    const int position = type == start ? first : FindSyncAfter(first, type);
    return position < 0 ? -1 : RowOfTextLine(position);
  }
  // Other text lines, comments and device lines, are no syncs: their rows are walked.
  int count = 0;
  for (size_t row = 0; row < reportRows.size(); ++row) {
    if (list.Item(reportLines[size_t(reportRows[row]->reportLine)])->GetTypeCode() == type && count++ == n)
      return int(row);
  }
  return -1;
}
