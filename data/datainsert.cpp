// Taking records: the file lines they queue, the automatic chart start, their announcement, and the data
// object's look-ups over the index.
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "data/recordtypes.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace {

// Lines wait in memory until more than this many are pending, or until a flush by age.
constexpr int kFlushLineCount = 100;
// InsertEntry tests this in whole seconds since the last flush, as each record arrives.
constexpr uint32_t kFlushAgeSeconds = 120;

}  // namespace

int cData::FindInsertIndex(uint64_t time) const { return index.FindInsertIndex(time); }

int cData::FindFirstIndexAtTime(uint64_t time) const { return index.FindFirstIndexAtTime(time); }

// The cast is unchecked, so which must be one of the eIndex values, 0 to 3.
int cData::LowerBoundInIndex(int value, int which) const { return index.LowerBound(value, cDataIndex::eIndex(which)); }

int cData::InsertIntoIndex(int position, bool toReportLines) { return index.InsertIntoIndex(position, toReportLines); }

void cData::ShiftIndexesFrom(int position) { index.ShiftIndexesFrom(position); }

// A line that lies inside sharedBytes is kept as a range of offsets, not copied; one from
// elsewhere is copied to pendingBytes. Either way the open run is flushed first, since only one
// range is held and the lines must stay in order.
void cData::QueueFileLine(std::string_view line) {
  if (line.empty() || ContinuesRun(line)) return;
  if (pendingLineCount == 0) firstPendingMs = clock();
  ++pendingLineCount;
  if (!sharedBytes.empty()) {
    // Unsigned arithmetic: a line that starts before sharedBytes wraps to a huge offset and fails
    // the test below. With 1000 shared bytes, a 40-byte line at offset 960 still fits, as 40 <=
    // 1000 - 960.
    const size_t at = size_t(uintptr_t(line.data()) - uintptr_t(sharedBytes.data()));
    if (at < sharedBytes.size() && line.size() <= sharedBytes.size() - at) {
      FlushSharedRun();
      runFrom = at;
      runTo = at + line.size();
      return;
    }
    FlushSharedRun();
  }
  pendingBytes += line;
  pendingBytes.append("\r\n", 2);
}

void cData::QueueRecordLine(const cRecord& record) {
  if (runTo > runFrom) {
    // Built apart: when the file holds the same bytes next, the run goes on over them.
    lineScratch.clear();
    record.AppendFileBytes(lineScratch, false);
    // The 2 skips the line end behind the run. A match is passed on as a view into sharedBytes,
    // because QueueFileLine recognizes shared lines by their address, not their content.
    const std::string_view next = runTo + 2 <= sharedBytes.size() ? sharedBytes.substr(runTo + 2) : std::string_view();
    QueueFileLine(next.starts_with(lineScratch) ? next.substr(0, lineScratch.size()) : std::string_view(lineScratch));
    return;
  }
  const size_t before = pendingBytes.size();
  record.AppendFileBytes(pendingBytes, false);
  // A record that writes no bytes gets no line end and is not counted.
  if (pendingBytes.size() == before) return;
  if (pendingLineCount == 0) firstPendingMs = clock();
  pendingBytes.append("\r\n", 2);
  ++pendingLineCount;
}

// Copies the run to pendingBytes in one piece. The run stops short of its last line end, so that
// is added here.
void cData::FlushSharedRun() {
  if (runTo == runFrom) return;
  const size_t bytes = runTo - runFrom;
  // The rest of the file is about what the rest of the load queues: room for it in one piece.
  if (pendingBytes.capacity() - pendingBytes.size() < bytes + 2)
    pendingBytes.reserve(pendingBytes.size() + (sharedBytes.size() - runFrom) + 2);
  pendingBytes.append(sharedBytes.data() + runFrom, bytes);
  pendingBytes.append("\r\n", 2);
  runFrom = runTo = 0;
}

