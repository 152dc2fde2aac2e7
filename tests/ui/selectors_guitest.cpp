// The selectors and text fields on the display, fed by the real device collection with test devices: value
// selectors, chart resolutions from the devices' capabilities, scale groups as the value list changes, the
// current-device drop-down, the channel list box and the command text field typed into.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/valuetypes.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/modaltest.h"
#include "ui/commandtext.h"
#include "ui/selectors.h"
#include "ui/updateable.h"

namespace selectors_guitest {

using qvtest::TestDevice;

// Puts selectors and a text field in a frame and checks that they follow the bus and post the
// user's choices back to it. Test devices created in the fixture's collection supply value types,
// chart resolutions and channel numbers, and the changes reach the controls as bus commands. The
// tests read the controls back through Entries and the selection, and read the recorder for what a
// control posted. Several controls are made before the state they show and others after it, which
// covers both live commands and the replay to a newcomer.
class SelectorsTest : public qvtest::DeviceFixture {
 protected:
  SelectorsTest() : frame(new wxFrame(nullptr, wxID_ANY, "selectors", wxPoint(0, 0), wxSize(600, 400))) {
    new wxPanel(frame);  // a frame fits an only child to itself
    frame->Show();
  }
  // The controls go while the base fixture's bus and collection still exist.
  ~SelectorsTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }
  // Takes the read-only container interface that combo boxes and list boxes share, so one helper
  // serves both.
  static std::vector<std::string> Entries(const wxItemContainerImmutable& list) {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < list.GetCount(); ++i) entries.push_back(list.GetString(i).utf8_string());
    return entries;
  }
  // SetSelection sends no event in wxWidgets, so the event a user's choice would cause is built by
  // hand. It is processed before the call returns, and the checks can follow at once.
  static void Choose(wxComboBox& box, int index) {
    box.SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, box.GetId());
    event.SetEventObject(&box);
    event.SetInt(index);
    box.ProcessWindowEvent(event);
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

// Plays the view behind a channel list and counts how often it is asked to redraw.
class cRedrawCount : public cUpdateable {
 public:
  cRedrawCount() : cUpdateable(true) {}
  void Update() override { ++redraws; }
  int redraws = 0;
};

TEST_F(SelectorsTest, ValueSelectorSelectsByValueAndPostsTheChoice) {
  // Supplies Unit=7 as the current state, which a selector is told as soon as it starts to listen.
  qvtest::cStateReporter reporter(ch_OtherVars, "Unit", 7, -1);
  // Two entries share the value 7, to show which of them a value selects.
  auto fill = [](cValueSelector& s) {
    s.AddChoice("a", 5);
    s.AddChoice("b", 7);
    s.AddChoice("c", 7);
  };
  // With true the selector listens from its constructor on: the 7 arrives while the list is empty
  // and finds nothing to select.
  auto* early = new cValueSelector(frame, "Unit", ch_OtherVars, true);
  fill(*early);
  EXPECT_EQ(early->GetSelection(), 0) << "the replay came before its entries";
  auto* deferred = new cValueSelector(frame, "Unit", ch_OtherVars, false);
  fill(*deferred);
  // Listening starts after the entries are in, so the replayed 7 finds "b" at index 1.
  deferred->ListenIfDeferred();
  EXPECT_EQ(deferred->GetSelection(), 1) << "the first entry of the value";

  // From here on the result of Post tells whether a control handled the command.
  recorder->WatchHandled();
  EXPECT_FALSE(recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Unit", 5, 3)))
      << "a device's command stays unhandled";
  EXPECT_EQ(deferred->GetSelection(), 1);
  EXPECT_TRUE(recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Unit", 5, -1)));
  EXPECT_EQ(early->GetSelection(), 0);
  EXPECT_EQ(deferred->GetSelection(), 0);
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Unit", 99, -1));
  EXPECT_EQ(deferred->GetSelection(), 0) << "a value without an entry";
  recorder->Clear();
  // Index 2 is "c" with value 7. The post carries the value and not the index, so the other
  // selector lands on the first 7, at index 1.
  Choose(*deferred, 2);
  EXPECT_EQ(recorder->Lines(), std::vector<std::string>{"16 Unit=7 @-1"});
  EXPECT_EQ(early->GetSelection(), 1) << "the other selector hears it";
}

TEST_F(SelectorsTest, ChartResolutionsGrowFromTheCapabilities) {
  struct cStep {
    std::vector<int> capabilities;
    std::vector<std::string> entries;
  };
  // The numbers are samples per 100 seconds: 1000 gives "10/s", 500 "5/s", 100 "1/s", 30 "1/3s"
  // and 10 "1/10s". Entries run from fast to slow, add up over the steps without duplicates, and
  // zero or negative numbers are dropped.
  const cStep steps[] = {
      {{100, 10, 1000}, {"10/s", "1/s", "1/10s"}},
      {{500, 100}, {"10/s", "5/s", "1/s", "1/10s"}},
      {{30, 0, -5}, {"10/s", "5/s", "1/s", "1/3s", "1/10s"}},
  };
  auto* selector = new cChartResolutionSelector(frame);
  for (const cStep& s : steps) {
    Post(std::make_unique<cVarListCommand>(ch_OtherVars, "ChartCapabilities", s.capabilities, -1));
    EXPECT_EQ(Entries(*selector), s.entries);
  }
  // 30 is "1/3s", the fourth entry after the last step.
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 30, -1));
  EXPECT_EQ(selector->GetSelection(), 3);
}

