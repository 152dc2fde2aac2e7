// The value-type side bars on the display, fed by the real device collection with test devices whose value
// lists come and go: groups and boxes that appear and vanish, what the bar reports as shown, enabling by
// heading and by type, the grid cells, the relayout of the windows around it, the title double-click,
// copying another bar's choice, a bar whose boxes are made when it is first shown, and the teaching window's
// ten boxes.
#include "ui/sidebar.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/navigationkeys.h"
#include "ui/valuecheckbox.h"
#include "ui/widgets/statictext.h"

namespace sidebar_guitest {

using qvtest::TestDevice;

// The view that owns a bar: counts the redraws the bar asks for.
class cOwnerView : public cUpdateable {
 public:
  cOwnerView() : cUpdateable(true) {}
  void Update() override { ++redraws; }
  int redraws = 0;
};

// Heading ids of the value-type catalogue. The types of a group have the ids that follow its
// heading, and EnableValueType takes either kind of id.
constexpr int kSat = 5;      // "+SAT-Pulse": F 6, Fm' 7, PAR 8, Temp 9, Y (II) 10, ETR 11, ...
constexpr int kQuench = 15;  // "+Quench": qP 16 ... Y (NPQ) 21
constexpr int kFoFm = 22;    // "+Fo,Fm-Measure": Fo 23, Fm 24, Fv/Fm 25

class SideBarTest : public qvtest::DeviceFixture {
 protected:
  // The bar sits two panels deep, as in the views: frame, holder, middle, bar.
  SideBarTest() : frame(new wxFrame(nullptr, wxID_ANY, "side bar", wxPoint(0, 0), wxSize(600, 700))) {
    // These two panels are the ancestors whose minimum sizes a bar sets when it lays out anew.
    holder = new wxPanel(frame);
    middle = new wxPanel(holder);
    frame->Show();
  }
  // The bars and their boxes go before the base fixture takes down the bus and the collection they
  // follow.
  ~SideBarTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }

  // What is left out falls back to the fixture: all members of each heading from the catalogue,
  // the middle panel as parent, and the counting owner. Some tests give members of their own to
  // control the grid or to put one type in two groups.
  cSideBarPanel* MakeBar(const std::vector<int>& headings, const std::vector<int>& ticked,
                         std::vector<std::vector<int>> members = {}, wxWindow* parent = nullptr,
                         cUpdateable* barOwner = nullptr, bool whenShown = false) {
    // Member lists go with headings by position, so there is one list for each heading, in the
    // same order.
    if (members.empty())
      for (int heading : headings) members.push_back(GetValueTypes().ListGroupMembers(heading));
    return new cSideBarPanel(parent ? parent : middle, headings, members, barOwner ? barOwner : &owner, ticked,
                             whenShown);
  }
  // A connected device that delivers these types, with the collection's value list rebuilt.
  TestDevice* Deliver(int number, const std::vector<int>& types) {
    // The types have to be on the device before the rebuild, which is what tells the bars about
    // them.
    TestDevice* device = Create(number, 3, false);
    for (int type : types) device->AddValueType(type);
    Change([&] { collection->RebuildValueList(); });
    return device;
  }
  // The order matters: the lost device is removed with the virtual channels first, and the rebuild
  // then makes a list without its types.
  void Remove(TestDevice* device) {
    Lose(device);
    Change([&] { collection->RemoveVirtualChannels(); });
    Change([&] { collection->RebuildValueList(); });
  }
  // IsShown reads each group's own flag, so the result does not depend on whether the bar is
  // visible on the screen.
  static std::vector<bool> GroupsShown(const cSideBarPanel& bar) {
    std::vector<bool> shown;
    for (size_t g = 0; g < bar.GroupCount(); ++g) shown.push_back(bar.GroupAt(g).IsShown());
    return shown;
  }
  // Null if the group has no box for the type, delivered or not. Callers that use the result
  // directly must name a type of that group.
  static cValueCheckbox* Box(const cSideBarPanel& bar, size_t group, int type) {
    const cValueTypePanel& panel = bar.GroupAt(group);
    for (size_t i = 0; i < panel.Count(); ++i)
      if (panel.TypeAt(i) == type) return &panel.BoxAt(i);
    return nullptr;
  }
  // The user clicks a box: pressed and released inside it.
  static void Click(cValueCheckbox& box) {
    // Both events go straight to the box and are handled before the call returns, so the effect
    // can be checked right after it.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetPosition(wxPoint(1, 1));
      event.SetEventObject(&box);
      box.ProcessWindowEvent(event);
    }
  }
  static void DoubleClickTitle(cValueTypePanel& group) {
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    // The event goes to the title's own window, because that is where a user double-clicks.
    event.SetEventObject(&group.Title());
    group.Title().ProcessWindowEvent(event);
  }

  qvtest::cModalGuard guard;
  cOwnerView owner;
  wxFrame* frame;
  wxPanel* holder;
  wxPanel* middle;
};

