/*
 * Runs a chart page of one of four kinds, inside the main window or as a floating copy, with a
 * table row per kind for the differences. Bus commands and user actions lead to Update, which
 * gathers shown types, channels, record and axis mode into a request, lets the builder fill the
 * series of the view, and redraws. Records are start syncs in the shared data, not objects of the
 * page, and text commands keep the pages in step. Exports take a range of entries from a record or
 * selection, ask for columns and a file, and call the writers of chartexport.
 */
#include "charts/chartgraph.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "charts/chartscales.h"
#include "core/commands.h"
#include "core/devicecollection.h"
#include "core/guitexts.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/timestamps.h"
#include "core/valuetypes.h"
#include "core/variablestore.h"
#include "core/varcommand.h"
#include "data/sync.h"
#include "data/windata.h"
#include "ui/checkboxes.h"
#include "ui/dataprompts_gui.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/sidebar.h"
#include "ui/widgets/buttons.h"

namespace {

// One row per kind: what the page is called and how its graph base and side bar are set up.
struct cChartKindRow {
  const char* frameTitle;
  const char* statusName;              // the start/stop switch of the canvas follows it
  std::vector<wxString> blockingNames; // and these
  std::vector<int> excludedHeadings;   // side-bar groups the page leaves out
  // Goes before the number in the record list, as in "LC 3".
  const char* recordPrefix;
  const char* recordWord;
  const char* autoscaleFamily;
};

// The rows stand in the order of the kind numbers, and a kind out of range takes the nearest row.
// As a static of the function, the table is made by the first call that needs it.
const cChartKindRow& KindRow(int kind) {
  // clang-format off
  static const cChartKindRow rows[] = {
      {"Chart",           "ROP", {},                        {22, 26, 196, 150, 157},      "",    "record",          "Chart"},
      {"Light Curve",     "LC",  {"IC", "ICR", "AY", "REC"}, {22, 196, 209, 150, 157},     "LC ", "light curve",     "LightCurve"},
      {"Induction Curve", "IC",  {"LC", "LCR", "AY", "REC"}, {22, 26, 196, 209, 150, 157}, "IC ", "induction curve", "InductionCurve"},
      {"Chart",           "",    {},                        {},                           "",    "record",          "Chart"},
  };
  // clang-format on
  return rows[std::clamp(kind, 0, 3)];
}

// The start and stop labels of the canvas's switch, by kind; the teaching chart has none.
wxString SwitchLabel(int kind, int firstText) {
  // Each set has three texts in a row: firstText 73 with kind 1 gives text 74.
  if (kind < 0 || kind > 2) return wxString();
  const wxString* text = GetGuiText(firstText + kind);
  return text ? *text : wxString();
}

wxString ChartGuiText(int id) {
  const wxString* text = GetGuiText(id);
  return text ? *text : wxString();
}

// The words of the plain commands a chart page acts on, made once: each page tests every command of the bus.
const wxString kSyncChanged = "SyncChanged ";
// Words that end in a space, '=' or ':' carry arguments and are matched as a prefix; the others
// must match whole.
const wxString kNewSync = "NewSync ";
const wxString kRemovedSelectedData = "RemovedSelectedData";
const wxString kNewSlowData = "NewSlowData ";
const wxString kNewFastData = "NewFastData";
const wxString kUpdate = "Update";
const wxString kDataCleared = "DataCleared";
const wxString kSelection = "Selection=";
const wxString kChartExportAs = "ChartExportAs:";
const wxString kChartStart = "ChartStart";
const wxString kChartRecordExport = "ChartRecordExport";

constexpr int kChartScaleGroups = 23;
constexpr int kSatHeading = 5;
constexpr int kRegressionHeading = 26;
constexpr int kOnlineHeading = 0;
constexpr int kParType = 8;
constexpr int kEtrFactorType = 13;
constexpr int kInitialRangeIndex = 3;
constexpr int kInitialScaleIndex = 7;
constexpr int kUpdateDivider = 30;
constexpr int64_t kFoFmLeadMs = 5000;
constexpr int kFluorometerCategory = 0;
const std::vector<int> kDefaultShownTypes = {1, 6, 7, 8, 9, 10, 11, 30, 31, 45, 46};
const wxColour kRunningColour(255, 130, 130);
const wxColour kStoppedColour(130, 255, 130);
// Also the state of the start/stop button: the handlers compare its label with this text to tell a
// stopped chart from a running one.
const wxString kStartChart = "Start Chart";
const wxString kStopChart = "Stop Chart";
const wxString kNoSelection = "No data selected.\nPlease select data first";
const wxString kExportWildcard = "CSV File (*.csv)|*.csv|Text File (*.txt)|*.txt";

// Shared by the chart pages of the process. The first page to see a run begin sets it, and the
// others then find no change, so one run starts one record.
bool lastFoFmRunning = false;

// A table ended by its zero pair, as the graph base takes it.
std::vector<cRangeStep> Terminated(const cRangeTable& table) {
  std::vector<cRangeStep> pairs(table);
  pairs.push_back({0, 0});
  return pairs;
}

class cGuiChartDialogs : public cChartDialogs {
 public:
  bool AskTimeColumns(wxWindow* parent, cExportTimeColumns& columns) override;
  bool AskRegressionRange(wxWindow* parent, int count, wxString& from, wxString& to,
                          cExportTimeColumns& columns) override;
};

// The three time boxes of both export dialogs, in a static box.
struct cTimeBoxes {
  // Owned by the window tree of the dialog, so Read must be called while the dialog still exists.
  wxCheckBox* datetime;
  wxCheckBox* absolute;
  wxCheckBox* relative;

