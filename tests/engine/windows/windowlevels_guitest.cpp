// Batch programs on a real engine open frames, touch-screen frames and notebook pages through the window
// manager; closing them, by command, by the engine's stop and end, or by the user at the frame, takes them off
// the engine's stack before they are gone.
#include "tests/engine/windows/windowsfixture.h"

#include <gmock/gmock.h>
#include <wx/notebook.h>

#include "support/testsupport.h"

namespace windowlevels_guitest {
namespace {

using windowstest::SizerText;

class WindowLevelsTest : public windowstest::WindowsTest {
 protected:
  wxFrame* TopFrame() { return manager.FrameOf(engine->TopWindow()->window); }
  cBatchWindow& TopWindow() { return dynamic_cast<cBatchWindow&>(*engine->TopWindow()->window); }
  // The close request that a window manager sends (WM_DELETE_WINDOW), to the frame alone under a title of its
  // own.
  void CloseThroughWindowSystem(wxFrame& frame) {
    frame.SetTitle("Batch Window to close");
    wxTheApp->Yield(true);
    const std::string command = "/usr/bin/python3 " + qvtest::SourceDir() +
                                "/tests/settings/support/wm_close.py 'Batch Window to close'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const size_t levels = engine->WindowCount();
    for (const qvtest::Deadline deadline(1000); !deadline.Passed() && engine->WindowCount() == levels;) {
      wxMilliSleep(10);
      wxTheApp->Yield(true);
    }
  }
  // The batch frames that exist and are not on their way out.
  static int LiveBatchFrames() {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
      if (window->GetName() == "frame" && window->GetLabel() == "Batch Window" && !window->IsBeingDeleted()) ++count;
    return count;
  }
};

TEST_F(WindowLevelsTest, CreateAndCreateFullscreenMakeTheirFrames) {
  Start("Window.Create\nWindow.CreateFullscreen\n");
  Steps(1);
  wxFrame* frame = TopFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetParent(), nullptr);
  EXPECT_EQ(frame->GetTitle(), "Batch Window");
  EXPECT_EQ(frame->GetName(), "frame");
  EXPECT_EQ(frame->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE, long(wxDEFAULT_FRAME_STYLE));
  EXPECT_FALSE(TopWindow().IsFullScreen());
  EXPECT_EQ(TopWindow().GetParent(), frame);
  EXPECT_EQ(TopWindow().Title(), "Batch Window");
  EXPECT_FALSE(frame->IsShown());

  Steps(1);
  frame = TopFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetName(), "frame");
  EXPECT_EQ(frame->GetWindowStyleFlag() & (wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU), 0);
  EXPECT_EQ(frame->GetBackgroundColour(), *wxBLACK);
  EXPECT_TRUE(TopWindow().IsFullScreen());
  EXPECT_EQ(engine->WindowCount(), 2u);
}

TEST_F(WindowLevelsTest, ShowPutsTheWindowIntoItsFrameAndReplacesTheFramesSizerEachTime) {
  Start("Window.Create\n"
        "Window.CreateLabel \"a\"\n"
        "Window.Show\n"
        "Window.Show\n");
  Steps(3);
  wxFrame* frame = TopFrame();
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(SizerText(TopWindow().GetSizer()), "V{ label a(0 all 2) }");
  wxSizer* sizer = frame->GetSizer();
  ASSERT_NE(sizer, nullptr);
  ASSERT_EQ(sizer->GetItemCount(), 1u);
  wxSizerItem* item = sizer->GetItem(size_t(0));
  EXPECT_EQ(item->GetWindow(), &TopWindow());
  EXPECT_EQ(item->GetProportion(), 1);
  EXPECT_EQ(item->GetFlag(), wxEXPAND);
  EXPECT_EQ(item->GetBorder(), 0);
  // A mark on the first sizer's item: the second Show's sizer has none.
  item->SetUserData(new wxObject);
  Steps(1);
  ASSERT_EQ(frame->GetSizer()->GetItemCount(), 1u);
  EXPECT_EQ(frame->GetSizer()->GetItem(size_t(0))->GetUserData(), nullptr);
  EXPECT_EQ(frame->GetSizer()->GetItem(size_t(0))->GetWindow(), &TopWindow());
}

TEST_F(WindowLevelsTest, AFrameClosedByTheUserLeavesTheStackBeforeItGoes) {
  Start("Window.Create\n"
        "Window.CreateCheckbox \"Pump\" $p\n"
        "Window.Show\n"
        "Window.CreateHtml\n"
        "Window.Create\n"
        "Window.CreateVariableViewField $Fo(#2)\n"
        "Window.CreateCheckbox \"Pump\" $p\n"
        "Window.Show\n"
        // after the close
        "Window.Show\n"
        "$p = 1\n"
        "Window.Close\n");
  Steps(8);
  ASSERT_EQ(engine->WindowCount(), 3u);
  CloseThroughWindowSystem(*TopFrame());
  EXPECT_EQ(engine->WindowCount(), 2u);
  EXPECT_EQ(engine->TopWindow()->kind, eBatchWindowKind::WebWindow);
  FlushDestroyed();
  EXPECT_EQ(LiveBatchFrames(), 1);
  // A device value, Show (on the web window now on top), a bound batch variable and a Close that finds no
  // frame on top reach only what is left.
  PostVariable("Fo", "3", 2);
  Steps(3);
  EXPECT_EQ(engine->WindowCount(), 2u);
  engine->Stop();
  EXPECT_EQ(engine->WindowCount(), 0u);
  FlushDestroyed();
  EXPECT_EQ(LiveBatchFrames(), 0);
}