TEST_F(SideBarTest, GroupsAndBoxesFollowTheTypesThatDevicesDeliver) {
  // Fm is ticked from the start but no device brings it for a long time, so its tick must survive
  // being hidden.
  cSideBarPanel* bar = MakeBar({kSat, kFoFm}, {vt_F, vt_FmPrime, vt_Fo, vt_Fm});
  EXPECT_EQ(GroupsShown(*bar), (std::vector<bool>{false, false})) << "no device yet";
  EXPECT_TRUE(bar->GetShownValueTypes().empty());

  struct cStep {
    const char* what;
    std::vector<bool> groups;
    std::vector<int> shown;
  };
  TestDevice* first = Deliver(3, {vt_F, vt_FmPrime, vt_YII, vt_Temp});
  // Y (II) and Temp are delivered too, but they are not ticked and so are not reported.
  const cStep afterFirst{"one device", {true, false}, {vt_F, vt_FmPrime}};
  TestDevice* second = nullptr;
  // The steps build on each other: device 3 alone, then device 4 with Fo beside it, then device 4
  // alone.
  for (int step = 0; step < 3; ++step) {
    cStep s = afterFirst;
    if (step == 1) {
      second = Deliver(4, {vt_Fo});
      s = {"a second device brings Fo", {true, true}, {vt_F, vt_FmPrime, vt_Fo}};
    } else if (step == 2) {
      Remove(first);
      s = {"the first device is gone; its ticked types no longer count", {false, true}, {vt_Fo}};
    }
    SCOPED_TRACE(s.what);
    EXPECT_EQ(GroupsShown(*bar), s.groups);
    EXPECT_EQ(bar->GetShownValueTypes(), s.shown);
  }
  EXPECT_FALSE(Box(*bar, 0, vt_PAR)->IsShown()) << "not delivered";
  // One delivered type is enough to show a group; the group's other boxes stay hidden one by one.
  EXPECT_FALSE(Box(*bar, 1, vt_Fm)->IsShown());
  EXPECT_TRUE(Box(*bar, 1, vt_Fo)->IsShown());
  EXPECT_TRUE(Box(*bar, 1, vt_Fm)->GetValue()) << "a hidden box keeps its tick";

  // The catalogue's hidden flag takes a delivered type away at the next rebuild.
  second->AddValueType(vt_Fm);
  // The catalogue is shared beyond this test, so the flag has to be taken back below.
  GetValueTypes().SetHidden(vt_Fm, true);
  Change([&] { collection->RebuildValueList(); });
  EXPECT_EQ(bar->GetShownValueTypes(), std::vector<int>{vt_Fo});
  GetValueTypes().SetHidden(vt_Fm, false);
  recorder->WatchHandled();
  // Only the message is posted here, without a rebuild by the collection. The bar looks at the
  // types again, and Fm appears with the tick it has had since it was made.
  EXPECT_TRUE(recorder->Post(std::make_unique<cCommand>(ch_ValList, "ValueListRebuilt")));
  EXPECT_EQ(bar->GetShownValueTypes(), (std::vector<int>{vt_Fo, vt_Fm}));
  // The text merely begins like a known one, so the bar must leave the command unhandled.
  EXPECT_FALSE(recorder->Post(std::make_unique<cCommand>(ch_ValList, "ValueListRebuiltLater"))) << "whole texts only";
}

