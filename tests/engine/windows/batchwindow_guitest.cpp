// The on-screen batch window: its sizer tree as boxes and grids nest, which control each operation makes in
// each mode, its limits, and the binding of its elements to device and batch variables.
#include "tests/engine/windows/windowsfixture.h"

#include <gmock/gmock.h>

namespace batchwindow_guitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using windowstest::SizerText;
using windowstest::Utf8;

class BatchWindowTest : public windowstest::WindowsTest {};

// The sizer is attached by Show: GetSizer is null until then, so a test has to call Show before it
// reads the tree. Depth counts the root itself, hence 1 without a box.
TEST_F(BatchWindowTest, AFreshWindowShowsAnEmptyVerticalRoot) {
  cBatchWindow* window = NewWindow();
  EXPECT_EQ(window->Depth(), 1u);
  EXPECT_EQ(window->GetName(), "panel");
  EXPECT_EQ(window->GetId(), 0);
  EXPECT_EQ(window->GetSizer(), nullptr);
  window->Show();
  ASSERT_EQ(window->GetSizer(), window->RootSizer());
  EXPECT_EQ(SizerText(window->GetSizer()), "V{ }");
}

// One row of the layout table. build is a plain function pointer, so its lambda must capture
// nothing. tree is the exact text expected from SizerText: braces enclose the children of a sizer,
// and the parentheses after an item hold the settings it was added with, the border width last.
struct LayoutCase {
  const char* name;
  bool fullScreen;
  void (*build)(cBatchWindow& w);
  const char* tree;
};

// Across the rows a control gets border 2 in a window and 8 on the touch screen, while a nested
// box or grid gets 5 in both. Controls are centred in horizontal boxes and in grids, but not in
// vertical boxes or in the root.
const LayoutCase layouts[] = {
    {"two rows of labels", false,
     [](cBatchWindow& w) {
       w.BeginBox(wxHORIZONTAL, "");
       w.AddLabel("a");
       w.AddLabel("b");
       w.EndBox();
       w.BeginBox(wxHORIZONTAL, "");
       w.AddLabel("c");
       w.EndBox();
     },
     "V{ H{ label a(0 centre all 2) label b(0 centre all 2) }(0 expand all 5)"
     " H{ label c(0 centre all 2) }(0 expand all 5) }"},
    {"the same rows on the touch screen", true,
     [](cBatchWindow& w) {
       w.BeginBox(wxHORIZONTAL, "");
       w.AddLabel("a");
       w.EndBox();
     },
     "V{ H{ altlabel a(0 centre all 8) }(0 expand all 5) }"},
    {"a titled column draws its box", false,
     [](cBatchWindow& w) {
       // No EndBox follows: an open box already hangs in its parent, so the tree shows it with its
       // content.
       w.BeginBox(wxVERTICAL, "Pumps");
       w.AddCheckbox("P1", "p1");
     },
     "V{ box[Pumps] V{ checkbox P1 p1(0 all 2) }(0 expand all 5) }"},
    {"a grid of two columns without gaps, boxes nested in it", false,
     [](cBatchWindow& w) {
       w.BeginGrid(2);
       w.AddLabel("PAR");
       w.AddVariableViewField("PAR", 0, "not shown");
       w.BeginBox(wxVERTICAL, "");
       w.AddActivationButton("Go", "go");
     },
     "V{ grid2 gaps 0,0{ label PAR(0 centre all 2) view PAR(0 centre all 2) V{ button Go go(0 all 2) }(0 expand all 5) "
     "}(0 expand all 5) }"},
    {"surplus ends stop at the root", false,
     [](cBatchWindow& w) {
       // The first EndBox closes the one open box. The other two find the root and change nothing,
       // so the label lands in the root, after the empty box.
       w.BeginBox(wxHORIZONTAL, "");
       w.EndBox();
       w.EndBox();
       w.EndBox();
       w.AddLabel("root");
     },
     "V{ H{ }(0 expand all 5) label root(0 all 2) }"},
    {"windowed controls", false,
     [](cBatchWindow& w) {
       w.BeginBox(wxHORIZONTAL, "");
       w.AddVariableViewField("PAR", 100, "PAR");
       w.AddVariableInputField("pump", cNumber(0, 0), cNumber(10, 0), cNumber(1, 0));
       w.AddActivationButton("Go", "go");
       w.AddSatGraphPanel(-1);
       // The chart panel leaves no item in the expected tree, which ends with the satgraph.
       w.AddChartPanel();
     },
     "V{ H{ view PAR(0 centre all 2) input pump(0 centre all 2) button Go go(0 centre all 2) "
     "satgraph 130x100 sunken(0 centre all 2) }(0 expand all 5) }"},
    {"touch-screen controls", true,
     [](cBatchWindow& w) {
       w.BeginBox(wxHORIZONTAL, "");
       w.AddVariableViewField("PAR", 100, "PAR");
       w.AddCheckbox("Pump", "p");
       w.AddActivationButton("Go", "go");
       w.AddSatGraphPanel(2);
     },
     "V{ H{ altview PAR PAR(0 centre all 8) checkbox Pump p(0 centre all 8) altbutton Go go(0 centre all 8) "
     "satgraph 200x150(0 centre all 8) }(0 expand all 5) }"},
};

