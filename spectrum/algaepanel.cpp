/*
 * Lays out the measuring page and then feeds it from two list commands on the bus.
 * "AlgaeAnalysisF" carries progress and goes into the four measured fields, while
 * "AlgaeAnalysisResult" goes into the reference table and the providers behind the two charts. The
 * fields of the Result box are created with a value type and are not written by the handler here.
 * Subscribing is the constructor's last step and unsubscribing the destructor's first, so that a
 * command finds the fields and charts alive.
 */
#include "spectrum/algaepanel.h"

#include <algorithm>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "core/channels.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "spectrum/chartpanel.h"
#include "spectrum/model/algaereferences.h"
#include "spectrum/proportionalsizer.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

// Differs from the states 1 to 4 that make a field blink, so the first such state received counts
// as a change.
int cAlgaeAnalysisPanel::s_lastMeasuringState = -1;

namespace {

constexpr const char* kWavelengthLabels[4] = {"450 nm", "520 nm", "630 nm", "660 nm"};
// The state, four wavelength values and a sixth value, which this page requires but does not read.
constexpr size_t kProgressValues = 6;
// 12 reference values, 4 spectrum values, 3 parts and 3 group chlorophyll values.
constexpr size_t kResultValues = 22;

// The unit must point to a string, even an empty one, because the constructor looks at its first
// character.
struct cResultRow {
  const char* label;
  int valueType;
  const char* unit;  // empty: an empty cell
  bool narrow;       // sized as eight zeros
};
// clang-format off
const cResultRow kResultRows[] = {
    {"Cyano: ", vt_ChlCyano,  "\xC2\xB5g/l", true},
    {"Green: ", vt_ChlGreen,  "\xC2\xB5g/l", true},
    {"Brown: ", vt_ChlBrown,  "\xC2\xB5g/l", true},
    {"Total",   vt_ChlTotal,  "\xC2\xB5g/l", true},
    {"Gain",    vt_PMGain,    "",            false},
    {"Error",   vt_AAError,   "",            false},
};
// clang-format on
constexpr const char* kGroupRowLabels[3] = {"Cyano: ", "Green: ", "Brown: "};

// The style flag aligns the text inside the label; the sizer flag given by the callers aligns the
// label inside its cell. Both are needed for the text to end at the column's right edge.
cStaticText* RightLabel(wxWindow* parent, const char* text) {
  return new cStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
}

}  // namespace

