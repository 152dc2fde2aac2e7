/*
 * Builds a notebook whose first page is permanent and whose second comes and goes. The page count
 * serves as the state: one page means that the program page is out, two that it is in. Its panel
 * is made at the first showing and afterwards only hidden, so the notebook can own a child window
 * that is not a page.
 */
#include "ui/programnotebook.h"

#include <wx/sizer.h>

#include "core/guitexts.h"
#include "ui/basicpanel.h"
#include "ui/checkboxes.h"
#include "ui/statusbar.h"
#include "ui/valuestatictext.h"
#include "ui/widgets/statictext.h"

namespace {

// Each program's box names the other five programs, so that one running program disables the rest.
const char* const kBesidesAY[] = {"LC", "IC", "LCR", "ICR", "REC"};
const char* const kBesidesREC[] = {"LC", "LCR", "IC", "ICR", "AY"};
const char* const kBesidesIC[] = {"LC", "LCR", "ICR", "AY", "REC"};
const char* const kBesidesICR[] = {"LC", "LCR", "IC", "AY", "REC"};
const char* const kBesidesLC[] = {"IC", "LCR", "ICR", "AY", "REC"};
const char* const kBesidesLCR[] = {"LC", "IC", "ICR", "AY", "REC"};

struct cProgramBox {
  const char* name;
  int guiText;
  bool curve;  // a curve status box, which also follows the curve records
  // Null, or a list of exactly five names: the pointer carries no length, and the panel's
  // constructor passes 5.
  const char* const* others;
};

const cProgramBox kProgramBoxes[] = {
    {"AY", 97, false, kBesidesAY},        {"REC", 98, true, kBesidesREC}, {"IC", 94, true, kBesidesIC},
    {"ICR", 95, false, kBesidesICR},      {"LC", 99, true, kBesidesLC},   {"LCR", 100, false, kBesidesLCR},
    {"BatchRunning", 93, false, nullptr},
};

}  // namespace

cProgramPanel::cProgramPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  auto* grid = new wxFlexGridSizer(2, 3, 5);
  // Two empty cells fill the first row, so the gap of 3 between rows also stands above the first
  // pair of boxes.
  grid->Add(1, 0);
  grid->Add(1, 0);
  for (const cProgramBox& box : kProgramBoxes) {
    const int count = box.others ? 5 : 0;
    const wxString& label = *GetGuiText(box.guiText);
    if (box.curve)
      grid->Add(new cCurveStatusCheckbox(box.name, this, label, wxDefaultPosition, wxDefaultSize, count, box.others));
    else
      grid->Add(new cStatusCheckbox(box.name, this, label, wxDefaultPosition, wxDefaultSize, false, count, box.others));
  }
  auto* progressRow = new wxBoxSizer(wxHORIZONTAL);
  progressRow->Add(new cProgressPanel(this), 1, wxEXPAND);
  progressRow->Add(5, 1);
  auto* next = new wxBoxSizer(wxHORIZONTAL);
  next->Add(new cStaticText(this, wxID_ANY, *GetGuiText(96)));
  next->Add(new cValueStaticText("PC", "", "", this));
  progressRow->Add(next, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid);
  column->Add(1, 5);
  column->Add(progressRow, 0, wxEXPAND);
  SetSizerAndFit(column);
}

cProgramNotebook::cProgramNotebook(wxWindow* parent)
    : wxNotebook(parent, 0, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook") {
  // Set before the page is made, since children created afterwards can inherit the font.
  SetFont(GetFont().Bold());
  basicPage = new cBasicPanel(this);
  AddPage(basicPage, *GetGuiText(88), false);
}

void cProgramNotebook::SetDeviceKind(int kind) {
  if (kind == deviceKind) return;
  deviceKind = kind;
  basicPage->SetDeviceKind(kind);
  Refresh(true);
}

void cProgramNotebook::ShowProgramPage(bool show) {
  if (show) {
    if (!programPanel) {
      programPanel = new cProgramPanel(this);
    } else if (GetPageCount() == 1) {
      programPanel->Show();
    } else {
      return;
    }
    AddPage(programPanel, *GetGuiText(92), false);
  } else if (programPanel && GetPageCount() == 2) {
    // RemovePage, unlike DeletePage, leaves the window alive as a child of the notebook, so it is
    // hidden to keep it from showing outside a page. Index 1 is right because the constructor put
    // the basic page at 0.
    programPanel->Hide();
    RemovePage(1);
  }
}
