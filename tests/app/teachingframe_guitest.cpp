// The teaching window over a real data object and bus: its title and menu, the controls bound to their
// variables with their labels, colours and lock lists, the variable handler, the "T" geometry, "Advanced"
// and "Quit".
#include "app/teachingframe.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <wx/fileconf.h>
#include <wx/menu.h>

#include "app/appdata.h"
#include "app/closehandling.h"
#include "charts/chartgraph.h"
#include "core/guitexts.h"
#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/layoutcheck.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/screenshot.h"
#include "tests/ui/support/testprompts.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace teachingframe_guitest {

// Drives a teaching window from outside and reads the result back from its widgets, its chart, the
// variable store and the config file. The fixture makes a hidden main frame and the objects the
// window needs; a test then calls Make, and sends variables through Post or wxWidgets events
// straight to the window. Collect gathers the controls of one type from the window tree for
// comparison with tables of names, colours or locks. The close question goes to cAnswer, so a test
// decides whether Quit goes through. Two further tests need no window: they call the curve range
// and placement functions directly with tables of cases.
class cAnswer : public cCloseQuestions {
 public:
  bool ConfirmTeachingExit(wxWindow*) override {
    ++asked;
    return answer;
  }
  bool answer = true;
  // Counts over the whole test and is not reset between questions.
  int asked = 0;
};

class cPoster : public cCommandProcessor {};

// Walks the tree depth first, a parent before its children, and appends to what the vector already
// holds. The vector's element type picks T, and the dynamic_cast takes in classes derived from T
// as well.
template <typename T>
void Collect(wxWindow* window, std::vector<T*>& found) {
  if (auto* t = dynamic_cast<T*>(window)) found.push_back(t);
  for (wxWindow* child : window->GetChildren()) Collect(child, found);
}

class TeachingFrameTest : public qvtest::DeviceFixture {
 protected:
  TeachingFrameTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/teaching.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        app(*collection, config.get(), &prompts) {
    InitGuiTexts();
    // The exit state lies outside the fixture, so it is reset here and again in the destructor,
    // after a test that quits.
    ResetExitState();
    main = new wxFrame(nullptr, wxID_ANY, "main");
  }
  // Destroy only queues a frame in wxPendingDelete, so a frame that a test has already closed must
  // not be destroyed again. ProcessIdle then deletes the queued frames while app, config and
  // answer, which the window was given, still exist; the members go only after this body.
  ~TeachingFrameTest() override {
    if (teaching && !wxPendingDelete.Member(teaching)) teaching->Destroy();
    if (!wxPendingDelete.Member(main)) main->Destroy();
    wxTheApp->ProcessIdle();
    ResetExitState();
  }
  // The window gets the address of the fixture's answer, so a test can change the reply after the
  // window is made. wxWidgets deletes the frame, hence the raw pointer.
  cTeachingMainFrame& Make() {
    teaching = new cTeachingMainFrame(*main, app, &answer);
    teaching->Show();
    return *teaching;
  }
  // Callers check the effect right after this returns, without turning the event loop, so they
  // rely on the command having been handled by then. Device -1 posts the global variable rather
  // than one device's copy.
  void Post(int channel, const wxString& name, const wxString& text, int device = -1) {
    poster.PostCommand(std::make_unique<cVarCommand>(channel, name, text, device));
  }

  qvtest::cModalGuard guard;
  // config and prompts must stay above app, which takes pointers to both: members are made in this
  // order and destroyed in reverse.
  std::unique_ptr<wxFileConfig> config;
  qvtest::cTestGuiPrompts prompts;
  cAppData app;
  cAnswer answer;
  cPoster poster;
  wxFrame* main = nullptr;
  cTeachingMainFrame* teaching = nullptr;
};

