// The assembled main window asked for the first-run size, 800 x 600 (it takes at least the size at which
// its pages, the results column and the control row are whole), with a device of every family: each main
// page, the settings and system-settings pages of each family and the network dialog lay out every label,
// button, check box and spin control whole, inside its parent and clear of its siblings, and the toolkit
// prints no warning or critical line meanwhile. A picture of every page goes below the build folder
// (artifacts/window-<page>.png).
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/notebook.h>

#include <memory>
#include <string>
#include <vector>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/networkdialog.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "settings/settingspages.h"
#include "tests/settings/support/settingstest.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/layoutcheck.h"
#include "tests/ui/support/screenshot.h"
#include "ui/notebook.h"

namespace windowfit_guitest {

class cNoPrompts : public cShellPrompts {
 public:
  bool AskLoadAutosave() override { return false; }
  void TellOtherInstance() override {}
  cRetry AskRetrySearch(wxWindow*) override { return endProgram; }
};

// A device of each family, by its category: fluorometer, light meter, logger, weather station, output module.
const qvtest::DeviceProfile kFamilies[] = {
    {0, {"LP", "MI", "AI", "CW"}, {"S"}, {}, {0}},
    {1, {"DISPLAY"}, {}, {}, {}},
    {2, {}, {}, {}, {}},
    {3, {}, {}, {}, {}},
    {4, {}, {}, {}, {}},
};

std::string FileName(const wxString& title) {
  std::string name;
  for (char c : title.utf8_string()) name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '-';
  return name;
}

class WindowFitTest : public qvtest::SettingsWindowTest {
 protected:
  WindowFitTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/fit.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()) {
    StartupOptions::showStatusCard = false;
    // The fixture's own frame would lie over the main window in every picture.
    frame->Hide();
  }
  ~WindowFitTest() override {
    if (main) main->Destroy();
    Yield();
  }

  // The faults of the window as it is shown now, and the toolkit's lines since the last check.
  void Check(wxWindow& window, wxWindow& shot, const std::string& name) {
    Yield();
    window.Layout();
    Yield();
    for (const std::string& fault : qvtest::LayoutFaults(window)) ADD_FAILURE() << name << ": " << fault;
    for (const std::string& line : warnings.Take()) ADD_FAILURE() << name << ": " << line;
    qvtest::SaveScreenshot(shot, ("window-" + FileName(name)).c_str());
  }

  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  cNoPrompts prompts;
  cMainFrame* main = nullptr;
  qvtest::cToolkitWarnings warnings;
};

TEST_F(WindowFitTest, EveryPageAndDialogIsWhole) {
  main = new cMainFrame(appData, *collection, prompts);
  for (int k = 0; k < int(std::size(kFamilies)); ++k) AddDevice(k + 1, kFamilies[k]);
  MakeCurrent(1);
  main->SetSize(wxSize(800, 600));
  main->Show();
  Yield();
  ASSERT_GE(main->GetSize().y, 600);
  {
    qvtest::cModalScript warning;
    warning.Answer(wxID_OK);
    main->ShowSystemSettings();
  }
  Yield();

  cMainNotebook& notebook = main->Notebook();
  std::vector<std::string> seen;
  for (size_t page = 0; page < notebook.GetPageCount(); ++page) {
    notebook.SetSelection(page);
    const wxString title = notebook.GetPageText(page);
    seen.push_back(title.utf8_string());
    auto* settings = dynamic_cast<cDeviceSettingsPage*>(notebook.GetPage(page));
    if (!settings) {
      Check(*main, *main, title.utf8_string());
      continue;
    }
    for (int k = 0; k < int(std::size(kFamilies)); ++k) {
      MakeCurrent(k + 1);
      Check(*main, *main, title.utf8_string() + " " + std::to_string(kFamilies[k].category));
    }
    MakeCurrent(1);
  }
  EXPECT_GE(seen.size(), 6u) << "the pages a fluorometer brings are there";

  auto* dialog = new cNetworkConfigDialog("192.168.0.20", [] { return wxString(); }, config.get());
  dialog->Show();
  Check(*dialog, *dialog, "network dialog");
  dialog->Destroy();
}

}  // namespace windowfit_guitest
