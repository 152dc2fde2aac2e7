/*
 * Lets the user pick what an export holds and where it goes, then runs it. ShowExportDialog sets
 * the order: dialog, save chooser for a file target, row range, ExportLines. The constructor
 * builds the controls and keeps pointers to them; Options reads their state into a fresh
 * cExportOptions, the one value handed from step to step. The window tree owns the controls, so
 * Options has to run while the dialog still exists.
 */
#include "report/exportdialog.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "data/dataprompts.h"

namespace {

// Pairs of label and pattern split by '|', as wxWidgets file dialogs expect: this one offers two
// filters, the workbook one a single filter.
constexpr const char* kSemicolonWildcard = "CSV File (*.csv)|*.csv|TextFile (*.txt)|*.txt";
constexpr const char* kWorkbookWildcard = "MS Excel File (*.xlsx)|*.xlsx";

// The parent window owns the box and deletes it; the sizer only places it. The two are passed
// apart because a box may sit in a nested sizer while its window parent stays the static box.
wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, const wxString& label, bool value, int flags, int border) {
  auto* box = new wxCheckBox(parent, wxID_ANY, label);
  box->SetValue(value);
  sizer->Add(box, 0, flags, border);
  return box;
}

}  // namespace

cExportDialog::cExportDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Export Parameters", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  const cExportOptions defaults;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);

  auto* lineTypes = new wxStaticBoxSizer(wxVERTICAL, this, "Line types");
  wxWindow* left = lineTypes->GetStaticBox();
  lineTypes->Add(new wxStaticText(left, wxID_ANY, "Which types of data should be included in the export:"), 0, wxALL,
                 5);
  measureRows = AddCheck(left, lineTypes, "Tabular measurement data", defaults.withMeasureRows, wxALL, 10);
  headers = AddCheck(left, lineTypes, "Headers", defaults.withHeaders, wxALL, 10);
  comments = AddCheck(left, lineTypes, "Comments and metadata", defaults.withComments, wxALL, 10);
  // A row of its own with 30 pixels in front, so that the box reads as a sub-choice of the
  // comments above it.
  auto* indented = new wxBoxSizer(wxHORIZONTAL);
  indented->AddSpacer(30);
  splitAtSemicolon =
      AddCheck(left, indented, "Semicolon as delimiter", defaults.splitAtSemicolon, wxTOP | wxBOTTOM, 10);
  lineTypes->Add(indented);
  regression = AddCheck(left, lineTypes, "Regression data", defaults.withRegression, wxALL, 10);
  marks = AddCheck(left, lineTypes, "Start/end marks:", defaults.withMarks, wxALL, 10);
  // Each radio button gets its own row for the indent. The grouping comes from creation order and
  // style, not from the sizers: wxRB_GROUP starts a group and the next button, with style 0, joins
  // it.
  const auto addRadio = [&](const wxString& label, long style, bool value) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(20);
    auto* radio = new wxRadioButton(left, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style);
    radio->SetValue(value);
    row->Add(radio);
    lineTypes->Add(row);
    return radio;
  };
  separateLines = addRadio("Separate Lines", wxRB_GROUP, !defaults.marksInColumn);
  markingColumn = addRadio("Marking Column", 0, defaults.marksInColumn);
  columns->Add(lineTypes, 1, wxEXPAND | wxALL, 5);

  auto* right = new wxBoxSizer(wxVERTICAL);
  auto* timeFormat = new wxStaticBoxSizer(wxVERTICAL, this, "Time format");
  wxWindow* times = timeFormat->GetStaticBox();
  timeFormat->Add(new wxStaticText(times, wxID_ANY, "Please choose additional time formats\nto be exported:"));
  dateTime = AddCheck(times, timeFormat, "Datetime format: 'YYYY-MM-DD HH:MM:SS.000'", defaults.withDateTime, 0, 0);
  absTime = AddCheck(times, timeFormat, "Timestamp (abs/ms)", defaults.withAbsTime, 0, 0);
  relTime = AddCheck(times, timeFormat, "Relative time in milliseconds", defaults.withRelTime, 0, 0);
  right->Add(timeFormat, 0, wxEXPAND | wxALL, 5);
  auto* tilde = new wxStaticBoxSizer(wxVERTICAL, this, "Fo' format");
  wxWindow* tildeBox = tilde->GetStaticBox();
  tilde->Add(new wxStaticText(
      tildeBox, wxID_ANY, "Please choose if the calculated-Fo'-marks (~)\nshould be removed in the exported data:"));
  removeTilde = AddCheck(tildeBox, tilde, "Remove ~ marks", defaults.removeTildeMarks, 0, 0);
  right->Add(tilde, 1, wxEXPAND | wxALL, 5);
  columns->Add(right, 0, wxEXPAND);
  top->Add(columns, 1, wxEXPAND);

  auto* target = new wxStaticBoxSizer(wxVERTICAL, this, "Target");
  wxWindow* targets = target->GetStaticBox();
  // Starts a second group that the next two buttons join, so exactly one of the three targets is
  // chosen.
  semicolonFile =
      new wxRadioButton(targets, wxID_ANY, "File (semicolon separated)", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  excelFile = new wxRadioButton(targets, wxID_ANY, "File (MS Excel)");
  clipboard = new wxRadioButton(targets, wxID_ANY, "Clipboard (tab separated)");
  // Set here and not read from defaults: a changed default target in cExportOptions has to be
  // changed here too.
  semicolonFile->SetValue(true);
  for (wxRadioButton* radio : {semicolonFile, excelFile, clipboard}) target->Add(radio);
  top->Add(target, 0, wxEXPAND | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, 5);
  top->Add(buttons, 0, wxEXPAND);
  // Comes last because the fitted size is computed from the controls already in the sizers.
  SetSizerAndFit(top);
}

