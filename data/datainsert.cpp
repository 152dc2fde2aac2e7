// Insertion by time, the sync index, the report lines and the report rows, and the look-ups over them.
#include <algorithm>
#include <utility>

#include "core/tools/utf8text.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "data/recordtypes.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace {

// Lines wait in memory until more than this many are pending, or until a flush by age.
constexpr int kFlushLineCount = 100;
constexpr uint32_t kFlushAgeSeconds = 120;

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
    const auto* pulse = isPulse ? dynamic_cast<const cSatMeasure*>(record) : nullptr;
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
  wxString tag;
};

}  // namespace

int cData::FindInsertIndex(uint64_t time) const {
  SettleRun();
  const auto& items = entries.Items();
  if (time >= items.back()->TimeKey()) return -1;
  if (time < items.front()->TimeKey()) return 0;
  const auto found = std::upper_bound(items.begin(), items.end(), time,
                                      [](uint64_t t, const cRecord* r) { return t < r->TimeKey(); });
  return int(found - items.begin());
}

int cData::FindFirstIndexAtTime(uint64_t time) const {
  SettleRun();
  const auto& items = entries.Items();
  if (items.back()->TimeKey() < time) return -1;
  const auto found = std::lower_bound(items.begin(), items.end(), time,
                                      [](const cRecord* r, uint64_t t) { return r->TimeKey() < t; });
  return int(found - items.begin());
}

int cData::LowerBoundInIndex(int value, int which) const {
  SettleRun();
  if (which == 3) {
    const auto found = std::lower_bound(reportRows.begin(), reportRows.end(), value,
                                        [](const std::unique_ptr<cReportRow>& r, int v) { return r->reportLine < v; });
    return int(found - reportRows.begin());
  }
  const std::vector<int>& a = which == 0 ? syncIndex : which == 1 ? reportLines : measureNumbers;
  return int(std::lower_bound(a.begin(), a.end(), value) - a.begin());
}

int cData::InsertIntoIndex(int position, bool toReportLines) {
  SettleRun();
  std::vector<int>& a = toReportLines ? reportLines : syncIndex;
  if (a.empty() || position > a.back()) {
    a.push_back(position);
    return int(a.size()) - 1;
  }
  // A value equal to position belongs to the record that the new one pushed one place on.
  const auto at = std::lower_bound(a.begin(), a.end(), position);
  const int k = int(at - a.begin());
  a.insert(at, position);
  for (auto it = a.begin() + k + 1; it != a.end(); ++it) ++*it;
  return k;
}

void cData::ShiftIndexesFrom(int position) {
  SettleRun();
  for (std::vector<int>* a : {&syncIndex, &reportLines})
    for (auto it = std::lower_bound(a->begin(), a->end(), position); it != a->end(); ++it) ++*it;
}

void cData::QueueFileLine(const wxString& line) {
  if (line.empty()) return;
  if (pendingLineCount == 0) firstPendingMs = clock();
  pendingBytes += ToStrictUtf8(line);
  pendingBytes += "\r\n";
  ++pendingLineCount;
}

std::string cData::TakePendingBytes() {
  pendingLineCount = 0;
  return std::exchange(pendingBytes, std::string());
}

// Appends, or places the record after every record of its time; -1 while merging when it is held back.
int cData::PlaceRecord(cRecord* record) {
  auto& items = entries.Items();
  const uint64_t t = record->TimeKey();
  int position;
  if (items.empty() || t >= items.back()->TimeKey()) {
    items.push_back(record);
    position = int(items.size()) - 1;
  } else if (mode == kModeMerging) {
    heldRecords.push_back(record);
    position = -1;
  } else {
    const size_t next = size_t(lastInsertPosition) + 1;
    const bool shortcut = t >= lastInsertTime && next < items.size() && items[next]->TimeKey() > t &&
                          items[next - 1]->TimeKey() <= t;
    position = shortcut ? int(next) : FindInsertIndex(t);
    items.insert(items.begin() + position, record);
  }
  if (record->GetTypeCode() != kSyncDeviceLine) entries.Touch();
  if (position >= 0) lastInsertPosition = position;
  lastInsertTime = t;
  return position;
}

