// Marking measures selected in the report as a light curve: a start mark before the first and an end mark
// after the last of 3 to 13 measure rows.
#include <wx/string.h>

#include "core/tools/traceline.h"
#include "data/data.h"
#include "data/recordtypes.h"
#include "report/reportcore.h"

namespace {

constexpr int kMinCurvePulses = 3;
constexpr int kMaxCurvePulses = 13;
const wchar_t* const kNotEnoughPulses = L"Not enough measure-data to mark as a light curve (at least 3 SAT-pulses).";

}  // namespace

void cReportCore::MarkAsLightCurve() {
  // The selection may run upwards: first 12 and last 5 give a = 5 and b = 12.
  const int a = std::min(selectionFirst, selectionLast);
  const int b = std::max(selectionFirst, selectionLast);
  // The cache ends before firstRow + CacheSize(): with firstRow 100 and 50 rows, 149 is the last
  // row accepted.
  if (!selectionInReport || a < firstRow || b >= firstRow + CacheSize()) {
    WriteTraceLine(wxString::Format("StartLine: %d, first line index: %d, EndLine: %d, last line index: %d", a,
                                    firstRow, b, firstRow + CacheSize())
                       .utf8_string());
    ShowMessage("Notice", "Please mark the data for the light curve in the report.");
    return;
  }
  auto isColumns = [this](int row) {
    const cReportLine* line = CachedLine(row);
    return line && line->GetKind() == cReportLine::k_Columns;
  };
  // Later loops use the cached lines without a null check, so a gap anywhere in the selection has
  // to stop the marking here.
  for (int row = a; row <= b; ++row) {
    if (!CachedLine(row)) {
      SendError("Report::MarkAsLightCurve: tried to access not existing line");
      return;
    }
  }
  // Text rows at both ends are trimmed off, so the curve starts and ends on a measure row. Without
  // a measure row, first stops at b and last at a, and the test below refuses the selection.
  int first = a;
  while (first < b && !isColumns(first)) ++first;
  int last = b;
  while (last > a && !isColumns(last)) --last;
  if (!isColumns(first) || !isColumns(last) || last < first) {
    ShowMessage("Error", kNotEnoughPulses);
    return;
  }
  // Text rows between the measures stay inside the curve but do not count towards the limits of 3
  // and 13.
  int pulses = 0;
  for (int row = first; row <= last; ++row) pulses += isColumns(row) ? 1 : 0;
  if (pulses < kMinCurvePulses) {
    ShowMessage("Error", kNotEnoughPulses);
    return;
  }
  if (pulses > kMaxCurvePulses) {
    ShowMessage("Error", "Maximum amount of SAT-pulses in a light curve is 13.");
    return;
  }
  for (int row = first; row <= last; ++row) {
    const cReportLine* line = CachedLine(row);
    if (line->GetKind() != cReportLine::k_Text) continue;
    const auto* text = dynamic_cast<const cReportTextLine*>(line);
    if (!text) {
      SendError("Report::MarkAsLightCurve: ReportLine classes don't match (TextLine)");
      return;
    }
    // A text row with a type code of 9 or less refuses the marking; higher codes may lie between
    // the measures. Rows trimmed off the ends are not looked at.
    if (text->typeCode <= 9) {
      ShowMessage("Error", "There is already is a start- or stop-mark within the selected data. This is not allowed.");
      return;
    }
  }
  if (Row(first).tag != "FO") {
    ShowMessage("Error", "The first measure has to be a Fo/Fm determination.");
    return;
  }
  const auto* start = dynamic_cast<const cMeasure*>(FirstRecordOfRow(first));
  if (!start) {
    SendError("Report::MarkAsLightCurve: Error casting to cMeasure");
    return;
  }
  // A row can stand for several records, so the end time is the latest among those of the last
  // row, not just that of its first record.
  int position = FirstPositionOfRow(last);
  const cRecord* record = data.Entries().Item(position);
  int64_t endTime = 0;
  for (int n = 0; n < Row(last).count && record; ++n) {
    if (n > 0) record = NextMeasureOfRow(position, Row(last).measureNumber);
    if (!record) break;
    if (!dynamic_cast<const cMeasure*>(record)) {
      SendError("Report::MarkAsLightCurve: Error casting to cMeasure");
      return;
    }
    endTime = std::max(endTime, record->GetTime());
  }
  // Nothing is posted until every check has passed, so a refusal leaves no start mark without its
  // end. The marks lie one time unit outside the measures: a first time of 5000 and a latest time
  // of 9000 give 4999 and 9001.
  Post(std::make_unique<cDataDeliveryCommand>(
      std::make_unique<cSync>(start->GetTime() - 1, kSyncLightCurveStart, "Light Curve start", wxString())));
  Post(std::make_unique<cDataDeliveryCommand>(
      std::make_unique<cSync>(endTime + 1, kSyncLightCurveEnd, "Light Curve end", wxString())));
}