TEST_F(SideBarTest, DisabledBoxesAreNotShownButTheTeachingBarReportsThem) {
  Deliver(3, {vt_F, vt_FmPrime});
  cSideBarPanel* bar = MakeBar({kSat}, {vt_F, vt_FmPrime});
  const int redraws = owner.redraws;
  bar->EnableValueType(vt_FmPrime, false);
  EXPECT_FALSE(Box(*bar, 0, vt_FmPrime)->IsEnabled());
  // Fm' is still ticked and delivered; being disabled is what takes it out of the list.
  EXPECT_EQ(bar->GetShownValueTypes(), std::vector<int>{vt_F});
  EXPECT_EQ(owner.redraws, redraws) << "enabling asks for no redraw";

  // Lives on the stack, so it is destroyed at the end of the test body, before the fixture
  // destroys the frame's children.
  cTeachingSideBarPanel teaching(frame, &owner);
  teaching.EnableValueType(vt_FmPrime, false);
  // The teaching bar's boxes have a fixed order, Fo, Fm, F, Fm', which puts Fm' at index 3.
  EXPECT_FALSE(teaching.Boxes()[3]->IsEnabled());
  // The ten boxes less the two that start unticked make eight. PAR and ETR are among them although
  // device 3 does not deliver them, so this bar looks at ticks alone.
  EXPECT_EQ(teaching.GetShownValueTypes(),
            (std::vector<int>{vt_Fo, vt_Fm, vt_F, vt_FmPrime, vt_YII, vt_PAR, vt_ETR, vt_cFt}));
}

TEST_F(SideBarTest, EnablingReachesAWholeGroupByHeadingOrTheFirstGroupOfAType) {
  Deliver(3, {vt_F, vt_FmPrime, vt_PAR, vt_qP, vt_NPQ});
  // The first and third group share a heading and both hold F, which shows how far a call for a
  // type reaches.
  cSideBarPanel* bar = MakeBar({kSat, kQuench, kSat}, {}, {{vt_F, vt_FmPrime}, {vt_qP, vt_NPQ}, {vt_F, vt_PAR}});
  auto enabled = [&](size_t group) {
    std::vector<bool> flags;
    for (size_t i = 0; i < bar->GroupAt(group).Count(); ++i) flags.push_back(bar->GroupAt(group).BoxAt(i).IsEnabled());
    return flags;
  };
  struct cStep {
    const char* what;
    int id;
    bool enable;
    std::vector<bool> sat, quench, secondSat;
  };
  // Each row starts from the state the row before left. F therefore stays disabled in the first
  // group to the end, while its box in the third group is never touched.
  const cStep steps[] = {
      {"a heading disables its group", kQuench, false, {true, true}, {false, false}, {true, true}},
      {"and enables it again", kQuench, true, {true, true}, {true, true}, {true, true}},
      {"a type of two groups: the first only", vt_F, false, {false, true}, {true, true}, {true, true}},
      {"a type of the later group only", vt_PAR, false, {false, true}, {true, true}, {true, false}},
      {"an id of no group", 99, false, {false, true}, {true, true}, {true, false}},
  };
  for (const cStep& s : steps) {
    SCOPED_TRACE(s.what);
    // The same call takes a heading or a type. An id that is neither, such as 99, changes nothing.
    bar->EnableValueType(s.id, s.enable);
    EXPECT_EQ(enabled(0), s.sat);
    EXPECT_EQ(enabled(1), s.quench);
    EXPECT_EQ(enabled(2), s.secondSat);
  }
}

