// The assembled main window with a device of every family and the demonstration's instrument, at the size of
// a first run (no stored geometry: as large as the pages need, where the display has room) and at its least
// size: each main page, the settings and system-settings pages of each family and the network dialog lay out
// every label, button, check box and spin control whole, inside its parent and clear of its siblings; each
// of them lies in view or in a scroll area that can bring it into view; and the toolkit prints no warning or
// critical line meanwhile. A picture of every page goes below the build folder (artifacts/window-<page>.png).
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/notebook.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/networkdialog.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "settings/settingspages.h"
#include "tests/models/download/downloadfixture.h"
#include "tests/settings/support/settingstest.h"
#include "tests/support/xrequests.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/layoutcheck.h"
#include "tests/ui/support/screenshot.h"
#include "ui/notebook.h"
#include "ui/widgets/pagescroll.h"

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

// The demonstration's instrument (scripts/demo-instruments.json): its settings, control and sensor pages are
// the largest a fluorometer brings.
constexpr int kDemoNumber = 9;
constexpr int kDemoType = 29;
constexpr int kDemoFirmware = 144;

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

  // Turns the event loop until the condition holds or five seconds have passed; whether it held.
  static bool Until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      wxTheApp->Yield(true);
      wxMilliSleep(2);
    }
    return done();
  }

  // The faults of the window as it is shown now, and the toolkit's lines since the last check.
  void Check(wxWindow& window, wxWindow& shot, const std::string& name) {
    Yield();
    window.Layout();
    Yield();
    for (const std::string& fault : qvtest::LayoutFaults(window)) ADD_FAILURE() << name << ": " << fault;
    for (const std::string& fault : qvtest::UnreachableControls(window)) ADD_FAILURE() << name << ": " << fault;
    for (const std::string& line : warnings.Take()) ADD_FAILURE() << name << ": " << line;
    qvtest::SaveScreenshot(shot, ("window-" + FileName(name)).c_str());
  }

  // Every page of the notebook, the device pages with the current device of each family.
  void CheckPages(const std::string& size) {
    cMainNotebook& notebook = main->Notebook();
    for (size_t page = 0; page < notebook.GetPageCount(); ++page) {
      notebook.SetSelection(page);
      const std::string title = notebook.GetPageText(page).utf8_string() + " " + size;
      if (!dynamic_cast<cDeviceSettingsPage*>(notebook.GetPage(page))) {
        Check(*main, *main, title);
        continue;
      }
      for (int k = 0; k < int(std::size(kFamilies)); ++k) {
        MakeCurrent(k + 1);
        Check(*main, *main, title + " " + std::to_string(kFamilies[k].category));
      }
      MakeCurrent(kDemoNumber);
      Check(*main, *main, title + " demonstration");
    }
  }

  // The pages whose scroll areas show their contents only in part, across or down as asked.
  std::vector<std::string> ScrollingPages(bool across, bool down) {
    std::vector<std::string> scrolling;
    cMainNotebook& notebook = main->Notebook();
    for (size_t page = 0; page < notebook.GetPageCount(); ++page) {
      notebook.SetSelection(page);
      Yield();
      std::vector<wxWindow*> pending{notebook.GetPage(page)};
      while (!pending.empty()) {
        wxWindow* window = pending.back();
        pending.pop_back();
        for (wxWindow* child : window->GetChildren()) pending.push_back(child);
        if (!dynamic_cast<cPageScrollArea*>(window) || !window->IsShown()) continue;
        const wxSize shown = window->GetClientSize();
        const wxSize whole = window->GetVirtualSize();
        // A bar of its own beside the area, which overlay bars are not: they show only under a moving pointer.
        const wxSize bars = window->GetSize() - shown;
        EXPECT_TRUE(whole.y <= shown.y || bars.x > 0) << notebook.GetPageText(page) << ": no vertical scroll bar";
        EXPECT_TRUE(whole.x <= shown.x || bars.y > 0) << notebook.GetPageText(page) << ": no horizontal scroll bar";
        if ((across && whole.x > shown.x) || (down && whole.y > shown.y))
          scrolling.push_back(notebook.GetPageText(page).utf8_string() + " shows " + std::to_string(shown.x) + "x" +
                              std::to_string(shown.y) + " of " + std::to_string(whole.x) + "x" +
                              std::to_string(whole.y));
      }
    }
    return scrolling;
  }

  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  cNoPrompts prompts;
  cMainFrame* main = nullptr;
  qvtest::cToolkitWarnings warnings;
};

