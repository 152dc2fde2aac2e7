/*
 * Puts the questions of the data code and the bound controls to the user through modal windows and
 * hands the answers back as plain values. The message questions go through ShowBox, and file
 * choices go through RunFileDialog, which a subclass can replace. Choices that return text write
 * to the caller's variables only on success, so a cancelled dialog leaves them as they were.
 * OpenProgress hands out a cLoadBar that the caller owns. Controls without prompts of their own
 * reach this class through GetControlPrompts.
 */
#include "ui/dataprompts_gui.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/textdlg.h>

#include "ui/downloaddialog.h"
#include "ui/mergedialog.h"

namespace {

// Takes the caption before the text, the reverse of wxMessageDialog's constructor, and returns the
// wxID_ value of the button pressed.
int ShowBox(wxWindow* parent, const wxString& caption, const wxString& text, long buttons) {
  wxMessageDialog box(parent, text, caption, buttons);
  return box.ShowModal();
}

// Each shown step yields to the event loop, which costs a large load more than its reading: a load that ends
// within its delay shows no bar; a longer one shows the first step after it, then at most a few a second, and
// always the end.
constexpr auto kLoadBarStep = std::chrono::milliseconds(250);

class cLoadBar : public cLoadProgress {
 public:
  cLoadBar(wxWindow* parent, const wxString& message, std::chrono::milliseconds delay)
      : parent(parent), message(message), opened(std::chrono::steady_clock::now()), delay(delay) {
    // A delay of zero opens the bar before the first Update. This stands in the body because Open
    // reads parent and message.
    if (delay <= std::chrono::milliseconds(0)) Open();
  }
  // The readers' percentages stay inside the bar's range, which the window library insists on.
  void Update(int percent) override {
    const int value = std::clamp(percent, 0, 100);
    const auto now = std::chrono::steady_clock::now();
    if (!dialog) {
      // With a delay of 500 ms, an update at 100 ms returns here, one at 600 ms opens the bar, one
      // at 700 ms is skipped below as only 100 ms after the last shown, and one at 900 ms is
      // drawn. A load whose first late call is already 100 never opens a bar.
      if (value == 100 || now - opened < delay) return;
      Open();
    } else if (shown && value < 100 && now - lastShown < kLoadBarStep) {
      return;
    }
    shown = true;
    lastShown = now;
    dialog->Update(value);
  }

 private:
  void Open() {
    dialog = std::make_unique<wxProgressDialog>("Load", message, 100, parent,
                                                wxPD_APP_MODAL | wxPD_SMOOTH | wxPD_AUTO_HIDE);
  }

  wxWindow* parent;
  wxString message;
  std::chrono::steady_clock::time_point opened;
  std::chrono::milliseconds delay;
  std::unique_ptr<wxProgressDialog> dialog;
  // False until the first drawn update. It lets that update through when the bar was opened by the
  // constructor and lastShown holds no real time yet.
  bool shown = false;
  std::chrono::steady_clock::time_point lastShown;
};

// The extension of the filter's first pattern when it names one ("*.tov" gives "tov"), else empty.
wxString FilterExtension(const wxString& wildcard, int filterIndex) {
  wxArrayString descriptions, filters;
  const int count = wxParseCommonDialogsFilter(wildcard, descriptions, filters);
  // An index outside the parsed filters gives no extension rather than a read past the array.
  if (filterIndex < 0 || filterIndex >= count) return wxString();
  const wxString first = filters[size_t(filterIndex)].BeforeFirst(';').Strip(wxString::both);
  if (!first.StartsWith("*.")) return wxString();
  const wxString extension = first.Mid(2);
  // "*.*" leaves "*" and "*.tar.gz" leaves "tar.gz"; both are refused, since neither is a single
  // plain extension to append.
  if (extension.empty() || extension.find_first_of("*?.") != wxString::npos) return wxString();
  return extension;
}

}  // namespace

cDataPrompts::eAnswer cGuiDataPrompts::AskYesNoCancel(wxWindow* parent, const wxString& caption, const wxString& text) {
  switch (ShowBox(parent, caption, text, wxYES_NO | wxCANCEL)) {
    case wxID_YES: return a_Yes;
    case wxID_NO: return a_No;
    default: return a_Cancel;
  }
}

bool cGuiDataPrompts::AskOkCancel(wxWindow* parent, const wxString& caption, const wxString& text) {
  return ShowBox(parent, caption, text, wxOK | wxCANCEL) == wxID_OK;
}

cDataPrompts::eAnswer cGuiDataPrompts::AskTwoButtons(wxWindow* parent, const wxString& caption, const wxString& text,
                                                     eButtons buttons, eAnswer defaultAnswer) {
  // Only a_Yes preselects the first button; any other default answer preselects Cancel or No,
  // depending on the pair shown. OK and Yes both come back as a_Yes, so callers need not know
  // which pair was used.
  long style = wxCENTRE;
  if (buttons == b_OkCancel)
    style |= wxOK | wxCANCEL | (defaultAnswer == a_Yes ? wxOK_DEFAULT : wxCANCEL_DEFAULT);
  else
    style |= wxYES_NO | (defaultAnswer == a_Yes ? wxYES_DEFAULT : wxNO_DEFAULT);
  switch (ShowBox(parent, caption, text, style)) {
    case wxID_OK:
    case wxID_YES: return a_Yes;
    case wxID_NO: return a_No;
    default: return a_Cancel;
  }
}

