/*
 * Lets the user edit the 13 PAR values in text fields, fill those fields from a file and write
 * them to one. The constructor copies the entries of the panel into the fields; from then on
 * loading and saving touch the fields alone, so Cancel leaves the panel as it was. Once the dialog
 * is accepted, ApplyEditedLightList compares the fields with the panel and carries the differences
 * over. File questions and error messages go through LightListFilePrompts, so a test can answer
 * them without a window.
 */
#include "settings/lightlistedit.h"

#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>
#include <wx/valtext.h>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "settings/pageicons.h"
#include "ui/lightlist.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/statictext.h"

namespace {

// Both keys are written by loading and by saving, so the two share one remembered folder.
const char* const kFolderKey = "LastOpenedLightListDir";
const char* const kFileKey = "LastOpenedLightListFile";
// The window library's wildcards are case-sensitive here.
const char* const kWildcard = "TOV PAR list file (*.tvl)|*.tvl;*.TVL";

class cLightListFileDialogs : public cLightListFilePrompts {
 public:
  // On cancel path stays untouched, and the caller must stop on the false result.
  bool AskLoadPath(wxWindow* parent, const wxString& folder, const wxString& file, wxString& path) override {
    wxFileDialog dialog(parent, "Load PAR List", folder, file, kWildcard, wxFD_OPEN, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath();
    return true;
  }
  bool AskSavePath(wxWindow* parent, const wxString& folder, wxString& path) override {
    wxFileDialog dialog(parent, "Save PAR List", folder, wxString(), kWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath();
    return true;
  }
  void ShowError(wxWindow* parent, const wxString& text) override { wxMessageBox(text, "Error", wxOK, parent); }
};

// Returns a reference to the one static pointer, so that the setter assigns through it and the
// getter reads the same variable.
cLightListFilePrompts*& PromptsOverride() {
  static cLightListFilePrompts* prompts = nullptr;
  return prompts;
}

// Splits the path, for example "/data/a.tvl" into the folder "/data" and the name "a.tvl", because
// the file dialog takes the two separately.
void RememberFile(const wxString& path) {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  const wxFileName chosen(path);
  config->Write(kFolderKey, chosen.GetPath());
  config->Write(kFileKey, chosen.GetFullName());
}

wxString ReadKey(const char* key) {
  wxConfigBase* config = wxConfigBase::Get();
  return config ? config->Read(key, wxString()) : wxString();
}

// Rows of the grid: position 0 alone, then 1 beside 7, 2 beside 8 and so on to 6 beside 12. -1 is the
// empty cell beside position 0.
int PositionOfCell(int k) {
  if (k == 0) return 0;
  if (k == 1) return -1;
  // An even k is the left column, an odd k the right one: k = 2 gives 1 and k = 3 gives (3 + 11) /
  // 2 = 7; the last pair, k = 12 and 13, gives 6 and 12.
  return k % 2 == 0 ? k / 2 : (k + 11) / 2;
}

}  // namespace

// The override is looked up at each call, so a change takes effect with the next question. The
// prompts set there are not owned and must outlive their use.
cLightListFilePrompts& LightListFilePrompts() {
  static cLightListFileDialogs dialogs;
  return PromptsOverride() ? *PromptsOverride() : dialogs;
}

void SetLightListFilePromptsOverride(cLightListFilePrompts* prompts) { PromptsOverride() = prompts; }

// Creates one field per position and fills it from the panel; with a null list the fields start
// empty. The controls are children of the dialog, which destroys them, so the pointers in fields
// need no cleanup.
cLightListEditDialog::cLightListEditDialog(wxWindow* parent, cCommandListPanel* list)
    : wxDialog(parent, wxID_ANY, "Int. PAR-List Edit", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX,
               "dialog"),
      list(list) {
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* load = new wxBitmapButton(this, wxID_ANY, OpenFileIcon());
  load->SetToolTip("Read from previously saved file");
  load->Bind(wxEVT_BUTTON, &cLightListEditDialog::LoadLightListFile, this);
  auto* save = new wxBitmapButton(this, wxID_ANY, SaveFileIcon());
  save->SetToolTip("Write list to file");
  save->Bind(wxEVT_BUTTON, &cLightListEditDialog::SaveLightListFile, this);
  top->Add(load);
  top->Add(save);
  main->Add(top, 0, wxALL, 5);

  auto* grid = new wxFlexGridSizer(4, 0, 0);
  // Room for five digits in the font of the dialog, plus 6 pixels each way for the border.
  const wxSize fieldSize = GetTextExtent("00000") + wxSize(6, 6);
  // With 13 values the bound is 2 * 6 + 2 = 14 cells, which makes 7 rows of two; the odd cell out
  // is the empty one beside position 0.
  for (int k = 0; k < 2 * (kLightListLength / 2) + 2; ++k) {
    const int position = PositionOfCell(k);
    if (position < 0) {
      // A cell takes two of the four grid columns, label and field, so an empty cell needs two
      // spacers or the values after it would shift sideways.
      grid->Add(1, 1);
      grid->Add(1, 1);
      continue;
    }
    grid->Add(new cStaticText(this, wxID_ANY, FormatFixedPoint(position, 0, false) + ": "), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Digits only: the device takes whole numbers, and a typed "12.5" would go out as 125.
    auto* field = new wxTextCtrl(this, wxID_ANY, list ? list->GetEntryText(position) : wxString(), wxDefaultPosition,
                                 fieldSize, 0, wxTextValidator(wxFILTER_DIGITS), "text");
    // Stored by position and not by cell, because cells run 0, empty, 1, 7, 2, 8 while files and
    // panel count straight from 0 to 12.
    fields[size_t(position)] = field;
    grid->Add(field, 0, wxALL, 5);
  }
  main->Add(grid);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  // The standard identifiers let wxDialog end the modal loop itself, so neither button needs a
  // handler here.
  auto* ok = new cButton(this, wxID_OK, "Ok");
  ok->SetToolTip("Accept values and write changes to device");
  auto* cancel = new cButton(this, wxID_CANCEL, "Cancel");
  cancel->SetToolTip("Abort editing and keep original values");
  bottom->Add(ok);
  bottom->Add(cancel);
  main->Add(bottom, 0, wxALL, 5);
  SetSizerAndFit(main);
}

void cLightListEditDialog::LoadLightListFile(wxCommandEvent&) {
  wxString path;
  if (!LightListFilePrompts().AskLoadPath(this, ReadKey(kFolderKey), ReadKey(kFileKey), path)) return;
  // Remembered before the file is read, so the next dialog starts at this file even when reading
  // it fails.
  RememberFile(path);
  std::vector<wxString> lines;
  if (!ReadLightListFile(path, lines)) {
    LightListFilePrompts().ShowError(this, "Loading of light list file failed.");
    return;
  }
  wxString refused;
  // A shorter file leaves the remaining fields as they were, and lines beyond the thirteenth are
  // ignored.
  for (size_t i = 0; i < fields.size() && i < lines.size(); ++i) {
    wxString text;
    // One refused line does not stop the others: the good ones go into their fields and the
    // refused ones are gathered for a single message, counted from 1.
    if (LoadedFieldText(lines[i], text))
      fields[i]->ChangeValue(text);
    else
      refused += wxString::Format("\nLine %d: \"%s\"", int(i) + 1, lines[i]);
  }
  if (!refused.empty())
    LightListFilePrompts().ShowError(this, "These lines of the light list file are no whole numbers:" + refused);
}

void cLightListEditDialog::SaveLightListFile(wxCommandEvent&) {
  wxString path;
  if (!LightListFilePrompts().AskSavePath(this, ReadKey(kFolderKey), path)) return;
  RememberFile(path);
  std::vector<wxString> texts;
  // The fields are saved as they stand, including edits that have not been accepted yet.
  for (wxTextCtrl* field : fields) texts.push_back(field->GetValue());
  if (!WriteLightListFile(path, texts)) LightListFilePrompts().ShowError(this, "Saving of light list file failed.");
}

bool WriteLightListFile(const wxString& path, const std::vector<wxString>& texts) {
  wxLogNull quiet;  // the failure is told to the user in its own words
  wxTextFile file(path);
  // Create is meant for a file that does not exist yet, so an existing one is opened and its lines
  // are dropped. This happens in memory; the disk gets the new lines with Write.
  if (file.Exists()) {
    if (!file.Open(wxConvUTF8)) return false;
    file.Clear();
  } else if (!file.Create()) {
    return false;
  }
  for (const wxString& text : texts) file.AddLine(text);
  return file.Write(wxTextFileType_Dos, wxConvUTF8);
}

bool ReadLightListFile(const wxString& path, std::vector<wxString>& lines) {
  wxLogNull quiet;
  wxTextFile file(path);
  if (!file.Exists() || !file.Open(wxConvAuto())) return false;
  // Cleared only after the file has opened, so a failed read leaves the caller's lines alone.
  lines.clear();
  for (size_t i = 0; i < file.GetLineCount(); ++i) lines.push_back(file.GetLine(i));
  return true;
}

bool LoadedFieldText(const wxString& line, wxString& text) {
  wxString digits = line;
  // Blanks around the number are accepted: " 007 " is trimmed to "007" and shown as "7".
  digits.Trim(true).Trim(false);
  if (digits.empty()) {
    text = "0";
    return true;
  }
  // A sign, a decimal point or a blank inside the number refuses the line, so "-5" and "12.5"
  // never reach the parser.
  for (wxUniChar c : digits)
    if (c < '0' || c > '9') return false;
  const int32_t value = ParseIntOrNone(digits, false);
  if (value == NO_VALUE) return false;  // beyond 32 bits
  text = FormatFixedPoint(value, 0, false);
  return true;
}

// Fills values with all 13 numbers, changed or not, since the list is handed on as a whole; the
// result only tells whether there is a difference. Call it after the dialog was accepted, as it
// writes into the panel.
bool ApplyEditedLightList(const cLightListEditDialog& dialog, cCommandListPanel& list, std::vector<int>& values) {
  bool changed = false;
  values.clear();
  for (int i = 0; i < kLightListLength; ++i) {
    const int32_t value = ParseIntOrNone(dialog.Field(i).GetValue(), true);
    values.push_back(value);
    // Compared as numbers and not as text, so another spelling of the same value is no change.
    if (value == ParseIntOrNone(list.GetEntryText(i), true)) continue;
    list.SetEntryText(i, FormatFixedPoint(value, 0, true));
    changed = true;
  }
  return changed;
}
