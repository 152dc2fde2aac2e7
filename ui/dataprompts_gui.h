// The data object's boxes and dialogs as message boxes and the window library's file, folder and progress
// dialogs, with the merge dialog.
#pragma once
#include <chrono>

#include "data/dataprompts.h"

class wxDirDialog;
class wxFileDialog;

class cGuiDataPrompts : public cDataPrompts {
 public:
  // Yes, No or Cancel; closing the box counts as Cancel.
  eAnswer AskYesNoCancel(wxWindow* parent, const wxString& caption, const wxString& text) override;
  bool AskOkCancel(wxWindow* parent, const wxString& caption, const wxString& text) override;
  eAnswer AskTwoButtons(wxWindow* parent, const wxString& caption, const wxString& text, eButtons buttons,
                        eAnswer defaultAnswer) override;
  eDownloadTarget ChooseDownloadTarget(wxWindow* parent, const wxString& clearText,
                                       const wxString& mergeText) override;
  void ShowMessage(wxWindow* parent, const wxString& caption, const wxString& text) override;
  bool ChooseOpenFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                      const wxString& file, wxString& path, int& filterIndex) override;
  // A preselected filter the wildcard does not have starts at the nearest one it has.
  bool ChooseSaveFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                      wxString& path, int& filterIndex) override;
  bool ChooseFolder(wxWindow* parent, const wxString& title, wxString& folder) override;
  int ChooseMergeDistance(wxWindow* parent) override;
  // The "Load" bar: application-modal, smooth, no abort button, hidden once it reaches 100; it opens once the
  // load has run for LoadBarDelay.
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow* parent, const wxString& message) override;
  // The centred text-entry dialog with OK and Cancel.
  bool AskText(wxWindow* parent, const wxString& caption, const wxString& prompt, wxString& text) override;

 protected:
  // Most files load within half a second, which a bar would only lengthen.
  virtual std::chrono::milliseconds LoadBarDelay() const { return std::chrono::milliseconds(500); }
  // Show a built file or folder dialog and read the choice; false when cancelled. A native chooser takes a
  // path only once it is on the screen, so window tests answer here instead of through the chooser.
  virtual bool RunFileDialog(wxFileDialog& dialog, wxString& path, int& filterIndex);
  virtual bool RunFolderDialog(wxDirDialog& dialog, wxString& folder);
};

// The prompts that the bound controls ask through: a cGuiDataPrompts of the process's own unless a test put
// others in place (null ends it).
cDataPrompts& GetControlPrompts();
void SetControlPromptsOverride(cDataPrompts* prompts);