cDataPrompts::eDownloadTarget cGuiDataPrompts::ChooseDownloadTarget(wxWindow* parent, const wxString& clearText,
                                                                    const wxString& mergeText) {
  cDownloadDialog dialog(parent, clearText, mergeText);
  if (dialog.ShowModal() != wxID_OK) return dt_Cancel;
  return dialog.ClearChosen() ? dt_Clear : dt_Merge;
}

// The text passed in is the dialog's starting value and is overwritten only after OK.
bool cGuiDataPrompts::AskText(wxWindow* parent, const wxString& caption, const wxString& prompt, wxString& text) {
  wxTextEntryDialog dialog(parent, prompt, caption, text, wxOK | wxCANCEL | wxCENTRE);
  if (dialog.ShowModal() != wxID_OK) return false;
  text = dialog.GetValue();
  return true;
}

namespace {

// Not owned: whoever sets it keeps the object alive until another pointer or null replaces it.
cDataPrompts* controlPromptsOverride = nullptr;

}  // namespace

cDataPrompts& GetControlPrompts() {
  static cGuiDataPrompts own;
  // Tested on each call, so an override takes effect at the next question even if the built-in
  // prompts already exist.
  return controlPromptsOverride ? *controlPromptsOverride : own;
}

void SetControlPromptsOverride(cDataPrompts* prompts) { controlPromptsOverride = prompts; }

void cGuiDataPrompts::ShowMessage(wxWindow* parent, const wxString& caption, const wxString& text) {
  ShowBox(parent, caption, text, wxOK);
}

bool cGuiDataPrompts::ChooseOpenFile(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                     const wxString& folder, const wxString& file, wxString& path, int& filterIndex) {
  // The incoming filterIndex is not used to preselect a filter here; it only receives the choice.
  wxFileDialog dialog(parent, title, folder, file, wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  return RunFileDialog(dialog, path, filterIndex);
}

bool cGuiDataPrompts::ChooseSaveFile(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                     const wxString& folder, wxString& path, int& filterIndex) {
  wxFileDialog dialog(parent, title, folder, wxString(), wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  wxArrayString descriptions, filters;
  const int count = wxParseCommonDialogsFilter(wildcard, descriptions, filters);
  // With three filters, 7 becomes 2 and -1 becomes 0. The inner max keeps the upper bound at 0
  // when nothing parses, because std::clamp needs a range that is not reversed.
  dialog.SetFilterIndex(std::clamp(filterIndex, 0, std::max(count - 1, 0)));
  // The chooser leaves a name typed without extension as it stands: the chosen filter's extension is added
  // here, and since the chooser asked about the name without it, replacing a file of the longer name is asked
  // here too; No goes back to the chooser.
  for (;;) {
    // Local copies hold the choice until it is final, so answering No and then cancelling leaves
    // the caller's path and filter unchanged.
    int chosenFilter = 0;
    wxString chosen;
    if (!RunFileDialog(dialog, chosen, chosenFilter)) return false;
    wxFileName name(chosen);
    const wxString extension = FilterExtension(wildcard, chosenFilter);
    // With the filter "*.tov", "run" becomes "run.tov", while "run.txt" keeps the extension the
    // user typed.
    if (!extension.empty() && !name.HasExt()) {
      name.SetExt(extension);
      chosen = name.GetFullPath();
      if (name.FileExists() &&
          ShowBox(parent, title, name.GetFullName() + " already exists.\nDo you want to replace it?", wxYES_NO) !=
              wxID_YES)
        continue;
    }
    path = chosen;
    filterIndex = chosenFilter;
    return true;
  }
}

bool cGuiDataPrompts::ChooseFolder(wxWindow* parent, const wxString& title, wxString& folder) {
  wxDirDialog dialog(parent, title, wxString(), wxDD_DEFAULT_STYLE);
  return RunFolderDialog(dialog, folder);
}

bool cGuiDataPrompts::RunFileDialog(wxFileDialog& dialog, wxString& path, int& filterIndex) {
  if (dialog.ShowModal() != wxID_OK) return false;
  // An empty path counts as a cancel, so true always comes with a usable, non-empty path.
  const wxString chosen = dialog.GetPath();
  if (chosen.empty()) return false;
  path = chosen;
  filterIndex = dialog.GetFilterIndex();
  return true;
}

bool cGuiDataPrompts::RunFolderDialog(wxDirDialog& dialog, wxString& folder) {
  if (dialog.ShowModal() != wxID_OK) return false;
  const wxString chosen = dialog.GetPath();
  if (chosen.empty()) return false;
  folder = chosen;
  return true;
}

int cGuiDataPrompts::ChooseMergeDistance(wxWindow* parent) {
  cMergeDialog dialog(parent);
  // Zero stands for a cancelled dialog, so callers must not take it as a chosen distance.
  if (dialog.ShowModal() != wxID_OK) return 0;
  return dialog.DistanceMs();
}

std::unique_ptr<cLoadProgress> cGuiDataPrompts::OpenProgress(wxWindow* parent, const wxString& message) {
  // The delay comes from a virtual method and is read once, when the bar is made.
  return std::make_unique<cLoadBar>(parent, message, LoadBarDelay());
}
