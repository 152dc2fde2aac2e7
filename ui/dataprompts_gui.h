// The data object's boxes and dialogs as message boxes and the window library's file, folder and progress
// dialogs, with the merge dialog. The data object hands parents on as void*: each is a wxWindow* or null.
#pragma once
#include "data/dataprompts.h"

class wxDirDialog;
class wxFileDialog;
class wxWindow;

// The form in which a window goes to the data object as a parent; it comes back as the same wxWindow*.
inline void* PromptParent(wxWindow* window) { return window; }

class cGuiDataPrompts : public cDataPrompts {
 public:
  // Yes, No or Cancel; closing the box counts as Cancel.
  eAnswer AskYesNoCancel(void* parent, const wxString& caption, const wxString& text) override;
  bool AskOkCancel(void* parent, const wxString& caption, const wxString& text) override;
  void ShowMessage(void* parent, const wxString& caption, const wxString& text) override;
  bool ChooseOpenFile(void* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                      const wxString& file, wxString& path, int& filterIndex) override;
  bool ChooseSaveFile(void* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                      wxString& path) override;
  bool ChooseFolder(void* parent, const wxString& title, wxString& folder) override;
  int ChooseMergeDistance(void* parent) override;
  // The "Load" bar: application-modal, smooth, no abort button, hidden once it reaches 100.
  std::unique_ptr<cLoadProgress> OpenProgress(void* parent, const wxString& message) override;
  // The centred text-entry dialog with OK and Cancel.
  bool AskText(wxWindow* parent, const wxString& caption, const wxString& prompt, wxString& text) override;

 protected:
  // Show a built file or folder dialog and read the choice; false when cancelled. A native chooser takes a
  // path only once it is on the screen, so window tests answer here instead of through the chooser.
  virtual bool RunFileDialog(wxFileDialog& dialog, wxString& path, int& filterIndex);
  virtual bool RunFolderDialog(wxDirDialog& dialog, wxString& folder);
};

// The prompts that the bound controls ask through: a cGuiDataPrompts of the process's own unless a test put
// others in place (null ends it).
cDataPrompts& GetControlPrompts();
void SetControlPromptsOverride(cDataPrompts* prompts);
