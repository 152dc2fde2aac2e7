// The pages that a data file's virtual fluorometers bring into the main window: listed at once, their
// value-type boxes made only when a page is first shown, commands reaching them before that, and then the
// same side bar and the same series as a page made whole at once; closing the file takes the tabs away and the
// next file brings them back.
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/notebook.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/mainpages.h"
#include "app/shellprompts.h"
#include "charts/chartgraph.h"
#include "charts/pulsespanel.h"
#include "core/commands.h"
#include "core/devicetypes.h"
#include "core/guitexts.h"
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "ui/notebook.h"
#include "ui/sidebar.h"
#include "ui/valuecheckbox.h"

namespace virtualpages_guitest {

constexpr int kFluorometerType = 26;

// The file's fluorometers as test models that deliver online values and pulses.
cDevice* MakeFluorometer(const cModelArguments& arguments) {
  auto* device = new qvtest::TestDevice(arguments, 0);
  for (int type : {vt_cFt, vt_PAR, vt_Temp, vt_F, vt_FmPrime, vt_YII, vt_ETR, vt_qP, vt_NPQ}) device->AddValueType(type);
  return device;
}

class cNoPrompts : public cShellPrompts {
 public:
  bool AskLoadAutosave() override { return false; }
  void TellOtherInstance() override {}
  cRetry AskRetrySearch(wxWindow*) override { return endProgram; }
};

// Two fluorometers that are not connected, each with a light curve of pulses and online values between.
std::string WriteTwoDeviceFile() {
  const std::string path = qvtest::TestHome() + "/two-devices.tov";
  std::ofstream out(path, std::ios::binary);
  out << "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file\r\n";
  for (int device : {1, 2})
    out << "2021-03-04;12:00:00;D;" << device << ";" << DeviceTypeCode(kFluorometerType).utf8_string()
        << "05;Device " << device << ";\"\";\r\n";
  const int64_t start = 1614859200000;
  std::vector<std::unique_ptr<cRecord>> records;
  records.push_back(std::make_unique<cSync>(start, kSyncChartStart, "Chart start", "first"));
  records.push_back(std::make_unique<cSync>(start + 10, kSyncLightCurveStart, "LC start", "curve"));
  for (int i = 0; i < 40; ++i) {
    const int64_t t = start + 1000 + int64_t(i) * 500;
    const int device = 1 + i % 2;
    if (i % 4 < 2)
      records.push_back(std::make_unique<cSatMeasure>(t, device, kFluorometerType, i, 500 + i, 1000 + i, 250 + i * 10,
                                                      235, 84, NO_VALUE, false, ' ', true));
    else
      records.push_back(std::make_unique<cOnlineMeasure>(t, device, kFluorometerType, i, 100 + i, 235));
  }
  for (const auto& record : records) out << record->ToFileLine(false).utf8_string() << "\r\n";
  return path;
}

std::vector<std::string> Tabs(const wxNotebook& book) {
  std::vector<std::string> tabs;
  for (size_t i = 0; i < book.GetPageCount(); ++i) tabs.push_back(book.GetPageText(i).utf8_string());
  return tabs;
}

bool HasTab(const wxNotebook& book, int slot) {
  const std::vector<std::string> tabs = Tabs(book);
  return std::find(tabs.begin(), tabs.end(), MainPageTitle(slot).utf8_string()) != tabs.end();
}

cSideBarPanel* BarOf(wxWindow* page) {
  if (auto* chart = dynamic_cast<cChartGraph*>(page)) return dynamic_cast<cSideBarPanel*>(chart->SideBar());
  if (auto* pulses = dynamic_cast<cPulsesPanel*>(page)) return pulses->sideBar;
  return nullptr;
}

// Every box of two bars: type, tick, enabling and whether it shows, group by group.
void ExpectSameBoxes(const cSideBarPanel& made, const cSideBarPanel& reference) {
  ASSERT_EQ(made.GroupCount(), reference.GroupCount());
  for (size_t g = 0; g < reference.GroupCount(); ++g) {
    const cValueTypePanel &a = made.GroupAt(g), &b = reference.GroupAt(g);
    EXPECT_EQ(a.IsShown(), b.IsShown()) << "group " << g;
    ASSERT_EQ(a.Count(), b.Count());
    for (size_t i = 0; i < b.Count(); ++i) {
      SCOPED_TRACE("type " + std::to_string(b.TypeAt(i)));
      EXPECT_EQ(a.TypeAt(i), b.TypeAt(i));
      EXPECT_EQ(a.BoxAt(i).GetValue(), b.BoxAt(i).GetValue());
      EXPECT_EQ(a.BoxAt(i).IsEnabled(), b.BoxAt(i).IsEnabled());
      EXPECT_EQ(a.BoxAt(i).IsShown(), b.BoxAt(i).IsShown());
    }
  }
}

class VirtualPagesTest : public qvtest::DeviceFixture {
 protected:
  VirtualPagesTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/virtualpages.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()) {
    InitGuiTexts();
    SetModelMakerOverride(kFluorometerType, &MakeFluorometer);
    cChartGraph::ResetFoFmState();
    main = new cMainFrame(appData, *collection, prompts);
    main->Show();
    Settle();
  }
  ~VirtualPagesTest() override {
    if (reference) reference->Destroy();
    main->Destroy();
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
    wxYield();
  }
  wxWindow* Page(int slot) const { return main->Notebook().SlotPage(slot); }
  // A light-curve page made whole at once, as a floating copy is, over the same data set.
  cChartGraph& Reference() {
    reference = new wxFrame(nullptr, wxID_ANY, "reference", wxDefaultPosition, wxSize(900, 600));
    auto* chart = new cChartGraph(reference, ck_LightCurve, appData.Data());
    reference->Show();
    return *chart;
  }

