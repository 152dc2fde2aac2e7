// The boxes and dialogs of the data object's file operations, behind one interface so that the logic stays
// window-free: the window side implements it with message boxes and file dialogs, tests script the answers.
// parent is the window that parents a box (null for none).
#pragma once
#include <memory>
#include <wx/string.h>

#include "data/loadprogress.h"

class wxConfigBase;
class wxWindow;

class cDataPrompts {
 public:
  enum eAnswer { a_Yes, a_No, a_Cancel };

  virtual ~cDataPrompts() = default;

  virtual eAnswer AskYesNoCancel(wxWindow* parent, const wxString& caption, const wxString& text) = 0;
  // True for OK.
  virtual bool AskOkCancel(wxWindow* parent, const wxString& caption, const wxString& text) = 0;
  virtual void ShowMessage(wxWindow* parent, const wxString& caption, const wxString& text) = 0;
  // wildcard in the "description|pattern|..." form; false when cancelled. filterIndex: the filter chosen.
  virtual bool ChooseOpenFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                              const wxString& file, wxString& path, int& filterIndex) = 0;
  // Asks before an existing file is overwritten. filterIndex: the filter shown first on entry, the filter
  // chosen on return.
  virtual bool ChooseSaveFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& folder,
                              wxString& path, int& filterIndex) = 0;
  virtual bool ChooseFolder(wxWindow* parent, const wxString& title, wxString& folder) = 0;
  // The merge dialog: the chosen distance in ms, 0 when cancelled, -1 when no choice could be read.
  virtual int ChooseMergeDistance(wxWindow* parent) = 0;
  // The modal "Load" bar with message; it closes when the object is destroyed.
  virtual std::unique_ptr<cLoadProgress> OpenProgress(wxWindow* parent, const wxString& message) = 0;
  // A line of text, text holding the default on entry and the entry on OK; false when cancelled. The data
  // object asks none, so prompts that serve it alone need not answer.
  virtual bool AskText(wxWindow* parent, const wxString& caption, const wxString& prompt, wxString& text) {
    (void)parent, (void)caption, (void)prompt, (void)text;
    return false;
  }

  // A box of two buttons whose default button is named: OK and Cancel, or Yes and No. OK and Yes answer
  // a_Yes, No a_No, Cancel and a closed box a_Cancel. Prompts without their own box ask the plain question.
  enum eButtons { b_OkCancel, b_YesNo };
  virtual eAnswer AskTwoButtons(wxWindow* parent, const wxString& caption, const wxString& text, eButtons buttons,
                                eAnswer defaultAnswer) {
    (void)defaultAnswer;
    if (buttons == b_OkCancel) return AskOkCancel(parent, caption, text) ? a_Yes : a_Cancel;
    return AskYesNoCancel(parent, caption, text);
  }
  // The "Download" dialog before a memory download: clear the data set first or merge into it, the two
  // choices labelled as given. The data object asks none, so prompts that serve it alone need not answer.
  enum eDownloadTarget { dt_Cancel, dt_Clear, dt_Merge };
  virtual eDownloadTarget ChooseDownloadTarget(wxWindow* parent, const wxString& clearText,
                                               const wxString& mergeText) {
    (void)parent, (void)clearText, (void)mergeText;
    return dt_Cancel;
  }
};

// The save chooser of every export: it opens on the file-type filter last chosen in an export (the key
// "DataExportFormat", default 0), and a choice stores its filter there. False when cancelled; the key stays.
bool ChooseExportFile(cDataPrompts& prompts, wxConfigBase& config, wxWindow* parent, const wxString& title,
                      const wxString& wildcard, wxString& path);

// Stops and restarts the global timer around dialogs and loads.
class cDataTimer {
 public:
  virtual ~cDataTimer() = default;
  virtual void Stop();
  // At 10 ms.
  virtual void Start();
};
