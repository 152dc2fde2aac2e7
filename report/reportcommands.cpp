// The report on the bus: the data object's notices, the batch language's report commands, the update on
// the redraw throttle, the shared selection and the page actions that change the data.

#include "core/channels.h"
#include "core/tools/decimaltext.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "data/recordtypes.h"
#include "report/reportcore.h"
#include "ui/sidebarlogic.h"

namespace {

// The number at the start of text, up to its first blank; "-1" stays -1.
int LeadingNumber(const wxString& text) { return ParseDecimal(text.BeforeFirst(' ')); }

constexpr int kReportPage = 3;

}  // namespace

void cReportCore::SubscribeToBus() {
  Subscribe({ch_Selection, ch_Sync, ch_Comment, ch_SlowMeasure, ch_Sidebar}, cc_None, true);
}

// Notices that arrive while the page is inactive only set needsRebuild, so many of them cost one
// rebuild. The trace comes before that choice and is written either way. The test row >= 0 is
// needed because an empty report makes GetRowCount() - 1 equal to -1, which a notice for row -1
// would match.
void cReportCore::ApplyRowNotice(int row, bool isNew) {
  if (isNew && row >= 0 && row == GetRowCount() - 1) TraceNewestLine(row);
  if (IsActive()) {
    OnRowChanged(row, isNew);
    return;
  }
  needsRebuild = true;
  RequestUpdate();
}

// A script that runs the program reads the report's newest line here: the page draws into a buffer that no
// other program can see.
void cReportCore::TraceNewestLine(int row) const {
  wxString text = "Report: newest line";
  for (const wxString& cell : BuildLine(row).cells) text += " | " + cell;
  WriteTraceLine(text.utf8_string());
}

// A drag upwards leaves selectionLast below selectionFirst, so the bounds are sorted before the
// test.
bool cReportCore::SelectionOverlapsView() const {
  const int low = std::min(selectionFirst, selectionLast), high = std::max(selectionFirst, selectionLast);
  return high >= FirstVisibleRow() && low < FirstVisibleRow() + visibleRows;
}

// Texts are matched in order. Those of the first chain are taken from whatever channel they come
// on and, apart from "Selection=", end the method; comment and slow-measure texts count only on
// their own channel or on ch_Unknown.
void cReportCore::OnPlainCommand(cCommand* command) {
  const wxString& text = command->text;
  wxString rest;
  const int channel = command->channel;
  if (text.StartsWith("Selection=", &rest)) {
    if (rest == "0" && hasSelection) {
      hasSelection = false;
      // The bounds still hold the range just dropped, so the test tells whether its highlight is
      // on screen.
      if (SelectionOverlapsView()) RequestUpdate();
    }
  } else if (text == "SelectionChanged") {
    command->handled = true;
    // False here means that PublishSelection has handed a range to the data object, so this notice
    // is taken as the echo of the report's own change: it is skipped once and the flag is set
    // again.
    if (!ignoreNextSelectionChanged) {
      ignoreNextSelectionChanged = true;
      return;
    }
    if (!IsActive()) {
      hasSelection = needsRebuild = true;
      RequestUpdate();
      return;
    }
    int first = 0, last = 0;
    const bool byRows = data.GetSelectionRows(first, last);
    hasSelection = data.SelectionActive();
    if (hasSelection) {
      selectionFirst = first;
      selectionLast = last;
      selectionInReport = byRows;
    }
    if (followSelection && hasSelection)
      ScrollTo(selectionFirst, true);
    else
      RedrawAll(true);
    return;
  } else if (text == "UnitsChanged") {
    command->handled = true;
    needsRebuild = true;
    RequestUpdate();
    return;
  } else if (text.StartsWith("SyncChanged ", &rest)) {
    command->handled = true;
    OnSyncChanged(rest);
    return;
  } else if (text.StartsWith("NewSync ", &rest)) {
    command->handled = true;
    ApplyRowNotice(LeadingNumber(rest), true);
    return;
  } else if (text.StartsWith("RemovedSync ", &rest)) {
    command->handled = true;
    OnRowRemoved(LeadingNumber(rest));
    return;
  }
  if (channel == ch_Unknown || channel == ch_Comment) {
    if (text.StartsWith("NewComment ", &rest)) {
      command->handled = true;
      // The data object names the row after which the report's own comment stands.
      ApplyRowNotice(LeadingNumber(rest) + (addingComment ? 1 : 0), true);
    } else if (text.StartsWith("RemovedComment ", &rest)) {
      command->handled = true;
      OnRowRemoved(LeadingNumber(rest));
    } else if (text.StartsWith("CommentChanged ", &rest)) {
      command->handled = true;
      ApplyRowNotice(LeadingNumber(rest.AfterFirst(' ')), false);
    }
  }
  if (channel == ch_Unknown || channel == ch_SlowMeasure) {
    if (text.StartsWith("NewSlowData ", &rest)) {
      command->handled = true;
      ApplyRowNotice(LeadingNumber(rest), true);
    } else if (text.StartsWith("RemovedSlowMeasure ", &rest)) {
      command->handled = true;
      OnRowRemoved(LeadingNumber(rest));
    }
  }
  if (text == "Update") {
    command->handled = true;
    needsRebuild = true;
    RequestUpdate();
  } else if (text == "DataCleared") {
    command->handled = true;
    caretRow = 0;
    RequestUpdate();
    needsRebuild = true;
  } else if (text == "RemovedSelectedData") {
    command->handled = true;
    hasSelection = false;
    needsRebuild = true;
    RequestUpdate();
  } else if (text.StartsWith("Report", &rest)) {
    OnReportCommand(rest);
  }
}