// Places every held record in one pass: equal times keep the stored records first, then arrival order.
void cData::MergeHeldRecords() const {
  SettleRun();
  if (heldRecords.empty()) return;
  auto earlier = [](const cRecord* a, const cRecord* b) { return a->TimeKey() < b->TimeKey(); };
  std::stable_sort(heldRecords.begin(), heldRecords.end(), earlier);
  auto& items = entries.Items();
  std::vector<cRecord*> merged;
  merged.reserve(items.size() + heldRecords.size());
  std::merge(items.begin(), items.end(), heldRecords.begin(), heldRecords.end(), std::back_inserter(merged), earlier);
  items.swap(merged);
  heldRecords.clear();
  const_cast<cData*>(this)->lastInsertPosition = 0;
}

void cData::SetMode(int newMode) {
  SettleRun();
  const bool leavesMerge = mode == kModeMerging && newMode != kModeMerging;
  mode = newMode;
  if (leavesMerge && !heldRecords.empty()) {
    MergeHeldRecords();
    RebuildIndexes(false);
  }
}

int cData::InsertEntry(cRecord* record, bool noFileLine) {
  if (mode != kModeMerging && !heldRecords.empty()) MergeHeldRecords();
  const int code = record->GetTypeCode();
  if (code != kSyncRegression &&
      (mode == kModeLoadingNamed ||
       (!noFileLine && mode != kModeMerging && (!autosavePath.empty() || !recordPath.empty())))) {
    QueueFileLine(record->ToFileLine(false));
    if (pendingLineCount > kFlushLineCount && mode != kModeLoadingNamed) AppendToFiles();
  }
  if ((!autosavePath.empty() || !recordPath.empty()) && lastFlushTime + kFlushAgeSeconds < uint32_t(clock() / 1000))
    AppendToFiles();

  if (!noFileLine && chartStartNeeded) {
    if (code >= kTypeSatMeasure) {
      chartStartNeeded = false;
      const int row = InsertEntry(new cSync(record->GetTime() - 1, kSyncChartStart, "Chart start", ""), false);
      if (mode == kModeNormal) PostPlain(ch_Sync, wxString::Format("NewSync %d", row));
    } else if (code == kSyncChartStart) {
      chartStartNeeded = false;
    }
  }

  const uint64_t t = record->TimeKey();
  // A light-curve end queues fits over the whole indexes.
  if (runActive && (code == kSyncLightCurveEnd || !RunTakes(t))) SettleRun();
  int result = -1;
  if (runActive || (mode == kModeNormal && code != kSyncLightCurveEnd && entries.GetCount() > 0 &&
                    t < entries.Last()->TimeKey())) {
    if (!runActive) StartRun(t);
    result = InsertIntoRun(record);
  } else {
    const bool appended = entries.GetCount() == 0 || t >= entries.Last()->TimeKey();
    const int position = PlaceRecord(record);
    if (mode != kModeMerging) {
      if (!IsReportLine(code)) {
        if (!appended) ShiftIndexesFrom(position);
      } else {
        const int line = InsertIntoIndex(position, true);
        result = UpdateReportIndex(line);
        if (!IsSyncLine(code)) {
          const auto from = syncIndex.begin() + LowerBoundInIndex(position, 0);
        for (auto it = from; it != syncIndex.end(); ++it) ++*it;
        } else {
          InsertIntoIndex(position, false);
        }
        if (code == kSyncLightCurveEnd && result >= 0) result += CreateRegressionJobs(result);
      }
    }
  }
  if (selectionActive && IsReportLine(code) && t < selectionEnd) selectionStale = true;
  UpdateKiloDataAmount();
  return result;
}

int cData::UpdateReportIndex(int line) {
  SettleRun();
  const cRecord* record = entries.Item(reportLines[size_t(line)]);
  const auto* measure = dynamic_cast<const cMeasure*>(record);
  const int m = measure ? measure->GetMeasureNumber() : 0;
  const int d = measure ? measure->GetDeviceNumber() : 0;
  const int code = record->GetTypeCode();

  const int k = LowerBoundInIndex(line, 3);
  for (size_t i = size_t(k); i < reportRows.size(); ++i) ++reportRows[i]->reportLine;
  if (IsTextLine(code)) {
    reportRows.insert(reportRows.begin() + k, std::make_unique<cReportRow>(line));
    return k;
  }

  const RowJoin join(record, d);
  const bool pulseTrace = join.pulseTrace;
  const wxString& tag = join.tag;
  auto merge = [&](cReportRow& row) { join.Into(row); };
  auto isRowOf = [&](size_t i) { return i < reportRows.size() && reportRows[i]->measureRow && reportRows[i]->measureNumber == m; };

  const int j = LowerBoundInIndex(m, 2);
  if (j == int(measureNumbers.size()) || measureNumbers[size_t(j)] != m) {
    measureNumbers.insert(measureNumbers.begin() + j, m);
    reportRows.insert(reportRows.begin() + k, std::make_unique<cReportRow>(line, m, d, pulseTrace, tag));
    return k;
  }
  if (k > 0 && isRowOf(size_t(k - 1))) {
    merge(*reportRows[size_t(k - 1)]);
    return k - 1;
  }
  if (isRowOf(size_t(k))) {
    reportRows[size_t(k)]->reportLine = line;
    merge(*reportRows[size_t(k)]);
    return k;
  }
  for (size_t i = 0; i < size_t(k); ++i) {
    if (!isRowOf(i)) continue;
    merge(*reportRows[i]);
    return int(i);
  }
  return MoveMeasureRowUp(m, k, line, d, tag);
}