  cTimeBoxes(wxWindow* parent, wxSizer& into, const wxString& boxLabel) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, boxLabel);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Please choose the format the time\nshould be exportet:"),
             0, wxALL, 5);
    datetime = new wxCheckBox(box->GetStaticBox(), wxID_ANY, "Datetime format: 'YYYY-MM-DD HH:MM:SS.000'");
    // This preset does not depend on the columns the caller passes in.
    datetime->SetValue(true);
    absolute = new wxCheckBox(box->GetStaticBox(), wxID_ANY, "Timestamp (abs/ms)");
    relative = new wxCheckBox(box->GetStaticBox(), wxID_ANY, "Relative time in milliseconds");
    for (wxCheckBox* b : {datetime, absolute, relative}) box->Add(b, 0, wxALL, 10);
    into.Add(box, 1, wxEXPAND | wxALL, 5);
  }
  // In the order of the fields of cExportTimeColumns, which this list fills by position.
  cExportTimeColumns Read() const { return {datetime->GetValue(), absolute->GetValue(), relative->GetValue()}; }
};

void AddOkCancel(wxDialog& dialog, wxSizer& into) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer(1);
  // The standard ids let the dialog close itself and hand the id to ShowModal.
  row->Add(new wxButton(&dialog, wxID_OK), 0, wxALL, 5);
  row->Add(new wxButton(&dialog, wxID_CANCEL), 0, wxALL, 5);
  into.Add(row, 0, wxEXPAND);
}

bool cGuiChartDialogs::AskTimeColumns(wxWindow* parent, cExportTimeColumns& columns) {
  wxDialog dialog(parent, wxID_ANY, "Export Format");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  cTimeBoxes boxes(&dialog, *sizer, wxString());
  AddOkCancel(dialog, *sizer);
  dialog.SetSizerAndFit(sizer);
  // On cancel the caller's columns stay as they were. On OK they may all be off, which the caller
  // has to test.
  if (dialog.ShowModal() != wxID_OK) return false;
  columns = boxes.Read();
  return true;
}

// The range comes back as text, unparsed and in either order; the caller turns it into numbers,
// clamps and swaps. The texts passed in are not shown: both fields start at 1.
bool cGuiChartDialogs::AskRegressionRange(wxWindow* parent, int count, wxString& from, wxString& to,
                                          cExportTimeColumns& columns) {
  wxDialog dialog(parent, wxID_ANY, "Export Regression Data");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* curves = new wxStaticBoxSizer(wxVERTICAL, &dialog, "Lightcurves");
  wxWindow* box = curves->GetStaticBox();
  curves->Add(new wxStaticText(box, wxID_ANY, "Export regression data from lightcurve number"), 0, wxALL, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* first = new cSpinField(box, 1, count, "1");
  auto* last = new cSpinField(box, 1, count, "1");
  row->Add(first, 0, wxALL, 1);
  row->Add(new wxStaticText(box, wxID_ANY, " to "), 0, wxALL, 1);
  row->Add(last, 0, wxALL, 1);
  curves->Add(row, 0, wxALL, 2);
  sizer->Add(curves, 0, wxEXPAND | wxALL, 5);
  cTimeBoxes boxes(&dialog, *sizer, "Time Format");
  AddOkCancel(dialog, *sizer);
  dialog.SetSizerAndFit(sizer);
  if (dialog.ShowModal() != wxID_OK) return false;
  from = first->GetText();
  to = last->GetText();
  columns = boxes.Read();
  return true;
}

}  // namespace

cChartDialogs& GuiChartDialogs() {
  static cGuiChartDialogs dialogs;
  return dialogs;
}

// clang-format off
wxBEGIN_EVENT_TABLE(cChartGraph, cGraphPanel)
  EVT_CHECKBOX(cChartGraph::idRecOnline, cChartGraph::OnRecOnlineCheckbox)
  EVT_LISTBOX(cChartGraph::idChannelList, cChartGraph::OnChannelListSelect)
  EVT_BUTTON(cChartGraph::idFloat, cChartGraph::OnFloatButton)
  EVT_LISTBOX(cChartGraph::idRecordList, cChartGraph::OnRecordListSelect)
  EVT_BUTTON(cChartGraph::idNewRecord, cChartGraph::OnNewRecordButton)
  EVT_BUTTON(cChartGraph::idOptions, cChartGraph::OnOptionsButton)
  EVT_MENU(cChartGraph::idZoomToSelection, cChartGraph::OnZoomToSelectionMenu)
  EVT_MENU(cChartGraph::idExportRecord, cChartGraph::OnExportRecordMenu)
  EVT_MENU(cChartGraph::idExportSelection, cChartGraph::OnExportSelectionMenu)
  EVT_BUTTON(cChartGraph::idStartStop, cChartGraph::OnStartStopChartButton)
  EVT_BUTTON(cChartGraph::idDeleteRecord, cChartGraph::OnDeleteRecordButton)
  EVT_MENU(cChartGraph::idSelectCurrent, cChartGraph::OnSelectCurrentRecord)
  EVT_MENU(cChartGraph::idExportRegression, cChartGraph::OnExportRegressionMenu)
  EVT_MENU(cChartGraph::idSplitSelection, cChartGraph::OnSplitSelection)
