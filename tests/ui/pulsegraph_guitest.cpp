// The pulse graph on the display: which posted traces a panel takes, stored pulses, the picture it computes
// for its buffer (also after a resize), the shared context menu, the export through the question interface,
// and the wheel events it hands on.
#include "ui/pulsegraph.h"

#include <gtest/gtest.h>
#include <wx/file.h>

#include <memory>
#include <string>
#include <vector>

#include "data/satmeasure.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/controltest.h"

namespace pulsegraph_guitest {

constexpr int32_t N = NO_VALUE;

// The menu a right click would pop up, kept instead of shown.
class cMenuPanel : public cSatGraphPanel {
 public:
  using cSatGraphPanel::cSatGraphPanel;
  std::vector<std::pair<wxMenu*, wxPoint>> shown;

 protected:
  void ShowContextMenu(wxMenu& menu, const wxPoint& position) override { shown.emplace_back(&menu, position); }
};

class cSaveAnswer : public qvtest::cScriptedControlPrompts {
 public:
  wxString path;  // empty cancels
  std::vector<std::string> titles;
  bool ChooseSaveFile(wxWindow*, const wxString& title, const wxString& wildcard, const wxString& folder,
                      wxString& chosen, int&) override {
    titles.push_back((title + "|" + wildcard + "|" + folder).utf8_string());
    chosen = path;
    return !path.empty();
  }
};

class cWheelTarget : public cMouseWheelEventReceiver {
 public:
  int wheels = 0;
  void OnMouseWheel(wxMouseEvent&) override { ++wheels; }
};

class PulseGraphTest : public qvtest::cControlWindowTest {
 protected:
  cMenuPanel* MakePanel(bool listening, int device, int span = 1000000, cMouseWheelEventReceiver* wheel = nullptr) {
    auto* panel = new cMenuPanel(frame, listening, device, span, wxPoint(0, 0), wxSize(200, 100), wheel);
    wxYield();
    return panel;
  }
  // Posts a plain text on channel 0; answers whether a receiver marked it handled.
  bool PostText(const wxString& text) {
    bus.recorder->WatchHandled();
    return bus.recorder->Post(std::make_unique<cCommand>(ch_Unknown, text));
  }
  std::string Bytes(const wxString& path) {
    wxFile file(path);
    std::string bytes(size_t(file.Length()), '\0');
    file.Read(bytes.data(), bytes.size());
    return bytes;
  }

