// The three settings pages, fed by devices of a real collection and by commands posted on the bus: which
// panel each page makes for each device category, which one it shows, its header and serial label, and what
// its buttons post.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "settings/devicepanels.h"
#include "settings/settingspages.h"
#include "settings/systempanels.h"
#include "settings/tovsettingspanel.h"
#include "tests/devices/support/fakeport.h"
#include "tests/settings/support/casename.h"
#include "tests/settings/support/paneltargets.h"
#include "tests/settings/support/settingstest.h"
#include "ui/buttons.h"
#include "ui/widgets/pagescroll.h"
#include "ui/widgets/statictext.h"

namespace pages_guitest {

using qvtest::DeviceProfile;
using qvtest::FindTarget;

// Chooses the class that Build creates. The tables hold this value rather than a page, since a
// page needs a parent window that exists only while a test runs.
enum class Page { Settings, System, Algae };

// The class of a page's panel by a short name; "" for none.
std::string KindOf(const cSettingsAdmin* panel) {
  // No panel gives "", so an absent panel fails a comparison of texts instead of being
  // dereferenced.
  if (!panel) return "";
  // The first match in this order wins. A class missing from the list ends as "other", which
  // stands in none of the expected texts, so a page that makes an unlisted panel fails the
  // comparison. A new panel class has to be added here too.
  if (dynamic_cast<const cTovSettingsPanel*>(panel)) return "Tov";
  if (dynamic_cast<const cPexSettingsPanel*>(panel)) return "Pex";
  if (dynamic_cast<const cSarnDASettingsPanel*>(panel)) return "SarnDA";
  if (dynamic_cast<const cDovSettingsPanel*>(panel)) return "Dov";
  if (dynamic_cast<const cTovSystemSettingsPanel*>(panel)) return "TovSystem";
  if (dynamic_cast<const cPexSystemSettingsPanel*>(panel)) return "PexSystem";
  if (dynamic_cast<const cSarnDASystemSettingsPanel*>(panel)) return "SarnDASystem";
  if (dynamic_cast<const cSorvTovSettingsPanel*>(panel)) return "SorvTov";
  if (dynamic_cast<const cEmptySettingsPanel*>(panel)) return "Empty";
  return "other";
}

// The panels a page holds, "0 Tov, 1 Pex", in category order.
std::string Panels(const cSettingPanelAdmin& page) {
  std::string text;
  // kNoCategory serves as the exclusive end of the category numbers, so it must stay above all
  // real categories for this loop to reach them.
  for (int category = 0; category < cSettingPanelAdmin::kNoCategory; ++category) {
    if (!page.Panel(category)) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(category) + " " + KindOf(page.Panel(category));
  }
  return text;
}

// The first number is the category under which a page files the panel: this profile gives "0 Tov"
// on the settings page, "0 TovSystem" on the system page and "0 SorvTov" on the algae page.
const DeviceProfile kFluorometer{0, {"LP", "MI"}, {}, {}, {}};
const DeviceProfile kMeter{1, {"DISPLAY"}, {}, {}, {}};
const DeviceProfile kLogger{2, {}, {}, {}, {}};
const DeviceProfile kStation{3, {}, {}, {}, {}};
const DeviceProfile kOutput{4, {}, {}, {}, {}};

// One row of a sequence: what to do, then the state expected afterwards. The rows fill the members
// by position, so a new member belongs at the end, and a default must suit the rows that leave its
// member out.
struct Step {
  enum Kind { Device, VirtualDevice, Build, Lose, Current, PostCurrent, NewGroup, Serial } kind;
  // In a Serial row this is the device the variable is addressed to. With device 3 current, a row
  // with 3 leaves the label alone and stays unhandled, while -1 sets it.
  int number = 0;                          // device number, or the current channel
  const DeviceProfile* profile = nullptr;  // for Device
  const char* text = "";                   // the NewGroup text, the serial number
  // After the step:
  const char* panels = "";
  // This default and the two after it describe a page that has no current device: no panel shown,
  // a header without a port and an empty serial label.
  int shown = cSettingPanelAdmin::kNoCategory;
  const char* header = " at ";
  const char* serial = "";
  bool handled = true;  // of what the step posts, where it posts one
};

// The steps run in order on one page and build on each other, so a row lists the panels made by
// earlier rows as well as its own.
struct SequenceCase {
  const char* name;
  Page page;
  std::vector<Step> steps;
};

// clang-format off
const SequenceCase kSequences[] = {
    {"settings page built before any device", Page::Settings, {
        {Step::Build,         0, nullptr,       "",           ""},
        {Step::Device,        1, &kMeter,       "",           "1 Pex",        1, " at COM5"},
        {Step::NewGroup,      0, nullptr,       "NewGroup 1 1", "1 Pex",      1, " at COM5"},
        {Step::VirtualDevice, 2, nullptr,       "",           "1 Pex",        1, " at COM5"},
        {Step::NewGroup,      0, nullptr,       "NewGroup 4 7", "1 Pex, 4 Dov", 1, " at COM5"},
        {Step::NewGroup,      0, nullptr,       "NewGroup 9 7", "1 Pex, 4 Dov", 1, " at COM5"},
        {Step::NewGroup,      0, nullptr,       "NewGroupVirt 0 7", "1 Pex, 4 Dov", 1, " at COM5", "", false},
        {Step::Device,        3, &kLogger,      "",           "1 Pex, 2 SarnDA, 4 Dov", 1, " at COM5"},
        {Step::Current,       3, nullptr,       "",           "1 Pex, 2 SarnDA, 4 Dov", 2, " at COM5"},
        {Step::Serial,        3, nullptr,       "S-3",        "1 Pex, 2 SarnDA, 4 Dov", 2, " at COM5", "", false},
        {Step::Serial,       -1, nullptr,       "S-3",        "1 Pex, 2 SarnDA, 4 Dov", 2, " at COM5", "S-3"},
        {Step::PostCurrent,  -1, nullptr,       "",           "1 Pex, 2 SarnDA, 4 Dov", 7, " at COM5", "S-3"},
        {Step::PostCurrent,  12, nullptr,       "",           "1 Pex, 2 SarnDA, 4 Dov", 7, " at COM5", "S-3"},
        {Step::Device,        5, &kStation,     "",           "1 Pex, 2 SarnDA, 3 Empty, 4 Dov", 7, " at COM5", "S-3"},
        // The new current device posts its own serial number.
        {Step::Current,       5, nullptr,       "",           "1 Pex, 2 SarnDA, 3 Empty, 4 Dov", 3, " at COM5"},
        {Step::Current,       1, nullptr,       "",           "1 Pex, 2 SarnDA, 3 Empty, 4 Dov", 1, " at COM5"},
    }},
    {"settings page built after two families were found", Page::Settings, {
        {Step::Device,        1, &kFluorometer, "",           ""},
        {Step::Device,        2, &kMeter,       "",           ""},
        {Step::Build,         0, nullptr,       "",           "0 Tov, 1 Pex", 0, " at COM5"},
        {Step::Current,       2, nullptr,       "",           "0 Tov, 1 Pex", 1, " at COM5"},
        // The collection makes the remaining device current; the lost one's panel goes.
        {Step::Lose,          2, nullptr,       "",           "0 Tov, 1 Pex", 0, " at COM5"},
    }},
    {"system page", Page::System, {
        {Step::Device,        1, &kOutput,      "",           ""},
        {Step::Build,         0, nullptr,       "",           "4 Empty",      4, " at COM5"},
        {Step::Device,        2, &kLogger,      "",           "2 SarnDASystem, 4 Empty", 4, " at COM5"},
        {Step::Current,       2, nullptr,       "",           "2 SarnDASystem, 4 Empty", 2, " at COM5"},
        {Step::Device,        3, &kFluorometer, "",           "0 TovSystem, 2 SarnDASystem, 4 Empty", 2, " at COM5"},
        {Step::Device,        4, &kMeter,       "",           "0 TovSystem, 1 PexSystem, 2 SarnDASystem, 4 Empty", 2, " at COM5"},
        {Step::Current,       4, nullptr,       "",           "0 TovSystem, 1 PexSystem, 2 SarnDASystem, 4 Empty", 1, " at COM5"},
    }},
    {"algae page", Page::Algae, {
        {Step::Build,         0, nullptr,       "",           ""},
        {Step::Device,        1, &kMeter,       "",           "1 Empty",      1, " at COM5"},
        {Step::Device,        2, &kFluorometer, "",           "0 SorvTov, 1 Empty", 1, " at COM5"},
        {Step::Current,       2, nullptr,       "",           "0 SorvTov, 1 Empty", 0, " at COM5"},
        {Step::Serial,       -1, nullptr,       "A-2",        "0 SorvTov, 1 Empty", 0, " at COM5", "A-2"},
        {Step::Device,        3, &kOutput,      "",           "0 SorvTov, 1 Empty, 4 Empty", 0, " at COM5", "A-2"},
        // The new current device posts its own serial number.
        {Step::Current,       3, nullptr,       "",           "0 SorvTov, 1 Empty, 4 Empty", 4, " at COM5"},
    }},
};
// clang-format on

class PagesTest : public qvtest::SettingsWindowTest {
 protected:
  PagesTest() { recorder->WatchHandled(); }

