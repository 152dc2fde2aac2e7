// The program notebook and its basic page: the pages the notebook holds as groups come and go, the program
// panel kept while it is not a page, the fluorometer-only rows of the basic page, the programs that disable
// each other, and the memory amount that the real data object posts.
#include "ui/programnotebook.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>

#include "core/commands.h"
#include "core/guitexts.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/modaltest.h"
#include "ui/basicpanel.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace programnotebook_guitest {

// Tests a program notebook in a frame of its own, partly by direct calls that add the program page
// or set the device kind, partly by commands posted on the bus, and reads back titles, visibility,
// enabled states and field texts. The GUI texts are loaded before the notebook is built, because
// the tests find its check boxes by those texts. The program panel does not exist until
// ShowProgramPage(true) is first called, so ProgramBox needs that call before it. The destructor
// deletes the frame's children at once, while the base fixture is still whole.
class ProgramNotebookTest : public qvtest::DeviceFixture {
 protected:
  ProgramNotebookTest() : frame(new wxFrame(nullptr, wxID_ANY, "program", wxPoint(0, 0), wxSize(400, 500))) {
    InitGuiTexts();
    notebook = new cProgramNotebook(frame);
    frame->Show();
  }
  ~ProgramNotebookTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) titles.push_back(notebook->GetPageText(i).utf8_string());
    return titles;
  }
  // True only if the setting and its PAR field are both shown. False therefore means that at least
  // one is hidden, not that both are.
  bool IntensityShown() const {
    cBasicPanel& basic = notebook->BasicPage();
    return basic.IntensitySetting().IsShown() && basic.IntensityPar().IsShown();
  }
  // Searches the direct children of the program panel and returns null if no check box has this
  // label. The tests use the result without a check, so the label must be one the panel really
  // has.
  wxCheckBox* ProgramBox(const wxString& label) const {
    for (wxWindow* child : notebook->ProgramPanel()->GetChildren())
      if (auto* box = dynamic_cast<wxCheckBox*>(child); box && box->GetLabel() == label) return box;
    return nullptr;
  }
  void PostStatus(const char* name, int value) {
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, name, value, -1));
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  cProgramNotebook* notebook;
};

TEST_F(ProgramNotebookTest, ANewNotebookHasTheBasicPageOnly) {
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Basic"}));
  EXPECT_EQ(notebook->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // The starting kind differs from the 0, 1 and 2 set in other tests, so even a first
  // SetDeviceKind(0) counts as a change and is not skipped as the stored kind.
  EXPECT_EQ(notebook->DeviceKind(), 7);
  EXPECT_EQ(notebook->ProgramPanel(), nullptr);
}

TEST_F(ProgramNotebookTest, TheProgramPageComesOnceAndKeepsItsPanelWhileAway) {
  notebook->ShowProgramPage(false);
  EXPECT_EQ(notebook->ProgramPanel(), nullptr) << "a virtual group before any real one does nothing";
  notebook->ShowProgramPage(true);
  notebook->ShowProgramPage(true);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Basic", "Program"}));
  cProgramPanel* panel = notebook->ProgramPanel();
  ASSERT_NE(panel, nullptr);
  // Prepares the last check: this disables box 97, which can be enabled at the end only if the
  // panel took in the LC 0 posted while it was not a page.
  PostStatus("LC", 1);
  notebook->ShowProgramPage(false);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Basic"}));
  // The page is taken out of the notebook but not deleted, so the pointer stays good and the same
  // panel returns below.
  EXPECT_FALSE(panel->IsShown());
  // Away from the notebook the page still hears the bus.
  PostStatus("LC", 0);
  notebook->ShowProgramPage(true);
  EXPECT_EQ(notebook->ProgramPanel(), panel);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Basic", "Program"}));
  EXPECT_EQ(notebook->GetPage(1), panel);
  EXPECT_TRUE(ProgramBox(*GetGuiText(97))->IsEnabled());
}

TEST_F(ProgramNotebookTest, ARunningProgramDisablesTheOthersButNotTheBatchSwitch) {
  notebook->ShowProgramPage(true);
  const int others[] = {97, 98, 94, 95, 100};  // AY, REC, IC, ICR, LCR
  PostStatus("LC", 1);
  for (int text : others) EXPECT_FALSE(ProgramBox(*GetGuiText(text))->IsEnabled()) << *GetGuiText(text);
  // Texts 99 and 93 are not in the list above; LC at 1 must leave their boxes enabled.
  EXPECT_TRUE(ProgramBox(*GetGuiText(99))->IsEnabled());
  EXPECT_TRUE(ProgramBox(*GetGuiText(93))->IsEnabled());
  PostStatus("LC", 0);
  for (int text : others) EXPECT_TRUE(ProgramBox(*GetGuiText(text))->IsEnabled()) << *GetGuiText(text);
}

TEST_F(ProgramNotebookTest, TheBasicPageShowsTheIntensityRowsForFluorometersOnly) {
  // The step from 1 to 2 is a change that must keep the rows hidden, and the return to 0 shows
  // that hiding them can be undone.
  struct {
    int kind;
    bool shown;
  } const steps[] = {{0, true}, {1, false}, {2, false}, {0, true}};
  for (const auto& step : steps) {
    notebook->SetDeviceKind(step.kind);
    EXPECT_EQ(notebook->DeviceKind(), step.kind);
    EXPECT_EQ(IntensityShown(), step.shown) << "kind " << step.kind;
  }
  // The stored kind again leaves the page alone.
  cBasicPanel& basic = notebook->BasicPage();
  // Hides one row without the notebook knowing. If the call with the stored kind 0 did its work
  // again, the row would reappear. The last argument makes the sizer look in nested sizers too.
  basic.GetSizer()->Show(&basic.IntensitySetting(), false, true);
  notebook->SetDeviceKind(0);
  EXPECT_FALSE(basic.IntensitySetting().IsShown());
}

TEST_F(ProgramNotebookTest, TheBasicPageLabelsAndBindings) {
  cBasicPanel& basic = notebook->BasicPage();
  EXPECT_EQ(basic.IntensityParUnit().GetLabel(), wxString(wchar_t(0x00B5)));
  // In UTF-8 this character takes two bytes. The length shows that the label holds one character
  // and not those bytes read as two.
  EXPECT_EQ(basic.IntensityParUnit().GetLabel().length(), 1u);
  EXPECT_EQ(basic.KiloLabel().GetLabel(), "k");
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "AIIntPar", "120", -1));
  EXPECT_EQ(basic.IntensityPar().GetText(), "120");
  recorder->Post(std::make_unique<cCommand>(ch_FastMeasure, "DataMemoryAmount=0.250"));
  EXPECT_EQ(basic.MemoryAmount().GetText(), "0.250");
  recorder->Post(std::make_unique<cCommand>(ch_OtherVars, "DataMemoryAmount=7"));
  EXPECT_EQ(basic.MemoryAmount().GetText(), "0.250") << "only the fast-measure channel carries the amount";
}

TEST_F(ProgramNotebookTest, ClearedRecordsShowAsNoMemoryUsed) {
  cData data;
  cBasicPanel& basic = notebook->BasicPage();
  // Sets an amount other than zero first, so that the "0.000" below can come only from ClearAll
  // and not from the field's earlier state.
  recorder->Post(std::make_unique<cCommand>(ch_FastMeasure, "DataMemoryAmount=5"));
  ASSERT_EQ(basic.MemoryAmount().GetText(), "5");
  recorder->Run([&] { data.ClearAll(); });
  EXPECT_EQ(basic.MemoryAmount().GetText(), "0.000");
}

}  // namespace programnotebook_guitest
