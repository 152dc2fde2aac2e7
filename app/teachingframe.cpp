/*
 * Builds the teaching window and ties its chart to the status and setting commands of the program.
 * The constructor creates the menu and, through BuildWindows, the controls, then restores the
 * stored placement and subscribes last. From then on OnVariableCommand reacts to three names: it
 * rescales the chart, forwards one setting under a second name, and sets the time range when a
 * curve starts. User actions go through OnMenu, and closing is left to CloseTeachingWindow, which
 * gets a callback that stores the geometry.
 */
#include "app/teachingframe.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/display.h>
#include <wx/statline.h>

#include "app/appdata.h"
#include "app/closehandling.h"
#include "app/mainframe.h"
#include "app/searchframe.h"
#include "charts/chartgraph.h"
#include "core/channels.h"
#include "core/guitexts.h"
#include "core/tools/decimaltext.h"
#include "core/tools/durations.h"
#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "data/windata.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/lightlist.h"
#include "ui/pulsegraph.h"
#include "ui/settingfield.h"
#include "ui/statusbar.h"
#include "ui/valuestatictext.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/fitsize.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

// The backgrounds go with the value types, so a type shown twice looks the same in both places:
// type 10 has the yield colour in the SAT group and in the right column, type 11 the level colour.
const wxColour kYieldColour(130, 255, 130);
const wxColour kLevelColour(190, 255, 190);
const wxColour kReferenceColour(100, 200, 255);
const wxColour kLiveColour(255, 255, 130);
const wxPoint kTeachingPosition(10, 10);
const wxSize kTeachingSize(800, 600);
// A window narrower or lower than this was never a real one.
constexpr int kSmallestTeaching = 100;

// An id without a text gives an empty label instead of a null dereference.
wxString Gui(int id) {
  const wxString* text = GetGuiText(id);
  return text ? *text : wxString();
}

// Returns 64 bits so that the product in TeachingCurveRange is not computed in 32 bits.
int64_t OrZero(int32_t v) { return v == NO_VALUE ? 0 : v; }

// KindA is the borderless panel for the content and the control groups; KindB draws a raised edge
// around the control row, the chart and the right column.
wxPanel* KindA(wxWindow* parent) {
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
}
wxPanel* KindB(wxWindow* parent, const wxSize& size = wxDefaultSize) {
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxRAISED_BORDER, "panel");
}

// The parent window owns the returned field, as it does all child windows, so callers only put it
// in a sizer.
cValueViewField* ValueField(wxWindow* parent, int valueType, const wxColour& colour) {
  auto* field = new cValueViewField(valueType, parent);
  field->SetBackgroundColour(colour);
  field->Refresh();
  return field;
}

}  // namespace

// With a delay of 10, a width of 20 and a length of 12 the range is 10 + 20 * 12 + 15 = 265. If
// the width or the length cannot be read, the product drops out, and with no readable text at all
// 15 remains.
int64_t TeachingCurveRange(const wxString& icd, const wxString& icw, const wxString& icl) {
  return OrZero(ParseDuration(icd)) + OrZero(ParseDuration(icw)) * OrZero(ParseIntOrNone(icl, false)) + 15;
}

// A stored size of 0 by 0 counts as nothing stored and gives the default placement. Otherwise both
// top corners and a point 100 below the top left one must lie on a display: for 800 by 600 at (50,
// 40) these are (50, 40), (850, 40) and (50, 140). The lower edge may hang off the screen, since
// the title bar can still be reached. An x of -1 is refused even where a display covers it.
std::optional<cWindowPlacement> PlaceTeachingWindow(const cStoredGeometry& stored,
                                                    const std::function<bool(const wxPoint&)>& onDisplay) {
  if (stored.width == 0 && stored.height == 0) return cWindowPlacement{kTeachingPosition, kTeachingSize, true};
  const int x = stored.x, y = stored.y, w = stored.width, h = stored.height;
  if (w > kSmallestTeaching && h > kSmallestTeaching && x != -1 && onDisplay(wxPoint(x, y)) &&
      onDisplay(wxPoint(x + w, y)) && onDisplay(wxPoint(x, y + kSmallestTeaching)))
    return cWindowPlacement{wxPoint(x, y), wxSize(w, h), false};
  return std::nullopt;
}