  // In a notebook, as the main window holds them.
  cDeviceSettingsPage& Build(Page kind, bool withSystemButton = true) {
    // The frame owns the notebook and the notebook owns the page, so neither is deleted here. A
    // test that builds more than once must clear the frame's children and sizer first, because
    // these members are simply overwritten.
    notebook = new wxNotebook(frame, wxID_ANY);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(notebook, 1, wxEXPAND);
    switch (kind) {
      // The system button flag reaches this page alone; the other two constructors take no such
      // argument, so withSystemButton has no effect on them.
      case Page::Settings: page = new cSettingsPanel(notebook, withSystemButton); break;
      case Page::System: page = new cSystemSettingsPanel(notebook); break;
      case Page::Algae: page = new cAlgaeSettingsPanel(notebook); break;
    }
    notebook->AddPage(page, "page");
    frame->Layout();
    recorder->WatchHandled();  // behind the page
    return *page;
  }
  // IsShown reads the panel's own flag and not that of its parents, so the answer does not depend
  // on whether the notebook or the frame is on screen.
  bool Shown(int category) const { return page->Panel(category) && page->Panel(category)->IsShown(); }
  wxString Header() const {
    // The label after the current-device selector.
    auto* label = dynamic_cast<wxStaticText*>(FindTarget(page, "label: at COM5"));
    // FindTarget gives null when nothing matches, and the cast passes null on, so the label
    // without a port is tried next. If both fail, "(none)" differs from the headers the tables
    // expect.
    if (!label) label = dynamic_cast<wxStaticText*>(FindTarget(page, "label: at "));
    return label ? label->GetLabel() : wxString("(none)");
  }
  std::vector<std::string> Posted() const { return recorder->Lines({0, 10, 11, 15, 16}); }

