/*
 * Builds the reference table, the measurement box and the chart, then keeps the page's copies in
 * step with the bus. Reference settings go into m_references, and their wavelength values also
 * into the chart's provider; "AlgaeAnalysisF" fills the measured copies. AssignReference sends
 * those measured copies out as a group's new reference, and the recalculation command applies
 * m_references to the stored records of the ticked groups. Neither of them writes m_references,
 * which changes here only when a setting arrives.
 */
#include "spectrum/algaesettingspanel.h"

#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "core/channels.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "spectrum/chartpanel.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/dataprompts_gui.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

// Separate from the member of the same name in cAlgaeAnalysisPanel, so each class detects a change
// of state for itself.
int cAlgaeAnalysisSettingsPanel::s_lastMeasuringState = -1;

namespace {

constexpr const char* kGroupLabels[3] = {"  Cyano: ", "  Green: ", "  Brown: "};
// In the same group order as kAlgaeGroupNames, since one index serves both.
constexpr const char* kGroupButtons[3] = {"Cyano", "Green", "Brown"};
constexpr const char* kSpectrumHeader[5] = {"450 nm", "520 nm", "630 nm", "660 nm", "Gain"};
// The reference settings of a group after "ALGAE_REF_" + group name: the four wavelengths, gain, chlorophyll.
constexpr const char* kReferenceSuffixes[6] = {"_F450", "_F520", "_F630", "_F660", "_GAIN", "_CHLOROPHYLL"};
// Indexes into kReferenceSuffixes. The handler takes the entries before the gain as wavelengths,
// so a change of that order must be made in both places.
constexpr int kGainSuffix = 4, kChlorophyllSuffix = 5;

// Group 0 with "_F450" gives "ALGAE_REF_CYANO_F450". The controls and the handler both build their
// names here, so they cannot drift apart. The group must be 0 to 2.
wxString ReferenceName(int group, const char* suffix) {
  return wxString("ALGAE_REF_") + kAlgaeGroupNames[group] + suffix;
}

}  // namespace