TEST_F(SideBarTest, TickingAllLeavesUnavailableBoxesAsTheyWere) {
  TestDevice* device = Deliver(3, {vt_F, vt_FmPrime, vt_Fo});
  // PAR is ticked but not delivered, so its box is hidden and must come through the whole table
  // unchanged.
  cSideBarPanel* bar = MakeBar({kSat, kFoFm}, {vt_F, vt_PAR});
  struct cStep {
    const char* what;
    int op;  // 0 untick all, 1 tick all, 2 tick Fm', 3 untick F
    std::vector<int> shown;
  };
  const cStep steps[] = {
      {"untick all", 0, {}},
      {"tick all", 1, {vt_F, vt_FmPrime, vt_Fo}},
      {"untick all again", 0, {}},
      {"tick one type", 2, {vt_FmPrime}},
  };
  for (const cStep& s : steps) {
    SCOPED_TRACE(s.what);
    const int redraws = owner.redraws;
    // The argument is the unticking: true unticks the usable boxes, false ticks them.
    if (s.op == 0) bar->UncheckAllValueTypes(true);
    if (s.op == 1) bar->UncheckAllValueTypes(false);
    if (s.op == 2) bar->CheckValueType(vt_FmPrime, true);
    EXPECT_EQ(bar->GetShownValueTypes(), s.shown);
    // Both ways of asking for the shown types have to agree after each change.
    EXPECT_EQ(bar->ShownList(), s.shown);
    // One redraw for the whole call and not one for each box: ticking all changes three boxes here
    // and still asks once.
    EXPECT_EQ(owner.redraws, redraws + 1);
  }
  EXPECT_TRUE(Box(*bar, 0, vt_PAR)->GetValue()) << "unavailable: untouched";
  device->AddValueType(vt_PAR);
  Change([&] { collection->RebuildValueList(); });
  // Fm' comes from the last step of the table. PAR joins it without being ticked again, because
  // its old tick was kept while it was hidden.
  EXPECT_EQ(bar->GetShownValueTypes(), (std::vector<int>{vt_FmPrime, vt_PAR})) << "back with its old tick";
}

TEST_F(SideBarTest, BoxesStandInTheCellsOfTheirColumns) {
  Deliver(3, {vt_F, vt_FmPrime, vt_Temp, vt_YII, vt_ETR, vt_Fm, vt_Fv});
  cSideBarPanel* bar = MakeBar({kSat, kFoFm}, {}, {{vt_F, vt_FmPrime, vt_Temp, vt_YII, vt_ETR}, {vt_Fm, vt_Fv}});
  // Each level gets a sizer, so that the layout runs down to the boxes. Without it their
  // rectangles below would say nothing about the columns.
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->GetSizer()->Add(holder, 1, wxEXPAND);
  holder->SetSizer(new wxBoxSizer(wxVERTICAL));
  holder->GetSizer()->Add(middle, 1, wxEXPAND);
  middle->SetSizer(new wxBoxSizer(wxVERTICAL));
  middle->GetSizer()->Add(bar, 1, wxEXPAND);
  frame->Layout();
  constexpr int E = kEmptyGridCell;
  // The cells fill two columns row by row: cell i stands in row i / 2 and column i % 2. Temp in
  // cell 3 is in row 1 on the right, with cell 2 left empty beside it.
  const std::vector<int> expected[] = {{vt_F, vt_FmPrime, E, vt_Temp, vt_YII, vt_ETR}, {E, vt_Fm, vt_Fv}};
  for (size_t g = 0; g < bar->GroupCount(); ++g) {
    std::vector<int> cells;
    // A sizer item that holds no window is a spacer and counts as an empty cell.
    for (wxSizerItem* item : bar->GroupAt(g).Grid().GetChildren())
      cells.push_back(item->IsWindow() ? static_cast<cValueCheckbox*>(item->GetWindow())->GetValueType() : E);
    EXPECT_EQ(cells, expected[g]) << "group " << g;
  }
  // Rectangles are relative to the group's panel, so they are compared within one group only.
  const wxRect f = Box(*bar, 0, vt_F)->GetRect(), fm = Box(*bar, 0, vt_FmPrime)->GetRect();
  const wxRect temp = Box(*bar, 0, vt_Temp)->GetRect(), y = Box(*bar, 0, vt_YII)->GetRect();
  EXPECT_EQ(f.y, fm.y) << "one row";
  EXPECT_GT(fm.x, f.GetRight());
  EXPECT_EQ(temp.x, fm.x) << "right column below the partner";
  EXPECT_GT(temp.y, fm.y);
  EXPECT_EQ(y.x, f.x);
  EXPECT_GT(y.y, temp.y) << "its partner missing, Temp keeps a row of its own";
  // The catalogue's heading starts with a plus sign, which the title leaves out.
  EXPECT_EQ(bar->GroupAt(0).Title().GetLabel(), "SAT-Pulse");
  EXPECT_EQ(bar->GroupAt(1).Title().GetLabel(), "Fo,Fm-Measure");
}

