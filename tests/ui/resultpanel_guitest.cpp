// The "Result" box fed by the real device collection: the page that follows the current device's
// category, the title, pages made once and then only hidden and shown, the light-meter page's model rows,
// and rows that hear only the global copies of the values.
#include "ui/resultpanel.h"

#include <map>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/modaltest.h"
#include "ui/viewfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace resultpanel_guitest {

// Counts the pages it makes.
class cCountingResultPanel : public cResultValuesPanel {
 public:
  cCountingResultPanel(wxWindow* parent, bool withBox, std::map<int, int>& created)
      : cResultValuesPanel(parent, withBox), created(created) {}
  void CreatePage(int kind, int deviceNumber) override {
    ++created[kind];
    cResultValuesPanel::CreatePage(kind, deviceNumber);
  }

 private:
  std::map<int, int>& created;
};

class ResultPanelTest : public qvtest::DeviceFixture {
 protected:
  ResultPanelTest() : frame(new wxFrame(nullptr, wxID_ANY, "result", wxPoint(0, 0), wxSize(300, 600))) {
    SetModelMakerOverride(13, &qvtest::MakeTestDevice<1>);  // the light meter with memory
    frame->Show();
  }
  ~ResultPanelTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }

  cResultValuesPanel& MakePanel(bool withBox = true) {
    // Overrides of the constructor's calls are not reached from there; the counting starts afterwards.
    panel = new cCountingResultPanel(frame, withBox, created);
    return *panel;
  }
  // A connected device of the type.
  void Add(int number, int type) { Create(number, type, false); }
  void PostValue(const wxString& name, const wxString& text, int device) {
    recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, name, text, device));
  }
  // The field of a fluorometer row by its label.
  cValueViewField* Row(const wxString& label) const {
    const wxWindowList& children = panel->Page(rp_Fluorometer)->GetChildren();
    for (auto it = children.begin(); it != children.end(); ++it) {
      auto* text = dynamic_cast<cStaticText*>(*it);
      if (!text || text->GetLabel() != label) continue;
      ++it;
      return it == children.end() ? nullptr : dynamic_cast<cValueViewField*>(*it);
    }
    return nullptr;
  }
  bool Shown(int kind) const { return panel->Page(kind) && panel->Page(kind)->IsShown(); }
  cPexResultValuesPanel& LightMeterPage() const {
    return dynamic_cast<cPexResultValuesPanel&>(*panel->Page(rp_LightMeter));
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  cCountingResultPanel* panel = nullptr;
  std::map<int, int> created;
};

TEST_F(ResultPanelTest, WithoutADeviceTheBoxIsOneEmptyRowHigh) {
  cResultValuesPanel& box = MakePanel();
  ASSERT_NE(box.Box(), nullptr);
  EXPECT_EQ(box.Box()->GetLabel(), "Result (-)");
  EXPECT_EQ(box.CurrentKind(), rp_Placeholder);
  cGroupResultPanel* placeholder = box.Page(rp_Placeholder);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->GetChildren().empty());
  EXPECT_GT(placeholder->GetMinSize().y, 0);
  EXPECT_EQ(box.Page(rp_Fluorometer), nullptr);
  EXPECT_EQ(box.Page(rp_LightMeter), nullptr);
}

TEST_F(ResultPanelTest, OnlyARealFluorometerGroupBringsItsPageAtConstruction) {
  Add(3, 12);
  EXPECT_EQ(MakePanel().Page(rp_Fluorometer), nullptr);
  Add(1, 3);
  ASSERT_EQ(collection->GroupState(0), 2);
  EXPECT_NE(MakePanel().Page(rp_Fluorometer), nullptr);
}

TEST_F(ResultPanelTest, PagesFollowTheCurrentDeviceAndAreMadeOnce) {
  Add(1, 3);
  Add(2, 3);
  Add(3, 12);
  Add(4, 13);
  Add(5, 14);
  cResultValuesPanel& box = MakePanel();
  struct {
    int device;
    const char* title;
    int kind;
  } const steps[] = {
      {1, "Result (#1)", rp_Fluorometer}, {2, "Result (#2)", rp_Fluorometer}, {3, "Result (#3)", rp_LightMeter},
      {4, "Result (#4)", rp_LightMeter},  {5, "Result (#5)", rp_Placeholder}, {1, "Result (#1)", rp_Fluorometer},
      {3, "Result (#3)", rp_LightMeter},  {9, "Result (#9)", rp_Placeholder},
  };
  for (const auto& step : steps) {
    if (collection->FindDevice(step.device)) {
      MakeCurrent(step.device);
    } else {
      // The router refuses a number that no device has; the panel meets one only from another sender.
      cCurrentChannelCommand unknown(ch_CCProcess, step.device);
      box.OnCurrentChannelCommand(&unknown);
    }
    EXPECT_EQ(box.Box()->GetLabel(), step.title);
    EXPECT_EQ(box.CurrentKind(), step.kind) << step.title;
    for (int kind = 0; kind < rp_KindCount; ++kind)
      EXPECT_EQ(Shown(kind), kind == step.kind) << step.title << ", page " << kind;
  }
  // The fluorometer page came with the group at construction, before the counting.
  EXPECT_EQ(created, (std::map<int, int>{{rp_LightMeter, 1}}));
}