// The first row of measure number m lies at or after row k: it starts at line now and moves up to row k.
int cData::MoveMeasureRowUp(int m, int k, int line, int device, const wxString& tag) {
  for (size_t i = size_t(k); i < reportRows.size(); ++i) {
    cReportRow& row = *reportRows[i];
    if (!row.measureRow || row.measureNumber != m) continue;
    row.reportLine = line;
    row.deviceNumbers.push_back(device);
    ++row.count;
    row.AddTag(tag);
    std::rotate(reportRows.begin() + k, reportRows.begin() + long(i), reportRows.begin() + long(i) + 1);
    return -2;
  }
  SendError(wxString::Format("Data, UpdateReportIndex: Messungsnummer wurde nicht gefunden %d", m));
  return -2;
}

// Continues the run while the deliveries keep their order and stay before the last record.
bool cData::RunTakes(uint64_t time) const {
  const auto& items = entries.Items();
  return mode == kModeNormal && (items.empty() || time >= items.back()->TimeKey()) &&
         time < entryTail.front()->TimeKey();
}

void cData::StartRun(uint64_t time) {
  auto& items = entries.Items();
  const int position = FindInsertIndex(time);
  const int line = LowerBoundInIndex(position, 1);
  auto split = [](auto& head, auto& tail, size_t from) {
    tail.clear();
    tail.reserve(head.size() - from);
    for (size_t i = head.size(); i > from; --i) tail.push_back(std::move(head[i - 1]));
    head.resize(from);
  };
  split(syncIndex, syncTail, size_t(LowerBoundInIndex(position, 0)));
  split(reportRows, rowTail, size_t(LowerBoundInIndex(line, 3)));
  split(reportLines, lineTail, size_t(line));
  split(items, entryTail, size_t(position));
  runPositionShift = runLineShift = 0;
  runFirstRowOfMeasure.clear();
  runRowMapBuilt = false;
  runActive = true;
}

void cData::SettleRun() const {
  if (!runActive) return;
  runActive = false;
  auto* self = const_cast<cData*>(this);
  auto& items = entries.Items();
  items.insert(items.end(), entryTail.rbegin(), entryTail.rend());
  for (auto [head, tail] : {std::pair{&self->syncIndex, &syncTail}, std::pair{&self->reportLines, &lineTail}})
    for (auto it = tail->rbegin(); it != tail->rend(); ++it) head->push_back(*it + runPositionShift);
  for (auto it = rowTail.rbegin(); it != rowTail.rend(); ++it) {
    (*it)->reportLine += runLineShift;
    self->reportRows.push_back(std::move(*it));
  }
  entryTail.clear();
  syncTail.clear();
  lineTail.clear();
  rowTail.clear();
  runFirstRowOfMeasure.clear();
  runRowMapBuilt = false;
}

// Does what PlaceRecord and the index updates of InsertEntry do, moving only what the record passes.
int cData::InsertIntoRun(cRecord* record) {
  auto& items = entries.Items();
  const uint64_t t = record->TimeKey();
  const int code = record->GetTypeCode();
  while (entryTail.back()->TimeKey() <= t) {
    items.push_back(entryTail.back());
    entryTail.pop_back();
  }
  const int position = int(items.size());
  for (auto [head, tail] : {std::pair{&syncIndex, &syncTail}, std::pair{&reportLines, &lineTail}}) {
    while (!tail->empty() && tail->back() + runPositionShift < position) {
      head->push_back(tail->back() + runPositionShift);
      tail->pop_back();
    }
  }
  items.push_back(record);
  if (code != kSyncDeviceLine) entries.Touch();
  lastInsertPosition = position;
  lastInsertTime = t;
  // Every position in the tails is at or after the new record's.
  ++runPositionShift;
  if (!IsReportLine(code)) return -1;
  const int line = int(reportLines.size());
  reportLines.push_back(position);
  if (IsSyncLine(code)) syncIndex.push_back(position);
  return UpdateReportIndexInRun(line, record);
}