TEST_F(SideBarTest, ForcedRebuildLaysOutTheWindowsAroundTheBar) {
  Deliver(3, {vt_F});
  cSideBarPanel* bar = MakeBar({kSat}, {});
  const wxSize barSize = bar->GetMinSize();
  // A size no real layout would give, so a panel that still has it was not laid out.
  const wxSize untouched(1, 1);
  struct cStep {
    const char* what;
    const char* text;
    std::vector<int> alsoDelivered;
    bool relaid;
  };
  // The plain message lays out only if the set of shown boxes changed; the forced one does so in
  // any case.
  const cStep steps[] = {
      {"nothing changed", "ValueListRebuilt", {}, false},
      {"forced", "ValueListRebuiltForce", {}, true},
      {"a type came", "ValueListRebuilt", {vt_PAR}, true},
  };
  int number = 10;
  for (const cStep& s : steps) {
    SCOPED_TRACE(s.what);
    // Set back before each step, or the layout of an earlier step would pass for one of this step.
    middle->SetMinSize(untouched);
    holder->SetMinSize(untouched);
    if (!s.alsoDelivered.empty()) {
      // A new device for each step that delivers something; numbers from 10 on stay clear of
      // device 3.
      TestDevice* device = Create(number++, 3, false);
      for (int type : s.alsoDelivered) device->AddValueType(type);
      Change([&] { collection->RebuildValueList(); });  // the collection's own post
    } else {
      recorder->Post(std::make_unique<cCommand>(ch_ValList, s.text));
    }
    const wxSize best = bar->GetMinSize();
    // Both ancestors get the bar's width plus 8 and its height. A bar of 150 by 300 gives 158 by
    // 300 for the middle panel and the holder alike, so the 8 is added once and not per level.
    const wxSize outer = s.relaid ? wxSize(best.x + 8, best.y) : untouched;
    EXPECT_EQ(middle->GetMinSize(), outer);
    EXPECT_EQ(holder->GetMinSize(), outer);
    EXPECT_EQ(best, barSize) << "the bar keeps its size";
  }

  // A bar straight in a top-level window has no ancestors beyond it.
  auto* top = new wxFrame(nullptr, wxID_ANY, "short chain");
  new cSideBarPanel(top, {kSat}, {GetValueTypes().ListGroupMembers(kSat)}, &owner, {});
  recorder->WatchHandled();
  // The walk up the parents has to end at the frame, which has none, and the command must still
  // count as handled.
  EXPECT_TRUE(recorder->Post(std::make_unique<cCommand>(ch_ValList, "ValueListRebuiltForce")));
  // This frame is not a child of the fixture's frame, so the destructor would not reach it.
  top->Destroy();
}

// The keys that page a scrolled list, typed as a user types them while a box of the bar has the focus: the
// bar scrolls, and its hidden groups and boxes get no room from the toolkit (which prints a critical line
// for each that does).
TEST_F(SideBarTest, NavigationKeysScrollTheBarAndLeaveHiddenBoxesAlone) {
  Deliver(3, {vt_F, vt_FmPrime, vt_PAR, vt_YII, vt_Temp, vt_Fo, vt_Fm, vt_qP, vt_qN, vt_NPQ});
  // Every group of the catalogue, as a chart page has them: most stay hidden.
  const std::vector<int> headings = GetValueTypes().ListGroups({});
  // With all groups of the catalogue in the bar, the place of a group has to be looked up from its
  // heading.
  const size_t sat = size_t(std::find(headings.begin(), headings.end(), kSat) - headings.begin());
  ASSERT_LT(sat, headings.size());
  cSideBarPanel* bar = MakeBar(headings, {vt_F});
  // Shorter than its groups: the bar scrolls.
  middle->SetSize(wxSize(240, 160));
  // Too low for the groups that are shown, so that there is something to scroll.
  bar->SetSize(wxSize(220, 150));
  frame->Raise();
  qvtest::SettleDisplay();
  EXPECT_FALSE(Box(*bar, sat, vt_ETR)->IsShown()) << "a hidden box among the shown";
  cValueCheckbox* first = Box(*bar, sat, vt_F);
  ASSERT_NE(first, nullptr);
  qvtest::TypeNavigationKeys(*bar, *first);
}