void cData::ShareFileBytes(std::string_view bytes) {
  // The run's offsets count from the old sharedBytes, so it must be copied out before the view
  // changes. Only a view is kept: the bytes have to stay in place until EndSharedFileBytes.
  FlushSharedRun();
  sharedBytes = bytes;
}

void cData::EndSharedFileBytes(std::string&& file) {
  // The lines pending before the run go in front of it, in the file's bytes that it leaves behind.
  const std::string_view pending = PendingBytes();
  // Reusing the file's buffer needs an open run, enough space before it for the pending bytes, and
  // the very buffer that was shared. Otherwise the run is copied by the flush below.
  if (runTo > runFrom && pending.size() <= runFrom && file.data() == sharedBytes.data() &&
      file.size() == sharedBytes.size()) {
    // With 50 pending bytes and a run from 200, they go to 150..199 and pendingFrom becomes 150;
    // the bytes before that are not part of the queue.
    const size_t from = runFrom - pending.size();
    std::memcpy(file.data() + from, pending.data(), pending.size());
    // The file's last line may lack its line end; then one is appended.
    const bool ended = runTo + 2 <= file.size() && file[runTo] == '\r' && file[runTo + 1] == '\n';
    file.resize(ended ? runTo + 2 : runTo);
    if (!ended) file.append("\r\n", 2);
    pendingBytes = std::move(file);
    pendingFrom = from;
    runFrom = runTo = 0;
  }
  FlushSharedRun();
  sharedBytes = {};
}

std::string cData::TakePendingBytes() {
  FlushSharedRun();
  pendingLineCount = 0;
  std::string taken = std::exchange(pendingBytes, std::string());
  // Drops the unqueued front that EndSharedFileBytes may have left, and resets pendingFrom for the
  // next, empty buffer.
  taken.erase(0, std::exchange(pendingFrom, 0));
  return taken;
}

void cData::SetMode(int newMode) {
  SettleRun();
  const bool leavesMerge = mode == kModeMerging && newMode != kModeMerging;
  mode = newMode;
  if (leavesMerge && index.HasHeldRecords()) {
    MergeHeldRecords();
    RebuildIndexes(false);
  }
}

// Queues the record's file line, adds a chart start if one is due, then hands the record to the
// index. Returns the index's report row, -1 for none or -2 when several moved, which for a
// light-curve end is raised by the result of CreateRegressionJobs.
int cData::InsertEntry(cRecord* record, bool noFileLine, std::string_view writtenLine) {
  if (mode != kModeMerging && index.HasHeldRecords()) MergeHeldRecords();
  const int code = record->GetTypeCode();
  // Regression records are never queued. Loading by name queues all others, even with noFileLine;
  // other modes need a path, a wanted file line and no merge.
  if (code != kSyncRegression && (mode == kModeLoadingNamed || (!noFileLine && mode != kModeMerging &&
                                                                (!autosavePath.empty() || !recordPath.empty())))) {
    if (writtenLine.empty())
      QueueRecordLine(*record);
    else if (!ContinuesRun(writtenLine))
      QueueFileLine(writtenLine);
    if (pendingLineCount > kFlushLineCount && mode != kModeLoadingNamed) AppendToFiles();
  }
  if ((!autosavePath.empty() || !recordPath.empty()) && lastFlushTime + kFlushAgeSeconds < uint32_t(clock() / 1000))
    AppendToFiles();

  if (!noFileLine && chartStartNeeded) {
    if (code >= kTypeSatMeasure) {
      // Cleared before the nested call, which would otherwise see the flag still set. The chart
      // start gets a time 1 below the measure's and enters the index before it.
      chartStartNeeded = false;
      const int row = InsertEntry(new cSync(record->GetTime() - 1, kSyncChartStart, "Chart start", ""), false);
      if (mode == kModeNormal) PostRowCommand(ch_Sync, L"NewSync", row);
    } else if (code == kSyncChartStart) {
      chartStartNeeded = false;
    }
  }

  // A light-curve end queues fits over the whole indexes.
  const bool mayWait = mode == kModeNormal && code != kSyncLightCurveEnd;
  // Read before Insert, which takes ownership; nothing below touches the record.
  const uint64_t t = record->TimeKey();
  int result = index.Insert(record, mode == kModeMerging ? cDataIndex::tk_Merging
                                    : mayWait            ? cDataIndex::tk_MayWait
                                                         : cDataIndex::tk_Now);
  if (code == kSyncLightCurveEnd && result >= 0) result += CreateRegressionJobs(result);
  if (selectionActive && IsReportLine(code) && t < selectionEnd) selectionStale = true;
  UpdateKiloDataAmount();
  return result;
}

