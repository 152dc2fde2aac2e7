/*
 * Builds the two notebook pages of the saturation pulse and adapts them to the instrument. The
 * constructor creates both pages with their controls, including an auto-gain button that starts
 * hidden. Afterwards the pulse page can be taken out and put back, with the page count telling
 * which state the notebook is in. ShowSecondGraph reveals the hidden button, lifts the time limit
 * of the pulse graph and widens the notebook to match.
 */
#include "ui/satnotebook.h"

#include "core/guitexts.h"
#include "core/valuetypeids.h"
#include "ui/buttons.h"
#include "ui/pulsegraph.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace {

constexpr int kPulseGraphSpanMs = 1400;
// 1,000,000 ms is nearly 17 minutes, which serves as no limit for a pulse.
constexpr int kUnlimitedSpanMs = 1000000;

const char* const kSatWhilePulse[] = {"S"};
const char* const kWhileFoFmBlocked[] = {"S", "FOFM", "A"};

const wxColour kFoFmBlue(110, 230, 255);
const wxColour kPulseGreen(130, 255, 130);

wxPanel* NewPage(wxWindow* parent) {
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
}

cStatusButton* NewPulseButton(wxWindow* parent, const wxString& label) {
  auto* button = new cStatusButton("S", parent, label, wxDefaultPosition, wxDefaultSize, true, 1, kSatWhilePulse);
  button->SetBackgroundColour(kPulseGreen);
  return button;
}

}  // namespace

cSatNotebook::cSatNotebook(wxWindow* parent, int chartTimeSpanMs)
    : wxNotebook(parent, 0, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook") {
  SetFont(GetFont().Bold());

  satPulsePage = NewPage(this);
  auto* values = new wxFlexGridSizer(2, 2, 0, 0);
  values->AddGrowableCol(1);
  values->Add(new cStaticText(satPulsePage, wxID_ANY, "Y (II) "), 0, wxALIGN_CENTER_VERTICAL);
  values->Add(new cValueViewField(vt_YII, satPulsePage), 0, wxALIGN_RIGHT);
  values->Add(new cStaticText(satPulsePage, wxID_ANY, "ETR "), 0, wxALIGN_CENTER_VERTICAL);
  values->Add(new cValueViewField(vt_ETR, satPulsePage), 0, wxALIGN_RIGHT);
  // The one-pixel size is only a start: proportion 1 in the row below gives the graph the width
  // that the values leave.
  satPulseGraph = new cSatGraphPanel(satPulsePage, true, -1, kPulseGraphSpanMs, wxDefaultPosition, wxSize(1, 1));
  auto* upper = new wxBoxSizer(wxHORIZONTAL);
  upper->Add(values, 0, wxALIGN_CENTER_VERTICAL);
  upper->Add(5, 5);
  upper->Add(satPulseGraph, 1, wxEXPAND);

  buttonRow = new wxBoxSizer(wxHORIZONTAL);
  autoGain = new cCommandButton("AutoGain", satPulsePage, "A. Gain", ch_Unknown);
  buttonRow->Add(autoGain, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  // Stays in the row but takes no space until ShowSecondGraph shows it.
  buttonRow->Hide(autoGain);
  auto* foFm =
      new cStatusButton("FOFM", satPulsePage, " Fo, Fm ", wxDefaultPosition, wxDefaultSize, true, 3, kWhileFoFmBlocked);
  foFm->SetBackgroundColour(kFoFmBlue);
  buttonRow->Add(foFm, 0, wxALIGN_CENTER_VERTICAL);
  buttonRow->Add(5, 5);
  pulseButton = NewPulseButton(satPulsePage, "   &SAT   ");
  buttonRow->Add(pulseButton);

  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(upper, 1, wxEXPAND);
  page->Add(1, 5);
  page->Add(buttonRow);
  satPulsePage->SetSizerAndFit(page);
  AddPage(satPulsePage, *GetGuiText(101), false);

  wxPanel* chartPage = NewPage(this);
  chartGraph = new cSatGraphPanel(chartPage, true, -1, chartTimeSpanMs, wxDefaultPosition, wxSize(65, 50));
  auto* inGraph = new wxBoxSizer(wxHORIZONTAL);
  // The stretching spacer pushes the pulse button, a child of the graph itself, to the right edge.
  inGraph->Add(10, 10, 1);
  inGraph->Add(NewPulseButton(chartGraph, "S"));
  chartGraph->SetSizerAndFit(inGraph);
  auto* chart = new wxBoxSizer(wxVERTICAL);
  chart->Add(chartGraph, 1, wxEXPAND);
  chartPage->SetSizerAndFit(chart);
  AddPage(chartPage, *GetGuiText(102), false);

  SetMinSize(GetBestSize());
}

void cSatNotebook::ShowSatPulsePage(bool show) {
  if (show) {
    // Two pages mean that the pulse page is in, one that only the chart is left. Repeated calls
    // with the same argument therefore do nothing.
    if (GetPageCount() != 1) return;
    satPulsePage->Show();
    InsertPage(0, satPulsePage, *GetGuiText(101), true);
  } else if (GetPageCount() == 2) {
    // RemovePage, unlike DeletePage, keeps the window alive, so the accessors and a later
    // InsertPage can go on using it. It is hidden because it remains a child of the notebook.
    satPulsePage->Hide();
    RemovePage(0);
  }
}

void cSatNotebook::ShowSecondGraph() {
  // A second call finds the button shown and the notebook already wide enough for it.
  const bool widen = !autoGain->IsShown();
  buttonRow->Show(autoGain, true, false);
  satPulseGraph->timeSpan = kUnlimitedSpanMs;
  satPulsePage->Layout();
  if (!widen) return;
  const wxSize size = GetSize();
  // The added 5 is the button's right border in the row: a notebook 200 wide with a button of 60
  // grows to 265.
  SetMinSize(wxSize(size.x + autoGain->GetSize().x + 5, size.y));
  SetSize(GetMinSize());
}