TEST_F(TeachingFrameTest, TitleMenuAndLabels) {
  cTeachingMainFrame& t = Make();
  EXPECT_EQ(t.GetTitle(), "Quorvantel-3.40 - BramelTOV Teaching Edition");
  EXPECT_EQ(t.GetName(), "MainFrame");
  EXPECT_EQ(t.GetMinSize(), wxSize(740, 610));
  wxMenuBar* bar = t.GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 1u);
  EXPECT_EQ(bar->GetMenuLabelText(0), "File");
  std::vector<std::string> items;
  for (const wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
    items.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string() + " " + std::to_string(item->GetId()));
  EXPECT_EQ(items, (std::vector<std::string>{"Load Data 1042", "Save Data 1043", "-", "Quit 1061"}));

  std::vector<cStaticText*> texts;
  Collect(&t, texts);
  std::set<std::string> labels;
  for (cStaticText* text : texts) labels.insert(text->GetLabel().utf8_string());
  // The match is exact, trailing spaces included, so "Y (II) " and "Y (II)" are two different
  // labels. The last entry is the micro sign in UTF-8.
  for (const char* wanted : {"Y (II) ", "ETR ", "Fo", "Fm", "Fv/Fm", "F", "Fm'", "Y (II)", "Y (NPQ)  ", "Y (NO) ", "PAR",
                             "ETR", "Ft", "Next:", "\xC2\xB5"})
    EXPECT_TRUE(labels.count(wanted)) << wanted;
  EXPECT_NE(t.FindWindow(cTeachingMainFrame::idAdvanced), nullptr);
  EXPECT_EQ(t.FindWindow(cTeachingMainFrame::idAdvanced)->GetLabel(), "Advanced");
  EXPECT_TRUE(t.Chart()->view.IsTimeAxis());
  EXPECT_EQ(t.Chart()->view.XTable(), TimeRangeTable());
}

// The data column takes the room its rows need (it was once made 10 x 10, which cut every row).
TEST_F(TeachingFrameTest, EveryLabelAndFieldIsWhole) {
  cTeachingMainFrame& t = Make();
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  t.Layout();
  for (const std::string& fault : qvtest::LayoutFaults(t)) ADD_FAILURE() << fault;
  qvtest::SaveScreenshot(t, "teaching-window");
}

TEST_F(TeachingFrameTest, ValueFieldsAreBoundAndColoured) {
  cTeachingMainFrame& t = Make();
  std::vector<cValueViewField*> fields;
  Collect(&t, fields);
  // Each name keeps a list because YII and ETR are shown in two fields each.
  std::map<std::string, std::vector<wxColour>> colours;
  for (cValueViewField* f : fields) colours[f->GetVariableName().utf8_string()].push_back(f->GetBackgroundColour());
  ASSERT_EQ(colours.count("AIIntPar"), 1u) << "the actinic PAR on channel 16";
  // Only the presence of this field is checked, not its colour. It has to go before the
  // comparison, which covers the whole map and fails on any extra field too.
  colours.erase("AIIntPar");
  const wxColour yield(130, 255, 130), level(190, 255, 190), reference(100, 200, 255), live(255, 255, 130);
  const std::map<std::string, std::vector<wxColour>> expected = {
      {"YII", {yield, yield}},
      {"ETR", {level, level}},
      {"Fo", {reference}},
      {"Fm", {reference}},
      {"Fv", {reference}},
      {"F", {level}},
      {"FmPrime", {level}},
      {"YNPQ", {yield}},
      {"YNO", {yield}},
      {"PAR", {level}},
      {"cFt", {live}},
  };
  EXPECT_EQ(colours, expected);
}