TEST_F(ResultPanelTest, ALoggerShowsThePlaceholder) {
  Create(0, 9, false);
  Add(1, 3);
  cResultValuesPanel& box = MakePanel();
  MakeCurrent(1);
  MakeCurrent(0);
  EXPECT_EQ(box.Box()->GetLabel(), "Result (#0)");
  EXPECT_TRUE(Shown(rp_Placeholder));
  EXPECT_FALSE(Shown(rp_Fluorometer));
}

TEST_F(ResultPanelTest, LightMeterRowsFollowTheModel) {
  Add(1, 3);
  Add(3, 12);
  Add(4, 13);
  MakePanel();
  MakeCurrent(1);
  MakeCurrent(3);
  cPexResultValuesPanel& page = LightMeterPage();
  struct {
    int device;
    const char* labels[4];
    const char* names[4];
  } const steps[] = {
      {3, {"pH1  ", "pH2  ", "pH3  ", "pH4  "}, {"ph1", "ph2", "ph3", "ph4"}},
      {4, {"LPAR", "LTemp", "AHum", "ATemp"}, {"LeafPar", "LeafTemp", "AirHum", "AirTemp"}},
      {3, {"pH1", "pH2", "pH3", "pH4"}, {"ph1", "ph2", "ph3", "ph4"}},
  };
  for (const auto& step : steps) {
    MakeCurrent(step.device);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(page.ModelLabel(row).GetLabel(), step.labels[row]) << "#" << step.device << " row " << row;
      EXPECT_EQ(page.ModelField(row).GetVariableName(), step.names[row]) << "#" << step.device << " row " << row;
    }
  }
}

TEST_F(ResultPanelTest, AModelWithoutRowsEmptiesThemAndRebindingShowsTheStoredValue) {
  Add(4, 13);
  MakePanel();
  MakeCurrent(4);
  cPexResultValuesPanel& page = LightMeterPage();
  PostValue("LeafPar", "812", -1);
  EXPECT_EQ(page.ModelField(0).GetText(), "812");
  page.SetModel(cDevices::kNoModel);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(page.ModelLabel(row).GetLabel(), "");
    EXPECT_EQ(page.ModelField(row).GetVariableName(), "");
    EXPECT_EQ(page.ModelField(row).GetText(), "");
  }
  page.SetModel(13);
  EXPECT_EQ(page.ModelField(0).GetText(), "812");
}

TEST_F(ResultPanelTest, RowsShowOnlyTheGlobalCopies) {
  Add(1, 3);
  Add(2, 3);
  MakePanel();
  MakeCurrent(2);
  PostValue("F", "412", -1);
  PostValue("F", "412", 2);
  ASSERT_NE(Row("F"), nullptr);
  EXPECT_EQ(Row("F")->GetText(), "412");
  PostValue("F", "999", 1);
  PostValue("YII", "0.700", 1);
  EXPECT_EQ(Row("F")->GetText(), "412");
  EXPECT_EQ(Row("Y (II)")->GetText(), "");
  // A channel change keeps the old values under the new title until the new device's values arrive.
  MakeCurrent(1);
  EXPECT_EQ(panel->Box()->GetLabel(), "Result (#1)");
  EXPECT_EQ(Row("F")->GetText(), "412");
}

TEST_F(ResultPanelTest, DepthRowIsHiddenAndWithoutBoxThereIsNoTitle) {
  Add(1, 3);
  cResultValuesPanel& box = MakePanel(false);
  MakeCurrent(1);
  EXPECT_EQ(box.Box(), nullptr);
  ASSERT_NE(Row("Depth"), nullptr);
  EXPECT_FALSE(Row("Depth")->IsShown());
  EXPECT_TRUE(Row("Fo'")->IsShown());
}

}  // namespace resultpanel_guitest