void cReportCore::OnSyncChanged(const wxString& rest) {
  if (!IsActive()) {
    needsRebuild = true;
    RequestUpdate();
    return;
  }
  // The words are type and number, in the order SetRowText posts them: "SyncChanged 5 2" asks for
  // number 2 of type 5.
  const int kind = LeadingNumber(rest);
  const int n = LeadingNumber(rest.AfterFirst(' '));
  const int row = data.FindReportRowOfSync(n, kind);
  cReportLine* line = row < 0 ? nullptr : CachedLine(row);
  if (!line) return;
  RefreshRow(row);
  // The lines of a regression mark's results follow it; their type text is never "SRE", so the walk that
  // refreshes them ends at once.
  if (kind != kSyncRegression) return;
  // Each line is looked up anew, since RefreshRow may rebuild the cache and drop the lines held
  // before.
  for (int r = row + 1; cReportLine* next = CachedLine(r); ++r) {
    if (next->GetKind() != cReportLine::k_Text || next->cells[3] != "SRE") break;
    RefreshRow(r);
  }
}

void cReportCore::OnReportCommand(const wxString& rest) {
  if (rest == "ShowMark" || rest == "HideMark") {
    showMark = rest == "ShowMark";
    OptionsChanged();
    RequestUpdate();
  } else if (rest == "Export") {
    ExportRows(0, GetRowCount() - 1);
  } else if (rest.StartsWith("ExportExcel")) {
    ExportToDocuments(ec_Excel);
  } else if (rest.StartsWith("ExportCsv")) {
    ExportToDocuments(ec_Csv);
  }
}

wxString cReportCore::ExportToDocuments(eExportCommand command) {
  // Without the leading :: the name would find this member function instead of the free one.
  return ::ExportToDocuments(*this, command, prompts, DialogParent(), data.Now());
}

void cReportCore::OnSidebarCommand(cSidebarCommand* command) {
  if (command->target != kReportPage) return;
  switch (command->mode) {
    case sb_Bar: ShowSidebar(command->show, true); break;
    case sb_OneType:
      if (cSideBarInterface* bar = SideBar()) bar->CheckValueType(command->valueType, command->show);
      break;
    case sb_AllTypes:
      if (cSideBarInterface* bar = SideBar()) bar->UncheckAllValueTypes(!command->show);
      // The side bar's method takes the opposite sense, so a command to show passes false.
      break;
    default: break;
  }
}