  qvtest::FakePort port{{4}};
  wxNotebook* notebook = nullptr;
  // Stays null until Build, which is how the sequence test knows that there is nothing to compare
  // yet.
  cDeviceSettingsPage* page = nullptr;
};

class PageSequenceTest : public PagesTest, public ::testing::WithParamInterface<SequenceCase> {};

// Plays the rows of one sequence and compares the complete visible state after each of them, so a
// side effect on another panel, the header or the serial label shows up at the step that caused
// it.
TEST_P(PageSequenceTest, GivesThePagesPanelsShownPanelHeaderAndSerial) {
  {
    const SequenceCase& c = GetParam();
    // Keeps devices by their row number for a later Lose row. Such a row must name a number that
    // an earlier Device row added, since operator[] makes a null entry for an unknown one.
    std::map<int, cDevice*> devices;
    int index = 0;
    for (const Step& step : c.steps) {
      // Counts from 0, so "step 3" in a failure message is the fourth row of the sequence.
      SCOPED_TRACE("step " + std::to_string(index++));
      bool handled = true;
      switch (step.kind) {
        case Step::Build: Build(c.page); break;
        // A Device row must name a profile, because it is dereferenced here; the other kinds leave
        // it null.
        case Step::Device: devices[step.number] = &AddDevice(step.number, *step.profile); break;
        case Step::VirtualDevice:
          // The virtual device is made directly in the collection. Its row expects the panels to
          // remain "1 Pex", so it must not give the page a panel.
          recorder->Run([&] { collection->CreateDevice(4, step.number, 3, 0x90, true, "", 0); });
          break;
        case Step::Lose: Lose(devices[step.number]); break;
        case Step::Current: MakeCurrent(step.number); break;
        case Step::PostCurrent: {
          // The router refuses these numbers and delivers no posted current-channel command: the page meets
          // them only as a command handed to it.
          cCurrentChannelCommand command(ch_CCProcess, step.number);
          page->OnCurrentChannelCommand(&command);
          // Nothing is posted here, so the page's answer is read from the command itself. The rows
          // with -1 and 12 expect it to be handled and to hide the shown panel, while the panels
          // and the serial label stay.
          handled = command.handled;
          break;
        }
        // "NewGroup 4 7" adds "4 Dov", and "NewGroup 1 1" makes no second panel where category 1
        // has one. "NewGroup 9 7" is handled but makes nothing, as 9 is no category; "NewGroupVirt
        // 0 7" is not handled at all.
        case Step::NewGroup: handled = recorder->Post(std::make_unique<cCommand>(ch_DevGroup, step.text)); break;
        case Step::Serial:
          handled = recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceSerialNr", wxString(step.text),
                                                                  step.number));
          break;
      }
      // Rows before Build only prepare the collection; their expected values are not compared.
      if (!page) continue;
      EXPECT_EQ(Panels(*page), step.panels);
      EXPECT_EQ(page->ShownCategory(), step.shown);
      // Looks at all categories, not just the expected one, so two panels shown at once fail. When
      // the row expects kNoCategory the right side is false throughout, and all panels must be
      // hidden.
      for (int category = 0; category < cSettingPanelAdmin::kNoCategory; ++category) {
        EXPECT_EQ(Shown(category), category == step.shown) << "category " << category;
      }
      EXPECT_EQ(Header(), step.header);
      // A page may have no serial label; the row's serial text is then ignored.
      if (page->SerialLabel()) {
        EXPECT_EQ(page->SerialLabel()->GetLabel(), step.serial);
      }
      if (step.kind == Step::PostCurrent || step.kind == Step::NewGroup || step.kind == Step::Serial) {
        EXPECT_EQ(handled, step.handled);
      }
    }
  }
}

