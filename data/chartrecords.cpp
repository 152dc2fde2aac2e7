// Removing one saturation-pulse chart from the data set, and arming the merge of a memory download.
#include <vector>

#include "data/recordtypes.h"
#include "data/sync.h"
#include "data/windata.h"

void cWinData::RemoveChartRecord(wxWindow* parent, int chartNumber, int chartType) {
  if (chartType != 0) {
    SendError(wxString::Format("RemoveChartRecord called with ChartType %d", chartType));
    return;
  }
  std::vector<cRecord*>& items = Entries().Items();
  int starts = 0, begin = -1, end = -1;
  bool innerSyncs = false;
  for (const int position : SyncIndex()) {
    const int kind = items[size_t(position)]->GetTypeCode();
    if (begin < 0) {
      if (kind == kSyncChartStart && starts++ == chartNumber) begin = position;
      continue;
    }
    if (kind == kSyncChartStart) {
      end = position;  // the next chart's start stays
      break;
    }
    if (kind == kSyncChartEnd) {
      end = position + 1;
      break;
    }
    innerSyncs = true;
  }
  if (begin < 0) {
    SendError(wxString::Format("RemoveChartRecord: Did not find ChartStartSync for ChartNr: %d", chartNumber));
    return;
  }
  if (innerSyncs &&
      !prompts.AskOkCancel(parent, "Warning",
                           "Deleting this record will also delete data belonging to\nlightcurves or inductioncurves "
                           "and may corrupt this data.\nDo you want to proceed?"))
    return;
  // A chart still open when it goes: the next measure that arrives opens a new one.
  if (end < 0) {
    end = int(items.size());
    SetChartStartNeeded(true);
  }
  std::vector<cRecord*> kept(items.begin(), items.begin() + begin);
  for (int i = begin; i < end; ++i) delete items[size_t(i)];
  kept.insert(kept.end(), items.begin() + end, items.end());
  items.clear();
  ClearSelectionFlags();
  // Measures left in front of every chart start get a chart of their own.
  bool chartStarted = false;
  for (cRecord* record : kept) {
    if (!chartStarted && record->GetTypeCode() == kSyncChartStart) chartStarted = true;
    if (!chartStarted && !IsTextLine(record->GetTypeCode())) {
      items.push_back(new cSync(record->GetTime() - 1, kSyncChartStart, "Chart start", ""));
      chartStarted = true;
    }
    items.push_back(record);
  }
  Entries().SetModified();
  RebuildIndexes(true);
  UpdateKiloDataAmount();
}

bool cWinData::MergeMeasures(wxWindow* parent) {
  const int distance = prompts.ChooseMergeDistance(parent);
  if (distance == 0) return false;
  if (distance < 0) {
    SetMergeDistance(0);
    SendWarning("Merge aborted - Could not identify time distance", 3);
    return false;
  }
  SetMergeDistance(distance);
  SetMode(kModeMerging);
  // The first downloaded measure opens a chart of its own.
  SetChartStartNeeded(true);
  return true;
}