cAlgaeAnalysisSettingsPanel::cAlgaeAnalysisSettingsPanel(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel") {
  SetDoubleBuffered(true);
  auto* grid = new wxGridBagSizer(0, 0);

  auto* referenceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Reference");
  wxWindow* box = referenceBox->GetStaticBox();
  auto* commands = new wxBoxSizer(wxHORIZONTAL);
  auto* reset = new cCommandButton("ALGAE_REF_RESET", box, "Reset Reference", ch_Unknown);
  reset->SetConfirmation("Are you sure you want to reset\nthe reference data to the factory\ndefault?",
                         "Reset Reference");
  // This command comes back to the page itself: OnPlainCommand answers it.
  auto* recalculate = new cCommandButton("ALGAE_REF_RECALC", box, "Recalculate", ch_Unknown);
  recalculate->SetConfirmation(
      "This will recalculate all measurements\nin the report with the current reference\ndata.", "Recalculate");
  commands->Add(reset, 0, wxLEFT | wxTOP, 5);
  commands->Add(recalculate, 0, wxLEFT | wxTOP, 5);
  referenceBox->Add(commands);

  // Ten columns: check box, description, four wavelengths, gain, chlorophyll, "Load" and "Save".
  // Every row has to fill all ten, or the following rows shift.
  auto* table = new wxFlexGridSizer(10, 5, 5);
  // These two cells stand above the check boxes and the descriptions, which have no heading.
  table->AddSpacer(1);
  table->AddSpacer(1);
  for (const char* label : kSpectrumHeader)
    table->Add(new cStaticText(box, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT), 0,
               wxALIGN_RIGHT);
  table->Add(new cStaticText(box, wxID_ANY, "ug/l"), 0, wxALIGN_CENTER_HORIZONTAL);
  // The last two heading cells, above the "Load" and "Save" buttons.
  table->AddSpacer(5);
  table->AddSpacer(5);
  const wxSize fileButton = GetTextExtent("Load") + wxSize(6, 2);
  for (int g = 0; g < 3; ++g) {
    m_activeCheckbox[g] = new cSettingCheckbox(box, kGroupLabels[g], ReferenceName(g, "_ACTIVE"), 0, 1);
    table->Add(m_activeCheckbox[g], 0, wxALIGN_CENTER_VERTICAL);
    m_commentCtrl[g] = new cCommandTextCtrl(wxString("ALGAE_REF_COMMENT_") + kAlgaeGroupNames[g], box,
                                            wxDefaultPosition, wxDefaultSize, 20, ch_OtherVars, -1);
    table->Add(m_commentCtrl[g], 0, wxLEFT | wxTOP | (g == 2 ? wxALIGN_BOTTOM : 0), 7);
    // Runs up to and including the gain, so five values are for viewing only; the chlorophyll that
    // follows is the one reference value that can be edited.
    for (int k = 0; k <= kGainSuffix; ++k)
      table->Add(new cValueViewField(ReferenceName(g, kReferenceSuffixes[k]), ch_Setting, box), 0,
                 wxLEFT | (g == 0 ? wxALIGN_CENTER_VERTICAL : 0), 10);
    table->Add(new cSettingPanel(box, "", wxDefaultPosition, wxSize(60, 30),
                                 ReferenceName(g, kReferenceSuffixes[kChlorophyllSuffix])),
               0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
    auto* load = new cButton(box, wxID_ANY, "Load", wxDefaultPosition, fileButton);
    auto* save = new cButton(box, wxID_ANY, "Save", wxDefaultPosition, fileButton);
    // The group is captured by value, because the loop variable is gone by the time the button is
    // pressed.
    load->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { LoadReference(g); });
    save->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { SaveReference(g); });
    table->Add(load, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
    table->Add(save, 0, wxALIGN_CENTER_VERTICAL);
  }
  referenceBox->Add(table, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  grid->Add(referenceBox, wxGBPosition(0, 0), wxGBSpan(1, 2), wxBOTTOM, 10);

  auto* measuredBox = new wxStaticBoxSizer(wxVERTICAL, this, "Measured F Spectrum");
  wxWindow* mbox = measuredBox->GetStaticBox();
  measuredBox->Add(new cCommandButton("ReadSpectralFluorescence", mbox, "Start Measurement", ch_Unknown), 0,
                   wxLEFT | wxTOP, 5);
  // Five columns, for the four wavelengths and the gain.
  auto* spectrum = new wxFlexGridSizer(5, 5, 5);
  for (const char* label : kSpectrumHeader)
    spectrum->Add(new cStaticText(mbox, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT), 0,
                  wxALIGN_RIGHT);
  for (auto*& field : m_measuredFields) {
    field = new cBlinkingViewField(mbox, "-");
    spectrum->Add(field);
  }
  m_gainField = new cValueViewField(vt_PMGain, mbox);
  spectrum->Add(m_gainField, 0, wxLEFT, 10);
  measuredBox->Add(spectrum, 0, wxALL, 5);
  measuredBox->Add(new cStaticText(mbox, wxID_ANY, "Assign to Reference:"), 0, wxALL, 5);
  auto* assign = new wxBoxSizer(wxHORIZONTAL);
  for (int g = 0; g < 3; ++g) {
    auto* button = new cButton(mbox, wxID_ANY, kGroupButtons[g]);
    // Hands over the name used in the settings, not the button's caption.
    button->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { AssignReference(kAlgaeGroupNames[g]); });
    assign->Add(button, 0, g > 0 ? wxLEFT : 0, 5);
  }
  measuredBox->Add(assign, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  grid->Add(measuredBox, wxGBPosition(1, 0));

  m_chart = new cChartPanel(this, &m_provider, {}, 0);
  grid->Add(m_chart, wxGBPosition(1, 1), wxDefaultSpan, wxEXPAND);

  // After every control and the chart: the replay runs the handlers at once.
  Subscribe({ch_Unknown, ch_Setting, ch_OtherVars}, cc_None, true);
  SetSizer(grid);
  FitInside();
  SetScrollRate(10, 10);
}

// Commands are stopped first, as the handler uses the controls. The children then go before
// m_provider, which the chart points to and which would otherwise be destroyed ahead of it.
cAlgaeAnalysisSettingsPanel::~cAlgaeAnalysisSettingsPanel() {
  Unsubscribe();
  DestroyChildren();
}

// Compares the name with the 18 reference settings first, three groups of six. A match is stored,
// marked as handled and ends the call; what remains is of interest only as an "AlgaeAnalysisF"
// list.
void cAlgaeAnalysisSettingsPanel::OnVariableCommand(cVarCommand* command) {
  for (int g = 0; g < 3; ++g) {
    for (int k = 0; k < 6; ++k) {
      if (command->name != ReferenceName(g, kReferenceSuffixes[k])) continue;
      command->handled = true;
      // A value sent as text ("1.00") carries its decimals only in the text.
      const int decimals = k == kChlorophyllSuffix ? 2 : 0;
      // Chlorophyll is kept in hundredths, so the text "1.00" becomes 100; the other five settings
      // are whole numbers.
      const int32_t v = command->valueGiven ? command->value : ParseFixedPoint(command->text, decimals);
      if (k < 4) {
        // Stored twice: the provider's copy is drawn, the one in m_references is used for
        // recalculating. Gain and chlorophyll are not handed to the provider, so they need no
        // redraw.
        m_provider.m_referenceSpectra[g][k] = v;
        m_chart->Update();
        m_references.f[g][k] = v;
      } else if (k == kGainSuffix) {
        m_references.gain[g] = v;
      } else {
        m_references.chlorophyll[g] = v;
      }
      return;
    }
  }
  auto* list = dynamic_cast<cVarListCommand*>(command);
  // Six values are needed: the state, the four wavelengths and the gain at index 5.
  if (!list || list->name != "AlgaeAnalysisF" || list->values.size() < 6) return;
  const std::vector<int>& v = list->values;
  for (int k = 0; k < 4; ++k) {
    m_measuredFields[k]->SetText(FormatFixedPoint(v[size_t(k) + 1], 0, true));
    // The number is kept beside the text, because AssignReference checks it and sends it on.
    m_measuredF[k] = v[size_t(k) + 1];
  }
  m_gainField->SetText(FormatFixedPoint(v[5], 0, true));
  m_measuredGain = v[5];
  if (v[0] != s_lastMeasuringState) {
    s_lastMeasuringState = v[0];
    // State 2, for instance, blinks the 520 nm field and stops the others; 0 stops all four.
    for (int k = 0; k < 4; ++k) m_measuredFields[k]->SetBlinking(v[0] == k + 1);
  }
  // The chart is redrawn only when the provider answers true.
  if (m_provider.SetMeasuredSpectrum(v[1], v[2], v[3], v[4])) m_chart->Update();
}

// Only the first word is compared, so anything after a space does not matter.
void cAlgaeAnalysisSettingsPanel::OnPlainCommand(cCommand* command) {
  if (command->text.BeforeFirst(' ') != "ALGAE_REF_RECALC") return;
  std::array<bool, 3> chosen;
  // A box in the undetermined state counts as not chosen.
  for (int g = 0; g < 3; ++g) chosen[size_t(g)] = m_activeCheckbox[g]->Get3StateValue() == wxCHK_CHECKED;
  // Without a data set there is nothing to recalculate, but "Update" is still posted. It follows
  // the recalculation so that whoever acts on it finds the new results.
  if (cData* data = cData::First()) RecalculateAlgaeRecords(data->Entries(), m_references, chosen);
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "Update"));
}