// separateLines isn't read, being the opposite of markingColumn. Sub-choices are passed on even
// when their main box is off; the row writer then ignores them, as it needs withMarks for a mark
// column and withComments for splitting.
cExportOptions cExportDialog::Options() const {
  cExportOptions options;
  options.withDateTime = dateTime->GetValue();
  options.withAbsTime = absTime->GetValue();
  options.withRelTime = relTime->GetValue();
  options.removeTildeMarks = removeTilde->GetValue();
  options.toSemicolonFile = semicolonFile->GetValue();
  options.toExcelFile = excelFile->GetValue();
  options.toClipboard = clipboard->GetValue();
  options.withHeaders = headers->GetValue();
  options.withMeasureRows = measureRows->GetValue();
  options.withComments = comments->GetValue();
  options.splitAtSemicolon = splitAtSemicolon->GetValue();
  options.withRegression = regression->GetValue();
  options.withMarks = marks->GetValue();
  options.marksInColumn = markingColumn->GetValue();
  return options;
}

void ShowExportDialog(cExportRows& rows, int first, int last, wxWindow* parent, cDataPrompts& prompts,
                      wxConfigBase& config) {
  const int rowCount = rows.GetRowCount();
  if (rowCount == 0 || rows.GetColumnCount() < 2) return;
  cExportOptions options;
  {
    // The block destroys the dialog before the save chooser opens; the choices outlive it as a
    // copy.
    cExportDialog dialog(parent);
    if (dialog.ShowModal() != wxID_OK) return;
    options = dialog.Options();
  }
  if (options.toSemicolonFile || options.toExcelFile) {
    const wxString wildcard = options.toSemicolonFile ? kSemicolonWildcard : kWorkbookWildcard;
    if (!ChooseExportFile(prompts, config, parent, "Export Lines", wildcard, options.fileName)) return;
  }
  // Both ends are inclusive: with 10 rows, a request for -1 to 10 becomes 0 to 9.
  options.first = std::max(first, 0);
  options.last = std::min(last, rowCount - 1);
  // The result can be dropped, since ExportLines shows its own error box.
  ExportLines(rows, options, prompts, parent);
}
