// The navigation keys on the scrolled pages of the settings: each page keeps rows that it hides (the device
// panels of the other categories, the groups of the sensors a device lacks) inside its scroll area, and the
// four keys scroll the page with no critical line of the toolkit for them.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "core/commands.h"
#include "settings/sensorpanel.h"
#include "settings/settingspages.h"
#include "tests/devices/support/fakeport.h"
#include "tests/settings/support/casename.h"
#include "tests/settings/support/settingstest.h"
#include "tests/ui/support/navigationkeys.h"
#include "ui/widgets/pagescroll.h"

namespace pagekeys_guitest {

using qvtest::DeviceProfile;

const DeviceProfile kFluorometer{0, {"LP", "MI"}, {}, {}, {0, 2}};

enum class Page { Settings, System, Algae, Sensors };

class PageKeysTest : public qvtest::SettingsWindowTest {
 protected:
  PageKeysTest() {
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(notebook, 1, wxEXPAND);
    AddDevice(1, kFluorometer);
    MakeCurrent(1);
  }
  // The page in a notebook, as the main window holds it; a settings page with a panel for every device
  // category, of which only the current device's shows.
  cPageScrollArea& Make(Page kind) {
    cDeviceSettingsPage* settings = nullptr;
    switch (kind) {
      case Page::Settings: settings = new cSettingsPanel(notebook, true); break;
      case Page::System: settings = new cSystemSettingsPanel(notebook); break;
      case Page::Algae: settings = new cAlgaeSettingsPanel(notebook); break;
      case Page::Sensors: {
        cDeviceCommand command("AddChannel", collection->FindDevice(1));
        auto* sensors = new cSensorPanel(notebook, &command);
        notebook->AddPage(sensors, "page");
        frame->Layout();
        return *sensors->ScrollArea();
      }
    }
    notebook->AddPage(settings, "page");
    frame->Layout();
    recorder->WatchHandled();  // behind the page
    for (int category = 0; category < cSettingPanelAdmin::kNoCategory; ++category)
      EXPECT_TRUE(recorder->Post(std::make_unique<cCommand>(ch_DevGroup, wxString::Format("NewGroup %d 9", category))));
    MakeCurrent(1);
    // A value makes its field's step buttons usable: something on the settings page to hold the keyboard.
    device.Report("MEA", 5, ch_Setting);
    return *settings->ScrollArea();
  }

  qvtest::FakePort port{4};
  qvtest::FakeStatusDevice device;
  wxNotebook* notebook = new wxNotebook(frame, wxID_ANY);
};

// The first shown, enabled check box or button below the window: a control that leaves the four keys to
// the scrolled window.
wxWindow* FirstBoxOrButton(wxWindow& window) {
  for (wxWindow* child : window.GetChildren()) {
    if (!child->IsShown()) continue;
    if ((dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxAnyButton*>(child)) && child->IsEnabled()) return child;
    if (wxWindow* inner = FirstBoxOrButton(*child)) return inner;
  }
  return nullptr;
}

// Whether a window straight on the area's contents is hidden: what the toolkit would have moved.
bool HoldsHiddenRow(cPageScrollArea& area) {
  for (wxWindow* child : area.Content()->GetChildren())
    if (!child->IsShown()) return true;
  return false;
}

struct KeysCase {
  const char* name;
  Page page;
};

class PageKeysCases : public PageKeysTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(PageKeysCases, NavigationKeysScrollThePageAndLeaveHiddenRowsAlone) {
  cPageScrollArea& area = Make(GetParam().page);
  // Smaller than the current device's rows: the page scrolls.
  frame->SetSize(wxSize(520, 260));
  frame->Layout();
  frame->Raise();
  qvtest::SettleDisplay();
  EXPECT_TRUE(HoldsHiddenRow(area)) << "a hidden row among the shown";
  ASSERT_EQ(area.GetChildren().size(), 1u) << "the contents sit on one panel";
  wxWindow* control = FirstBoxOrButton(*area.Content());
  ASSERT_NE(control, nullptr);
  qvtest::TypeNavigationKeys(area, *control);
}

const KeysCase kPages[] = {
    {"settings", Page::Settings},
    {"system", Page::System},
    {"algae", Page::Algae},
    {"sensors", Page::Sensors},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageKeysCases, ::testing::ValuesIn(kPages), qvtest::CaseName());

}  // namespace pagekeys_guitest