// The "Advanced" button shares OnMenu with the menu entries, as both send a wxCommandEvent; the
// ids must therefore differ.
wxBEGIN_EVENT_TABLE(cTeachingMainFrame, wxFrame)
  EVT_MENU(cTeachingMainFrame::idLoadData, cTeachingMainFrame::OnMenu)
  EVT_MENU(cTeachingMainFrame::idSaveData, cTeachingMainFrame::OnMenu)
  EVT_MENU(cTeachingMainFrame::idQuit, cTeachingMainFrame::OnMenu)
  EVT_BUTTON(cTeachingMainFrame::idAdvanced, cTeachingMainFrame::OnMenu)
  EVT_CLOSE(cTeachingMainFrame::OnClose)
wxEND_EVENT_TABLE()

cTeachingMainFrame::cTeachingMainFrame(wxFrame& mainWindow, cAppData& appData, cCloseQuestions* questions)
    : wxFrame(nullptr, wxID_ANY, wxString("Quorvantel-") + kSoftwareVersion + " - BramelTOV Teaching Edition",
              kTeachingPosition, kTeachingSize, wxDEFAULT_FRAME_STYLE, "MainFrame"),
      mainWindow(mainWindow),
      appData(appData),
      questions(questions) {
  // The parameter hides the member of the same name, hence this->questions below. ownQuestions
  // keeps the fallback alive as long as the window, while a passed object stays the caller's.
  if (!questions) {
    ownQuestions = std::make_unique<cCloseBoxes>();
    this->questions = ownQuestions.get();
  }
  // No "teachingicon" resource ships: the window keeps the default icon.
  auto* menu = new wxMenu;
  menu->Append(idLoadData, "Load Data");
  menu->Append(idSaveData, "Save Data");
  menu->AppendSeparator();
  menu->Append(idQuit, "Quit");
  auto* bar = new wxMenuBar;
  bar->Append(menu, "File");
  SetMenuBar(bar);

  wxPanel* content = KindA(this);
  BuildWindows(content);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(content, 1, wxEXPAND);
  SetSizerAndFit(frameSizer);
  SetMinSize(wxSize(kMinFrameWidth, kMinFrameHeight));
  HoldLeastSize(*this);
  const std::optional<cWindowPlacement> placement = PlaceTeachingWindow(
      ReadStoredGeometry(appData.Config(), "T"),
      [](const wxPoint& point) { return wxDisplay::GetFromPoint(point) != wxNOT_FOUND; });
  // Must follow SetSizerAndFit, which would overwrite the stored size with the fitted one. Without
  // a placement the fitted size stays.
  if (placement) ApplyPlacement(*this, *placement);
  Layout();
  // Ends the Freeze made in BuildWindows; without this call the window would stay unpainted.
  Thaw();
  // Comes last because OnVariableCommand uses chart without a null check, and BuildWindows has set
  // it by now.
  Subscribe({ch_Status, ch_Setting}, cc_None, true);
}

// Ends the subscription before the members go, so that no command reaches a half destroyed window.
cTeachingMainFrame::~cTeachingMainFrame() { Unsubscribe(); }