// UpdateReportIndex for a line placed in a run: the head holds the rows before the line, the tail the rest.
int cData::UpdateReportIndexInRun(int line, const cRecord* record) {
  // Appends to the head, keeping the first head row of each measure number once that map is built.
  auto pushRow = [&](std::unique_ptr<cReportRow> row) {
    if (runRowMapBuilt && row->measureRow)
      runFirstRowOfMeasure.emplace(row->measureNumber, int(reportRows.size()));
    reportRows.push_back(std::move(row));
  };
  while (!rowTail.empty() && rowTail.back()->reportLine + runLineShift < line) {
    rowTail.back()->reportLine += runLineShift;
    pushRow(std::move(rowTail.back()));
    rowTail.pop_back();
  }
  // Every row in the tail starts at or after the new line.
  ++runLineShift;
  const auto* measure = dynamic_cast<const cMeasure*>(record);
  const int m = measure ? measure->GetMeasureNumber() : 0;
  const int d = measure ? measure->GetDeviceNumber() : 0;
  const int code = record->GetTypeCode();
  const int k = int(reportRows.size());
  if (IsTextLine(code)) {
    reportRows.push_back(std::make_unique<cReportRow>(line));
    return k;
  }

  const RowJoin join(record, d);
  const bool pulseTrace = join.pulseTrace;
  const wxString& tag = join.tag;
  auto merge = [&](cReportRow& row) { join.Into(row); };
  auto isRow = [&](const cReportRow& row) { return row.measureRow && row.measureNumber == m; };

  const auto j = std::lower_bound(measureNumbers.begin(), measureNumbers.end(), m);
  if (j == measureNumbers.end() || *j != m) {
    measureNumbers.insert(j, m);
    pushRow(std::make_unique<cReportRow>(line, m, d, pulseTrace, tag));
    return k;
  }
  if (k > 0 && isRow(*reportRows[size_t(k - 1)])) {
    merge(*reportRows[size_t(k - 1)]);
    return k - 1;
  }
  if (!rowTail.empty() && isRow(*rowTail.back())) {
    rowTail.back()->reportLine = line;
    pushRow(std::move(rowTail.back()));
    rowTail.pop_back();
    merge(*reportRows.back());
    return k;
  }
  if (!runRowMapBuilt) {
    runFirstRowOfMeasure.reserve(size_t(k));
    for (int i = k - 1; i >= 0; --i)
      if (reportRows[size_t(i)]->measureRow) runFirstRowOfMeasure[reportRows[size_t(i)]->measureNumber] = i;
    runRowMapBuilt = true;
  }
  if (const auto first = runFirstRowOfMeasure.find(m); first != runFirstRowOfMeasure.end()) {
    merge(*reportRows[size_t(first->second)]);
    return first->second;
  }
  // The measure's row lies after the line: the indexes are whole again and the row moves up as before.
  SettleRun();
  return MoveMeasureRowUp(m, k, line, d, tag);
}

void cData::RebuildIndexes(bool announce) {
  MergeHeldRecords();
  syncIndex.clear();
  reportLines.clear();
  DeleteReportRows();
  for (int p = 0; p < entries.GetCount(); ++p) {
    const int code = entries.Item(p)->GetTypeCode();
    if (IsSyncLine(code)) syncIndex.push_back(p);
    if (IsReportLine(code)) {
      reportLines.push_back(p);
      UpdateReportIndex(int(reportLines.size()) - 1);
    }
  }
  if (announce) PostPlain(ch_Unknown, "Update");
}

void cData::OnDataDeliveryCommand(cDataDeliveryCommand* command) {
  std::unique_ptr<cDataEntry> entry = command->TakeEntry();
  cRecord* record = AsRecord(entry.get());
  if (!record) return;
  entry.release();
  const int code = record->GetTypeCode();
  const int row = InsertEntry(record, false);
  if (mode != kModeNormal) return;
  if (IsFastRecord(code))
    PostPlain(ch_FastMeasure, "NewFastData");
  else if (row < 0)
    PostPlain(ch_Unknown, "Update");
  else
    PostRowAnnouncement(code, row);
}