cAlgaeAnalysisPanel::cAlgaeAnalysisPanel(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel") {
  SetDoubleBuffered(true);
  auto* grid = new wxGridBagSizer(0, 0);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new cCommandButton("ReadSpectralFluorescence", this, "Start Measurement", ch_Unknown));
  buttons->Add(new cCommandButton("ShowAlgaeAnalysisSettings", this, "Algae Analysis Settings", ch_Unknown), 0,
               wxLEFT, 24);
  grid->Add(buttons, wxGBPosition(0, 0), wxDefaultSpan, wxALL, 5);
  grid->Add(new cSettingCheckbox(this, "Include SAT Pulse", "ALGAE_INCLUDE_SAT_PULSE", 0, 1), wxGBPosition(1, 0),
            wxDefaultSpan, wxLEFT | wxBOTTOM, 5);

  auto* spectrumBox = new wxStaticBoxSizer(wxVERTICAL, this, "F Spectrum");
  // Four columns: the labels fill the first row and the fields the second, so field k stands below
  // label k.
  auto* spectrumGrid = new wxFlexGridSizer(4, 5, 5);
  for (const char* label : kWavelengthLabels)
    spectrumGrid->Add(RightLabel(spectrumBox->GetStaticBox(), label), 0, wxALIGN_RIGHT);
  for (auto*& field : m_measuredFields) {
    field = new cBlinkingViewField(spectrumBox->GetStaticBox(), "-");
    spectrumGrid->Add(field);
  }
  spectrumBox->Add(spectrumGrid, 0, wxALL, 5);
  grid->Add(spectrumBox, wxGBPosition(2, 0), wxDefaultSpan, wxALL, 5);

  m_chlorophyllChart = new cChartPanel(this, &m_chlorophyllProvider, {}, 1);
  m_spectrumChart = new cChartPanel(this, &m_spectrumProvider, {}, 1);
  auto* charts = new cProportionalSizer;
  charts->Add(m_chlorophyllChart);
  charts->Add(m_spectrumChart);
  // The indexes follow the two Add calls above: 0 is the chlorophyll chart, 1 the spectrum chart.
  charts->SetItemProportion(0, 0.5);
  charts->SetItemProportion(1, 1.0);
  // Spans rows 2 and 3, beside the "F Spectrum" and "Result" boxes, in the one column that grows
  // with the window.
  grid->Add(charts, wxGBPosition(2, 1), wxGBSpan(2, 1), wxALL | wxEXPAND, 5);

  auto* resultBox = new wxStaticBoxSizer(wxVERTICAL, this, "Result");
  auto* resultGrid = new wxFlexGridSizer(3, 5, 5);
  wxWindow* resultParent = resultBox->GetStaticBox();
  for (const cResultRow& row : kResultRows) {
    resultGrid->Add(new cStaticText(resultParent, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
    resultGrid->Add(new cValueViewField(row.valueType, resultParent, wxDefaultPosition,
                                        row.narrow ? wxSize(8, 0) : wxDefaultSize),
                    0, wxLEFT, 10);
    if (*row.unit) {
      // The micro sign is stored as UTF-8 bytes, so it is decoded explicitly and does not depend
      // on the system's encoding.
      resultGrid->Add(new cStaticText(resultParent, wxID_ANY, wxString::FromUTF8(row.unit)), 0,
                      wxALIGN_CENTER_VERTICAL);
    } else {
      // Fills the third column; without it the "Error" label would slide up into the row of
      // "Gain".
      resultGrid->AddSpacer(0);
    }
  }
  resultBox->Add(resultGrid, 0, wxALL, 5);
  grid->Add(resultBox, wxGBPosition(3, 0), wxDefaultSpan, wxALL | wxEXPAND, 5);

  auto* referenceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Measurement Reference");
  wxWindow* referenceParent = referenceBox->GetStaticBox();
  auto* referenceGrid = new wxFlexGridSizer(5, 5, 5);
  // The empty corner above the group names, which keeps each wavelength label over its own column.
  referenceGrid->AddSpacer(0);
  for (const char* label : kWavelengthLabels) referenceGrid->Add(RightLabel(referenceParent, label), 0, wxALIGN_RIGHT);
  for (int g = 0; g < 3; ++g) {
    referenceGrid->Add(new cStaticText(referenceParent, wxID_ANY, kGroupRowLabels[g]), 0, wxALIGN_CENTER_VERTICAL);
    for (auto*& field : m_referenceFields[g]) {
      field = new cViewField(referenceParent, "-");
      referenceGrid->Add(field, 0, wxLEFT, 10);
    }
  }
  referenceBox->Add(referenceGrid, 0, wxALL, 5);
  grid->Add(referenceBox, wxGBPosition(4, 0), wxGBSpan(1, 2), wxALL, 5);
  grid->AddGrowableCol(1, 1);

  SetSizer(grid);
  FitInside();
  SetScrollRate(10, 10);
  // Comes last because commands may be replayed at once, and the handler writes to the fields and
  // charts created above.
  Subscribe({ch_OtherVars}, cc_None, true);
}

// Members are destroyed before the window base class would delete the child windows. Destroying
// the children here ends the charts while the providers they point to still exist.
cAlgaeAnalysisPanel::~cAlgaeAnalysisPanel() {
  Unsubscribe();
  DestroyChildren();
}

// The values lie group after group, so wavelength k of group g is at 4 * g + k: green at 630 nm is
// values[6]. Each group is copied out because it is normalised on its own.
void cAlgaeAnalysisPanel::ShowReferences(const int32_t (&values)[12]) {
  for (int g = 0; g < 3; ++g) {
    const int32_t group[4] = {values[4 * g], values[4 * g + 1], values[4 * g + 2], values[4 * g + 3]};
    const auto texts = NormalisedReferenceTexts(group);
    for (int k = 0; k < 4; ++k) m_referenceFields[g][k]->SetText(texts[size_t(k)]);
  }
}

// Commands that are not lists are ignored, and so are lists with too few values, which keeps the
// indexes below in range.
void cAlgaeAnalysisPanel::OnVariableCommand(cVarCommand* command) {
  auto* list = dynamic_cast<cVarListCommand*>(command);
  if (!list) return;
  const std::vector<int>& v = list->values;
  if (list->name == "AlgaeAnalysisF" && v.size() >= kProgressValues) {
    for (int k = 0; k < 4; ++k) m_measuredFields[k]->SetText(FormatFixedPoint(v[size_t(k) + 1], 0, true));
    if (v[0] != s_lastMeasuringState) {
      s_lastMeasuringState = v[0];
      // State 1 blinks the 450 nm field and state 3 the 630 nm field; a state outside 1 to 4 stops
      // all four.
      for (int k = 0; k < 4; ++k) m_measuredFields[k]->SetBlinking(v[0] == k + 1);
    }
  } else if (list->name == "AlgaeAnalysisResult" && v.size() >= kResultValues) {
    // Values 0 to 11 are the references, 12 to 15 the spectrum, 16 to 18 the parts and 19 to 21
    // the group chlorophyll.
    int32_t references[12];
    std::copy(v.begin(), v.begin() + 12, references);
    ShowReferences(references);
    m_spectrumProvider.SetSpectra(v[12], v[13], v[14], v[15], references);
    std::copy(v.begin() + 16, v.begin() + 19, m_spectrumProvider.m_parts);
    WriteTraceLine("Set parts: " + std::to_string(v[16]) + ", " + std::to_string(v[17]) + ", " + std::to_string(v[18]));
    // Update has the provider rebuild its chart data, so it must follow the copying of spectra and
    // parts.
    m_spectrumChart->Update();
    std::copy(v.begin() + 19, v.begin() + 22, m_chlorophyllProvider.m_groupChlorophyll);
    m_chlorophyllChart->Update();
  }
}