void cTeachingMainFrame::BuildWindows(wxPanel* content) {
  // --- Control row: the three groups and the light list, which stays hidden -------------------------------
  wxPanel* controlRow = KindB(content);
  auto* inner = new wxBoxSizer(wxHORIZONTAL);
  wxFont bold = GetFont();
  bold.MakeBold();
  // Makes one titled group in the control row. The caller gets two things back: panel, which must
  // be the parent of the group's controls, and the sizer that lays them out.
  auto group = [&](const wxString& title, int orientation, wxPanel*& panel) {
    panel = KindA(controlRow);
    panel->SetFont(bold);
    auto* box = new cStaticBox(panel, wxID_ANY, title);
    auto* sizer = new wxStaticBoxSizer(box, orientation);
    panel->SetSizer(sizer);
    inner->Add(panel, 0, wxALL | wxEXPAND, 5);
    return sizer;
  };

  // Static, so the pointers given to the controls stay valid after this function returns. The
  // count passed beside each array must match its length: 1, 4 and 2.
  static const char* const kSat[] = {"S"};
  static const char* const kCurveLocks[] = {"LC", "LCR", "ICR", "AY"};
  static const char* const kFoFmLocks[] = {"S", "FOFM"};

  wxPanel* statusPanel = nullptr;
  wxStaticBoxSizer* status = group("Status", wxHORIZONTAL, statusPanel);
  // Two columns filled row by row, so the order of the Add calls is the layout. A spacer fills the
  // second cell of a row with a single control; leaving one out would shift everything after it.
  auto* statusGrid = new wxFlexGridSizer(2, 5, 5);
  statusGrid->Add(new cStatusCheckbox("M", statusPanel, Gui(80)));
  statusGrid->Add(new cStatusCheckbox("MLF", statusPanel, Gui(84)));
  statusGrid->Add(new cStatusCheckbox("S", statusPanel, Gui(81), wxDefaultPosition, wxDefaultSize, true, 1, kSat));
  statusGrid->AddStretchSpacer();
  statusGrid->Add(new cStatusCheckbox("A", statusPanel, Gui(82)));
  // The checkbox and its bracketed value share one grid cell through this row.
  auto* clock = new wxBoxSizer(wxHORIZONTAL);
  clock->Add(new cStatusCheckbox("C", statusPanel, Gui(87)), 0, wxALIGN_CENTER_VERTICAL);
  clock->Add(new cValueStaticText("CC", "(", ")", statusPanel), 0, wxALIGN_CENTER_VERTICAL);
  statusGrid->Add(clock);
  statusGrid->Add(new cStatusCheckbox("FR", statusPanel, Gui(83)));
  statusGrid->AddStretchSpacer();
  statusGrid->Add(5, 3);
  statusGrid->Add(5, 3);
  status->Add(statusGrid, 1, wxALL | wxEXPAND, 5);

  wxPanel* basicPanel = nullptr;
  wxStaticBoxSizer* basic = group(Gui(88), wxVERTICAL, basicPanel);
  auto* basicGrid = new wxFlexGridSizer(2, 0, 0);
  // Puts a field and its micro sign in one row, so that together they take a single cell of the
  // two-column grid. The wide literal keeps the sign independent of the narrow character set.
  auto micro = [&](wxWindow* field) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(field);
    row->Add(new cStaticText(basicPanel, wxID_ANY, L"\u00b5"), 0, wxALIGN_CENTER_VERTICAL);
    return row;
  };
  basicGrid->Add(new cSettingPanel(basicPanel, Gui(89), wxDefaultPosition, wxSize(100, 30), "AI"), 0, wxEXPAND);
  basicGrid->Add(micro(new cValueViewField("AIIntPar", ch_OtherVars, basicPanel)));
  basicGrid->Add(new cSettingPanel(basicPanel, "SAT Int.", wxDefaultPosition, wxSize(100, 30), "SI"), 0, wxEXPAND);
  basicGrid->Add(micro(new cBramelParViewField(basicPanel, -1)));
  // A command for this setting is also passed on as ICW by OnVariableCommand.
  basicGrid->Add(new cSettingPanel(basicPanel, Gui(90), wxDefaultPosition, wxSize(100, 30), "CW"), 0, wxEXPAND);
  basicGrid->AddStretchSpacer();
  basic->Add(basicGrid, 0, wxALL, 5);
  auto* boxes = new wxBoxSizer(wxVERTICAL);
  boxes->Add(new cStatusCheckbox("BatchRunning", basicPanel, Gui(93)), 0, wxBOTTOM, 5);
  boxes->Add(
      new cStatusCheckbox("IC", basicPanel, Gui(94), wxDefaultPosition, wxDefaultSize, false, 4, kCurveLocks));
  basic->Add(boxes);
  basic->AddSpacer(5);
  auto* progressRow = new wxBoxSizer(wxHORIZONTAL);
  auto* progress = new cProgressPanel(basicPanel);
  // Adds the border to the style bits the panel already has instead of replacing them.
  progress->SetWindowStyle(progress->GetWindowStyle() | wxSUNKEN_BORDER);
  progress->SetMinSize(wxSize(6, 16));
  progressRow->Add(progress, 1);
  progressRow->AddSpacer(5);
  progressRow->Add(new cStaticText(basicPanel, wxID_ANY, Gui(96)));
  progressRow->Add(new cValueStaticText("PC", "", "", basicPanel, wxDefaultPosition, wxDefaultSize), 0,
                   wxALIGN_CENTER_VERTICAL);
  basic->Add(progressRow, 0, wxEXPAND);

  wxPanel* satPanel = nullptr;
  wxStaticBoxSizer* sat = group(Gui(101), wxHORIZONTAL, satPanel);
  auto* satLeft = new wxBoxSizer(wxVERTICAL);
  auto* satGrid = new wxFlexGridSizer(2, 2, 2);
  satGrid->Add(new cStaticText(satPanel, wxID_ANY, "Y (II) "));
  satGrid->Add(ValueField(satPanel, 10, kYieldColour));
  satGrid->Add(new cStaticText(satPanel, wxID_ANY, "ETR "));
  satGrid->Add(ValueField(satPanel, 11, kLevelColour));
  satLeft->Add(satGrid, 0, wxALL, 5);
  satLeft->Add(new cFoFmButton("FOFM", satPanel, " Fo, Fm ", wxDefaultPosition, wxDefaultSize, true, 2, kFoFmLocks), 0,
               wxALL | wxEXPAND, 2);
  auto* satButton = new cStatusButton("S", satPanel, "   &SAT   ", wxDefaultPosition, wxDefaultSize, true, 1, kSat);
  satButton->SetBackgroundColour(kYieldColour);
  satLeft->Add(satButton, 0, wxALL | wxEXPAND, 2);
  sat->Add(satLeft, 0, wxALL, 5);
  sat->Add(new cSatGraphPanel(satPanel, true, -1, 1400, wxDefaultPosition, wxSize(65, 50)), 1, wxEXPAND);

  auto* lightList = new cLightListPanel(controlRow);
  // The sizer gives no room to a hidden window, so the list leaves no gap beside the three groups.
  lightList->Hide();
  inner->Add(lightList);
  auto* controlSizer = new wxBoxSizer(wxHORIZONTAL);
  controlSizer->Add(inner, 0, wxALIGN_LEFT | wxBOTTOM, 5);
  controlRow->SetSizer(controlSizer);

  // --- Upper row: the chart and the right column ------------------------------------------------------------
  wxPanel* chartPanel = KindB(content);
  // Freezes the whole frame, not just the chart panel, while the rest is built. The constructor
  // calls Thaw after the layout, and the two calls must stay paired.
  Freeze();
  chart = new cChartGraph(chartPanel, ck_Teaching, appData.Data());
  auto* chartSizer = new wxBoxSizer(wxVERTICAL);
  chartSizer->Add(chart, 1, wxEXPAND);
  chartPanel->SetSizer(chartSizer);

  wxPanel* dataPanel = KindB(content);
  auto* dataSizer = new wxBoxSizer(wxVERTICAL);
  auto* currentBox = new cStaticBox(dataPanel, wxID_ANY, "Current Data");
  auto* current = new wxStaticBoxSizer(currentBox, wxVERTICAL);
  auto* currentGrid = new wxFlexGridSizer(2, 0, 0);
  struct cRow {
    const char* label;
    int type;
    wxColour colour;
  };
  const cRow top[] = {{"Fo", 23, kReferenceColour}, {"Fm", 24, kReferenceColour}, {"Fv/Fm", 25, kReferenceColour}};
  const cRow bottom[] = {{"F", 6, kLevelColour},         {"Fm'", 7, kLevelColour},     {"Y (II)", 10, kYieldColour},
                         {"Y (NPQ)  ", 21, kYieldColour}, {"Y (NO) ", 20, kYieldColour}, {"PAR", 8, kLevelColour},
                         {"ETR", 11, kLevelColour}};
  // Generic because the two arrays differ in length, 3 and 7 rows: taken by reference, each keeps
  // its size for the loop.
  auto addRows = [&](const auto& rows) {
    for (const cRow& r : rows) {
      currentGrid->Add(new cStaticText(dataPanel, wxID_ANY, r.label), 0, wxALIGN_CENTER_VERTICAL);
      currentGrid->Add(ValueField(dataPanel, r.type, r.colour), 0, wxALIGN_RIGHT);
    }
  };
  addRows(top);
  // A separator across the grid needs both cells of each row: two spacers, two lines, then two
  // spacers again.
  currentGrid->Add(1, 3);
  currentGrid->Add(1, 3);
  currentGrid->Add(new wxStaticLine(dataPanel, wxID_ANY, wxDefaultPosition, wxSize(35, 2), wxLI_HORIZONTAL,
                                    "staticLine"),
                   0, wxEXPAND);
  currentGrid->Add(new wxStaticLine(dataPanel, wxID_ANY, wxDefaultPosition, wxSize(35, 2), wxLI_HORIZONTAL,
                                    "staticLine"),
                   0, wxEXPAND);
  currentGrid->Add(1, 3);
  currentGrid->Add(1, 3);
  addRows(bottom);
  current->Add(currentGrid);
  dataSizer->Add(current, 0, wxALL, 5);
  auto* onlineBox = new cStaticBox(dataPanel, wxID_ANY, Gui(103));
  auto* online = new wxStaticBoxSizer(onlineBox, wxVERTICAL);
  auto* onlineRow = new wxBoxSizer(wxHORIZONTAL);
  onlineRow->Add(new cStaticText(dataPanel, wxID_ANY, "Ft"), 0, wxALIGN_CENTER_VERTICAL);
  onlineRow->AddStretchSpacer();
  onlineRow->Add(ValueField(dataPanel, 1, kLiveColour), 0);
  online->Add(onlineRow, 0, wxEXPAND);
  dataSizer->Add(online, 0, wxALL | wxEXPAND, 5);
  dataPanel->SetSizer(dataSizer);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(dataPanel, 1, wxEXPAND);
  // A child of content rather than of the data panel; its click still reaches the frame's event
  // table because command events travel up through the parents.
  right->Add(new cButton(content, idAdvanced, "Advanced"), 0, wxALL | wxEXPAND, 5);
  auto* upper = new wxBoxSizer(wxHORIZONTAL);
  upper->AddSpacer(5);
  // Proportion 1 gives the chart all extra width, and the upper row gets all extra height in the
  // same way below; the right column and the control row keep their own size there.
  upper->Add(chartPanel, 1, wxEXPAND);
  upper->AddSpacer(5);
  upper->Add(right, 0, wxEXPAND);
  upper->AddSpacer(5);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->AddSpacer(5);
  column->Add(upper, 1, wxEXPAND);
  column->AddSpacer(5);
  column->Add(controlRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  column->AddSpacer(5);
  content->SetSizer(column);
}