TEST_F(TeachingFrameTest, LockListsDisableTheirControls) {
  cTeachingMainFrame& t = Make();
  std::vector<cStatusCheckbox*> boxes;
  Collect(&t, boxes);
  std::map<std::string, cStatusCheckbox*> byName;
  for (cStatusCheckbox* b : boxes) byName[b->GetProcessorName().utf8_string()] = b;
  for (const char* name : {"M", "MLF", "S", "A", "C", "FR", "BatchRunning", "IC"})
    EXPECT_TRUE(byName.count(std::string("cStatusCheckbox ") + name)) << name;
  std::vector<cStatusButton*> buttons;
  Collect(&t, buttons);
  std::map<std::string, cStatusButton*> buttonByLabel;
  for (cStatusButton* b : buttons) buttonByLabel[b->GetLabel().utf8_string()] = b;
  // Stops the test before the lookup below, where operator[] would insert a null pointer for a
  // missing label.
  ASSERT_TRUE(buttonByLabel.count(" Fo, Fm ") && buttonByLabel.count("   &SAT   "));
  EXPECT_EQ(buttonByLabel["   &SAT   "]->GetBackgroundColour(), wxColour(130, 255, 130));

  struct Case {
    const char* lock;
    std::vector<std::string> disabled;  // box names and button labels
  };
  const Case cases[] = {
      {"S", {"cStatusCheckbox S", " Fo, Fm ", "   &SAT   "}},
      {"FOFM", {" Fo, Fm "}},
      {"LC", {"cStatusCheckbox IC"}},
      {"AY", {"cStatusCheckbox IC"}},
  };
  // Each lock is set alone, and the disabled controls must match the list exactly, so one control
  // too many fails as well. Without the release at the end, S would still hold its three controls
  // in the FOFM case.
  for (const Case& c : cases) {
    Post(10, c.lock, "1");
    std::set<std::string> off;
    for (const auto& [name, box] : byName)
      if (!box->IsEnabled()) off.insert(name);
    for (const auto& [label, button] : buttonByLabel)
      if (!button->IsEnabled()) off.insert(label);
    EXPECT_EQ(off, std::set<std::string>(c.disabled.begin(), c.disabled.end())) << c.lock;
    Post(10, c.lock, "0");
  }
}

TEST_F(TeachingFrameTest, TheVariableHandler) {
  cTeachingMainFrame& t = Make();
  cChartGraph& chart = *t.Chart();
  Post(10, "FOFM", "1");
  EXPECT_FALSE(chart.YAutoscalePending()) << "the start of an Fo, Fm measurement changes nothing";
  Post(10, "FOFM", "0");
  EXPECT_TRUE(chart.YAutoscalePending()) << "its end asks for one y autoscale";
  chart.Update();
  EXPECT_FALSE(chart.YAutoscalePending());

  recorder->Clear();
  // The device's copy must come first: once the global CW has made ICW, its absence could no
  // longer be checked.
  poster.PostCommand(std::make_unique<cVarCommand>(11, "CW", 30, "0:30", 2, true));
  EXPECT_EQ(store.Find("ICW", -1), nullptr) << "a device's copy of CW is not copied";
  poster.PostCommand(std::make_unique<cVarCommand>(11, "CW", 45, "0:45", -1, true));
  EXPECT_EQ(store.GetVariableValue("ICW", -1), 45) << "the global CW goes on as ICW";

  // Replaces the 45 that CW has just left in ICW; with it the range would be 10 + 45 x 20 + 15 =
  // 925. IC comes last because its start uses all three values.
  Post(11, "ICW", "2");
  Post(11, "ICD", "10");
  Post(11, "ICL", "20");
  Post(10, "IC", "1");
  EXPECT_EQ(chart.view.XEntry(), (cRangeStep{90, 10})) << "10 + 2 x 20 + 15 = 65: the first range of at least 65";
  EXPECT_EQ(chart.view.xPosition, 0);
  // Moves the range off 90, so that setting it again when IC ends would show.
  chart.SetXRange(10);
  Post(10, "IC", "0");
  EXPECT_EQ(chart.view.XEntry().range, 10) << "only the start of an induction curve sets the range";
}

