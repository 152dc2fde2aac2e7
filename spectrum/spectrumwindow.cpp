/*
 * Builds the page with the plot on the left and the controls and spectrum list on the right, and
 * keeps list, plot and texts in step with the data object. Commands arriving in OnPlainCommand
 * append new spectra and select the last one; a click in the list takes the same path through
 * Update and ShowSelectionTexts. Update loads the curve and ShowSelectionTexts fills the two text
 * fields, so a change of selection needs both. Records are looked up afresh by list position each
 * time, and no record pointer is kept between calls.
 */
#include "spectrum/spectrumwindow.h"

#include <algorithm>
#include <string>

#include <wx/listbox.h>
#include <wx/sizer.h>

#include "core/channels.h"
#include "data/data.h"
#include "data/spectrum.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/dataprompts_gui.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/widgets/statictext.h"

namespace {

// Pairs a shown label with the value the selector gets for it. The value is not the row's
// position: the sixth row has 11.
struct cSpectrumModeRow {
  const char* text;
  int value;
};

// The choices of "SPEC_MODE", in the order shown.
// clang-format off
constexpr cSpectrumModeRow kSpectrumModes[] = {
    {"PAR Cosine Air",       1},
    {"PAR Cosine Water",     2},
    {"PAR Sphere Air",       3},
    {"PAR Sphere Water",     4},
    {"PAR Open Sensor",      5},
    {"Fluorescence (blue)",  11},
    {"Fluorescence (green)", 12},
    {"Reflectance",          15},
};
// clang-format on

constexpr char kListWildcard[] = "Spectrum Data File (*.csv)|*.csv";

// Turns a list position into its record. The result is null without a data object, for a negative
// item (wxListBox reports -1 when nothing is selected), for a position with no spectrum, and for
// an entry of another type.
const cSpectrum* SpectrumOfItem(int item) {
  cData* data = cData::First();
  if (!data || item < 0) return nullptr;
  const int entry = data->FindSync(item, kSyncSpectrum);
  return entry < 0 ? nullptr : dynamic_cast<const cSpectrum*>(data->Entries().Item(entry));
}

}  // namespace

cSpectrumWindow::cSpectrumWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  provider = new cSpectrumChartDataProvider;
  plot = new cSpectrumPanel(this, provider);
  left->Add(plot, 1, wxEXPAND);
  // Only this column has a proportion of 1; the right one is added with 0, so extra width goes to
  // the plot.
  columns->Add(left, 1, wxEXPAND);

  auto* right = new wxBoxSizer(wxVERTICAL);
  auto* mode = new cValueSelector(this, "SPEC_MODE", ch_Setting, true);
  for (const cSpectrumModeRow& row : kSpectrumModes) mode->AddChoice(row.text, row.value);
  right->Add(mode, 0, wxEXPAND | wxALL, 5);
  right->Add(new cStaticText(this, 0, "Int. Time (ms):"));
  auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
  timeRow->Add(new cSettingField(this, wxDefaultPosition, wxDefaultSize, "SPEC_INTTIME", -1), 0,
               wxLEFT | wxRIGHT | wxBOTTOM, 5);
  timeRow->Add(new cStatusCheckbox("SPEC_AUTORANGE", this, "Auto"), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  right->Add(timeRow);
  right->Add(new cStaticText(this, 0, "Average:"));
  right->Add(new cSettingField(this, wxDefaultPosition, wxDefaultSize, "SPEC_AVG", -1), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* calibrationRow = new wxBoxSizer(wxHORIZONTAL);
  auto* dark = new cCommandButton("SPEC_CALIBDARK", this, "Calibr. Dark", ch_Unknown);
  dark->SetConfirmation("Are you sure that you want\nto calibrate the darkness level?", "Calibrate Dark");
  auto* white = new cCommandButton("SPEC_REFLECTZERO", this, "Refl. 100%", ch_Unknown);
  white->SetConfirmation("Are you sure that you want\nto calibrate the 100% refl. level?", "Refl. 100%");
  calibrationRow->Add(dark, 0, wxBOTTOM, 5);
  calibrationRow->AddStretchSpacer(1);
  calibrationRow->Add(white, 0, wxBOTTOM, 5);
  right->Add(calibrationRow);
  auto* measureRow = new wxBoxSizer(wxHORIZONTAL);
  // Disabled from the click until the device reports the measurement done.
  static const char* const kMeasuring[] = {"SPEC_MEASURE"};
  measureRow->Add(new cStatusButton("SPEC_MEASURE", this, "Measure", wxDefaultPosition, wxDefaultSize, true, 1,
                                    kMeasuring));
  measureRow->AddStretchSpacer(1);
  measureRow->Add(new cStatusCheckbox("SPEC_SATHOOK", this, "SAT+Spec"), 0, wxALIGN_CENTER_VERTICAL);
  right->Add(measureRow, 0, wxEXPAND);
  spectrumList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                               wxDefaultValidator, "listBox");
  right->Add(spectrumList, 1, wxEXPAND | wxALL, 20);
  columns->Add(right, 0, wxEXPAND);
  SetSizer(columns);

  // Comes after the controls are built, because OnPlainCommand uses spectrumList and plot without
  // testing them.
  Subscribe({ch_Sync}, cc_None, true);
  Bind(wxEVT_LISTBOX, &cSpectrumWindow::OnListSelect, this);
}