TEST_F(SideBarTest, TitleDoubleClickTicksAllUsableBoxesOrUnticksThemWhenAllAre) {
  Deliver(3, {vt_F, vt_FmPrime, vt_PAR});
  // Usable means delivered and enabled. Temp is ticked but not delivered and PAR is delivered but
  // disabled below, which leaves F and Fm' as the boxes a double-click may change.
  cSideBarPanel* bar = MakeBar({kSat}, {vt_F, vt_Temp});
  bar->EnableValueType(vt_PAR, false);
  cValueTypePanel& group = bar->GroupAt(0);
  struct cStep {
    const char* what;
    std::vector<int> ticked;  // boxes ticked afterwards, unavailable and disabled ones included
  };
  // At the start F is ticked and Fm' is not, so the first double-click ticks both, the second
  // unticks both and the third ticks them again. Temp keeps its tick throughout and PAR never gets
  // one.
  const cStep steps[] = {
      {"one unticked: all usable ticked", {vt_F, vt_FmPrime, vt_Temp}},
      {"all usable ticked: all unticked", {vt_Temp}},
      {"none ticked: all ticked", {vt_F, vt_FmPrime, vt_Temp}},
  };
  for (const cStep& s : steps) {
    SCOPED_TRACE(s.what);
    const int redraws = owner.redraws;
    DoubleClickTitle(group);
    std::vector<int> ticked;
    // Reads the ticks from the boxes themselves, because the bar's own list leaves out unavailable
    // and disabled ones.
    for (size_t i = 0; i < group.Count(); ++i)
      if (group.BoxAt(i).GetValue()) ticked.push_back(group.TypeAt(i));
    EXPECT_EQ(ticked, s.ticked);
    EXPECT_EQ(owner.redraws, redraws + 1) << "through the bar's own throttle";
    EXPECT_EQ(bar->ShownList(), bar->GetShownValueTypes());
  }
}

TEST_F(SideBarTest, AClickOnABoxRedrawsTheOwnerThroughTheBar) {
  Deliver(3, {vt_F, vt_FmPrime});
  cSideBarPanel* bar = MakeBar({kSat}, {vt_F});
  const int redraws = owner.redraws;
  Click(*Box(*bar, 0, vt_FmPrime));
  // The box belongs to the bar, and one click must reach the owner as one redraw.
  EXPECT_EQ(owner.redraws, redraws + 1);
  EXPECT_EQ(bar->ShownList(), (std::vector<int>{vt_F, vt_FmPrime}));
}

TEST_F(SideBarTest, CopySelectionTakesWhatTheOtherBarShows) {
  Deliver(3, {vt_F, vt_FmPrime, vt_YII, vt_Fo, vt_Fm});
  // PAR is ticked without being delivered, to show that copying leaves such a box alone.
  cSideBarPanel* copy = MakeBar({kSat, kFoFm}, {vt_F, vt_FmPrime, vt_PAR});
  cTeachingSideBarPanel teaching(frame, &owner);
  // The teaching bar starts with eight ticks, so it is emptied first and left with just the two to
  // be copied.
  teaching.UncheckAllValueTypes(true);
  teaching.CheckValueType(vt_YII, true);
  teaching.CheckValueType(vt_Fm, true);
  const int redraws = owner.redraws;
  copy->CopySelection(teaching);
  // The other bar's choice replaces the old one: F and Fm' lose their ticks and are not kept
  // beside the new types.
  EXPECT_EQ(copy->GetShownValueTypes(), (std::vector<int>{vt_YII, vt_Fm}));
  EXPECT_EQ(owner.redraws, redraws + 1);
  EXPECT_TRUE(Box(*copy, 0, vt_PAR)->GetValue()) << "unavailable: untouched";

  cSideBarPanel* other = MakeBar({kFoFm}, {vt_Fo});
  copy->CopySelection(*other);
  // The other bar has no SAT-Pulse group at all, and yet Y (II) is unticked here: what the source
  // does not show is taken away.
  EXPECT_EQ(copy->GetShownValueTypes(), std::vector<int>{vt_Fo});
}