  qvtest::cBindingBus bus;
};

TEST_F(PulseGraphTest, ListeningPanelsTakeTheTextOfTheirDeviceOnly) {
  cMenuPanel* global = MakePanel(true, -1);
  cMenuPanel* second = MakePanel(true, 2);
  cMenuPanel* passive = MakePanel(false, -1);
  struct cCase {
    const char* text;
    std::vector<int32_t> global, second;
  };
  const cCase cases[] = {
      {"SATGraph=50:[310:1520],305,1480", {305, 1480}, {}},
      {"SATGraph(#2)=50:[310:1520],1,2,3", {305, 1480}, {1, 2, 3}},
      {"SATGraph(#3)=50:[310:1520],9", {305, 1480}, {1, 2, 3}},
      {"SATGraph=x", {305, 1480}, {1, 2, 3}},
      {"SATGraph=50:7", {7}, {1, 2, 3}},
  };
  for (const cCase& c : cases) {
    EXPECT_FALSE(PostText(c.text)) << c.text << ": not marked handled, every panel of the device takes it";
    EXPECT_EQ(global->Trace().samples, c.global) << c.text;
    EXPECT_EQ(second->Trace().samples, c.second) << c.text;
    EXPECT_TRUE(passive->Trace().samples.empty()) << c.text;
  }
  EXPECT_EQ(global->Trace().f, N) << "the short form carries no levels";
  EXPECT_EQ(second->Trace().f, 310);
}

TEST_F(PulseGraphTest, TimeSpanSetByTheOwnerAppliesToTheNextTrace) {
  cMenuPanel* panel = MakePanel(true, -1, 5000);
  wxString text = "SATGraph=50:[310:1520]";
  for (int i = 0; i < 40; ++i) text << "," << i;
  PostText(text);
  EXPECT_EQ(panel->Trace().samples.size(), 40u);
  panel->timeSpan = 1400;
  PostText(text);
  EXPECT_EQ(panel->Trace().samples.size(), 28u);
}

TEST_F(PulseGraphTest, SetMeasureTakesTheGraphOfAStoredPulse) {
  cMenuPanel* panel = MakePanel(false, -1, 1420);
  cSatMeasure pulse(0, 1, 3, 1, 310, 1520, 250, 235, 84, NO_VALUE, false, ' ', true);
  std::vector<int32_t> samples(40, 1000);
  pulse.SetSatGraph(std::make_unique<cMultiOnlineMeasure>(0, 1, 3, 1, 50, 1, samples));
  panel->SetMeasure(pulse);
  EXPECT_EQ(panel->Trace().samples.size(), 29u);
  EXPECT_EQ(panel->Trace().f, 310);
  EXPECT_EQ(panel->Trace().fmPrime, 1520);
  EXPECT_EQ(panel->Trace().interval, 50);

  const cSatMeasure bare(0, 1, 3, 2, 1, 2, 250, 235, 84, NO_VALUE, false, ' ', true);
  panel->SetMeasure(bare);
  EXPECT_EQ(panel->Trace().samples.size(), 29u) << "a pulse without a graph leaves the panel as it was";
  EXPECT_EQ(panel->Trace().f, 310);
}

TEST_F(PulseGraphTest, PictureFitsTheBufferAndIsRedrawnAfterAResize) {
  cMenuPanel* panel = MakePanel(true, -1);
  PostText("SATGraph=50:[1000:-],1000,1000,1000");
  const wxSize size = panel->GetBufferSize();
  const cSatGraphPicture& picture = panel->Picture();
  EXPECT_EQ(picture.background, (cRgb{255, 180, 180})) << "Fm' no value";
  ASSERT_EQ(picture.trace.size(), 3u);
  EXPECT_EQ(picture.trace.back().x, size.x);
  EXPECT_EQ(picture.trace[0].y, int(SatGraphY(1000, picture.scale, size.y)));
  EXPECT_EQ(picture.fDashes.size(), size_t((size.x + 7) / 8));
  EXPECT_TRUE(picture.fmPrimeDashes.empty());

  panel->SetSize(300, 150);
  wxSizeEvent resize(panel->GetSize(), panel->GetId());
  panel->GetEventHandler()->ProcessEvent(resize);
  const wxSize resized = panel->GetBufferSize();
  ASSERT_NE(resized, size);
  EXPECT_EQ(panel->Picture().trace.back().x, resized.x) << "the kept trace is drawn into the new buffer";
  EXPECT_EQ(panel->Picture().fDashes.size(), size_t((resized.x + 7) / 8));
}

TEST_F(PulseGraphTest, RightClickOffersTheOneSharedExportMenu) {
  cMenuPanel* first = MakePanel(false, -1);
  cMenuPanel* second = MakePanel(false, -1);
  for (cMenuPanel* panel : {first, second}) {
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    click.SetPosition(wxPoint(12, 34));
    click.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(panel->shown.size(), 1u);
    EXPECT_EQ(panel->shown[0].second, wxPoint(12, 34));
  }
  wxMenu* menu = first->shown[0].first;
  EXPECT_EQ(menu, second->shown[0].first) << "one menu for all panels";
  ASSERT_EQ(menu->GetMenuItemCount(), 1u);
  const wxMenuItem* item = menu->FindItemByPosition(0);
  EXPECT_EQ(item->GetId(), 1);
  EXPECT_EQ(item->GetItemLabelText(), "Export");
  EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
}

TEST_F(PulseGraphTest, ExportWritesTheFileChosenThroughTheQuestionInterface) {
  cSaveAnswer prompts;
  cMenuPanel* panel = MakePanel(true, -1);
  PostText("SATGraph=50:[310:1520],305,1480,1512");
  const wxString folder = wxString::FromUTF8(qvtest::TestHome());
  struct cCase {
    const char* name;
    wxString path;
    std::string bytes;  // the file afterwards; empty: not written
    std::vector<std::string> warnings;
  };
  const cCase cases[] = {
      {"written", folder + "/pulse.csv", "Time/ms;Ft\r\nF;310\r\nFm';1520\r\n0;305\r\n50;1480\r\n100;1512\r\n", {}},
      {"cancelled", wxString(), "", {}},
      {"cannot be written",
       folder + "/missing/pulse.csv",
       "",
       {"24 AddError The pulse trace could not be written to \"" + folder.utf8_string() + "/missing/pulse.csv\". L0"}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.path = c.path;
    prompts.titles.clear();
    bus.recorder->Clear();
    wxCommandEvent menu(wxEVT_MENU, cSatGraphPanelContextMenu::idExport);
    menu.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(prompts.titles, std::vector<std::string>{"Export Sat Chart|*.csv|"});
    if (!c.bytes.empty()) {
      EXPECT_EQ(Bytes(c.path), c.bytes);
    }
    EXPECT_EQ(bus.recorder->Lines({ch_Info}), c.warnings);
  }
}

TEST_F(PulseGraphTest, WheelEventsGoToTheTargetWhileThePointerIsInside) {
  cWheelTarget target;
  cMenuPanel* panel = MakePanel(false, -1, 1000, &target);
  cMenuPanel* alone = MakePanel(false, -1);
  auto send = [](wxWindow* window, wxEventType type) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  };
  send(panel, wxEVT_ENTER_WINDOW);
  EXPECT_EQ(GetWheelReceiverSlot().Current(), static_cast<cMouseWheelEventReceiver*>(panel));
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  GetWheelReceiverSlot().Current()->OnMouseWheel(wheel);
  EXPECT_EQ(target.wheels, 1);
  send(alone, wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(GetWheelReceiverSlot().Current(), static_cast<cMouseWheelEventReceiver*>(panel)) << "not its own";
  send(panel, wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(GetWheelReceiverSlot().Current(), nullptr);
  alone->OnMouseWheel(wheel);  // no target: dropped
  EXPECT_EQ(target.wheels, 1);
}

}  // namespace pulsegraph_guitest