// A dirty page is rebuilt only when needsRebuild is set or a followed selection has moved; a mere
// option change such as ShowMark is just redrawn. A page that is not dirty is rebuilt at its
// present scroll position. The selection is read first, because it can decide the row to start
// from.
void cReportCore::Update() {
  bool rebuild = true;
  int start = FirstVisibleRow();
  if (IsDirty()) {
    const int oldFirst = selectionFirst, oldLast = selectionLast;
    if (hasSelection || data.SelectionActive()) {
      int first = 0, last = 0;
      selectionInReport = data.GetSelectionRows(first, last);
      hasSelection = data.SelectionActive();
      if (hasSelection) {
        selectionFirst = first;
        selectionLast = last;
      }
    }
    const bool changed = hasSelection && (selectionFirst != oldFirst || selectionLast != oldLast);
    if (changed && followSelection) {
      caretRow = start = selectionFirst;
      needsRebuild = false;
    } else {
      rebuild = needsRebuild;
      needsRebuild = false;
    }
  }
  if (rebuild) Rebuild(start);
  RedrawAll(true);
  LayoutPage();
}

void cReportCore::PublishSelection() {
  if (hasSelection) {
    // The flag is cleared before SetSelection so that the notice of this change finds it already
    // down.
    ignoreNextSelectionChanged = false;
    data.SetSelection(selectionFirst, selectionLast);
  } else {
    PostCommand(std::make_unique<cCommand>(ch_Selection, "Selection=0"));
  }
}

// The result is true only if the range differs from the one held. A followed selection also takes
// the caret along and rebuilds from its first row, but drawing the lines is left to the caller.
bool cReportCore::PullSelection() {
  if (!hasSelection) return false;
  int first = 0, last = 0;
  selectionInReport = data.GetSelectionRows(first, last);
  if (first == selectionFirst && last == selectionLast) return false;
  selectionFirst = first;
  selectionLast = last;
  if (followSelection) {
    caretRow = selectionFirst;
    Rebuild(selectionFirst);
  }
  return true;
}

void cReportCore::SelectRange(int a, int b) {
  const int rowCount = GetRowCount();
  // std::clamp needs a lower bound not above the upper one, which an empty report would break with
  // 0 and -1. With 10 rows, a = 12 and b = 3 become the range 3 to 9.
  if (rowCount == 0) return;
  a = std::clamp(a, 0, rowCount - 1);
  b = std::clamp(b, 0, rowCount - 1);
  hasSelection = selectionInReport = true;
  selectionFirst = std::min(a, b);
  selectionLast = std::max(a, b);
  if (SelectionOverlapsView()) {
    if (a == b)
      RedrawLine(a - firstRow);
    else
      RedrawAll(true);
  }
  PublishSelection();
}

// A press below the cached lines anchors on the row before it. An old selection is cleared and
// published first; a press in the number column then selects the whole row and publishes again.
void cReportCore::StartSelection(int row, int contentX) {
  selectionFirst = selectionLast = row >= firstRow + CacheSize() ? row - 1 : row;
  if (hasSelection) {
    hasSelection = false;
    RedrawAll(false);
    PublishSelection();
  }
  if (contentX < columnWidth[kNumberWidthIndex] && row < GetRowCount()) {
    selectionInReport = true;
    SelectRange(row, row);
  }
}

void cReportCore::ExtendSelectionTo(int row, int sidewaysPixels) {
  if (row != selectionLast) {
    hasSelection = selectionInReport = true;
    selectionLast = std::min(row, GetRowCount() - 1);
    RedrawAll(false);
    PublishSelection();
  } else if (sidewaysPixels > 4) {
    if (!hasSelection) {
      hasSelection = selectionInReport = true;
      PublishSelection();
    }
    RedrawLine(row - firstRow);
  }
}