// A bar made when shown takes its owner's calls and the value list's changes before its boxes exist, answers
// as a bar made at once, and then has the same boxes, groups and sizes, and the same windows around it.
TEST_F(SideBarTest, ABarMadeWhenShownAnswersAndEndsAsOneMadeAtOnce) {
  // A second chain of panels, so that the sizes each bar gives its ancestors can be compared at
  // the end.
  auto* laterHolder = new wxPanel(frame);
  auto* laterMiddle = new wxPanel(laterHolder);
  // An owner of its own, so that the redraws of the two bars are counted apart.
  cOwnerView laterOwner;
  const std::vector<int> headings = {kSat, kQuench, kFoFm};
  const std::vector<int> ticked = {vt_F, vt_PAR, vt_Fo};
  Deliver(3, {vt_F, vt_FmPrime});
  cSideBarPanel* atOnce = MakeBar(headings, ticked);
  cSideBarPanel* later = MakeBar(headings, ticked, {}, laterMiddle, &laterOwner, true);
  EXPECT_FALSE(later->GroupsMade());
  EXPECT_EQ(later->GroupCount(), 0u);
  EXPECT_TRUE(atOnce->GroupsMade());

  struct cStep {
    const char* what;
    std::function<void(cSideBarPanel&)> call;  // to each bar; none: the value list changes
    std::vector<int> delivered;
  };
  // The steps add up, so the bar without boxes has to remember ticks, disabled headings and
  // disabled types together. The first row neither calls nor delivers and compares the bars as
  // made.
  const cStep steps[] = {
      {"shown as made", nullptr, {}},
      {"a device brings types", nullptr, {vt_PAR, vt_qP, vt_NPQ, vt_Fo, vt_Fm}},
      {"a type ticked", [](cSideBarPanel& bar) { bar.CheckValueType(vt_NPQ, true); }, {}},
      {"a heading disabled", [](cSideBarPanel& bar) { bar.EnableValueType(kFoFm, false); }, {}},
      {"a type disabled", [](cSideBarPanel& bar) { bar.EnableValueType(vt_PAR, false); }, {}},
      {"all ticked", [](cSideBarPanel& bar) { bar.UncheckAllValueTypes(false); }, {}},
      {"one unticked", [](cSideBarPanel& bar) { bar.CheckValueType(vt_FmPrime, false); }, {}},
      {"the heading enabled again", [](cSideBarPanel& bar) { bar.EnableValueType(kFoFm, true); }, {}},
      {"a type comes after the ticks", nullptr, {vt_Temp}},
  };
  int number = 10;
  for (const cStep& s : steps) {
    SCOPED_TRACE(s.what);
    const int redraws = owner.redraws, laterRedraws = laterOwner.redraws;
    if (s.call) {
      s.call(*atOnce);
      s.call(*later);
    } else if (!s.delivered.empty()) {
      // One delivery serves both bars, since both hear the rebuilt value list over the bus.
      Deliver(number++, s.delivered);
    }
    // None of the calls may create the boxes early, or the rest of the comparison would test two
    // ordinary bars.
    EXPECT_FALSE(later->GroupsMade());
    EXPECT_EQ(later->GetShownValueTypes(), atOnce->GetShownValueTypes());
    EXPECT_EQ(later->ShownList(), atOnce->ShownList());
    // Compares the increase in each step, because the two owners do not start from the same count.
    EXPECT_EQ(laterOwner.redraws - laterRedraws, owner.redraws - redraws) << "the same redraws asked for";
  }

  // Called directly, so this test does not depend on the bar being painted.
  later->MakeGroups();
  ASSERT_TRUE(later->GroupsMade());
  // Has to hold before the loop, which uses one bar's group count to index the other.
  ASSERT_EQ(later->GroupCount(), atOnce->GroupCount());
  for (size_t g = 0; g < atOnce->GroupCount(); ++g) {
    const cValueTypePanel &a = atOnce->GroupAt(g), &b = later->GroupAt(g);
    EXPECT_EQ(b.IsShown(), a.IsShown()) << "group " << g;
    ASSERT_EQ(b.Count(), a.Count());
    for (size_t i = 0; i < a.Count(); ++i) {
      SCOPED_TRACE(a.TypeAt(i));
      // Looks at each box, hidden ones included: a tick or a disabled state wrongly carried over
      // there would not show in the list of shown types.
      EXPECT_EQ(b.BoxAt(i).GetValue(), a.BoxAt(i).GetValue());
      EXPECT_EQ(b.BoxAt(i).IsEnabled(), a.BoxAt(i).IsEnabled());
      EXPECT_EQ(b.BoxAt(i).IsShown(), a.BoxAt(i).IsShown());
    }
  }
  EXPECT_EQ(later->GetShownValueTypes(), atOnce->GetShownValueTypes());
  EXPECT_EQ(later->GetMinSize(), atOnce->GetMinSize());
  EXPECT_EQ(laterMiddle->GetMinSize(), middle->GetMinSize()) << "relaid out as after the value list's change";
  EXPECT_EQ(laterHolder->GetMinSize(), holder->GetMinSize());
  // A second call must find the groups made and add none.
  later->MakeGroups();
  EXPECT_EQ(later->GroupCount(), atOnce->GroupCount()) << "once";

  // Made, the bar's own boxes take the user's clicks as ever.
  const int laterRedraws = laterOwner.redraws;
  // Fm' was unticked in the table, so this click changes a box that was made from remembered
  // state.
  Click(*Box(*later, 0, vt_FmPrime));
  EXPECT_EQ(laterOwner.redraws, laterRedraws + 1);
}