void cTeachingMainFrame::OnMenu(wxCommandEvent& event) {
  switch (event.GetId()) {
    case idLoadData:
      appData.Data().LoadWithDialog(this);
      break;
    case idSaveData:
      appData.Data().SaveAs(this);
      break;
    case idQuit:
      // Goes through OnClose like the title bar's close button, and false leaves the close open to
      // a veto.
      Close(false);
      break;
    case idAdvanced:
      // The teaching window is not hidden or closed by this.
      mainWindow.Show();
      break;
    default:
      event.Skip();
  }
}

void cTeachingMainFrame::OnClose(wxCloseEvent& event) {
  // "T" is the key the constructor reads the placement from, so both must change together.
  CloseTeachingWindow(*this, mainWindow, appData, *questions,
                      [this] { StoreGeometry(*this, appData.Config(), "T"); }, event);
}

// Compares full names, where a device number of 0 or more adds a suffix: CW for device 2 becomes
// "CW(#2)", matches no branch and is left unhandled. Only commands without a device take effect
// here.
void cTeachingMainFrame::OnVariableCommand(cVarCommand* command) {
  if (command->channel != ch_Status && command->channel != ch_Setting) return;
  const wxString full =
      command->device < 0 ? command->name : command->name + "(#" + wxString::Format("%d", command->device) + ")";
  if (command->channel == ch_Status && full == "FOFM") {
    command->handled = true;
    // The chart rescales when the status falls to 0; other values are marked handled and change
    // nothing.
    if (command->value == 0) chart->RequestYAutoscale();
    return;
  }
  if (command->channel == ch_Setting && full == "CW") {
    // ICW carries the same value and text as CW. It matches no branch here, so the forwarded
    // command cannot start a loop.
    command->handled = true;
    PostCommand(std::make_unique<cVarCommand>(ch_Setting, "ICW", command->value, command->text, -1, true), false,
                false);
    return;
  }
  if (command->channel == ch_Status && full == "IC") {
    command->handled = true;
    // Only the change to 1, the start of a curve, sets the range, so the end of a curve leaves the
    // chart's view alone.
    if (command->value != 1) return;
    const cVariableStore* store = GetVariableStore();
    // Without a store each text is empty, which makes the range 15.
    auto text = [&](const char* name) { return store ? store->GetVariableText(name, -1) : wxString(); };
    chart->SetXRange(double(TeachingCurveRange(text("ICD"), text("ICW"), text("ICL"))));
  }
}
