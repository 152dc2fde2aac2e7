// The window side of the data object's prompts with the file and folder choosers answered by the test: each
// chooser is built as the user would get it and recorded, then answered from a queue. Boxes, the merge
// dialog and the "Load" bar stay the real ones; the bar opens at once, as a load that a test times would
// otherwise show it or not by the machine's speed.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "ui/dataprompts_gui.h"

namespace qvtest {

class cTestGuiPrompts : public cGuiDataPrompts {
 public:
  struct cChooser {
    std::string title;
    wxString wildcard;  // empty for the folder chooser
    wxString folder;
    wxString file;
    long style = 0;
    wxWindow* parent = nullptr;
    int filterIndex = 0;  // the filter shown first
  };
  struct cChoice {
    wxString path;  // "" cancels
    int filterIndex = 0;
  };

  std::deque<cChoice> choices;
  std::vector<cChooser> choosers;

 protected:
  std::chrono::milliseconds LoadBarDelay() const override { return std::chrono::milliseconds(0); }
  bool RunFileDialog(wxFileDialog& dialog, wxString& path, int& filterIndex) override {
    choosers.push_back({dialog.GetMessage().utf8_string(), dialog.GetWildcard(), dialog.GetDirectory(),
                        dialog.GetFilename(), dialog.GetWindowStyle(), dialog.GetParent(), dialog.GetFilterIndex()});
    const cChoice choice = Next();
    if (choice.path.empty()) return false;
    path = choice.path;
    filterIndex = choice.filterIndex;
    return true;
  }
  bool RunFolderDialog(wxDirDialog& dialog, wxString& folder) override {
    choosers.push_back({dialog.GetMessage().utf8_string(), wxString(), dialog.GetPath(), wxString(),
                        dialog.GetWindowStyle(), dialog.GetParent()});
    const cChoice choice = Next();
    if (choice.path.empty()) return false;
    folder = choice.path;
    return true;
  }

 private:
  cChoice Next() {
    if (choices.empty()) {
      ADD_FAILURE() << "unscripted chooser \"" << choosers.back().title << "\"";
      return {};
    }
    cChoice choice = choices.front();
    choices.pop_front();
    return choice;
  }
};

}  // namespace qvtest
