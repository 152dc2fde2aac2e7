/*
 * Builds and runs the windows of a page that shows pulse measures as a grid: one column per
 * device, each row a graph above a table of values, with a side column that names the record. The
 * page hands bus texts, scrolling, wheel turns and menu choices to its row logic, which reaches
 * the windows back through cPulseGrid to fill, hide or rearrange them. The admin keeps columns,
 * device numbers, value types and side rows in step. A change of height or of the value lines goes
 * through CalcRowCount, which makes or destroys row windows; new ones stay hidden until they are
 * filled. Columns hold measures by plain pointer, so a row has to be cleared before its measure
 * goes away.
 */
#include "charts/pulsespanel.h"

#include <algorithm>
#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include "charts/graphpanel.h"
#include "comm/startupoptions.h"
#include "core/channels.h"
#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "core/valuetypes.h"
#include "data/record.h"
#include "data/satmeasure.h"
#include "data/windata.h"
#include "ui/pulsegraph.h"
#include "ui/selectors.h"
#include "ui/sidebar.h"
#include "ui/valuespanel.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

// Background of a side row whose pulse row is highlighted; other side rows are light grey.
const wxColour kHighlight(150, 150, 255);

// The catalogue's group headings that the side bar leaves out, by index (62 twice, as it always was).
constexpr int kExcludedHeadings[] = {0, 26, 29, 44, 59, 62, 62, 74, 91, 103, 150, 157, 196};
constexpr int kInitialValueType = 10;  // Y (II)

wxString Whole(int v) { return FormatFixedPoint(v, 0, false); }

}  // namespace

// --- cMyScrolledWindow ---------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(cMyScrolledWindow, wxScrolledWindow)
  EVT_ENTER_WINDOW(cMyScrolledWindow::OnMouseEnter)
  EVT_LEAVE_WINDOW(cMyScrolledWindow::OnMouseLeave)
wxEND_EVENT_TABLE()

cMyScrolledWindow::cMyScrolledWindow(cPulsesPanel* owner, const wxSize& size)
    : wxScrolledWindow(owner, cPulsesPanel::idColumnsWindow, wxDefaultPosition, size, wxHSCROLL, "panel"),
      owner(owner) {}

void cMyScrolledWindow::OnMouseEnter(wxMouseEvent& event) {
  SetWheelReceiver();
  event.Skip();
}

void cMyScrolledWindow::OnMouseLeave(wxMouseEvent& event) {
  // The left edge is not tested: leaving towards the side column keeps the wheel.
  const wxSize size = GetSize();
  // With a window of 200 x 200, leaving at (-1, 50) passes the test and keeps the wheel, while
  // (50, -1), (50, 200) and (200, 50) release it.
  if (!(event.GetX() < size.GetWidth() && event.GetY() > 0 && event.GetY() < size.GetHeight()))
    ReleaseWheelReceiver();
  event.Skip();
}

// Only rotation and delta go on to the row logic. The columns pass their own wheel events here
// too, so every turn over the grid ends in the same call.
void cMyScrolledWindow::OnMouseWheel(wxMouseEvent& event) {
  owner->rows.Wheel(event.GetWheelRotation(), event.GetWheelDelta());
}

// --- Side column and side rows ---------------------------------------------------------------------------------