TEST_F(SelectorsTest, ChartResolutionReplayShowsTheCurrentOne) {
  // The device has its resolutions before the selector exists and no list is posted here, so the
  // entries must come from the replay.
  TestDevice* device = Create(3, 3, false);
  device->AddChartResolution(1000);
  device->AddChartResolution(100);
  auto* selector = new cChartResolutionSelector(frame);
  EXPECT_EQ(Entries(*selector), (std::vector<std::string>{"10/s", "1/s"}));
  EXPECT_EQ(selector->GetSelection(), 1);
}

TEST_F(SelectorsTest, ScaleSelectorFollowsTheValueListOfTheDevices) {
  const cValueTypes& types = GetValueTypes();
  // Value types of three scale groups, found in the catalogue.
  auto typeOf = [&](int group) {
    for (int id = 0; id < kValueTypeCount; ++id)
      if (types.GetScaleGroup(id) == group) return id;
    return -1;
  };
  // A group without any type gives -1, which the assertions below catch before it is used as a
  // type.
  const int f = typeOf(0), yield = typeOf(2), temp = typeOf(kTemperatureGroup);
  ASSERT_GE(f, 0);
  ASSERT_GE(yield, 0);
  ASSERT_GE(temp, 0);
  auto* selector = new cScaleSelector(frame, wxDefaultPosition, wxDefaultSize);
  auto* excluding = new cScaleSelector(frame, wxDefaultPosition, wxDefaultSize, {kTemperatureGroup});
  EXPECT_EQ(Entries(*selector), std::vector<std::string>{});
  // An empty list answers 0, which is also the number of a real group, so the answer alone does
  // not prove a selection.
  EXPECT_EQ(selector->GetSelectedScale(), 0);

  TestDevice* first = Create(3, 3, false);
  first->AddValueType(yield);
  first->AddValueType(temp);
  // The types are added first and the list is rebuilt afterwards, since the selectors follow the
  // rebuilt list.
  Change([&] { collection->RebuildValueList(); });
  const std::string yieldName = types.GetGroupName(2).utf8_string();
  const std::string tempName = types.GetGroupName(kTemperatureGroup).utf8_string();
  EXPECT_EQ(Entries(*selector), (std::vector<std::string>{yieldName, tempName}));
  EXPECT_EQ(Entries(*excluding), std::vector<std::string>{yieldName});
  selector->SelectScale(kTemperatureGroup);
  EXPECT_EQ(selector->GetSelectedScale(), kTemperatureGroup);
  // No device delivers a type of group 0 yet, so the request is ignored and the old choice stays.
  selector->SelectScale(0);
  EXPECT_EQ(selector->GetSelectedScale(), kTemperatureGroup) << "a group it does not list";

  // Group 0 is put in front and moves the temperature group from index 1 to 2. The choice must
  // follow the group and not the index.
  TestDevice* second = Create(4, 3, false);
  second->AddValueType(f);
  Change([&] { collection->RebuildValueList(); });
  EXPECT_EQ(Entries(*selector), (std::vector<std::string>{types.GetGroupName(0).utf8_string(), yieldName, tempName}));
  EXPECT_EQ(selector->GetSelectedScale(), kTemperatureGroup) << "still in use, still chosen";

  // The device is lost, then removed with the virtual channels, and the rebuild then drops its two
  // groups from the list.
  Lose(first);
  Change([&] { collection->RemoveVirtualChannels(); });
  Change([&] { collection->RebuildValueList(); });
  EXPECT_EQ(Entries(*selector), std::vector<std::string>{types.GetGroupName(0).utf8_string()});
  EXPECT_EQ(selector->GetSelectedScale(), 0) << "gone: the first entry";
  EXPECT_EQ(Entries(*excluding), std::vector<std::string>{types.GetGroupName(0).utf8_string()});
}

