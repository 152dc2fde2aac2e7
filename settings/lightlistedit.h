// The editor of a fluorometer's PAR list: a modal dialog with the 13 values, which it reads from and
// writes to ".tvl" files (13 lines, one value each). Accepted with a change, the new list goes to the
// current device as "LightListChange".
#pragma once
#include <array>
#include <vector>
#include <wx/dialog.h>

#include "core/commandprocessor.h"

class cCommandListPanel;
class cLightListPanel;
class wxConfigBase;
class wxTextCtrl;

inline constexpr int kLightListLength = 13;

// The questions and messages of loading and saving, which tests answer themselves.
class cLightListFilePrompts {
 public:
  virtual ~cLightListFilePrompts() = default;
  // The file to load; false when the user cancels.
  virtual bool AskLoadPath(wxWindow* parent, const wxString& folder, const wxString& file, wxString& path) = 0;
  // The file to save to, after asking before an existing one is overwritten; false when the user cancels.
  virtual bool AskSavePath(wxWindow* parent, const wxString& folder, wxString& path) = 0;
  virtual void ShowError(wxWindow* parent, const wxString& text) = 0;
};

// The file dialogs and message boxes, or the prompts set for a test (null for the dialogs again).
cLightListFilePrompts& LightListFilePrompts();
void SetLightListFilePromptsOverride(cLightListFilePrompts* prompts);

class cLightListEditDialog : public wxDialog, public cCommandProcessor {
 public:
  // Starts from the entries of list, which is not owned.
  cLightListEditDialog(wxWindow* parent, cCommandListPanel* list);

  wxTextCtrl& Field(int position) const { return *fields[size_t(position)]; }
  // The file handlers of the two icon buttons.
  void LoadLightListFile(wxCommandEvent& event);
  void SaveLightListFile(wxCommandEvent& event);
  wxString GetProcessorName() const override { return "cLightListEditDialog"; }

 private:
  cCommandListPanel* list;
  std::array<wxTextCtrl*, kLightListLength> fields{};
};

// Writes the texts as the lines of a ".tvl" file: CR LF ends, UTF-8 without a byte-order mark. False when the
// file cannot be created or written.
bool WriteLightListFile(const wxString& path, const std::vector<wxString>& texts);
// The lines of the file in whatever encoding and line ends it has; false when it does not open.
bool ReadLightListFile(const wxString& path, std::vector<wxString>& lines);
// A loaded line as its field shows it: a whole number without leading zeros, 0 for an empty line. False for
// any other text, which leaves the field as it was.
bool LoadedFieldText(const wxString& line, wxString& text);
// The PAR list from the accepted dialog: the 13 values, and whether any differs from list's entry, whose
// text then shows the new value.
bool ApplyEditedLightList(const cLightListEditDialog& dialog, cCommandListPanel& list, std::vector<int>& values);