int cData::UpdateReportIndex(int line) { return index.UpdateReportIndex(line); }

void cData::RebuildIndexes(bool announce) {
  index.Rebuild();
  if (announce) PostPlain(ch_Unknown, "Update");
}

void cData::OnDataDeliveryCommand(cDataDeliveryCommand* command) {
  std::unique_ptr<cDataEntry> entry = command->TakeEntry();
  cRecord* record = AsRecord(entry.get());
  if (!record) return;
  // Released only once it is known to be a record; on the return above, the unique_ptr still
  // deletes the entry.
  entry.release();
  const int code = record->GetTypeCode();
  const int row = InsertEntry(record, false);
  if (mode != kModeNormal) return;
  if (IsFastRecord(code))
    PostPlain(ch_FastMeasure, L"NewFastData");
  else if (row < 0)
    PostPlain(ch_Unknown, L"Update");
  else
    PostRowAnnouncement(code, row);
}

void cData::PostRowAnnouncement(int code, int row) {
  if (code >= kTypeSatMeasure)
    PostRowCommand(ch_SlowMeasure, L"NewSlowData", row);
  else if (!IsSyncLine(code))
    PostRowCommand(ch_Comment, L"NewComment", row);
  else
    PostRowCommand(ch_Sync, L"NewSync", row);
}

int cData::FindLineOfType(int n, int type) const { return index.FindLineOfType(n, type); }

int cData::FindSync(int n, int type) const { return index.FindSync(n, type); }

int cData::CountSyncs(int type) const { return index.CountSyncs(type); }

int cData::GetSyncNumber(const cRecord* sync) const { return index.GetSyncNumber(sync); }

int cData::FindReportRowOfSync(int n, int type) const { return index.FindReportRowOfSync(n, type); }

// An n of 0 or more selects that light curve and returns its start sync, or null if there is none.
// Each call with a negative n then returns the next measure by ascending PAR, equal values in line
// order, and null at the end. PARs 100, 50, 100 come out as 50, first 100, second 100, null.
cRecord* cData::NextLightCurveMeasure(int n) {
  const cDataEntryList& entries = index.Records();
  const std::vector<int>& reportLines = ReportLines();
  const int lineCount = int(reportLines.size());
  auto codeAt = [&](int line) {
    return entries.Item(reportLines[size_t(line)])->GetTypeCode();
  };
  if (n >= 0) {
    const int p = FindLineOfType(n, kSyncLightCurveStart);
    if (p < 0) return nullptr;
    curveReturnedWithLastPar = 0;
    curveLastPar = 0;
    // An empty range, kept when a start, end or recovery line follows at once or nothing follows.
    // With p = 4 and the next such line at 9, the range becomes 5 up to but not including 9.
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
  // The range outlives the call that set it, and there may be fewer report lines by now.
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
      // Skips as many measures of this PAR as were already returned. Since both start at 0,
      // measures with PAR 0 come first.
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
  // The measure returned here is the first with its PAR, hence the count of 1.
  curveLastPar = smallestPar;
  curveReturnedWithLastPar = 1;
  return smallest;
}