TEST_F(SelectorsTest, CurrentDeviceDropDown) {
  Create(1, 3, false);
  Create(3, 3, false);
  Create(30, 3, false);
  // Set before the selector is made, so the selection of index 1 comes from the state it finds.
  recorder->SetCurrentChannel(3, false);
  auto* selector = new cCurrentChannelSelector(frame);
  ASSERT_EQ(selector->GetCount(), 3u);
  // Cuts off the four characters of "#1: ". What is left is the same for the three devices, which
  // are of one kind.
  const std::string model = Entries(*selector)[0].substr(4);
  EXPECT_EQ(Entries(*selector), (std::vector<std::string>{"#1: " + model, "#3: " + model, "#30: " + model}));
  EXPECT_EQ(selector->GetSelection(), 1);

  cRedrawCount view;
  auto* list = new cChannelListBox(frame, &view);
  EXPECT_EQ(list->GetCount(), 3u);

  recorder->Clear();
  Choose(*selector, 2);
  // A choice goes through request, process and finish, each carrying the channel number 30 and not
  // the index 2.
  EXPECT_EQ(recorder->Lines({ch_CCRequest, ch_CCProcess, ch_CCFinish}),
            (std::vector<std::string>{"25 CC 30", "26 CC 30", "27 CC 30"}));
  EXPECT_EQ(selector->GetSelection(), 2);

  recorder->Post(std::make_unique<cCurrentChannelCommand>(ch_CCProcess, -1));
  EXPECT_EQ(selector->GetSelection(), 2) << "no current device keeps the selection";

  cDevice* three = collection->FindDevice(3);
  ASSERT_NE(three, nullptr);
  Post(std::make_unique<cDeviceCommand>("RemoveChannel", three));
  EXPECT_EQ(Entries(*selector), (std::vector<std::string>{"#1: " + model, "#30: " + model}));
  EXPECT_EQ(list->FindChannel(3), -1);
  // Device 30 moves up from index 2 to 1 when the entry of device 3 goes.
  EXPECT_EQ(list->FindChannel(30), 1);
}

TEST_F(SelectorsTest, VirtualDevicesInTheDropDownAndTheList) {
  cRedrawCount view;
  auto* selector = new cCurrentChannelSelector(frame);
  auto* list = new cChannelListBox(frame, &view);
  TestDevice* lost = Create(5, 3, true);
  EXPECT_EQ(selector->GetCount(), 0u) << "a virtual device is not in the drop-down";
  EXPECT_EQ(list->GetCount(), 1u) << "but it is listed";
  TestDevice* real = Create(6, 3, false);
  // Announces a device that Create has already announced, so the drop-down has to recognise it by
  // itself.
  Post(std::make_unique<cDeviceCommand>("AddChannel", real));
  EXPECT_EQ(selector->GetCount(), 1u) << "the same device twice: one entry";
  EXPECT_EQ(list->GetCount(), 3u) << "and two in the list";
  Post(std::make_unique<cDeviceCommand>("VirtualizeChannel", real));
  EXPECT_EQ(selector->GetCount(), 0u);
  // Device 5 comes back before device 6, which puts "#6:" at index 1.
  Post(std::make_unique<cDeviceCommand>("DevirtualizeChannel", lost));
  Post(std::make_unique<cDeviceCommand>("DevirtualizeChannel", real));
  EXPECT_EQ(Entries(*selector).size(), 2u);
  EXPECT_EQ(Entries(*selector)[1].substr(0, 3), "#6:") << "appended at the end";
  EXPECT_EQ(list->GetCount(), 3u) << "the list keeps virtual devices";
}