// Ends the subscription before the page's members go, so that no command is delivered to a page
// being destroyed.
cSpectrumWindow::~cSpectrumWindow() { Unsubscribe(); }

const cSpectrum* cSpectrumWindow::SelectedSpectrum() const {
  if (spectrumList->IsEmpty()) return nullptr;
  return SpectrumOfItem(spectrumList->GetSelection());
}

// Compares the number of spectra with the number of list items and appends what is new. With 3
// items and 5 spectra it adds "4" and "5", selects index 4 and loads that spectrum. With equal
// numbers the plot is left alone and only the texts are refreshed, which is enough after a comment
// change.
void cSpectrumWindow::OnPlainCommand(cCommand* command) {
  if (command->text == "DataCleared") {
    spectrumList->Clear();
    // The list is empty by now, so SelectedSpectrum returns null and both text fields are blanked.
    ShowSelectionTexts();
    // The plot shows the removed spectrum no longer, and "Export current" does not write it.
    provider->Clear();
    return;
  }
  cData* data = cData::First();
  const int count = data ? data->CountSyncs(kSyncSpectrum) : 0;
  if (count != int(spectrumList->GetCount())) {
    wxArrayString items;
    // When the list is longer than the count, the difference is negative and would become a huge
    // size_t; max holds it at 0.
    items.reserve(size_t(std::max(count - int(spectrumList->GetCount()), 0)));
    // A whole number needs no formatting engine: a large file lists tens of thousands.
    for (int n = int(spectrumList->GetCount()); n < count; ++n) items.Add(wxString(std::to_wstring(n + 1)));
    if (!items.empty()) spectrumList->Append(items);
    // SetSelection sends no wxEVT_LISTBOX, so OnListSelect does not run and the spectrum has to be
    // loaded explicitly.
    spectrumList->SetSelection(int(spectrumList->GetCount()) - 1);
    Update();
  }
  ShowSelectionTexts();
}

// Without a selected record the plot keeps what it shows; emptying it takes provider->Clear().
void cSpectrumWindow::Update() {
  if (const cSpectrum* spectrum = SelectedSpectrum()) provider->LoadSpectrum(*spectrum);
}

void cSpectrumWindow::ShowSelectionTexts() {
  const cSpectrum* spectrum = SelectedSpectrum();
  if (!spectrum) {
    plot->SetTexts("", "");
    return;
  }
  wxString date, time;
  spectrum->FormatDateTime(date, time, false, false);
  plot->SetTexts(date + " " + time + "; " + spectrum->GetDescription(), spectrum->GetText());
}

void cSpectrumWindow::OnListSelect(wxCommandEvent&) {
  Update();
  ShowSelectionTexts();
}

// Called on each edit of the comment field. The list position k serves as the spectrum's ordinal
// both for storing the text and in the message, so item 3 is announced as "SyncChanged 8 3".
// Without a selection or a matching record, nothing is stored or posted.
void cSpectrumWindow::SetSelectedComment(const wxString& text) {
  if (spectrumList->IsEmpty()) return;
  const int k = spectrumList->GetSelection();
  cData* data = cData::First();
  if (!data || k < 0 || data->FindSync(k, kSyncSpectrum) < 0) return;
  data->SetSyncText(k, text, kSyncSpectrum);
  // This page subscribes to ch_Sync as well; SetTexts leaves a field alone whose text is already
  // equal, so the announcement does not disturb typing.
  PostCommand(std::make_unique<cCommand>(ch_Sync, wxString::Format("SyncChanged %d %d", kSyncSpectrum, k)));
}

void cSpectrumWindow::ExportSpectrumList() {
  cDataPrompts& prompts = GetControlPrompts();
  wxString path;
  int filter = 0;
  if (!prompts.ChooseSaveFile(this, "Export Spectrum List", kListWildcard, "", path, filter)) return;
  std::vector<const cSpectrum*> spectra;
  spectra.reserve(spectrumList->GetCount());
  for (int i = 0; i < int(spectrumList->GetCount()); ++i) spectra.push_back(SpectrumOfItem(i));
  std::string bytes;
  // The whole list is formatted in memory first, so a refusal leaves the chosen file untouched.
  if (!FormatSpectrumListCsv(spectra, bytes)) {
    prompts.ShowMessage(this, "Export error", "Only data recorded with the same\rspectrometer can be exported as list.");
    return;
  }
  WriteSpectrumFile(path, bytes);
}