TEST_F(BatchWindowTest, OperationsBuildTheSizerTree) {
  for (const LayoutCase& row : layouts) {
    cBatchWindow* window = NewWindow(row.fullScreen);
    row.build(*window);
    window->Show();
    EXPECT_EQ(SizerText(window->GetSizer()), row.tree) << row.name;
    window->Destroy();
  }
}

TEST_F(BatchWindowTest, BoxesOpenedBeforeShowAreInTheLayoutAndElementsMayFollowIt) {
  cBatchWindow* window = NewWindow();
  window->BeginBox(wxHORIZONTAL, "");
  window->Show();
  // The box opened before Show is still the current one, so the late label goes into it and not
  // into the root.
  window->AddLabel("late");
  EXPECT_EQ(SizerText(window->GetSizer()), "V{ H{ label late(0 centre all 2) }(0 expand all 5) }");
  window->Show();  // a second Show keeps the same root
  EXPECT_EQ(window->GetSizer(), window->RootSizer());
}

TEST_F(BatchWindowTest, TheTwentyFirstBoxAndTheTwoHundredFirstElementAreRefusedWithAWarning) {
  cBatchWindow* window = NewWindow();
  // The root takes one of the 20 levels, so 19 nested boxes reach the limit.
  for (int i = 0; i < 19; ++i) window->BeginBox(wxVERTICAL, "");
  EXPECT_EQ(window->Depth(), 20u);
  log.clear();
  window->BeginBox(wxVERTICAL, "one too deep");
  // A grid counts against the same limit as a box. Each refused call leaves the depth alone and
  // gives one warning; the log was cleared above, so it holds just these two.
  window->BeginGrid(2);
  EXPECT_EQ(window->Depth(), 20u);
  EXPECT_THAT(log, ElementsAre("bus Warning 24 AddWarning:Batch window: no more than 19 boxes can be nested",
                               "bus Warning 24 AddWarning:Batch window: no more than 19 boxes can be nested"));
  // Nineteen ends undo the nineteen accepted boxes, from depth 20 back to 1. A refused box opened
  // no level and needs no end.
  for (int i = 0; i < 19; ++i) window->EndBox();
  window->AddLabel("labels are not bound");
  for (int i = 0; i < 200; ++i) window->AddCheckbox("c", wxString::Format("v%d", i));
  EXPECT_EQ(window->ElementCount(), 200u);
  // Taken before the refused calls: an equal count afterwards shows that a refused element leaves
  // no control behind in the window.
  const size_t children = window->GetChildren().size();
  log.clear();
  window->AddVariableViewField("v200", 0, "");
  window->AddVariableInputField("v200", cNumber(0, 0), cNumber(1, 0), cNumber(1, 0));
  EXPECT_EQ(window->ElementCount(), 200u);
  EXPECT_EQ(window->GetChildren().size(), children);
  EXPECT_THAT(log, ElementsAre("bus Warning 24 AddWarning:Batch window: no more than 200 bound elements fit into one window",
                               "bus Warning 24 AddWarning:Batch window: no more than 200 bound elements fit into one window"));
  // The first 200 are still bound.
  window->VariableChanged("v199", "1");
  EXPECT_TRUE(dynamic_cast<cVariableCheckbox&>(*window->GetChildren().back()).GetValue());
}