wxEND_EVENT_TABLE()
// clang-format on

cChartGraph::cChartGraph(wxWindow* parent, int kind, cWinData& data, cDataPrompts* prompts, cChartDialogs* dialogs,
                         wxConfigBase* config)
    : cGraphPanel(parent, kChartScaleGroups, kind == ck_Teaching, SwitchLabel(kind, 73), SwitchLabel(kind, 76),
                  KindRow(kind).statusName, KindRow(kind).blockingNames),
      kind(std::clamp(kind, 0, 3)),
      startSyncKind(StartSyncKindOf(kind)),
      floating(dynamic_cast<wxFrame*>(parent) != nullptr),
      data(data),
      prompts(prompts),
      dialogs(dialogs ? dialogs : &GuiChartDialogs()),
      config(config) {
  view.selectionStart = view.selectionEnd = 0;
  // A curve has a few points, each a step of its own: the curve pages draw every symbol, unthinned.
  view.drawAllSymbols = this->kind == ck_LightCurve || this->kind == ck_InductionCurve;
  // The order counts: UpdateRecordList below fills the record list made here, and its drawing
  // needs the scales and the time table installed next.
  BuildSideColumn();
  InstallScales();
  InstallTimeTable();
  wxArrayString modes;
  if (this->kind == ck_LightCurve) {
    // The position of a name is the choiceIndex that OnChoiceChanged tests: 0 for time, 1 for PAR.
    modes.Add("Time");
    modes.Add("PAR");
    AddChoiceButtons(wxString(), modes, 1);
  } else if (this->kind == ck_Teaching) {
    modes.Add("rel");
    AddChoiceButtons("Time", modes, 0);
  } else {
    modes.Add("rel");
    modes.Add("abs");
    AddChoiceButtons("Time: ", modes, 0);
  }
  BuildButtonRow();
  if (scaleSelector->GetCount() > 0) scaleSelector->SetSelection(0);
  view.xRangeIndex = kInitialRangeIndex;
  if (view.Scale(0).hasTable) view.Scale(0).rangeIndex = kInitialScaleIndex;
  // Selects the newest record if the data already hold some; with none, the counts agree at 0 and
  // it returns at once.
  UpdateRecordList();
  SetUpdateDivider(kUpdateDivider);
  // Subscribed last, since a command may reach handlers that use the lists and scales built above.
  if (this->kind == ck_Teaching)
    Subscribe({ch_Status, ch_FastMeasure, ch_Sync, ch_SlowMeasure, ch_Selection, ch_CCProcess, ch_Sidebar}, cc_None,
              true);
  else
    Subscribe({ch_FastMeasure, ch_Sync, ch_SlowMeasure, ch_Selection, ch_CCProcess, ch_Sidebar}, cc_None, true);
  Layout();
}

// Done while the page is still whole, so that no command reaches the handlers of a page already
// taken apart.
cChartGraph::~cChartGraph() { Unsubscribe(); }

void cChartGraph::SetUpdateActive(bool on) {
  // Makes the value-type boxes that a page of the main window left out when it was built.
  if (on && sideBarPanel) sideBarPanel->MakeGroups();
  cGraphPanel::SetUpdateActive(on);
}

