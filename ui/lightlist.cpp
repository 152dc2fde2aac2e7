/*
 * Lays out numbered fields in two columns and keeps the light list's fields in step with bus
 * commands. One command brings the values, another the colour codes, and the "AI" setting selects
 * a step. The selected step's value is posted again when either the list or the step changes, so
 * the two may arrive in any order.
 */
#include "ui/lightlist.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"
#include "ui/lightlistlogic.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace {

wxColour MarkColour(eLightMark mark) {
  switch (mark) {
    case lm_Highlight: return wxColour(255, 255, 190);
    case lm_Red: return wxColour(255, 0, 0);
    default: return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  }
}

}  // namespace

cCommandListPanel::cCommandListPanel(wxWindow* parent, int entryCount)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  // Creating the fields in index order first makes entries[i] entry i, although the grid below is
  // filled row by row and jumps between the halves.
  for (int i = 0; i < entryCount; ++i) entries.push_back(new cViewField(this, wxString()));
  auto* grid = new wxFlexGridSizer(4, 3, 3);
  for (int cell : CommandListCells(entryCount)) {
    if (cell == kListSpacerPair) {
      // Two fillers take the place of a label and a field. For three entries the rows are 0 and
      // blank, then 1 and 2.
      grid->Add(1, 1);
      grid->Add(1, 1);
      continue;
    }
    grid->Add(new cStaticText(this, wxID_ANY, wxString::Format("%d:", cell)), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    grid->Add(entries[size_t(cell)], 0, wxALIGN_CENTER_VERTICAL);
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid);
  column->Add(1, 5);
  SetSizerAndFit(column);
}

wxString cCommandListPanel::GetEntryText(int index) const { return entries[size_t(index)]->GetText(); }

void cCommandListPanel::SetEntryText(int index, const wxString& text) { entries[size_t(index)]->SetText(text); }

cLightListPanel::cLightListPanel(wxWindow* parent) : cCommandListPanel(parent, kLightSteps) {
  Subscribe({ch_OtherVars, ch_Setting}, cc_None, true);
}

void cLightListPanel::OnVariableCommand(cVarCommand* command) {
  if (command->channel == ch_OtherVars && command->name == "LightList") {
    auto* list = dynamic_cast<cVarListCommand*>(command);
    // A command that carries no list counts as an empty one, which sets the fields to "-" and
    // posts nothing.
    const std::vector<int> values = list ? list->values : std::vector<int>();
    for (int i = 0; i < kLightSteps; ++i) {
      SetEntryText(i, LightListEntryText(values, i));
      if (size_t(i) < values.size() && i == selectedStep) PostPar(values[size_t(i)], LightListEntryText(values, i));
    }
  } else if (command->channel == ch_OtherVars && command->name == "LightListColours") {
    auto* list = dynamic_cast<cVarListCommand*>(command);
    const std::vector<int> codes = list ? list->values : std::vector<int>();
    // Steps beyond the end of the codes get the window colour, so a shorter list also removes old
    // marks.
    for (int i = 0; i < kLightSteps; ++i) entries[size_t(i)]->SetBackgroundColour(MarkColour(LightListMark(codes, i)));
  } else if (command->channel == ch_Setting && command->name == "AI" && command->device == -1) {
    command->handled = true;
    selectedStep = ParseFixedPoint(command->text, 0);
    // The step is stored even when out of range; this test keeps it from indexing the fields.
    if (IsLightStep(selectedStep)) {
      const wxString text = GetEntryText(selectedStep);
      PostPar(ParseFixedPoint(text, 0), text);
    }
  }
}

void cLightListPanel::PostPar(int value, const wxString& text) {
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "AIIntPar", value, text, -1, true));
}
