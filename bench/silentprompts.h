// Prompts for benchmarks that must open no dialog: every question is refused and the last box's text kept, so
// that a failed step can name it.
#pragma once
#include <memory>
#include <string>

#include "data/dataprompts.h"

namespace benchsupport {

class cSilentPrompts : public cDataPrompts {
 public:
  eAnswer AskYesNoCancel(wxWindow*, const wxString&, const wxString&) override { return a_Cancel; }
  bool AskOkCancel(wxWindow*, const wxString&, const wxString&) override { return false; }
  void ShowMessage(wxWindow*, const wxString&, const wxString& text) override { failure = text.utf8_string(); }
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&, wxString&,
                      int&) override {
    return false;
  }
  bool ChooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, wxString&, int&) override {
    return false;
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString&) override { return false; }
  int ChooseMergeDistance(wxWindow*) override { return 0; }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString&) override { return nullptr; }

  std::string failure;
};

}  // namespace benchsupport
