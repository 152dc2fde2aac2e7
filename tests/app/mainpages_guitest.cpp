// The pages the main window's own factory makes: every slot's class (and the chart kind of the three chart
// pages) as a table, the pages that need a data object before there is one, and the settings page's button.
#include "app/mainpages.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include <memory>
#include <typeindex>

#include "app/appdata.h"
#include "charts/chartgraph.h"
#include "charts/chartseries.h"
#include "charts/pulsespanel.h"
#include "core/guitexts.h"
#include "engine/editor/batchframe.h"
#include "report/report.h"
#include "settings/sensorpanel.h"
#include "settings/settingspages.h"
#include "spectrum/algaepanel.h"
#include "spectrum/algaesettingspanel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/modaltest.h"
#include "ui/memory/memorypanel.h"

namespace mainpages_guitest {

// Marks the rows whose page is no chart; the kind is compared only after the page has proved to be
// a cChartGraph.
constexpr int kNoKind = -1;

// One expected page. std::type_index is used because, unlike std::type_info, it can be copied into
// a table.
struct PageRow {
  int slot;
  std::type_index page;  // the exact class
  int chartKind;         // of a cChartGraph
};

// The slots the main window fills itself (Sarn-Bus, Warnings, Status) and those without a page of their own
// get a plain panel.
const PageRow kPages[] = {
    {ns_Chart,          typeid(cChartGraph),                 ck_Chart},
    {ns_InductionCurve, typeid(cChartGraph),                 ck_InductionCurve},
    {ns_LightCurve,     typeid(cChartGraph),                 ck_LightCurve},
    {ns_SatChart,       typeid(cPulsesPanel),                kNoKind},
    {ns_AlgaeAnalysis,  typeid(cAlgaeAnalysisPanel),         kNoKind},
    {ns_AlgaeSettings,  typeid(cAlgaeAnalysisSettingsPanel), kNoKind},
    {ns_Spectrum,       typeid(cSpectrumWindow),             kNoKind},
    {ns_Report,         typeid(cReport),                     kNoKind},
    {8,                 typeid(wxPanel),                     kNoKind},
    {ns_Memory,         typeid(cMemoryPanel),                kNoKind},
    {10,                typeid(wxPanel),                     kNoKind},
    {ns_SarnBus,        typeid(wxPanel),                     kNoKind},
    {12,                typeid(wxPanel),                     kNoKind},
    {ns_Batch,          typeid(cBatchFrame),                 kNoKind},
    {14,                typeid(wxPanel),                     kNoKind},
    {ns_Warnings,       typeid(wxPanel),                     kNoKind},
    {16,                typeid(wxPanel),                     kNoKind},
    {ns_StatusCard,     typeid(wxPanel),                     kNoKind},
    {ns_Control,        typeid(cAlgaeSettingsPanel),         kNoKind},
    {ns_Sensors,        typeid(cSensorPanel),                kNoKind},
    {ns_Settings,       typeid(cSettingsPanel),              kNoKind},
    {ns_SystemSettings, typeid(cSystemSettingsPanel),        kNoKind},
};

// Gives the factory a real data object and a hidden frame as the pages' parent. The frame belongs
// to the window library and is released through Destroy, not by the fixture's members.
class MainPageFactoryTest : public qvtest::DeviceFixture {
 protected:
  MainPageFactoryTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/pages.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()) {
    InitGuiTexts();
    frame = new wxFrame(nullptr, wxID_ANY, "pages");
  }
  ~MainPageFactoryTest() override {
    frame->Destroy();
    // Destroy only schedules a frame for deletion, which then happens in idle processing. Running
    // that here removes the pages while appData, whose data object the factory was given, still
    // exists; members are destroyed after this body.
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  }

  qvtest::cModalGuard guard;
  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  wxFrame* frame = nullptr;
};

// Every slot gets the same device command, whether its page has a use for it or not, so the one
// loop covers the whole table.
TEST_F(MainPageFactoryTest, EverySlotGetsItsPage) {
  // The slots count from 0 to ns_SystemSettings, which is 21, so the table needs 22 rows. A new
  // last slot without a row fails here.
  ASSERT_EQ(std::size(kPages), size_t(ns_SystemSettings + 1)) << "one row a slot";
  cProgramPageFactory pages(&appData.Data());
  cDevice* instrument = collection->CreateDevice(0, 1, 1, 0x90, true, "", 0);
  // The command below carries this bare pointer, so the test stops if no device was made.
  ASSERT_NE(instrument, nullptr);
  cDeviceCommand device("AddChannel", instrument);
  for (const PageRow& row : kPages) {
    SCOPED_TRACE("slot " + std::to_string(row.slot));
    wxWindow* page = pages.MakePage(row.slot, frame, &device);
    ASSERT_NE(page, nullptr);
    // typeid on the dereferenced pointer gives the object's real class, so a page of a class
    // derived from the expected one fails too.
    EXPECT_EQ(std::type_index(typeid(*page)), row.page) << typeid(*page).name();
    EXPECT_EQ(page->GetParent(), frame);
    // A plain panel has no class to tell it by, so its name must be the slot's title; otherwise
    // two placeholders could be swapped unnoticed.
    if (row.page == typeid(wxPanel)) {
      EXPECT_EQ(page->GetName(), MainPageTitle(row.slot));
    }
    if (auto* chart = dynamic_cast<cChartGraph*>(page)) {
      EXPECT_EQ(chart->Kind(), row.chartKind);
    }
  }
}

// A factory built without a data object must still fill these slots, with a plain panel named
// after the slot. The same slots get classes of their own in the table above, where the factory
// has data.
TEST(MainPageFactory, DataPagesWaitForTheDataObject) {
  qvtest::cModalGuard guard;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pages");
  cProgramPageFactory pages;
  for (int slot : {ns_Report, ns_SatChart, ns_Chart}) {
    wxWindow* page = pages.MakePage(slot, frame, nullptr);
    EXPECT_EQ(std::type_index(typeid(*page)), std::type_index(typeid(wxPanel))) << slot;
    EXPECT_EQ(page->GetName(), MainPageTitle(slot));
  }
  // Checks one title against its literal text, since the comparisons above only set MainPageTitle
  // against itself.
  EXPECT_EQ(MainPageTitle(ns_AlgaeSettings), "Algae Analysis Settings");
  frame->Destroy();
}

// The settings page is made with neither a data object nor a device, so it must not depend on
// either.
TEST(MainPageFactory, SettingsPageHasTheSystemSettingsButton) {
  qvtest::cModalGuard guard;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pages");
  cProgramPageFactory pages;
  auto* settings = dynamic_cast<cSettingsPanel*>(pages.MakePage(ns_Settings, frame, nullptr));
  ASSERT_NE(settings, nullptr);
  // The main window's settings page has the button that opens the system settings.
  bool systemButton = false;
  // GetChildren lists direct children only: a button moved into a nested panel would no longer be
  // found. Once found, the result stays true for the rest of the loop.
  for (wxWindow* child : settings->GetChildren()) systemButton = systemButton || child->GetLabel() == "System Settings";
  EXPECT_TRUE(systemButton);
  frame->Destroy();
}

}  // namespace mainpages_guitest