void cReportCore::WheelScroll(int n, bool leftButtonHeld) {
  if (leftButtonHeld) {
    // The selection's end moves no further than there are rows to scroll: with n = 3 and first
    // visible row 1 it goes back by 1, and downwards by at most the rows below the view.
    if (n > 0)
      selectionLast -= std::min(n, FirstVisibleRow());
    else
      selectionLast += std::min(-n, GetRowCount() - firstRow - CacheSize() +
                                        std::max(0, CacheSize() - topIndex - visibleRows));
    PublishSelection();
  }
  ScrollTo(FirstVisibleRow() - n, true);
}

void cReportCore::AutoScrollStep(bool towardsTop) {
  const int rowCount = GetRowCount();
  if (rowCount == 0) return;
  const int top = FirstVisibleRow();
  // With 100 rows, 20 visible and top 80, a step towards the end is -2, which lands on 82, the
  // last position that ScrollTo allows.
  const int step = towardsTop ? std::min(3, top) : -std::min(3, rowCount - top - visibleRows + 2);
  if (step != 0) {
    caretRow -= step;
    selectionLast = towardsTop ? top - step : std::min(top + visibleRows - 1 - step, rowCount - 1);
    ScrollTo(top - step, false);
    PublishSelection();
    return;
  }
  const int old = selectionLast;
  caretRow = towardsTop ? 0 : rowCount;
  selectionLast = towardsTop ? 0 : rowCount - 1;
  if (selectionLast != old) RedrawAll(false);
}

// Selections made in the report set selectionInReport; for others it holds what GetSelectionRows
// returned.
void cReportCore::DeleteSelected() {
  if (selectionInReport)
    data.RemoveSelectedMeasures();
  else
    data.RemoveSelectedData();
}

void cReportCore::SetRowText(int row, const wxString& text) {
  if (row < 0 || row >= GetRowCount()) return;
  const int position = FirstPositionOfRow(row);
  const int32_t type = data.Entries().Item(position)->GetTypeCode();
  if (type >= 14) return;
  auto* sync = dynamic_cast<cSync*>(data.Entries().ItemForChange(position, type == kSyncDeviceLine));
  if (!sync) return;
  sync->SetText(text);
  if (type == kSyncDeviceLine) {
    // "Device Nr: #n, <model>": the third word less its "#" and ",", as the data object reads it back.
    std::vector<wxString> words;
    // Empty words are dropped so that double blanks do not shift the count; the 0 turns off
    // wxSplit's escape character, by default a backslash.
    for (const wxString& word : wxSplit(sync->GetDescription(), ' ', 0))
      if (!word.empty()) words.push_back(word);
    const wxString word = words.size() >= 3 ? words[2] : wxString();
    // With "#12," the length is 4, so Mid(1, 2) gives "12"; fewer than 3 characters leave no room
    // for a digit.
    const int32_t device = word.length() >= 3 ? ParseIntOrNone(word.Mid(1, word.length() - 2), false) : NO_VALUE;
    if (device == NO_VALUE || device < 0) {
      SendError(wxString::Format("Report::SetRowText: the device line of row %d names no device number", row + 1));
      return;
    }
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", text, int(device)));
    return;
  }
  // The cached line is not touched here; OnSyncChanged refreshes it on receiving this command.
  PostCommand(std::make_unique<cCommand>(
      ch_Sync, wxString::Format("SyncChanged %d %d", int(type), data.GetSyncNumber(sync))));
}

// The cache is left alone here: OnRowRemoved patches it when a notice of the removal arrives.
void cReportCore::RemoveRow(int row) {
  if (row < 0 || row >= GetRowCount()) return;
  data.RemoveEntry(FirstPositionOfRow(row), true);
}

void cReportCore::AddComment(int row, const wxString& text) {
  if (row < 0 || row >= GetRowCount()) return;
  // The flag covers only a notice delivered inside data.AddComment: for row 7 the notice names 7,
  // and ApplyRowNotice gets 8.
  addingComment = true;
  data.AddComment(row, text, wxString());
  addingComment = false;
}