  qvtest::cModalGuard guard;
  std::unique_ptr<wxFileConfig> config;
  cNoPrompts prompts;
  cAppData appData;
  cMainFrame* main = nullptr;
  wxFrame* reference = nullptr;
};

TEST_F(VirtualPagesTest, PagesAreListedAndMakeTheirBoxesWhenFirstShown) {
  const std::string file = WriteTwoDeviceFile();
  ASSERT_TRUE(appData.Data().LoadFile(wxString::FromUTF8(file)));
  Settle();
  for (int number : {1, 2}) {
    const cDevice* device = collection->FindDevice(number);
    ASSERT_NE(device, nullptr) << "the file's instrument #" << number;
    EXPECT_TRUE(device->IsVirtual());
  }

  cMainNotebook& book = main->Notebook();
  const int lazySlots[] = {ns_InductionCurve, ns_LightCurve, ns_SatChart};
  for (int slot : lazySlots) {
    SCOPED_TRACE(MainPageTitle(slot).utf8_string());
    EXPECT_TRUE(HasTab(book, slot)) << "listed with its name";
    cSideBarPanel* bar = BarOf(Page(slot));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->GroupsMade()) << "no boxes before the page is shown";
    EXPECT_EQ(bar->GroupCount(), 0u);
  }
  EXPECT_TRUE(BarOf(Page(ns_Chart))->GroupsMade()) << "the page the window shows";

  // Commands reach the light curve's side bar before its boxes exist.
  auto& curve = dynamic_cast<cChartGraph&>(*Page(ns_LightCurve));
  main->PostCommand(std::make_unique<cSidebarCommand>(ck_LightCurve, sb_AllTypes, false));
  main->PostCommand(std::make_unique<cSidebarCommand>(ck_LightCurve, vt_YII, true));
  main->PostCommand(std::make_unique<cSidebarCommand>(ck_LightCurve, vt_F, true));
  Settle();
  const std::vector<int> wanted = {vt_F, vt_YII};
  EXPECT_EQ(curve.SideBar()->GetShownValueTypes(), wanted);
  EXPECT_FALSE(BarOf(&curve)->GroupsMade()) << "a command needs no boxes";

  // Shown: the boxes come, as a page made whole at once has them after the same choice.
  ASSERT_TRUE(book.SelectPage(MainPageTitle(ns_LightCurve)));
  Settle();
  ASSERT_TRUE(BarOf(&curve)->GroupsMade());
  EXPECT_FALSE(BarOf(Page(ns_InductionCurve))->GroupsMade()) << "still never shown";
  cChartGraph& whole = Reference();
  whole.SideBar()->UncheckAllValueTypes(true);
  whole.SideBar()->CheckValueType(vt_YII, true);
  whole.SideBar()->CheckValueType(vt_F, true);
  whole.Update();
  curve.Update();
  ExpectSameBoxes(*BarOf(&curve), *BarOf(&whole));
  EXPECT_EQ(curve.SideBar()->GetShownValueTypes(), wanted);
  EXPECT_EQ(curve.view.shownTypes, whole.view.shownTypes);
  ASSERT_EQ(curve.view.series.size(), whole.view.series.size());
  EXPECT_FALSE(curve.view.series.empty()) << "the file's light curve is drawn";
  for (size_t i = 0; i < whole.view.series.size(); ++i)
    EXPECT_EQ(curve.view.series[i]->y, whole.view.series[i]->y) << "series " << i;
  EXPECT_EQ(curve.RecordList()->GetCount(), whole.RecordList()->GetCount());

  // The pulses page's column, hidden at first, makes its boxes once it is shown and painted.
  ASSERT_TRUE(book.SelectPage(MainPageTitle(ns_SatChart)));
  auto& pulses = dynamic_cast<cPulsesPanel&>(*Page(ns_SatChart));
  EXPECT_FALSE(pulses.sideBar->GroupsMade());
  pulses.ShowSideColumn(true);
  pulses.sideBarContainer->Show();
  pulses.Layout();
  for (const qvtest::Deadline deadline(2000); !deadline.Passed() && !pulses.sideBar->GroupsMade();) {
    pulses.sideBar->Refresh();
    pulses.sideBar->Update();
    Settle();
    wxMilliSleep(10);
  }
  ASSERT_TRUE(pulses.sideBar->GroupsMade());
  EXPECT_GE(pulses.sideBarContainer->GetMinSize().x, pulses.sideBar->GetMinSize().x)
      << "the column is fitted to the bar's boxes, as when they are made with the page";

  // Closing the file takes the three tabs away and keeps the pages; the next file brings them back.
  ASSERT_TRUE(book.SelectPage(MainPageTitle(ns_Chart)));
  ASSERT_TRUE(appData.Data().ClearWithQuestion(main, true));
  Settle();
  for (int slot : lazySlots) {
    SCOPED_TRACE(MainPageTitle(slot).utf8_string());
    EXPECT_FALSE(HasTab(book, slot));
    EXPECT_NE(Page(slot), nullptr);
  }
  EXPECT_EQ(collection->FindDevice(1), nullptr) << "the virtual devices go with the file";
  ASSERT_TRUE(appData.Data().LoadFile(wxString::FromUTF8(file)));
  Settle();
  for (int slot : lazySlots) EXPECT_TRUE(HasTab(book, slot)) << MainPageTitle(slot).utf8_string();
  EXPECT_FALSE(BarOf(Page(ns_InductionCurve))->GroupsMade());
  EXPECT_TRUE(BarOf(&curve)->GroupsMade());
  EXPECT_EQ(curve.SideBar()->GetShownValueTypes(), wanted) << "the page keeps its choice across files";
}

}  // namespace virtualpages_guitest
