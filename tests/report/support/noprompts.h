// The export's boxes for tests where no dialog may open: a chooser fails the test, boxes are noted with the
// window they were given.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/dataprompts.h"

namespace reporttest {

class cNoPrompts : public cDataPrompts {
 public:
  eAnswer AskYesNoCancel(wxWindow*, const wxString&, const wxString&) override { return a_Cancel; }
  bool AskOkCancel(wxWindow*, const wxString&, const wxString&) override { return false; }
  void ShowMessage(wxWindow* parent, const wxString& caption, const wxString& text) override {
    messages.push_back((caption + ": " + text).utf8_string());
    parents.push_back(parent);
  }
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&, wxString&,
                      int&) override {
    ADD_FAILURE() << "no chooser expected";
    return false;
  }
  bool ChooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, wxString&, int&) override {
    ADD_FAILURE() << "no chooser expected";
    return false;
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString&) override { return false; }
  int ChooseMergeDistance(wxWindow*) override { return 0; }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString&) override { return nullptr; }

  std::vector<std::string> messages;
  std::vector<wxWindow*> parents;
};

}  // namespace reporttest