// Each sequence becomes a test with a fixture of its own, so no device, page or recorded command
// carries over to the next.
INSTANTIATE_TEST_SUITE_P(Sequences, PageSequenceTest, ::testing::ValuesIn(kSequences), qvtest::CaseName());

struct TableCase {
  const char* name;
  Page page;
  const char* panels;
};

// clang-format off
const TableCase kTables[] = {
    {"settings", Page::Settings, "0 Tov, 1 Pex, 2 SarnDA, 3 Empty, 4 Dov, 5 Empty, 6 Empty"},
    {"system",   Page::System,   "0 TovSystem, 1 PexSystem, 2 SarnDASystem, 3 Empty, 4 Empty, 5 Empty, 6 Empty"},
    {"algae",    Page::Algae,    "0 SorvTov, 1 Empty, 2 Empty, 3 Empty, 4 Empty, 5 Empty, 6 Empty"},
};
// clang-format on

class PanelTableTest : public PagesTest, public ::testing::WithParamInterface<TableCase> {};

// Adds no device at all: the group commands alone must make the panels, which separates the choice
// of panel class from the handling of the current device.
TEST_P(PanelTableTest, ThePageMakesThePanelOfItsTableForEveryCategory) {
  {
    const TableCase& table = GetParam();
    Build(table.page);
    for (int category = 0; category < 7; ++category)
      EXPECT_TRUE(recorder->Post(std::make_unique<cCommand>(ch_DevGroup, wxString::Format("NewGroup %d 9", category))));
    EXPECT_EQ(Panels(*page), table.panels);
    for (int category = 0; category < 7; ++category) {
      // The panels have to sit in the content window of the scroll area; a panel with another
      // parent would not scroll with the page.
      EXPECT_EQ(page->Panel(category)->GetParent(), page->ScrollArea()->Content()) << category;
      // With no current device, a new panel must stay hidden even though it exists.
      EXPECT_FALSE(page->Panel(category)->IsShown()) << category;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PanelTableTest, ::testing::ValuesIn(kTables), qvtest::CaseName());

// Both devices are of category 0, so the switch must reuse the panel and only change which of its
// boxes are visible.
TEST_F(PagesTest, SwitchingWithinACategoryKeepsThePanelAndReevaluatesIt) {
  const DeviceProfile withLight{0, {}, {"LP"}, {}, {}};
  const DeviceProfile withControls{0, {}, {"CTRL1"}, {}, {}};
  AddDevice(1, withLight);
  AddDevice(2, withControls);
  Build(Page::Algae);
  MakeCurrent(1);
  // Kept to compare the address after the switch: a panel that was destroyed and made anew would
  // be of the right class but not the same object.
  cSettingsAdmin* panel = page->Panel(0);
  ASSERT_EQ(KindOf(panel), "SorvTov");
  EXPECT_TRUE(qvtest::VisibleWithin(FindTarget(panel, "box:Light Panel"), panel));
  EXPECT_FALSE(qvtest::VisibleWithin(FindTarget(panel, "box:Control A"), panel));
  MakeCurrent(2);
  EXPECT_EQ(page->Panel(0), panel);
  EXPECT_EQ(panel->deviceNumber, 2);
  EXPECT_FALSE(qvtest::VisibleWithin(FindTarget(panel, "box:Light Panel"), panel));
  EXPECT_TRUE(qvtest::VisibleWithin(FindTarget(panel, "box:Control A"), panel));
}

// Clicks the button twice, answering first no and then yes, so that one run shows both outcomes.
TEST_F(PagesTest, ResetButtonsPostOnlyAfterOk) {
  const struct {
    Page page;
    const char* button;
    const char* question;
    const char* posted;
  } cases[] = {
      {Page::Settings, "cCommandButton ResetSettings",
       "Load Default Settings: Do you really want to load the default settings?", "15 ResetSettings"},
      {Page::System, "cCommandButton ResetSettingsSystem",
       "Reset complete System: Do you really want to load the default system settings?\nThis is only recommended "
       "for advanced users!",
       "15 ResetSettingsSystem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Made anew in each round, so the list of questions asked starts empty.
    qvtest::cScriptedControlPrompts prompts;
    Build(c.page);
    auto* reset = dynamic_cast<wxButton*>(FindTarget(page, c.button));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->GetLabel(), "Reset");
    recorder->Clear();
    prompts.okAnswers = {false, true};
    qvtest::ClickButton(*reset);
    EXPECT_EQ(recorder->Lines({15}), std::vector<std::string>{}) << "cancelled";
    qvtest::ClickButton(*reset);
    // Exactly one line: the recorder was not cleared between the clicks, so a post from the
    // cancelled one would appear here too.
    EXPECT_EQ(recorder->Lines({15}), std::vector<std::string>{c.posted});
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{c.question, c.question}));
    // Destroys the notebook with its page and then drops the sizer, leaving the frame empty for
    // the next Build. Until then the page member must not be used.
    frame->DestroyChildren();
    frame->SetSizer(nullptr);
  }
}