// The teaching chart gets one panel with its own side bar, the record list and a start/stop
// button; the other kinds get a notebook with value types, records and channels. So the channel
// list is missing on one side and the start/stop button on the other, and the methods that use
// them test the pointers first.
void cChartGraph::BuildSideColumn() {
  wxWindow* recordParent = nullptr;
  if (kind == ck_Teaching) {
    auto* panel = new wxPanel(sidePanel, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(panel, wxID_ANY, "Displayed Parameters:"), 0, wxALL, 2);
    auto* teachingBar = new cTeachingSideBarPanel(panel, this);
    sideBar = teachingBar;
    column->Add(teachingBar, 0, wxEXPAND);
    column->Add(new wxStaticLine(panel), 0, wxEXPAND | wxALL, 2);
    column->Add(new wxStaticText(panel, wxID_ANY, "Chart Records:"), 0, wxALL, 2);
    recordPanel = new wxPanel(panel, wxID_ANY);
    column->Add(recordPanel, 1, wxEXPAND);
    column->Add(new wxStaticLine(panel), 0, wxEXPAND | wxALL, 2);
    // The button begins in the running state, so the first click ends the chart.
    startStopButton = new wxButton(panel, idStartStop, kStopChart);
    startStopButton->SetBackgroundColour(kRunningColour);
    column->Add(startStopButton, 0, wxEXPAND | wxALL, 2);
    panel->SetSizer(column);
    sidePanelSizer->Add(panel, 1, wxEXPAND);
    recordParent = recordPanel;
  } else {
    notebook = new wxNotebook(sidePanel, wxID_ANY, wxDefaultPosition, wxSize(130, 200), wxNB_NOPAGETHEME);
    recordPanel = new wxPanel(notebook, wxID_ANY);
    recordParent = recordPanel;
    const cValueTypes& types = GetValueTypes();
    const std::vector<int> headings = types.ListGroups(KindRow(kind).excludedHeadings);
    std::vector<std::vector<int>> members;
    for (int heading : headings) {
      std::vector<int> list = types.ListGroupMembers(heading);
      if (heading == kSatHeading) std::erase(list, kEtrFactorType);
      members.push_back(std::move(list));
    }
    // A page of the main window makes its value-type boxes when it is first shown; a floating copy is shown
    // at once.
    sideBarPanel = new cSideBarPanel(notebook, headings, members, this, kDefaultShownTypes, !floating);
    // Fitted values belong to the PAR axis; OnChoiceChanged turns the group on when that axis is
    // chosen.
    sideBarPanel->EnableValueType(kRegressionHeading, false);
    sideBar = sideBarPanel;
  }
  auto* records = new wxBoxSizer(wxVERTICAL);
  recordList = new wxListBox(recordParent, idRecordList, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
  records->Add(recordList, 1, wxEXPAND);
  // The New and Delete buttons belong to the plain chart; the curve pages list the curves found in
  // the data.
  if (kind == ck_Chart) {
    records->Add(new cButton(recordParent, idNewRecord, "New Record"), 0, wxEXPAND);
    records->Add(new cButton(recordParent, idDeleteRecord, "Delete Record"), 0, wxEXPAND);
  }
  recordParent->SetSizer(records);
  if (!sideBar) SendError("SideBarPanel nicht gesetzt");
  view.shownTypes = CollectShownTypes();
  if (notebook) {
    channelList = new cChannelListBox(notebook, this);
    notebook->AddPage(sideBarPanel, ChartGuiText(69));
    notebook->AddPage(recordPanel, ChartGuiText(70));
    notebook->AddPage(channelList, ChartGuiText(71));
    int w = 0, h = 0;
    // A sample text measured in the notebook's own font sets the least width, so the width grows
    // with the font.
    notebook->GetTextExtent("YIELD NPQ YIELD NPQ YIELD YIELD", &w, &h);
    notebook->SetMinSize(wxSize(w, 20));
    sidePanelSizer->Add(notebook, 1, wxEXPAND);
  }
}

void cChartGraph::BuildButtonRow() {
  if (kind != ck_Teaching) {
    floatButton = new cButton(this, idFloat, "Float");
    extraButtonSizer->Add(floatButton, 0, wxALIGN_CENTER_VERTICAL);
  }
  extraButtonSizer->AddStretchSpacer(1);
  extraButtonSizer->Add(new cStatusCheckbox("ROP", this, ChartGuiText(66)), 0, wxALIGN_CENTER_VERTICAL);
  if (kind != ck_Teaching) {
    auto* selector = new cChartResolutionSelector(this);
    resolutionSelector = selector;
    extraButtonSizer->Add(selector, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
  }
  extraButtonSizer->Add(new cButton(this, idOptions, ChartGuiText(67)), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
}

void cChartGraph::InstallScales() {
  for (const cChartScaleGroup& g : ChartScaleGroups()) {
    const std::vector<cRangeStep> pairs = Terminated(ChartRangeTable(g.table));
    SetScaleRange(g.group, pairs.data(), g.labelDecimals, 1, g.belowZero);
  }
}

// Also brings the time axis back after the light-curve page has shown PAR.
void cChartGraph::InstallTimeTable() {
  const std::vector<cRangeStep> pairs = Terminated(TimeRangeTable());
  SetXRangeTable("time", pairs.data(), kTimeAxis);
}

// --- Series and graph hooks -------------------------------------------------------------------------------------

std::vector<int> cChartGraph::SelectedChannels() const {
  // Empty both when the page has no channel list and when nothing is selected; callers that must
  // tell these apart look at channelList itself.
  std::vector<int> channels;
  if (!channelList) return channels;
  for (int channel = 0; channel < kChartChannelCount; ++channel)
    if (channelList->IsChannelSelected(channel)) channels.push_back(channel);
  return channels;
}

std::vector<int> cChartGraph::CollectShownTypes() const {
  return sideBar ? sideBar->GetShownValueTypes() : std::vector<int>();
}

void cChartGraph::Update() {
  view.shownTypes = CollectShownTypes();
  const int group = scaleSelector->GetSelectedScale();
  // The selector leads: a scale picked there reaches the view at the next update.
  if (group != view.currentScale) view.SelectScale(group);
  cChartRequest request;
  request.kind = kind;
  request.record = recordIndex;
  request.xMode = choiceIndex;
  request.currentChannel = currentChannel;
  // The two flags let the filter tell a page without a channel list from one whose list is empty
  // or has nothing selected.
  request.filter = cChartFilter::Make(channelList != nullptr, channelList && channelList->GetCount() == 0,
                                      SelectedChannels(), view.shownTypes);
  // A pending y rescale waits for a Build that returns true and is then done once. Build stands
  // first in the condition so that it runs whether or not a rescale is pending.
  if (builder.Build(data, request, view.series, view.startTime) && yRescalePending) {
    yRescalePending = false;
    Autoscale(2);
  }
  RescaleAndRedraw();
}

void cChartGraph::OnChoiceChanged() {
  if (kind == ck_Chart || kind == ck_InductionCurve) {
    view.absoluteTime = choiceIndex != 0;
    Update();
    return;
  }
  if (kind != ck_LightCurve) {
    Update();
    return;
  }
  view.absoluteTime = false;
  if (choiceIndex == 1) {
    // PAR becomes the axis, so its own box and the online group are turned off and the fitted
    // values on. The time branch below reverses each of these, and the two must stay a pair.
    const std::vector<cRangeStep> pairs = Terminated(ParRangeTable());
    SetXRangeTable("PAR", pairs.data(), 0);
    if (sideBar) {
      sideBar->EnableValueType(kOnlineHeading, false);
      sideBar->EnableValueType(kParType, false);
      sideBar->EnableValueType(kRegressionHeading, true);
    }
  } else if (choiceIndex == 0) {
    InstallTimeTable();
    if (sideBar) {
      sideBar->EnableValueType(kOnlineHeading, true);
      sideBar->EnableValueType(kParType, true);
      sideBar->EnableValueType(kRegressionHeading, false);
    }
  } else {
    Update();
    return;
  }
  // The series must be rebuilt for the new axis before the x range is fitted to them.
  Update();
  Autoscale(1);
}

void cChartGraph::OnClearAllData() { data.ClearWithQuestion(this, false); }
void cChartGraph::OnLoad() { data.LoadWithDialog(this); }
void cChartGraph::OnSave() { data.SaveAs(this); }
wxString cChartGraph::GetTitleText() const { return titleField ? titleField->GetValue() : wxString(); }

// --- Records ----------------------------------------------------------------------------------------------------

wxString cChartGraph::GetRecordKindWord() const { return KindRow(kind).recordWord; }

// Matches the list to the number of start syncs and selects the newest record if that number
// changed. Going from 2 to 3 light curves appends "LC 3" and selects index 2. The names are just
// running numbers, so when a record in the middle goes, the last name is dropped and the rest
// still count from 1.
void cChartGraph::UpdateRecordList() {
  const int n = data.CountSyncs(startSyncKind);
  // An equal count leaves the user's selection alone. Callers that changed a record without
  // changing the count must refresh the comment or the graph themselves.
  if (n == int(recordList->GetCount())) return;
  while (int(recordList->GetCount()) < n)
    recordList->Append(wxString(KindRow(kind).recordPrefix) << int(recordList->GetCount()) + 1);
  while (int(recordList->GetCount()) > n) recordList->Delete(recordList->GetCount() - 1);
  if (n > 0)
    SelectRecord(n - 1, true);
  else
    SelectRecord(-1, false);
  RequestUpdate(true);
}

// n counts from 0, and -1 shows no record. selectInList is false when the click came from the
// list, which has its selection by then.
void cChartGraph::SelectRecord(int n, bool selectInList) {
  recordIndex = n;
  if (n >= 0 && selectInList && n < int(recordList->GetCount())) recordList->SetSelection(n);
  ShowRecordComment();
  Update();
}

void cChartGraph::OnRecordListSelect(wxCommandEvent& event) { SelectRecord(event.GetSelection(), false); }

void cChartGraph::ShowRecordComment() {
  // Keeps OnTitleChanged from storing this text as if the user had typed it.
  commentEditsEnabled = false;
  titleField->ChangeValue(recordIndex < 0 ? wxString() : data.GetSyncText(recordIndex, startSyncKind));
  commentEditsEnabled = true;
}

void cChartGraph::OnTitleChanged(const wxString& text) {
  if (!commentEditsEnabled || recordIndex < 0) return;
  data.SetSyncText(recordIndex, text, startSyncKind);
  // Tells the pages that show the same record to read the comment again.
  PostCommand(std::make_unique<cCommand>(ch_Sync, wxString::Format("SyncChanged %d %d", startSyncKind, recordIndex)));
}

// start is the index of the start sync, end the index of the entry that closes the record, or the
// entry count. With a start at 10 and the next closing entry at 25 the record is 10 to 24, so it
// holds something beyond its sync only if start + 1 < end. start is negative if there is no such
// record.
void cChartGraph::GetRecordRange(int& start, int& end) const {
  start = data.FindSync(recordIndex, startSyncKind);
  const cDataEntryList& entries = data.Entries();
  end = entries.GetCount();
  if (start < 0) return;
  for (int p = start + 1; p < end; ++p)
    if (ClosesChartRecord(kind, entries.Item(p)->GetTypeCode())) {
      end = p;
      break;
    }
}

// Time 0 stands for now. The sync travels to the data as a command; if it has arrived by the next
// statement the list grows there, otherwise the count is unchanged and UpdateRecordList returns at
// once.
void cChartGraph::StartNewRecord(int64_t time) {
  if (time == 0) time = data.Now();
  PostCommand(std::make_unique<cDataDeliveryCommand>(
      std::make_unique<cSync>(time, kSyncChartStart, "Chart start", wxString())));
  UpdateRecordList();
  ShowRecordComment();
}

void cChartGraph::OnNewRecordButton(wxCommandEvent&) {
  if (Prompts().AskTwoButtons(this, "New Record", "Do you really want to start\na new record?",
                              cDataPrompts::b_YesNo, cDataPrompts::a_Yes) == cDataPrompts::a_Yes)
    StartNewRecord(0);
}

void cChartGraph::OnDeleteRecordButton(wxCommandEvent&) {
  if (Prompts().AskTwoButtons(this, "Delete Record", "Do you really want to delete\nthis record?",
                              cDataPrompts::b_YesNo, cDataPrompts::a_Yes) == cDataPrompts::a_Yes)
    data.RemoveChartRecord(this, recordIndex, startSyncKind);
}

void cChartGraph::OnSelectCurrentRecord(wxCommandEvent&) { data.SelectChartRecord(recordIndex, startSyncKind); }

// A chart start goes in at selectionStart; the other end serves to tell whether there is a
// selection.
void cChartGraph::OnSplitSelection(wxCommandEvent&) {
  const int64_t t1 = view.selectionStart, t2 = view.selectionEnd;
  if (t1 == t2) {
    Prompts().ShowMessage(this, "Message", kNoSelection + ".");
  } else if (t1 == 0 || t2 == 0) {
    Prompts().ShowMessage(this, "Message", kNoSelection);
  } else {
    PostCommand(std::make_unique<cDataDeliveryCommand>(
        std::make_unique<cSync>(t1, kSyncChartStart, "Chart Start", wxString())));
  }
}

// The range goes out as text, such as "Selection=1000,2000", and OnPlainCommand reads it back on
// each page that gets it, floating copies included, so the charts show the same selection. A
// single 0 clears it.
void cChartGraph::OnSelectionChanged(int64_t from, int64_t to) {
  if (from == 0 && to == 0) {
    PostCommand(std::make_unique<cCommand>(ch_Unknown, "Selection=0"));
    return;
  }
  PostCommand(std::make_unique<cCommand>(
      ch_Unknown, "Selection=" + UInt64ToText(uint64_t(from)) + "," + UInt64ToText(uint64_t(to))));
}

// Id 0 stands for a separator. The selection items need a time axis, because the selection is a
// pair of times and has no place on a PAR axis.
std::vector<std::pair<int, wxString>> cChartGraph::ContextMenuItems() const {
  std::vector<std::pair<int, wxString>> items = {{idExportRecord, "Export Record"},
                                                 {idSelectCurrent, "Select current " + GetRecordKindWord()}};
  if (kind == ck_LightCurve) items.push_back({idExportRegression, "Export Regression Data"});
  if (view.selectionStart != view.selectionEnd && view.IsTimeAxis()) {
    items.push_back({0, wxString()});
    items.push_back({idSplitSelection, "Split Selection"});
    items.push_back({idZoomToSelection, "Zoom to Selection"});
    items.push_back({idExportSelection, "Export Selection"});
  }
  return items;
}

void cChartGraph::ShowContextMenu(const wxPoint&) {
  wxMenu menu;
  for (const auto& [id, text] : ContextMenuItems()) {
    if (id == 0)
      menu.AppendSeparator();
    else
      menu.Append(id, text);
  }
  // Returns once the menu is closed, so the local menu lives long enough; the choice arrives
  // through the event table.
  PopupMenu(&menu);
}

void cChartGraph::OnOptionsButton(wxCommandEvent&) { ShowContextMenu(wxDefaultPosition); }

void cChartGraph::OnZoomToSelectionMenu(wxCommandEvent&) { ZoomToSelection(); }

void cChartGraph::SetStartStopState(bool running) {
  if (!startStopButton) return;
  startStopButton->SetLabel(running ? kStopChart : kStartChart);
  startStopButton->SetBackgroundColour(running ? kRunningColour : kStoppedColour);
}

void cChartGraph::OnStartStopChartButton(wxCommandEvent&) {
  if (!startStopButton) return;
  if (startStopButton->GetLabel() == kStartChart) {
    StartNewRecord(0);
    SetStartStopState(true);
    return;
  }
  PostCommand(std::make_unique<cDataDeliveryCommand>(
      std::make_unique<cSync>(data.Now(), kSyncChartEnd, "Chart end", wxString())));
  SetStartStopState(false);
}

// Lets the next running FOFM value count as a new start.
void cChartGraph::ResetFoFmState() { lastFoFmRunning = false; }

// --- Floating copy ----------------------------------------------------------------------------------------------

void cChartGraph::OnFloatButton(wxCommandEvent&) {
  if (kind == ck_Teaching) return;
  // The frame as parent is what makes the new page see itself as floating. The frame is a child of
  // this page and goes when the page goes.
  auto* frame = new wxFrame(this, wxID_ANY, KindRow(kind).frameTitle, wxDefaultPosition, wxSize(800, 600),
                            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
  auto* copy = new cChartGraph(frame, kind, data, prompts, dialogs, config);
  // Comes before SelectRecord, whose Update reads the side bar for the shown types.
  if (sideBarPanel && copy->sideBarPanel) copy->sideBarPanel->CopySelection(*sideBarPanel);
  copy->SelectRecord(recordList->GetSelection(), true);
  copy->scaleSelector->SelectScale(view.currentScale);
  // Set directly so that the next Update finds selector and view equal and does not select the
  // scale again.
  copy->view.currentScale = view.currentScale;
  for (int g = 0; g < kChartScaleGroups; ++g) {
    if (!view.Scale(g).hasTable || !copy->view.Scale(g).hasTable) continue;
    copy->view.Scale(g).rangeIndex = view.Scale(g).rangeIndex;
    copy->view.Scale(g).offset = view.Scale(g).offset;
    copy->view.Scale(g).lowestStep = view.Scale(g).lowestStep;
  }
  // The plain chart hands on its time mode and x range; copies of the curve pages start with their
  // defaults. ApplyXScale comes last, once the fields are set.
  if (kind == ck_Chart) {
    copy->choiceIndex = choiceIndex;
    copy->view.absoluteTime = view.absoluteTime;
    copy->view.xRangeIndex = view.xRangeIndex;
    copy->view.xPosition = view.xPosition;
    copy->view.followLatest = view.followLatest;
    copy->ApplyXScale();
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(copy, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  lastCopy = copy;
}

// --- Bus --------------------------------------------------------------------------------------------------------

bool cChartGraph::HandleAutoscaleCommand(const wxString& text) {
  // Made once: every plain command of the bus passes here on each chart page.
  struct cAutoscaleCommand {
    wxString text;
    int kind;
    int flags;
  };
  // Nine texts from three kinds and three modes: "LightCurveAutoscaleX" becomes kind 1 with flag
  // 1. The flags are 1 for x, 2 for y and 3 for both.
  static const std::vector<cAutoscaleCommand> commands = [] {
    static const struct {
      const char* suffix;
      int flags;
    } kModes[] = {{"", 3}, {"X", 1}, {"Y", 2}};
    std::vector<cAutoscaleCommand> made;
    for (int k = 0; k < 3; ++k)
      for (const auto& mode : kModes)
        made.push_back({wxString(KindRow(k).autoscaleFamily) + "Autoscale" + mode.suffix, k, mode.flags});
    return made;
  }();
  for (const cAutoscaleCommand& command : commands) {
    if (text != command.text) continue;
    // The teaching chart has no texts of its own and follows those of the plain chart.
    const bool mine = command.kind == kind || (command.kind == ck_Chart && kind == ck_Teaching);
    if (mine && !floating) Autoscale(command.flags);
    // True also when the command is meant for another page: it is known, so the caller need not
    // test it further.
    return true;
  }
  return false;
}

// Tests the command words one after another; the first match ends the search. Where the record
// list and the comment are both refreshed, the list goes first, because it may change recordIndex,
// which the comment is read by.
void cChartGraph::OnPlainCommand(cCommand* command) {
  const wxString& text = command->text;
  wxString rest;
  if (text.StartsWith(kSyncChanged, &rest)) {
    // The sync kind comes first, then the record number from 0. Another kind or another record
    // leaves the comment alone.
    const int n = ParseFixedPoint(rest.AfterFirst(' '), 0);
    if (ParseFixedPoint(rest.BeforeFirst(' '), 0) == startSyncKind && n == recordIndex) ShowRecordComment();
  } else if (text.StartsWith(kNewSync, &rest)) {
    const wxString after = rest.AfterFirst(' ');
    wxString number;
    // A fit for the curve on show changes the graph but not the number of records, so the redraw
    // has to be requested here.
    if (kind == ck_LightCurve && rest.Find(' ') != wxNOT_FOUND && after.StartsWith("Reg ", &number) &&
        ParseFixedPoint(number, 0) == recordIndex)
      RequestUpdate(false);
    UpdateRecordList();
    ShowRecordComment();
  } else if (text == kRemovedSelectedData) {
    UpdateRecordList();
    ShowRecordComment();
    // Removed values can leave the number of records as it was, and then UpdateRecordList does not
    // redraw.
    Update();
  } else if (text.StartsWith(kNewSlowData) || text == kNewFastData) {
    RequestUpdate(false);
  } else if (text == kUpdate) {
    UpdateRecordList();
    ShowRecordComment();
    RequestUpdate(false);
  } else if (text == kDataCleared) {
    UpdateRecordList();
    ShowRecordComment();
    RequestUpdate(true);
  } else if (text.StartsWith(kSelection, &rest)) {
    if (rest == "0")
      SetSelection(0, 0);
    else
      SetSelection(int64_t(ParseUInt64(rest.BeforeFirst(','))), int64_t(ParseUInt64(rest.AfterFirst(','))));
  } else if (text.StartsWith(kChartExportAs, &rest)) {
    // Floating copies and the other kinds stay out, so that one command does not write the file
    // several times.
    if (kind != ck_Chart || floating || rest.empty()) return;
    // The first character is the column digit and the rest is the path: "3out.csv" gives datetime
    // and absolute, written to out.csv.
    const cExportTimeColumns columns = cExportTimeColumns::FromDigit(ParseIntOrNone(rest.Left(1), false));
    int start = -1, end = -1;
    GetRecordRange(start, end);
    if (start < 0 || start + 1 >= end) {
      SendWarning("There is no data in this Chart.");
      return;
    }
    WriteExportFile(start, end, rest.Mid(1), columns.datetime, columns.absolute, columns.relative);
  } else if (HandleAutoscaleCommand(text)) {
  } else if (text == kChartStart) {
    // One command, one record: the other pages follow the new sync.
    if (kind == ck_Chart && !floating) StartNewRecord(0);
  } else if (text == kChartRecordExport) {
    if (kind == ck_Chart && !floating) OnExportRecord();
  }
}

void cChartGraph::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  currentChannel = command->device;
  RequestUpdate(true);
}

void cChartGraph::OnVariableCommand(cVarCommand* command) {
  if (command->device != -1 || command->name != "FOFM") return;
  const bool running = command->value != NO_VALUE && command->value > 0;
  // Only a change counts, so repeated values during a run start nothing.
  if (running == lastFoFmRunning) return;
  lastFoFmRunning = running;
  if (!running) return;
  // Dated back five seconds, so that entries from just before the run belong to the record: at
  // 100000 the start is 95000.
  StartNewRecord(data.Now() - kFoFmLeadMs);
  if (startStopButton && startStopButton->GetLabel() == kStartChart) SetStartStopState(true);
}

void cChartGraph::OnSidebarCommand(cSidebarCommand* command) {
  if (floating) return;
  // The teaching chart answers to page 0, the others to their kind.
  const int page = kind == ck_Teaching ? 0 : kind;
  if (command->target != page) return;
  switch (command->mode) {
    case sb_Bar: ShowSidePanel(command->show); break;
    case sb_OneType:
      if (sideBar) sideBar->CheckValueType(command->valueType, command->show);
      break;
    case sb_AllTypes:
      // The flag is passed inverted, since the method unchecks while the command says show.
      if (sideBar) sideBar->UncheckAllValueTypes(!command->show);
      break;
    default: break;
  }
}

// --- Exports ----------------------------------------------------------------------------------------------------

cDataPrompts& cChartGraph::Prompts() const { return prompts ? *prompts : GetControlPrompts(); }
wxConfigBase& cChartGraph::Config() const { return config ? *config : *wxConfigBase::Get(); }

void cChartGraph::OnExportRecord() {
  int first = -1, last = -1;
  GetRecordRange(first, last);
  // The start sync alone is no data: at least one more entry must follow within the record.
  if (first != -1 && first + 1 < last)
    ExportRecords(first, last);
  else
    Prompts().ShowMessage(this, "Message", "There is no data in this Chart.");
}

void cChartGraph::OnExportSelection() {
  const uint64_t a = uint64_t(view.selectionStart), b = uint64_t(view.selectionEnd);
  const cDataEntryList& entries = data.Entries();
  const uint64_t lo = std::min(a, b), hi = std::max(a, b);
  // An empty data set has neither a first nor a last entry to compare with.
  if (a == b || a == 0 || b == 0 || entries.GetCount() == 0 || lo > entries.Last()->TimeKey() ||
      hi < entries.Item(0)->TimeKey()) {
    Prompts().ShowMessage(this, "Message", kNoSelection);
    return;
  }
  const int first = lo <= entries.Item(0)->TimeKey() ? 0 : data.FindFirstIndexAtTime(lo);
  // last is exclusive. A selection that ends at or after the last entry takes the count, so that
  // entry is exported as well.
  const int last = hi < entries.Last()->TimeKey() ? data.FindInsertIndex(hi) : entries.GetCount();
  ExportRecords(first, last);
}

void cChartGraph::ExportRecords(int first, int last) {
  cExportTimeColumns columns;
  columns.datetime = true;
  if (!dialogs->AskTimeColumns(this, columns)) return;
  // Tested before a file is asked for, so no file is touched for an export without times.
  if (!columns.Any()) {
    Prompts().ShowMessage(this, "No Timeformat given", "Please choose at least one timeformat for the export");
    return;
  }
  wxString path;
  if (!ChooseExportFile(Prompts(), Config(), this, "Export Chart", kExportWildcard, path)) return;
  WriteExportFile(first, last, path, columns.datetime, columns.absolute, columns.relative);
}

// Reports twice: a warning that names the cause, and a message box with the path alone, which has
// no parent window.
void cChartGraph::ReportFileFailure(eExportFileResult result, const wxString& path) {
  if (result == ef_Written) return;
  SendWarning(ExportFailureText(result) + path);
  Prompts().ShowMessage(nullptr, "Error", "Error saving to file " + path + ".\n");
}

void cChartGraph::WriteExportFile(int first, int last, const wxString& path, bool datetime, bool absolute,
                                  bool relative) {
  std::vector<int> channels;
  // A list with entries decides alone, even with nothing selected; the file then holds just its
  // header line. Without a list, or with an empty one, the current device is the one channel, if
  // there is one.
  if (channelList && channelList->GetCount() > 0) {
    channels = SelectedChannels();
  } else if (const cVariableStore* store = GetVariableStore(); store && store->CurrentDevice() >= 0) {
    channels.push_back(store->CurrentDevice());
  }
  const eExportFileResult result = WriteChartExport(data.Entries(), first, last, channels, view.shownTypes,
                                                    {datetime, absolute, relative}, path.utf8_string());
  ReportFileFailure(result, path);
}

void cChartGraph::OnExportRegressionData() {
  std::vector<int> channels;
  const cDeviceCollection* devices = GetDeviceCollection();
  for (int channel : SelectedChannels()) {
    // Channels without a device, or with one of another category, drop out silently; the message
    // follows when none remains.
    const int index = devices ? devices->DeviceIndex(channel) : -1;
    const cDeviceBase* device = index >= 0 ? devices->DeviceAt(index) : nullptr;
    if (device && device->DeviceCategory() == kFluorometerCategory) channels.push_back(channel);
  }
  if (channels.empty()) {
    Prompts().ShowMessage(this, "No TOV-Devices selected", "Please use channel list to select TOV channels.");
    return;
  }
  const int n = data.CountSyncs(kSyncLightCurveStart);
  if (n == 0) {
    Prompts().ShowMessage(this, "No Light Curve Data", "There is no Light Curve data available");
    return;
  }
  wxString fromText = "1", toText = "1";
  cExportTimeColumns columns;
  columns.datetime = true;
  if (!dialogs->AskRegressionRange(this, n, fromText, toText, columns)) return;
  // With 4 curves, 9 becomes 4 and 0 becomes 1. Whatever the parser gives for text that is no
  // number ends in the range too, as WriteRegressionExport expects.
  const auto clamp = [n](int32_t value) { return std::min(std::max(value, int32_t(1)), int32_t(n)); };
  int from = clamp(ParseIntOrNone(fromText, false)), to = clamp(ParseIntOrNone(toText, false));
  if (to < from) std::swap(from, to);
  if (!columns.Any()) {
    Prompts().ShowMessage(this, "No Timeformat given", "Please choose at least one timeformat for the export");
    return;
  }
  wxString path;
  if (!ChooseExportFile(Prompts(), Config(), this, "Export Chart", kExportWildcard, path)) return;
  ReportFileFailure(WriteRegressionExport(data, from, to, channels, columns, path.utf8_string()), path);
}