cSidePanel::cSidePanel(wxWindow* parent, int width)
    : wxPanel(parent, cPulsesPanel::idSideColumn, wxDefaultPosition, wxSize(width, 200), wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel") {}

wxBEGIN_EVENT_TABLE(cSideValuesPanel, wxPanel)
  EVT_LEFT_DCLICK(cSideValuesPanel::OnLeftDoubleClick)
  EVT_LEFT_DOWN(cSideValuesPanel::OnLeftDown)
wxEND_EVENT_TABLE()

cSideValuesPanel::cSideValuesPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, cPulsesPanel* owner)
    : wxPanel(parent, cPulsesPanel::idSideColumn, pos, size, wxSUNKEN_BORDER, "panel"), owner(owner) {
  SetBackgroundColour(*wxLIGHT_GREY);
  auto* grid = new wxFlexGridSizer(4, 2, 2, 2);
  grid->AddGrowableCol(1);
  // Makes one cell of the two-column grid, filled row by row: caption, then value. The value
  // labels start empty and get their text from SetSideRow, so only those four are kept as members.
  auto label = [&](const wxString& text) {
    auto* l = new cStaticText(this, cPulsesPanel::idSideColumn, text);
    // A press on a label is the row's own: mouse events do not travel up to the parent.
    l->Bind(wxEVT_LEFT_DOWN, &cSideValuesPanel::OnLeftDown, this);
    l->Bind(wxEVT_LEFT_DCLICK, &cSideValuesPanel::OnLeftDoubleClick, this);
    grid->Add(l, 0, wxEXPAND);
    return l;
  };
  label("Date:");
  dateLabel = label(wxString());
  label("Time:");
  timeLabel = label(wxString());
  label("Nr:");
  measureLabel = label(wxString());
  label("Rep. Nr:");
  reportLabel = label(wxString());
  SetSizer(grid);
  Layout();
}

void cSideValuesPanel::OnLeftDown(wxMouseEvent& event) {
  owner->ClearSelection();
  event.Skip();
}

void cSideValuesPanel::OnLeftDoubleClick(wxMouseEvent& event) {
  // Every press, the first of a double click too, has cleared the selection already.
  owner->ClearSelection();
  // reportRow is the zero-based report row that SetSideRow stored, not the number shown, which is
  // one higher. It is -1 while the row is hidden, and then nothing is selected.
  if (reportRow >= 0) owner->SelectReportRow(reportRow);
  event.Skip();
}

// --- One column ----------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(cPulseColPanel, wxPanel)
  EVT_ENTER_WINDOW(cPulseColPanel::OnMouseEnter)
  EVT_LEAVE_WINDOW(cPulseColPanel::OnMouseLeave)
wxEND_EVENT_TABLE()