TEST_F(SelectorsTest, ChannelListChoosesTheDevicesOfAView) {
  cRedrawCount view;
  auto* list = new cChannelListBox(frame, &view);
  for (int n : {1, 3, 30}) Create(n, 3, false);
  EXPECT_TRUE(list->IsChannelSelected(1) && list->IsChannelSelected(3) && list->IsChannelSelected(30))
      << "new devices are shown at once";
  EXPECT_FALSE(list->IsChannelSelected(4)) << "no entry";
  EXPECT_EQ(list->FindChannel(3), 1);

  wxCommandEvent doubleClick(wxEVT_LISTBOX_DCLICK, list->GetId());
  doubleClick.SetEventObject(list);
  // Index 1 is the entry of channel 3, as the devices were created in the order 1, 3, 30.
  doubleClick.SetInt(1);
  const int before = view.redraws;
  list->ProcessWindowEvent(doubleClick);
  EXPECT_FALSE(list->IsChannelSelected(1));
  EXPECT_TRUE(list->IsChannelSelected(3));
  EXPECT_FALSE(list->IsChannelSelected(30)) << "an entry that exists but is not selected";
  // Asks for more redraws than before without fixing their number.
  EXPECT_GT(view.redraws, before);
}

TEST_F(SelectorsTest, CommandTextFieldPostsEachKeystroke) {
  // A name that the devices do not answer for, so that only the field's own posts are heard.
  Create(3, 3, false);
  // The width of 8 counts characters and not pixels, and a height of 0 leaves the height to the
  // font.
  auto* field = new cCommandTextCtrl("Remark", frame, wxPoint(10, 10), wxSize(8, 0), 3, ch_OtherVars, 3);
  {
    wxClientDC dc(field);
    // The extent depends on the font, so it is measured in the field's own bold one. The expected
    // size is eight zeros plus 6 pixels each way.
    dc.SetFont(field->GetFont());
    const wxSize extent = dc.GetTextExtent("00000000");
    EXPECT_EQ(field->GetSize(), wxSize(extent.x + 6, extent.y + 6));
    EXPECT_TRUE(field->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
  }
  frame->Raise();
  // Simulated keys go to the window with the focus, so the field needs it before any typing.
  field->SetFocus();
  for (const qvtest::Deadline settled(100); !settled.Passed();) {
    wxMilliSleep(5);
    wxYield();
  }
  recorder->Clear();
  wxUIActionSimulator simulator;
  simulator.Text("ab");
  // Ends as soon as both posts are heard, and after a second at the latest.
  for (const qvtest::Deadline deadline(1000); !deadline.Passed() && recorder->Lines({ch_OtherVars}).size() < 2;) {
    wxMilliSleep(10);
    wxYield();
  }
  EXPECT_EQ(recorder->Lines({ch_OtherVars}), (std::vector<std::string>{"16 Remark=a @3", "16 Remark=ab @3"}));
  recorder->Clear();
  simulator.Text("cd");
  // Waits the full time, because the absence of a post for "d" cannot be waited for. The "c" fills
  // the third and last place.
  for (const qvtest::Deadline settled(300); !settled.Passed();) {
    wxMilliSleep(10);
    wxYield();
  }
  EXPECT_EQ(recorder->Lines({ch_OtherVars}), std::vector<std::string>{"16 Remark=abc @3"})
      << "past the maximum: nothing";

  recorder->Clear();
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "Remark", wxString("xy"), 3));
  EXPECT_EQ(field->GetValue(), "xy");
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "Remark", wxString("zz"), -1));
  EXPECT_EQ(field->GetValue(), "xy") << "the global variable is not device 3's";
  // The recorder's own two posts are not listed, so an empty list means that the field sent
  // nothing.
  EXPECT_EQ(recorder->Lines({ch_OtherVars}), std::vector<std::string>{}) << "bus values are not posted back";

  field->SetAndSend("xy");
  // Two posts, although the field already held "xy": setting the text posts by itself, as the
  // check below shows, and the sending adds another.
  EXPECT_EQ(recorder->Lines({ch_OtherVars}), (std::vector<std::string>{"16 Remark=xy @3", "16 Remark=xy @3"}));
  recorder->Clear();
  field->SetValue("");
  EXPECT_EQ(recorder->Lines({ch_OtherVars}), std::vector<std::string>{"16 Remark= @3"})
      << "deleting all posts the empty text";
}

}  // namespace selectors_guitest