TEST_F(WindowLevelsTest, AVariableChangeAfterTheCloseReachesTheFrameBelow) {
  Start("Window.Create\n"
        "Window.CreateCheckbox \"Pump\" $p\n"
        "Window.Create\n"
        "Window.CreateCheckbox \"Pump\" $p\n"
        "$p = 1\n");
  Steps(4);
  TopFrame()->Close();  // as the window system's close request arrives in the frame
  FlushDestroyed();
  ASSERT_EQ(engine->WindowCount(), 1u);
  wxCheckBox& box = dynamic_cast<wxCheckBox&>(*TopWindow().GetChildren()[0]);
  EXPECT_FALSE(box.GetValue());
  Steps(1);
  EXPECT_TRUE(box.GetValue());
}

TEST_F(WindowLevelsTest, AFrameThatIsDestroyedOtherwiseAlsoLeavesTheStack) {
  Start("Window.Create\nWindow.Show\nWindow.Show\n$p = 1\nWindow.Close\n");
  Steps(2);
  TopFrame()->Destroy();
  FlushDestroyed();
  EXPECT_EQ(engine->WindowCount(), 0u);
  Steps(3);
  EXPECT_EQ(LiveBatchFrames(), 0);
}

TEST_F(WindowLevelsTest, TabsGoIntoTheNotebookAndTheCloseCommandsTakeLevelsDownByKind) {
  auto* notebook = new wxNotebook(frame, wxID_ANY);
  notebook->AddPage(new wxPanel(notebook), "Editor", true);
  cBatchWindowManager withNotebook(notebook);
  Start("Window.Create\n"
        "Window.Show\n"
        "Window.CreateTab\n"
        "Window.CreateLabel \"x\"\n"
        "Window.Show\n"
        "Window.Close\n"
        "Window.CreateFullscreen\n"
        "Window.Close\n"
        "Window.CloseAll\n");
  engine->SetWindowHost(&withNotebook);
  Steps(3);
  ASSERT_EQ(notebook->GetPageCount(), 2u);
  EXPECT_EQ(notebook->GetPage(1), &TopWindow());
  EXPECT_EQ(notebook->GetPageText(1), "UI");
  EXPECT_EQ(notebook->GetSelection(), 1);
  EXPECT_EQ(withNotebook.FrameOf(engine->TopWindow()->window), nullptr);
  Steps(3);  // a label on the page; Show and Close leave a page alone
  EXPECT_EQ(engine->WindowCount(), 2u);
  EXPECT_EQ(SizerText(TopWindow().RootSizer()), "V{ label x(0 all 2) }");
  Steps(1);
  EXPECT_EQ(LiveBatchFrames(), 2);
  Steps(1);
  FlushDestroyed();
  EXPECT_EQ(LiveBatchFrames(), 1);
  EXPECT_EQ(engine->WindowCount(), 2u);
  Steps(1);
  FlushDestroyed();
  EXPECT_EQ(engine->WindowCount(), 0u);
  EXPECT_EQ(notebook->GetPageCount(), 1u);
  EXPECT_EQ(LiveBatchFrames(), 0);
}

TEST_F(WindowLevelsTest, StoppingOrDestroyingTheEngineClosesEveryLevel) {
  struct {
    const char* name;
    void (*end)(std::unique_ptr<cBatchEngine>& engine);
  } ends[] = {
      {"stop", [](std::unique_ptr<cBatchEngine>& e) { e->Stop(); }},
      {"destruction", [](std::unique_ptr<cBatchEngine>& e) { e.reset(); }},
      {"the program's end", [](std::unique_ptr<cBatchEngine>& e) { e->Step(); }},
  };
  for (const auto& row : ends) {
    auto* notebook = new wxNotebook(frame, wxID_ANY);
    cBatchWindowManager withNotebook(notebook);
    Start("Window.Create\nWindow.Show\nWindow.CreateTab\nWindow.CreateFullscreen\nWindow.CreateHtml\n");
    engine->SetWindowHost(&withNotebook);
    Steps(5);
    ASSERT_EQ(engine->WindowCount(), 4u) << row.name;
    EXPECT_EQ(LiveBatchFrames(), 2) << row.name;
    row.end(engine);
    FlushDestroyed();
    EXPECT_EQ(LiveBatchFrames(), 0) << row.name;
    EXPECT_EQ(notebook->GetPageCount(), 0u) << row.name;
    engine.reset();
    notebook->Destroy();
  }
}

}  // namespace
}  // namespace windowlevels_guitest