// Checks the values, asks for the description and only then sends anything, so cancelling the
// prompt leaves the reference as it was. After that the spectrum, the chlorophyll and the
// description go out, and saving is offered last.
void cAlgaeAnalysisSettingsPanel::AssignReference(const wxString& groupName) {
  cDataPrompts& prompts = GetControlPrompts();
  // The gain goes out as the gain field shows it, which may be newer than the measurement's.
  const int32_t gain = ParseIntOrNone(m_gainField->GetText(), true);
  // A single missing value is enough to refuse: the measured gain, the gain shown in the field or
  // one of the four wavelengths.
  bool valid = m_measuredGain != NO_VALUE && gain != NO_VALUE;
  for (int32_t f : m_measuredF) valid = valid && f != NO_VALUE;
  if (!valid) {
    prompts.ShowMessage(this, "Invalid Values", "Reference values can only be assigned\nif all values are valid.");
    return;
  }
  wxString description;
  if (!prompts.AskText(this, "Assign Reference Spectrum",
                       "Please enter a description for the reference spectrum.\nThis operation will overwrite the "
                       "current one.",
                       description))
    return;
  // Every name other than the first two counts as brown, so callers must pass one of the three
  // group names.
  const int group = groupName == "CYANO" ? 0 : groupName == "GREEN" ? 1 : 2;
  // The values go out from 450 to 660 nm and then the gain, the same order as in
  // kReferenceSuffixes.
  PostCommand(std::make_unique<cVarListCommand>(
      ch_OtherVars, "ALGAE_REF_SPECTRUM_" + groupName,
      std::vector<int>{m_measuredF[0], m_measuredF[1], m_measuredF[2], m_measuredF[3], gain}, -1));
  const int32_t sum = m_measuredF[0] + m_measuredF[1] + m_measuredF[2] + m_measuredF[3];
  // The chlorophyll is worked out from the sum of the four values and the gain, and goes out as
  // text with two decimals: 123 is sent as "1.23".
  PostCommand(std::make_unique<cVarCommand>(ch_Setting, "ALGAE_REF_" + groupName + "_CHLOROPHYLL",
                                            FormatFixedPoint(AssignmentChlorophyll(sum, gain), 2, true), -1),
              false, true);
  // The field shows the new description and sends it in one step.
  m_commentCtrl[group]->SetAndSend(description);
  SaveReference(group);
}