TEST_F(BatchWindowTest, ElementsMatchTheirVariableByNameAndDevice) {
  cBatchWindow* window = NewWindow();
  window->AddVariableViewField("Fo(#2)", 100, "");
  window->AddVariableViewField("Fo", 100, "");
  window->AddVariableViewField("Fo", 100, "");
  window->AddVariableViewField("Fo(#12)", 100, "");
  // Child i is the field added at position i, counted from 0, so 1 and 2 are the two fields bound
  // to plain Fo.
  auto field = [&](int i) {
    return Utf8(dynamic_cast<cViewField&>(*window->GetChildren()[i]).GetText());
  };
  // The rows build on each other: shown is the state after this command and those before it.
  // Device -1 means no device, and its value reaches the two plain Fo fields alone. A value of
  // device 2 reaches Fo(#2) alone, and one of device 1 finds no field. The last two rows show that
  // names must match in full and in case, as neither fo nor F changes a field.
  struct {
    const char* name;
    int device;
    const char* text;
    std::vector<std::string> shown;  // the four fields after the command
  } cases[] = {
      {"Fo", 2, "200", {"200", "", "", ""}},
      {"Fo", 1, "100", {"200", "", "", ""}},
      {"Fo", -1, "7", {"200", "7", "7", ""}},
      {"Fo", 12, "12", {"200", "7", "7", "12"}},
      {"fo", -1, "9", {"200", "7", "7", "12"}},
      {"F", 12, "1", {"200", "7", "7", "12"}},
  };
  for (const auto& row : cases) {
    PostVariable(row.name, row.text, row.device);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) shown.push_back(field(i));
    EXPECT_EQ(shown, row.shown) << row.name << " of device " << row.device;
  }
  window->VariableChanged("Fo(#2)", "5");
  window->VariableChanged("Fo", "6");
  EXPECT_EQ(field(0), "5");
  EXPECT_EQ(field(1), "6");
  EXPECT_EQ(field(2), "6");
}

TEST_F(BatchWindowTest, ANewElementGetsTheDevicesPresentValueFromTheReplay) {
  instruments->state = [](cCommandList& list) {
    // Device 1 follows with another value, so a field that ignored the device and kept the newest
    // Fo would show 111.
    list.push_back(std::make_unique<cVarCommand>(ch_ValueVar, "Fo", "321", 2));
    list.push_back(std::make_unique<cVarCommand>(ch_ValueVar, "Fo", "111", 1));
  };
  instruments->Subscribe({ch_Devices}, cc_None, false);
  cBatchWindow* window = NewWindow();
  window->AddVariableViewField("Fo(#2)", 100, "");
  EXPECT_EQ(dynamic_cast<cViewField&>(*window->GetChildren()[0]).GetText(), "321");
}

TEST_F(BatchWindowTest, AFullScreenViewFieldShowsItsLabelAWindowedOneDoesNot) {
  cBatchWindow* windowed = NewWindow(false);
  windowed->AddVariableViewField("PAR", 0, "PAR");
  EXPECT_NE(dynamic_cast<cVariableViewField*>(windowed->GetChildren()[0]), nullptr);
  cBatchWindow* touch = NewWindow(true);
  touch->AddVariableViewField("PAR", 0, "PAR");
  auto* drawn = dynamic_cast<cAltVariableViewField*>(touch->GetChildren()[0]);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->Label(), "PAR");
}

TEST_F(BatchWindowTest, ACheckBoxTellsStandardOutputThatItWasCreated) {
  cBatchWindow* window = NewWindow();
  // The capture starts after the window exists, so the exact comparison covers the output of
  // AddCheckbox alone.
  testing::internal::CaptureStdout();
  window->AddCheckbox("Pump", "p");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BATCHWINDOW: Create checkbox Pump\n");
}

}  // namespace
}  // namespace batchwindow_guitest