TEST_F(PagesTest, TheSystemButtonComesOnlyWithItsFlagAndTheFileButtonsNeverShow) {
  const DeviceProfile meter{1, {}, {}, {}, {}};
  AddDevice(1, meter);
  // The flag is what Build is given, systemButton what must come of it. The system and algae rows
  // pass true and still expect no button.
  const struct {
    Page page;
    bool flag;
    bool systemButton;
    std::vector<std::string> fileButtons;
  } cases[] = {
      {Page::Settings, true, true, {"LoadSettings", "SaveSettings", "PrintSettings"}},
      {Page::Settings, false, false, {"LoadSettings", "SaveSettings", "PrintSettings"}},
      {Page::System, true, false, {"LoadSettingsSystem", "SaveSettingsSystem", "PrintSystemSettings"}},
      {Page::Algae, true, false, {}},
  };
  for (const auto& c : cases) {
    Build(c.page, c.flag);
    MakeCurrent(1);
    frame->Layout();
    page->Show();
    wxWindow* system = FindTarget(page, "cCommandButton ShowSystemSettings");
    EXPECT_EQ(system != nullptr, c.systemButton);
    if (system) {
      recorder->Clear();
      qvtest::ClickButton(dynamic_cast<wxButton&>(*system));
      EXPECT_EQ(recorder->Lines({15}), std::vector<std::string>{"15 ShowSystemSettings"});
    }
    std::vector<std::string> bitmapButtons;
    // rfind with position 0 matches at the start alone, which makes it a prefix test. The prefix
    // with its space is 21 characters long, so substr(21) leaves the bare name, such as
    // "LoadSettings".
    for (const std::string& name : qvtest::BoundNames(page))
      if (name.rfind("cCommandBitmapButton ", 0) == 0) bitmapButtons.push_back(name.substr(21));
    // Compares the order as well as the names, so the buttons must be bound in the order of the
    // table.
    EXPECT_EQ(bitmapButtons, c.fileButtons);
    for (const std::string& name : c.fileButtons) {
      // The search also finds hidden windows; the buttons exist and are bound, but must not be
      // shown although the page is.
      wxWindow* button = FindTarget(page, "cCommandBitmapButton " + name);
      EXPECT_FALSE(button->IsShown()) << name;
      EXPECT_TRUE(button->GetToolTipText().EndsWith("Settings")) << name;
    }
    frame->DestroyChildren();
    frame->SetSizer(nullptr);
  }
}

}  // namespace pages_guitest