void cData::PostRowAnnouncement(int code, int row) {
  if (code >= kTypeSatMeasure)
    PostPlain(ch_SlowMeasure, wxString::Format("NewSlowData %d", row));
  else if (!IsSyncLine(code))
    PostPlain(ch_Comment, wxString::Format("NewComment %d", row));
  else
    PostPlain(ch_Sync, wxString::Format("NewSync %d", row));
}

int cData::FindLineOfType(int n, int type) const {
  SettleRun();
  int count = 0;
  for (size_t line = 0; line < reportLines.size(); ++line) {
    if (entries.Item(reportLines[line])->GetTypeCode() != type) continue;
    if (count++ == n) return int(line);
  }
  return -1;
}

int cData::FindSync(int n, int type) const {
  SettleRun();
  int count = 0;
  for (int p : syncIndex) {
    if (entries.Item(p)->GetTypeCode() != type) continue;
    if (count++ == n) return p;
  }
  return -1;
}

int cData::CountSyncs(int type) const {
  SettleRun();
  int count = 0;
  for (int p : syncIndex)
    if (entries.Item(p)->GetTypeCode() == type) ++count;
  return count;
}

int cData::GetSyncNumber(const cRecord* sync) const {
  SettleRun();
  const int start = StartCode(sync->GetTypeCode());
  int count = -1;
  for (int p : syncIndex) {
    const cRecord* record = entries.Item(p);
    if (record->GetTypeCode() == start) ++count;
    if (record == sync) return count;
  }
  return -1;
}

int cData::FindReportRowOfSync(int n, int type) const {
  SettleRun();
  const int start = StartCode(type);
  int count = 0;
  bool found = false;
  for (size_t row = 0; row < reportRows.size(); ++row) {
    const int code = entries.Item(reportLines[size_t(reportRows[row]->reportLine)])->GetTypeCode();
    if (found) {
      if (code == type) return int(row);
      continue;
    }
    if (code != start) continue;
    if (count++ != n) continue;
    if (type == start) return int(row);
    found = true;
  }
  return -1;
}

cRecord* cData::NextLightCurveMeasure(int n) {
  SettleRun();
  const int lineCount = int(reportLines.size());
  auto codeAt = [&](int line) { return entries.Item(reportLines[size_t(line)])->GetTypeCode(); };
  if (n >= 0) {
    const int p = FindLineOfType(n, kSyncLightCurveStart);
    if (p < 0) return nullptr;
    curveReturnedWithLastPar = 0;
    curveLastPar = 0;
    curveFirstLine = curveEndLine = p + 1;
    if (p + 1 < lineCount) {
      const int next = codeAt(p + 1);
      if (next != kSyncLightCurveStart && next != kSyncLightCurveEnd && next != kSyncRecoveryStart) {
        curveEndLine = lineCount;
        for (int line = p + 2; line < lineCount; ++line) {
          const int code = codeAt(line);
          if (code == kSyncLightCurveStart || code == kSyncLightCurveEnd || code == kSyncRecoveryStart) {
            curveEndLine = line;
            break;
          }
        }
      }
    }
    return entries.Item(reportLines[size_t(p)]);
  }
  curveEndLine = std::min(curveEndLine, lineCount);
  int seenWithLastPar = 0;
  cRecord* smallest = nullptr;
  int smallestPar = 0;
  for (int line = curveFirstLine; line < curveEndLine; ++line) {
    if (codeAt(line) != kTypeSatMeasure) continue;
    auto* pulse = dynamic_cast<cMeasure*>(entries.Item(reportLines[size_t(line)]));
    const int par = pulse->GetValue(vt_PAR);
    if (par == NO_VALUE) continue;
    if (par == curveLastPar) {
      if (seenWithLastPar++ == curveReturnedWithLastPar) {
        ++curveReturnedWithLastPar;
        return pulse;
      }
    } else if (par > curveLastPar && (!smallest || par < smallestPar)) {
      smallest = pulse;
      smallestPar = par;
    }
  }
  if (!smallest) return nullptr;
  curveLastPar = smallestPar;
  curveReturnedWithLastPar = 1;
  return smallest;
}