cPulseColPanel::cPulseColPanel(wxWindow* parent, cPulseColPanelAdmin* admin, cMouseWheelEventReceiver* wheelTarget)
    : wxPanel(parent, 0, wxDefaultPosition, wxSize(kPulseColumnWidth, 300), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      wheelTarget(wheelTarget),
      admin(admin) {
  header = new cViewField(this, wxString(), wxPoint(0, 0), wxSize(kPulseColumnWidth, kPulseHeaderHeight));
  header->SetBackgroundColour(*wxLIGHT_GREY);
}

void cPulseColPanel::OnMouseEnter(wxMouseEvent& event) {
  SetWheelReceiver();
  event.Skip();
}

void cPulseColPanel::OnMouseLeave(wxMouseEvent& event) {
  ReleaseWheelReceiver();
  event.Skip();
}

void cPulseColPanel::OnMouseWheel(wxMouseEvent& event) {
  // The admin passes the columns window as target, so turning the wheel over a column scrolls the
  // rows just as it does over the free area beside the columns.
  if (wheelTarget) wheelTarget->OnMouseWheel(event);
}

// Grows or shrinks the column to n rows. graphs, measures and values are parallel vectors, so each
// step adds to or removes from all three. Rows that stay are not moved here; after a change of
// pitch LayoutRows has to do that.
void cPulseColPanel::SetRowCount(int n) {
  const int pitch = admin->Pitch();
  // The first new row goes right below the existing ones. With a header of 30, a pitch of 130 and
  // two rows present, y starts at 30 + 2 * 130 = 290.
  int y = header->GetSize().GetHeight() + pitch * int(graphs.size());
  while (int(graphs.size()) < n) {
    auto* graph = new cSatGraphPanel(this, false, -1, StartupOptions::satChartPointLimit, wxPoint(0, y),
                                     wxSize(kPulseColumnWidth, kPulseGraphHeight), wheelTarget);
    graph->Hide();
    graphs.push_back(graph);
    measures.push_back(nullptr);
    // The table gets one line for each current value type. The admin therefore changes valueTypes
    // before any call that may add rows.
    auto* table = new cValuesPanel(this, wxID_ANY, wxPoint(0, y + kPulseGraphHeight), kPulseColumnWidth,
                                   int(admin->valueTypes.size()), admin->lineHeight);
    table->Hide();
    values.push_back(table);
    y += pitch;
  }
  // The vectors hold plain pointers, so popping alone would leave the child windows standing on
  // the page; Destroy removes them first.
  while (int(graphs.size()) > n) {
    graphs.back()->Destroy();
    values.back()->Destroy();
    graphs.pop_back();
    values.pop_back();
    measures.pop_back();
  }
}

// Fills one row and makes it visible. The row must exist, as the index is not checked. The address
// of the measure is kept so that a value line inserted later can read its value, so the measure
// has to live until the row is cleared or given another one.
void cPulseColPanel::SetPulse(int row, const cSatMeasure& measure, bool highlight, bool refresh) {
  const size_t k = size_t(row);
  graphs[k]->SetMeasure(measure);
  // Graph and table are always shown and hidden together, so the state of the graph stands for
  // both.
  if (!graphs[k]->IsShown()) {
    graphs[k]->Show();
    values[k]->Show();
  }
  measures[k] = &measure;
  values[k]->SetHighlight(highlight);
  const cValueTypes& types = GetValueTypes();
  // Line i of the table belongs to valueTypes[i]; the order of the lines is the order of that
  // vector.
  for (size_t i = 0; i < admin->valueTypes.size(); ++i) {
    const int t = admin->valueTypes[i];
    values[k]->SetLine(int(i), types.GetLabel(t),
                       types.FormatTypedValue(measure.GetValue(t), t, false, measure.IsValueCalculated(t)));
  }
  if (refresh) Refresh();
}

void cPulseColPanel::ClearRow(int row, bool refresh) {
  const size_t k = size_t(row);
  // With the pointer gone, a value line inserted later becomes an empty line in this row instead
  // of being read from a measure that may no longer exist.
  measures[k] = nullptr;
  graphs[k]->Hide();
  values[k]->Hide();
  if (refresh) Refresh();
}

// Puts every row at its place after the pitch has changed. With a header of 30, a line height of
// 15 and two value lines the pitch is 130, so row 2 has its graph at y = 290 and its table at y =
// 390.
void cPulseColPanel::LayoutRows() {
  const int pitch = admin->Pitch();
  for (size_t k = 0; k < graphs.size(); ++k) {
    const int y = admin->headerHeight + int(k) * pitch;
    graphs[k]->Move(0, y);
    values[k]->Move(0, y + kPulseGraphHeight);
  }
}

// --- The admin -------------------------------------------------------------------------------------------------

cPulseColPanelAdmin::cPulseColPanelAdmin(cPulsesPanel* owner) : owner(owner) {
  // A throwaway text measures the font. The admin is built in the page's initializer list, when
  // the page is already a window that can take children but its later members, the row logic among
  // them, do not exist yet; nothing beyond the window may be used here.
  auto* probe = new cSmallStaticText(owner, 0, "Rep. Nr:XXXX2024-12-19");
  // Taken before the font is enlarged: value lines use the normal size, only the side column's
  // width allows for the larger bold one.
  lineHeight = probe->GetSize().GetHeight() + 2;
  wxFont font = probe->GetFont();
  font.SetWeight(wxFONTWEIGHT_BOLD);
  // The point size is cut to a whole number: 8 becomes 10, and 9 becomes 11 (from 11.25).
  font.SetPointSize(int(font.GetPointSize() * 1.25));
  probe->SetFont(font);
  sideWidth = std::max(probe->GetBestSize().GetWidth() + 2, kPulseColumnWidth);
  probe->Destroy();
}

// Adds a column of empty, hidden rows; filling them is left to the caller. The columns window and
// its sizer must have been set before.
void cPulseColPanelAdmin::InsertColumn(int device, int position) {
  auto* column = new cPulseColPanel(columnsWindow, this, columnsWindow);
  column->header->SetText("#" + Whole(device));
  // The page's texts are drawn where no other program sees them: a script reads them on the trace.
  WriteTraceLine(("SAT-Chart: column #" + Whole(device)).utf8_string());
  column->SetRowCount(rowCount);
  // deviceNumbers, columns and the sizer share one order, so all three take the column at the same
  // index. With three columns, position 1 puts it before the second, while -1 or 3 appends it.
  if (position >= 0 && position < int(columns.size())) {
    deviceNumbers.insert(deviceNumbers.begin() + position, device);
    columns.insert(columns.begin() + position, column);
    columnsSizer->Insert(size_t(position), column, 0, wxEXPAND);
  } else {
    deviceNumbers.push_back(device);
    columns.push_back(column);
    columnsSizer->Add(column, 0, wxEXPAND);
  }
  columnsWindow->Layout();
  column->Refresh();
}

void cPulseColPanelAdmin::RemoveColumn(int index) {
  if (index < 0 || index >= int(columns.size())) {
    owner->SendError("cPulseColPanelAdmin::RemoveColumn Index out of range");
    return;
  }
  cPulseColPanel* column = columns[size_t(index)];
  // Detach only takes the column out of the sizer; Destroy below deletes the window. No layout is
  // done here, so the columns to the right close the gap at the next layout of the columns window.
  columnsSizer->Detach(column);
  deviceNumbers.erase(deviceNumbers.begin() + index);
  columns.erase(columns.begin() + index);
  column->Destroy();
}

void cPulseColPanelAdmin::SetAvailableHeight(const wxSize& size) {
  availableHeight = size.GetHeight();
  // Only added rows need an update, because they start out empty. When the count drops or stays,
  // the remaining rows keep what they show.
  if (CalcRowCount() > 0) owner->RequestUpdate();
}

// Fits the number of rows to the available height and the current value lines, and returns the
// difference: 3 rows becoming 5 gives 2, 5 becoming 3 gives -2. Callers change availableHeight or
// valueTypes first. Without a side panel an error is sent, nothing changes and the result is 0.
int cPulseColPanelAdmin::CalcRowCount() {
  if (!sidePanel) {
    owner->SendError("cPulseColPanelAdmin::CalcRowCount - m_SidePanel nicht gesetzt");
    return 0;
  }
  const int pitch = Pitch();
  const int rows = PulseRowCount(availableHeight, lineHeight, int(valueTypes.size()));
  const int change = rows - rowCount;
  sidePanel->Freeze();
  // New side rows are placed with the current pitch and stay hidden until SetSideRow fills them.
  for (int k = int(sideRows.size()); k < rows; ++k) {
    auto* side = new cSideValuesPanel(sidePanel, wxPoint(0, headerHeight + k * pitch), wxSize(sideWidth, pitch), owner);
    side->Hide();
    sideRows.push_back(side);
  }
  while (int(sideRows.size()) > rows) {
    sideRows.back()->Destroy();
    sideRows.pop_back();
  }
  // Set when a value line came or went. The pitch has then changed even if the row count has not,
  // so the side rows that were kept need a new position and height.
  if (relayoutPending) {
    relayoutPending = false;
    for (size_t k = 0; k < sideRows.size(); ++k)
      sideRows[k]->SetSize(0, headerHeight + int(k) * pitch, sideWidth, pitch);
  }
  sidePanel->Thaw();
  rowCount = rows;
  if (change != 0)
    for (cPulseColPanel* column : columns) column->SetRowCount(rows);
  return change;
}

// Adds the type to the list, then a line to every existing table, and only then recounts and moves
// the rows. A position outside the list appends the type.
void cPulseColPanelAdmin::InsertValueLine(int valueType, int position) {
  relayoutPending = true;
  if (position >= 0 && position < int(valueTypes.size()))
    valueTypes.insert(valueTypes.begin() + position, valueType);
  else
    valueTypes.push_back(valueType);
  // Without columns there are no tables to extend, but the side rows still have to follow the new
  // pitch.
  if (columns.empty()) {
    CalcRowCount();
    return;
  }
  for (cPulseColPanel* column : columns) column->Freeze();
  for (cPulseColPanel* column : columns)
    for (size_t k = 0; k < column->graphs.size(); ++k) {
      // A filled row shows the new value at once from its stored measure; an empty row gets a
      // blank line so that its table keeps as many lines as the others.
      if (column->measures[k])
        column->values[k]->InsertValueLine(position, valueType, column->measures[k]->GetValue(valueType));
      else
        column->values[k]->InsertLine(position);
    }
  // Must follow the loop above: a row made here already gets a table with the new line, and the
  // loop would insert it a second time. It must also come before LayoutRows, so that surplus rows
  // are gone before the rest are moved.
  CalcRowCount();
  for (cPulseColPanel* column : columns) {
    column->LayoutRows();
    column->Thaw();
  }
}

// Takes one value line out of every table, then uses the height gained for more rows. The position
// must be a valid index, as it is not checked.
void cPulseColPanelAdmin::RemoveValueLine(int position) {
  relayoutPending = true;
  valueTypes.erase(valueTypes.begin() + position);
  if (columns.empty()) {
    CalcRowCount();
    return;
  }
  for (cPulseColPanel* column : columns) column->Freeze();
  // Done before CalcRowCount, because tables made there are already built without the removed line
  // and would lose another one.
  for (cPulseColPanel* column : columns)
    for (size_t k = column->values.size(); k-- > 0;) column->values[k]->RemoveLine(position);
  const int added = CalcRowCount();
  // rowCount is already the new count, so the added rows are the last ones: with 5 rows of which 2
  // are new, rows 3 and 4 are filled. When nothing was added or rows were lost, the loop does not
  // run. Drawing is left to the Refresh below.
  for (int j = 0; j < added; ++j) owner->ShowRowExtending(rowCount - added + j, false);
  for (cPulseColPanel* column : columns) {
    column->LayoutRows();
    column->Thaw();
    column->Refresh();
  }
}

void cPulseColPanelAdmin::SetSideRow(int row, const cRecord& entry, int reportRow, bool highlight) {
  // A row that has no side row is ignored, so the caller need not check the range.
  if (row < 0 || row >= int(sideRows.size())) return;
  cSideValuesPanel* side = sideRows[size_t(row)];
  side->SetBackgroundColour(highlight ? kHighlight : *wxLIGHT_GREY);
  wxString date, time;
  entry.FormatDateTime(date, time, false, false);
  side->dateLabel->SetLabel(date);
  side->timeLabel->SetLabel(time);
  // The entry is any kind of record; one that is not a measure shows 0 as its number.
  const auto* measure = dynamic_cast<const cMeasure*>(&entry);
  const wxString measureNumber = Whole(measure ? measure->GetMeasureNumber() : 0);
  side->measureLabel->SetLabel(measureNumber);
  // Shown counting from 1, stored counting from 0: report row 41 reads 42, and a double click
  // selects 41 again.
  side->reportLabel->SetLabel(Whole(reportRow + 1));
  side->reportRow = reportRow;
  WriteTraceLine(("SAT-Chart: side row " + Whole(row) + " | " + date + " | " + time + " | " + measureNumber + " | " +
                  Whole(reportRow + 1))
                     .utf8_string());
  if (!side->IsShown()) side->Show();
  side->Refresh();
}

// Empties a row in all columns and beside them. The stored measures are dropped along with the
// windows, so nothing reads them while the row is hidden.
void cPulseColPanelAdmin::HideRow(int row, bool refresh) {
  for (cPulseColPanel* column : columns) {
    if (row >= int(column->graphs.size())) continue;
    column->graphs[size_t(row)]->Hide();
    column->measures[size_t(row)] = nullptr;
    column->values[size_t(row)]->Hide();
    if (refresh) column->Refresh();
  }
  if (row >= 0 && row < int(sideRows.size())) {
    sideRows[size_t(row)]->Hide();
    // Marks the side row as empty, so that a double click could not select the report row it
    // showed before.
    sideRows[size_t(row)]->reportRow = -1;
  }
}

// Empties every row but keeps the windows, so the next fill only has to show them again.
void cPulseColPanelAdmin::HideAll() {
  for (int k = 0; k < rowCount; ++k) {
    for (cPulseColPanel* column : columns)
      if (k < int(column->graphs.size())) column->ClearRow(k, true);
    if (k < int(sideRows.size())) {
      sideRows[size_t(k)]->Hide();
      sideRows[size_t(k)]->reportRow = -1;
    }
  }
}

// --- The page --------------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(cPulsesPanel, wxPanel)
  EVT_SIZE(cPulsesPanel::OnSize)
  EVT_COMMAND_SCROLL(cPulsesPanel::idRowScrollBar, cPulsesPanel::OnScroll)
  EVT_BUTTON(cPulsesPanel::idClearAll, cPulsesPanel::OnClearAllDataButton)
  EVT_BUTTON(cPulsesPanel::idLoad, cPulsesPanel::OnLoadButton)
  EVT_BUTTON(cPulsesPanel::idSave, cPulsesPanel::OnSaveButton)
  EVT_BUTTON(cPulsesPanel::idPrintPulses, cPulsesPanel::OnPrintPulsesButton)
  EVT_MENU(cPulsesPanel::idFollowSelection, cPulsesPanel::OnFollowSelection)
  EVT_MENU(cPulsesPanel::idJumpToSelection, cPulsesPanel::OnJumpToSelection)
  EVT_CHECKBOX(cPulsesPanel::idViewSidebar, cPulsesPanel::OnViewSidebar)
  EVT_BUTTON(cPulsesPanel::idOptions, cPulsesPanel::OnOptionsButton)
wxEND_EVENT_TABLE()

cPulsesPanel::cPulsesPanel(wxWindow* parent, cWinData& data)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      cUpdateable(false),
      admin(this),
      rows(data, *this),
      data(data) {
  auto* page = new wxBoxSizer(wxVERTICAL);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto icon = [&](int id, int which, const wxString& tip) {
    auto* b = new wxBitmapButton(this, id, GraphButtonIcon(which));
    b->SetToolTip(tip);
    buttons->Add(b, 0);
  };
  icon(idClearAll, 0, "Clear All Data");
  icon(idLoad, 1, "Load");
  icon(idSave, 2, "Save");
  buttons->Add(5, 5, 1);
  optionsButton = new cButton(this, idOptions, "Options");
  buttons->Add(optionsButton, 0);
  viewSidebarBox = new cCheckbox(this, idViewSidebar, "View Sidebar");
  buttons->Add(viewSidebarBox, 0, wxALIGN_CENTER_VERTICAL);

  auto* work = new wxBoxSizer(wxHORIZONTAL);
  sidePanel = new cSidePanel(this, admin.sideWidth);
  auto* corner = new cViewField(sidePanel, wxString(), wxPoint(0, 0), wxSize(admin.sideWidth, kPulseHeaderHeight));
  corner->SetBackgroundColour(*wxLIGHT_GREY);
  sidePanel->Hide();
  // Has to be set before SetAvailableHeight below, since CalcRowCount gives up without a side
  // panel.
  admin.sidePanel = sidePanel;
  work->Add(sidePanel, 0, wxEXPAND);
  columnsWindow = new cMyScrolledWindow(this, wxSize(200, 200));
  columnsSizer = new wxBoxSizer(wxHORIZONTAL);
  admin.columnsSizer = columnsSizer;
  columnsWindow->SetSizerAndFit(columnsSizer);
  columnsWindow->SetSize(wxSize(200, 200));
  admin.columnsWindow = columnsWindow;
  // Gives the admin a first row count from a provisional height; OnSize replaces it with the real
  // one.
  admin.SetAvailableHeight(wxSize(200, 200));
  // Only the horizontal direction scrolls in the window itself, pixel by pixel. Vertically the row
  // scroll bar changes which rows are loaded, and the windows stay where they are.
  columnsWindow->SetScrollRate(1, 0);
  work->Add(columnsWindow, 1, wxEXPAND);
  auto* barColumn = new wxBoxSizer(wxVERTICAL);
  // The spacer of one header height makes the bar begin level with the first row instead of beside
  // the column headers.
  barColumn->Add(5, kPulseHeaderHeight, 0);
  rowScrollBar = new cScrollBar(this, idRowScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  barColumn->Add(rowScrollBar, 1);
  barColumn->Add(5, rowScrollBar->GetSize().GetWidth(), 0);
  work->Add(barColumn, 0, wxEXPAND);
  sideBarContainer = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  work->Add(sideBarContainer, 0, wxEXPAND);
  sideBarContainer->Hide();

  auto* containerSizer = new wxBoxSizer(wxVERTICAL);
  auto* notebook = new wxNotebook(sideBarContainer, idSideBarNotebook, wxDefaultPosition, wxDefaultSize, wxNB_MULTILINE,
                                  "notebook");
  containerSizer->Add(notebook, 1, wxEXPAND);
  const cValueTypes& types = GetValueTypes();
  const std::vector<int> headings =
      types.ListGroups(std::vector<int>(std::begin(kExcludedHeadings), std::end(kExcludedHeadings)));
  // Parallel to headings: members[i] lists the value types under headings[i].
  std::vector<std::vector<int>> members;
  for (int heading : headings) members.push_back(types.ListGroupMembers(heading));
  // The column starts hidden: its boxes are made when it is first shown.
  sideBar = new cSideBarPanel(notebook, headings, members, this, {kInitialValueType}, true);
  notebook->AddPage(sideBar, "Values", false);
  channelList = new cChannelListBox(notebook, this);
  notebook->AddPage(channelList, "Chan.", false);
  sideBarContainer->SetSizerAndFit(containerSizer);
  // Lets the side bar have the page refitted: the container's minimum size is taken anew from its
  // contents, then the page shares out its width again. The captured page and sizer outlive the
  // side bar's use of them, as the side bar is a child further down the same window tree.
  sideBar->refitOwner = [this, containerSizer] {
    containerSizer->SetSizeHints(sideBarContainer);
    Layout();
  };

  page->Add(buttons, 0, wxEXPAND);
  page->Add(work, 1, wxEXPAND);
  SetSizerAndFit(page);

  // Comes last, because a command that arrives reaches the channel list, the side bar and the
  // scroll bar, which must all exist by then.
  Subscribe({ch_SlowMeasure, ch_Selection, ch_ChannelList, ch_Sync, ch_Comment}, cc_None, true);
}

// Ends the subscription while the members are still alive, before the row logic and the admin are
// destroyed.
cPulsesPanel::~cPulsesPanel() { Unsubscribe(); }

void cPulsesPanel::Update() { rows.Update(); }

void cPulsesPanel::OnPlainCommand(cCommand* command) {
  // Only ever sets the flag: a text the row logic does not take keeps the state it came with.
  if (rows.OnPlainText(command->text)) command->handled = true;
}

void cPulsesPanel::OnDeviceCommand(cDeviceCommand* command) {
  if (command->action != "RemoveChannel") return;
  rows.OnRemoveChannel(command->GetDeviceAddress());
  command->handled = true;
}

void cPulsesPanel::MarkDirty() {
  // The throttle redraws a hidden page once it is shown again.
  cUpdateable::RequestUpdate(false);
}

void cPulsesPanel::PostSelectionCleared() {
  PostCommand(std::make_unique<cCommand>(ch_Selection, "Selection=0"), false, false);
}

bool cPulsesPanel::IsChannelSelected(int device) const { return channelList->IsChannelSelected(device); }

std::vector<int> cPulsesPanel::WantedValueTypes() const {
  std::vector<int> wanted = sideBar->GetShownValueTypes();
  // cPulseGrid promises ascending order, so the list is sorted here whatever order the side bar
  // gives it in.
  std::sort(wanted.begin(), wanted.end());
  return wanted;
}

void cPulsesPanel::SetRowScrollBar(const cScrollSetting& bar) {
  rowScrollBar->SetScrollbar(bar.position, bar.thumb, bar.range, bar.page, true);
}

void cPulsesPanel::LayoutColumns() { columnsWindow->Layout(); }

void cPulsesPanel::ShowSideColumn(bool show) {
  sidePanel->Show(show);
  // Showing or hiding a window does not move its neighbours; the layout gives the width to the
  // side column or back to the columns.
  Layout();
}

void cPulsesPanel::RefreshColumns() {
  for (cPulseColPanel* column : admin.columns) column->Refresh();
}

std::unique_ptr<wxMenu> cPulsesPanel::BuildOptionsMenu() const {
  auto menu = std::make_unique<wxMenu>();
  menu->AppendCheckItem(idFollowSelection, "Follow Selection",
                        "The report will always jump to the beginning of a selection made in an other window");
  menu->Check(idFollowSelection, rows.FollowSelection());
  // The jump is offered only while there is a selection to go to. The menu is built from the row
  // logic's state at that moment, so neither entry has to be kept up to date.
  if (rows.HasSelection()) {
    menu->AppendSeparator();
    menu->Append(idJumpToSelection, "Jump to Selection");
  }
  return menu;
}

void cPulsesPanel::PopupOptions(wxMenu& menu, const wxPoint& point) { PopupMenu(&menu, point); }

void cPulsesPanel::OnSize(wxSizeEvent& event) {
  // The layout comes first, because the height read on the next line is that of the columns window
  // after it has been resized.
  Layout();
  admin.SetAvailableHeight(columnsWindow->GetSize());
  columnsWindow->Layout();
  Refresh();
  event.Skip();
}

// The position of the bar is taken as the pulse row to show at the top.
void cPulsesPanel::OnScroll(wxScrollEvent& event) { rows.ScrollTo(event.GetPosition()); }

void cPulsesPanel::OnClearAllDataButton(wxCommandEvent&) { data.ClearWithQuestion(this, false); }

void cPulsesPanel::OnLoadButton(wxCommandEvent&) {
  // Updates are switched off while the dialog runs and the data set may be changing. Afterwards
  // the view is reset before the rows are drawn, so that no old position is applied to new data,
  // and updates are switched on again last.
  SetUpdateActive(false);
  data.LoadWithDialog(this);
  rows.ResetView();
  Update();
  SetUpdateActive(true);
}

void cPulsesPanel::OnSaveButton(wxCommandEvent&) { data.SaveAs(this); }

// The pulses have no printout: a "Print Pulses" command (the page shows no such button) is taken and does nothing.
void cPulsesPanel::OnPrintPulsesButton(wxCommandEvent&) {}

void cPulsesPanel::OnOptionsButton(wxCommandEvent&) {
  std::unique_ptr<wxMenu> menu = BuildOptionsMenu();
  const wxPoint at = optionsButton->GetPosition();
  // Opens at the lower left corner of the button. The button is a child of the page, so its
  // position is already in the coordinates PopupMenu expects. The menu is deleted when this method
  // ends, which works because PopupMenu returns only after the menu has closed.
  PopupOptions(*menu, wxPoint(at.x, at.y + optionsButton->GetSize().GetHeight()));
}

void cPulsesPanel::OnViewSidebar(wxCommandEvent& event) {
  sideBarContainer->Show(event.IsChecked());
  // The container takes its width from the columns, so the page has to be laid out again each time
  // it is shown or hidden.
  Layout();
  Refresh();
}

// The event carries the item's state after the click, which is the new setting.
void cPulsesPanel::OnFollowSelection(wxCommandEvent& event) { rows.SetFollowSelection(event.IsChecked()); }

void cPulsesPanel::OnJumpToSelection(wxCommandEvent&) { rows.JumpToSelection(); }