TEST(TeachingCurveRange, CountsTextsThatAreNoNumberAsZeroIn64Bits) {
  struct Case {
    const char* icd;
    const char* icw;
    const char* icl;
    int64_t range;
  };
  // The range is icd + icw x icl + 15. "1:00" counts as 60 and "0:30" as 30, so the third case
  // gives 60 + 30 x 3 + 15 = 165. In the last, 500000 hours are 1.8 billion seconds, and their
  // product with 2000000 needs 64 bits.
  const Case cases[] = {
      {"10", "2", "20", 65},
      {"", "", "", 15},
      {"1:00", "0:30", "3", 60 + 90 + 15},
      {"abc", "2", "x", 15},
      {"10", "500000:00:00", "2000000", 10 + int64_t(1'800'000'000) * 2'000'000 + 15},
  };
  for (const Case& c : cases) EXPECT_EQ(TeachingCurveRange(c.icd, c.icw, c.icl), c.range) << c.icd << " " << c.icw;
}

TEST(TeachingPlacement, StoredValuesAreNotRaisedToTheMinimum) {
  auto anywhere = [](const wxPoint&) { return true; };
  auto nowhere = [](const wxPoint&) { return false; };
  struct Case {
    const char* name;
    cStoredGeometry stored;
    bool visible;
    bool placed;
    wxRect rect;
    bool maximize;
  };
  // The first size lies below the window's minimum of 740 x 610 and still comes back unchanged.
  // Four zeros mean maximised, with 800 x 600 at 10, 10 as the normal rectangle. Where placed is
  // false, the rectangle and the maximise flag are not compared.
  const Case cases[] = {
      {"300 x 200 kept", {40, 50, 300, 200}, true, true, {40, 50, 300, 200}, false},
      {"maximised", {0, 0, 0, 0}, true, true, {10, 10, 800, 600}, true},
      {"nothing stored", {-1, -1, -1, -1}, true, false, {}, false},
      {"off every display", {40, 50, 900, 700}, false, false, {}, false},
      {"a width that did not convert", {40, 50, NO_VALUE, 700}, true, false, {}, false},
  };
  for (const Case& c : cases) {
    const auto placement = PlaceTeachingWindow(c.stored, c.visible ? std::function<bool(const wxPoint&)>(anywhere)
                                                                   : std::function<bool(const wxPoint&)>(nowhere));
    ASSERT_EQ(placement.has_value(), c.placed) << c.name;
    if (!placement) continue;
    EXPECT_EQ(wxRect(placement->position, placement->size), c.rect) << c.name;
    EXPECT_EQ(placement->maximize, c.maximize) << c.name;
  }
}

TEST_F(TeachingFrameTest, AdvancedShowsTheMainWindowAndQuitAsksFirst) {
  cTeachingMainFrame& t = Make();
  EXPECT_FALSE(main->IsShown());
  wxCommandEvent advanced(wxEVT_BUTTON, cTeachingMainFrame::idAdvanced);
  // The event starts at the button and, being a command event, travels up to its parents. It is
  // handled before the call returns, so main can be checked at once.
  t.FindWindow(cTeachingMainFrame::idAdvanced)->ProcessWindowEvent(advanced);
  EXPECT_TRUE(main->IsShown());

  answer.answer = false;
  wxCommandEvent quit(wxEVT_MENU, cTeachingMainFrame::idQuit);
  t.ProcessWindowEvent(quit);
  EXPECT_EQ(answer.asked, 1);
  EXPECT_FALSE(wxPendingDelete.Member(&t)) << "a refused exit keeps the window";

  answer.answer = true;
  // Gives the window a width of its own, which must turn up in the config below.
  t.SetSize(wxRect(30, 40, 760, 620));
  t.ProcessWindowEvent(quit);
  // Closing may leave a frame queued or already in deletion; either counts as closed.
  EXPECT_TRUE(wxPendingDelete.Member(&t) || t.IsBeingDeleted());
  EXPECT_TRUE(wxPendingDelete.Member(main) || main->IsBeingDeleted());
  EXPECT_EQ(config->Read("TMainFrameWidth", ""), "760") << "the teaching window's own keys";
  // "none" is the default passed to Read, so getting it back shows that the key was not written.
  EXPECT_EQ(config->Read("MainFrameWidth", "none"), "none");
  // Leaves the closed window to wxWidgets; the destructor then handles only main.
  teaching = nullptr;
}

}  // namespace teachingframe_guitest