TEST_F(WindowFitTest, EveryControlIsWholeAndCanBeReachedAtTheFirstRunAndTheLeastSize) {
  qvtest::RegisteredStoreModels models;
  main = new cMainFrame(appData, *collection, prompts);
  for (int k = 0; k < int(std::size(kFamilies)); ++k) AddDevice(k + 1, kFamilies[k]);
  recorder->Run([&] { collection->CreateDevice(0, kDemoNumber, kDemoType, kDemoFirmware, false, "", 0); });
  MakeCurrent(kDemoNumber);
  Yield();
  // Nothing stored: the first show opens the window as large as the demonstration's pages need.
  main->Show();
  Yield();
  {
    qvtest::cModalScript warning;
    warning.Answer(wxID_OK);
    main->ShowSystemSettings();
  }
  Yield();
  const wxSize least = main->GetMinSize();
  const wxSize firstRun = main->GetSize();
  const wxRect display = wxDisplay(0u).GetClientArea();
  EXPECT_GE(firstRun.x, least.x);
  EXPECT_GE(firstRun.y, least.y);
  EXPECT_LE(firstRun.x, display.width);
  EXPECT_LE(firstRun.y, display.height);
  EXPECT_TRUE(firstRun.x > least.x || firstRun.y > least.y) << "the first run opens larger than the least size";
  std::printf("first run %dx%d, least %dx%d, display %dx%d\n", firstRun.x, firstRun.y, least.x, least.y, display.width,
              display.height);
  // In a direction where the display left room, the first run shows every page whole.
  const wxSize room(display.GetRight() + 1 - main->GetPosition().x, display.GetBottom() + 1 - main->GetPosition().y);
  EXPECT_EQ(ScrollingPages(firstRun.x < room.x, firstRun.y < room.y), std::vector<std::string>());
  EXPECT_GE(main->Notebook().GetPageCount(), 6u) << "the pages a fluorometer brings are there";
  CheckPages("first run");

  main->SetSize(least);
  Yield();
  ASSERT_EQ(main->GetSize(), least);
  EXPECT_NE(ScrollingPages(true, true), std::vector<std::string>()) << "at the least size some page scrolls";
  CheckPages("least");

  auto* dialog = new cNetworkConfigDialog(
      "192.168.0.20", [] { return wxString(); }, config.get());
  dialog->Show();
  Check(*dialog, *dialog, "network dialog");
  dialog->Destroy();
}

// Where no window manager holds the main window to its least size, another client can resize it on the X
// server: at its least size and below it, on every page, the toolkit prints no warning, and the window keeps
// its least size for its layout (the server's smaller window cuts it).
TEST_F(WindowFitTest, AtAndBelowTheLeastSizeTheToolkitPrintsNothing) {
  qvtest::RegisteredStoreModels models;
  main = new cMainFrame(appData, *collection, prompts);
  recorder->Run([&] { collection->CreateDevice(0, kDemoNumber, kDemoType, kDemoFirmware, false, "", 0); });
  MakeCurrent(kDemoNumber);
  main->Show();
  Yield();
  const wxSize least = main->GetMinSize();
  main->SetSize(least);
  ASSERT_TRUE(Until([&] { return main->GetSize() == least; }));
  cMainNotebook& notebook = main->Notebook();
  for (size_t page = 0; page < notebook.GetPageCount(); ++page) {
    notebook.SetSelection(page);
    const std::string title = notebook.GetPageText(page).utf8_string();
    Yield();
    for (const std::string& line : warnings.Take()) ADD_FAILURE() << title << " at the least size: " << line;
    ASSERT_TRUE(qvtest::ResizeOnServer(main->GetHandle(), least.x - 300, least.y - 200));
    EXPECT_TRUE(Until([&] { return main->GetSize() == least; })) << title << ": laid out at the least size";
    Yield();
    for (const std::string& line : warnings.Take()) ADD_FAILURE() << title << " below the least size: " << line;
  }
}

}  // namespace windowfit_guitest