TEST_F(SideBarTest, ABarMadeWhenShownMakesItsBoxesAfterItsFirstPaint) {
  Deliver(3, {vt_F, vt_FmPrime});
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  // Placed straight in the shown frame, without the unsized panels between, so that it is really
  // painted.
  cSideBarPanel* bar = MakeBar({kSat}, {vt_F}, {}, frame, nullptr, true);
  frame->GetSizer()->Add(bar, 1, wxEXPAND);
  frame->Layout();
  EXPECT_FALSE(bar->GroupsMade());
  // Refresh and Update force a paint, and the yield lets work queued by that paint run. The loop
  // ends once the groups exist or after two seconds.
  for (const qvtest::Deadline deadline(2000); !deadline.Passed() && !bar->GroupsMade();) {
    bar->Refresh();
    bar->Update();
    wxYield();
    wxMilliSleep(10);
  }
  ASSERT_TRUE(bar->GroupsMade());
  // The tick given to the constructor has to reach the box that is made later.
  EXPECT_TRUE(Box(*bar, 0, vt_F)->GetValue());
  EXPECT_TRUE(Box(*bar, 0, vt_FmPrime)->IsShown());
}

TEST_F(SideBarTest, TeachingBarHasItsTenBoxesAndTellsNobodyOfOwnersChanges) {
  cTeachingSideBarPanel teaching(frame, &owner);
  struct cRow {
    int id;
    const char* label;
    bool ticked;
  };
  // In the order of the boxes. Y (NPQ) and Y (NO) are the two that start unticked.
  const cRow rows[] = {
      {23, "Fo", true},       {24, "Fm", true},      {6, "F", true},   {7, "Fm'", true},  {10, "Y (II)", true},
      {21, "Y (NPQ)", false}, {20, "Y (NO)", false}, {8, "PAR", true}, {11, "ETR", true}, {1, "Ft", true},
  };
  // Checked first, because the loop indexes the boxes by the rows.
  ASSERT_EQ(teaching.Boxes().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(teaching.Boxes()[i]->GetValueType(), rows[i].id);
    EXPECT_EQ(teaching.Boxes()[i]->GetLabel(), rows[i].label);
    EXPECT_EQ(teaching.Boxes()[i]->GetValue(), rows[i].ticked);
  }
  const int redraws = owner.redraws;
  teaching.UncheckAllValueTypes(false);
  // All ten are reported although this test creates no device, so delivery plays no part in this
  // bar.
  EXPECT_EQ(teaching.GetShownValueTypes().size(), 10u);
  teaching.CheckValueType(vt_ETR, false);
  EXPECT_EQ(teaching.GetShownValueTypes().size(), 9u);
  teaching.UncheckAllValueTypes(true);
  EXPECT_TRUE(teaching.GetShownValueTypes().empty());
  // Ticking through the bar's methods is the owner's own doing, so unlike the other bar this one
  // asks for no redraw.
  EXPECT_EQ(owner.redraws, redraws) << "the owner's own calls";
  // Index 9 is "Ft", the last row above. After the unticking it is the one box that is reported.
  Click(*teaching.Boxes()[9]);
  EXPECT_EQ(owner.redraws, redraws + 1) << "a click tells the owner itself";
  EXPECT_EQ(teaching.GetShownValueTypes(), std::vector<int>{vt_cFt});
}

}  // namespace sidebar_guitest
