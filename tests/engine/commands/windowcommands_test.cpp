// The Window commands on a real engine: their checks, and what each one asks of the window host and of the
// top window, recorded by fakes that stand for the window library.
#include "tests/engine/commands/commandsfixture.h"

#include <gmock/gmock.h>

namespace windowcommandstest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Logs every operation as "<window> <operation> <arguments>".
class FakeWindow : public cBatchWindowBase {
 public:
  // The log belongs to the host, so calls to windows and calls to the host end up in one list in
  // the order they happened. Inside the brackets, name and log mean the parameters and not the
  // members.
  FakeWindow(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

  void Show() override { Note("Show"); }
  // The title stands in square brackets so that a missing one can be seen as "[]".
  void BeginBox(int orientation, const wxString& title) override {
    Note("BeginBox " + std::string(orientation == wxHORIZONTAL ? "horizontal" : "vertical") + " [" +
         title.utf8_string() + "]");
  }
  void BeginGrid(int columns) override { Note("BeginGrid " + std::to_string(columns)); }
  void EndBox() override { Note("EndBox"); }
  void AddActivationButton(const wxString& text, const wxString& variable) override {
    Note("AddActivationButton " + text.utf8_string() + " " + variable.utf8_string());
  }
  void AddSatGraphPanel(int channel) override { Note("AddSatGraphPanel " + std::to_string(channel)); }
  void AddChartPanel() override { Note("AddChartPanel"); }
  // The decimals arrive already limited by the engine, so the number logged is the one a real
  // window would get.
  void AddVariableViewField(const wxString& variable, int decimals, const wxString& label) override {
    Note("AddVariableViewField " + variable.utf8_string() + " " + std::to_string(decimals) + " [" +
         label.utf8_string() + "]");
  }
  // The numbers are logged through their own Format, which drops zeros at the end: [0.50] reads as
  // 0.5.
  void AddVariableInputField(const wxString& variable, cNumber minimum, cNumber maximum, cNumber step) override {
    Note("AddVariableInputField " + variable.utf8_string() + " " + minimum.Format().utf8_string() + " " +
         maximum.Format().utf8_string() + " " + step.Format().utf8_string());
  }
  void AddCheckbox(const wxString& text, const wxString& variable) override {
    Note("AddCheckbox " + text.utf8_string() + " " + variable.utf8_string());
  }
  void AddLabel(const wxString& text) override { Note("AddLabel " + text.utf8_string()); }
  // The variable's name comes without its $, so "$p = 1.5" is logged as "p=1.5".
  void VariableChanged(const wxString& n, const wxString& v) override {
    Note("VariableChanged " + n.utf8_string() + "=" + v.utf8_string());
  }

  // Public because the host puts it in its own lines to tell which window a call was about.
  std::string name;

 private:
  void Note(const std::string& what) { log.push_back(name + " " + what); }
  std::vector<std::string>& log;
};

// Makes windows named frame1, tab2, web3, ... and logs what the engine asks of it.
class FakeHost : public cBatchWindowHost {
 public:
  // The engine passed in is ignored. The kind becomes part of the window's name, which lets a test
  // see which of the create calls was used. Creating itself is not logged.
  cBatchWindowBase* CreateFrameWindow(cBatchEngine&, bool fullScreen) override {
    return Make(fullScreen ? "fullscreen" : "frame");
  }
  // Null stands for a main window without a notebook; the engine must then open no level.
  cBatchWindowBase* CreateTabWindow(cBatchEngine&) override { return withNotebook ? Make("tab") : nullptr; }
  cBatchWindowBase* CreateWebWindow(cBatchEngine&) override { return Make("web"); }
  // This and the three calls below only log. A window that was taken down stays alive in the list,
  // so a late call from the engine would show up in the log and not touch freed memory.
  void ShowFrame(cBatchWindowBase* w) override { log.push_back("host ShowFrame " + Name(w)); }
  void DestroyFrame(cBatchWindowBase* w) override { log.push_back("host DestroyFrame " + Name(w)); }
  void RemovePage(cBatchWindowBase* w) override { log.push_back("host RemovePage " + Name(w)); }
  void ForgetWebWindow(cBatchWindowBase* w) override { log.push_back("host ForgetWebWindow " + Name(w)); }

  // Cleared by a test before its program runs to make tab creation fail.
  bool withNotebook = true;
  std::vector<std::string> log;

 private:
  // The number counts all windows made so far, open or closed, so no name comes twice: after three
  // windows the next frame is frame4, even if the first three are gone.
  cBatchWindowBase* Make(const std::string& kind) {
    // The list holds pointers, so the addresses given to the engine stay valid when it grows.
    windows.push_back(std::make_unique<FakeWindow>(kind + std::to_string(windows.size() + 1), log));
    return windows.back().get();
  }
  // The cast is unchecked. It holds because Make is the only source of the windows the engine can
  // hand back.
  static std::string Name(cBatchWindowBase* w) { return static_cast<FakeWindow*>(w)->name; }
  // Declared after log, so the windows go first and never refer to a log that no longer exists.
  std::vector<std::unique_ptr<FakeWindow>> windows;
};

class WindowCommandsTest : public commandtest::CommandsTest {
 protected:
  // The host is installed for the engine class as a whole, so it is in place before a test makes
  // its first engine and serves all engines of that test.
  WindowCommandsTest() { cBatchEngine::InstallWindowHost(&host); }
  ~WindowCommandsTest() override {
    // The engine closes its open windows through the host when it is destroyed. It belongs to the
    // base class and would otherwise outlive the host, which is a member of this one, so it has to
    // go here, before the host is removed.
    engine.reset();
    cBatchEngine::InstallWindowHost(nullptr);
  }
  // Steps every line of the program but leaves it running, since its end would close the windows; what was
  // posted.
  std::vector<std::string> RunLines(const std::string& program) {
    // The delay is put directly behind the program, so the program must end with a line break or
    // its last statement would run into it.
    NewEngine(program + "delay 1000\n");
    // Only the bus log is emptied. The host's log goes on from run to run, and a test that runs
    // two programs clears it itself.
    log.clear();
    for (size_t i = 0; i + 1 < engine->GetSourceLines().size(); ++i) engine->Step();
    return log;
  }
  // What the host and the windows were asked while the lines ran.
  std::vector<std::string> Asked(const std::string& program) {
    // The list is copied while the engine is still alive, so the closing of windows at the end of
    // the test is not in it.
    RunLines(program);
    return host.log;
  }

  FakeHost host;
};

// A statement with the message its check gives, in full.
struct CheckCase {
  const char* statement;
  const char* message;  // "" when accepted
};

TEST_F(WindowCommandsTest, EachCommandChecksItsParameterKinds) {
  // The check looks at kinds and not at values: a channel may be any string, and one that names no
  // channel shows up only at run time. The decimals of a view field may come from a variable, but
  // not from a string. A checkbox takes its text before its variable, so the same two in reverse
  // order are refused.
  const CheckCase cases[] = {
      {"Window.Create", ""},
      {"Window.Create [1]", "Window.Create command does not take any parameters"},
      {"Window.CreateFullscreen \"x\"", "Window.CreateFullscreen command does not take any parameters"},
      {"Window.CreateTab $x", "Window.CreateTab command does not take any parameters"},
      {"Window.CreateHtml &s", "Window.CreateHtml command does not take any parameters"},
      {"Window.Show [1]", "Window.Show command does not take any parameters"},
      {"Window.Close [1]", "Window.Close command does not take any parameters"},
      {"Window.CloseAll [1]", "Window.CloseAll command does not take any parameters"},
      {"Window.FinishGrid [1]", "Window.FinishGrid command does not take any parameters"},
      {"Window.CreateChartPanel", ""},
      {"Window.CreateChartPanel [1]", "Window.CreateChartPanel command takes no parameters"},
      {"Window.CreateLabel \"a\"", ""},
      {"Window.CreateLabel &s", ""},
      {"Window.CreateLabel", "Window.CreateLabel command takes one string as parameter"},
      {"Window.CreateLabel [1]", "Window.CreateLabel command takes one string as parameter"},
      {"Window.CreateLabel \"a\" \"b\"", "Window.CreateLabel command takes one string as parameter"},
      {"Window.CreateVariableViewField $x", ""},
      {"Window.CreateVariableViewField $x [2]", ""},
      {"Window.CreateVariableViewField $x $y", ""},
      {"Window.CreateVariableViewField [1]", "Window.CreateVariableViewField command takes one variable as parameter"},
      {"Window.CreateVariableViewField $x \"2\"",
       "Window.CreateVariableViewField command takes one variable as parameter"},
      {"Window.CreateVariableViewField $x [1] [2]",
       "Window.CreateVariableViewField command takes one variable as parameter"},
      {"Window.CreateLabeledVariableViewField \"PAR\" $x", ""},
      {"Window.CreateLabeledVariableViewField $x",
       "Window.CreateLabeledVariableViewField command takes one string and one variable as parameter"},
      {"Window.CreateLabeledVariableViewField \"PAR\" [1]",
       "Window.CreateLabeledVariableViewField command takes one string and one variable as parameter"},
      {"Window.CreateVariableInputField $x [0] [10] [0.5]", ""},
      {"Window.CreateVariableInputField $x [0] [10]",
       "Window.CreateVariableInputField comand takes one variable and three numeric parameters"},
      {"Window.CreateVariableInputField [1] [0] [10] [1]",
       "Window.CreateVariableInputField comand takes one variable and three numeric parameters"},
      {"Window.CreateVariableInputField $x [0] \"10\" [1]",
       "Window.CreateVariableInputField comand takes one variable and three numeric parameters"},
      {"Window.CreateActivationButton \"Go\" $x", ""},
      {"Window.CreateActivationButton \"Go\"", "Window.CreateActivationButton command takes a string and a variable as parameters"},
      {"Window.CreateCheckbox $x \"Go\"", "Window.CreateCheckbox command takes a string and a variable as parameters"},
      {"Window.CreateCheckbox \"Go\" [1]", "Window.CreateCheckbox command takes a string and a variable as parameters"},
      {"Window.CreateRow", ""},
      {"Window.CreateColumn \"Pumps\"", ""},
      {"Window.CreateGrid &s", ""},
      {"Window.CreateRow [1]", "Window.CreateRow command only takes one optional string parameter"},
      {"Window.CreateGrid \"a\" \"b\"", "Window.CreateGrid command only takes one optional string parameter"},
      {"Window.CreateSatGraphPanel", ""},
      {"Window.CreateSatGraphPanel \"2\"", ""},
      {"Window.CreateSatGraphPanel [2]", "Window.CreateSatGraphPanel command takes no parameters or a channel identifier"},
      {"Window.Frobnicate", "Unknown command Window.Frobnicate"},
      {"Window.show", "Unknown command Window.show"},
  };
  // Only the check is made here, so no window is needed even for commands that act on one.
  for (const CheckCase& row : cases) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

TEST_F(WindowCommandsTest, ElementCommandsGoToTheTopWindowWithTheirConvertedValues) {
  // Almost every element command goes to a single frame here, so the expected list follows the
  // program line by line. Create has no entry, since the host does not log it.
  const std::vector<std::string> asked = Asked(
      "Window.Create\n"
      "Window.CreateLabel \"Light\"\n"
      "Window.CreateVariableViewField $par\n"
      "Window.CreateVariableViewField $par [7]\n"
      "Window.CreateVariableViewField $par [-2]\n"
      "Window.CreateVariableViewField $par [1.6]\n"
      "Window.CreateVariableViewField $Fo(#2) [2]\n"
      "Window.CreateLabeledVariableViewField \"PAR\" $par\n"
      "Window.CreateVariableInputField $pump [0] [10] [0.50]\n"
      "Window.CreateVariableInputField $pump [1/3] [2.0005] [0]\n"
      "Window.CreateActivationButton \"Go\" $go\n"
      "Window.CreateCheckbox \"Pump\" $p\n"
      "Window.CreateRow\n"
      "Window.CreateColumn \"Pumps\"\n"
      "Window.CreateGrid \"not drawn\"\n"
      "Window.Finish\n"
      "Window.FinishRow\n"
      "Window.FinishColumn\n"
      "Window.FinishGrid\n"
      "Window.CreateSatGraphPanel\n"
      "Window.CreateSatGraphPanel \"2\"\n"
      "Window.CreateSatGraphPanel \" - 3 \"\n"
      "Window.CreateSatGraphPanel \"CH2\"\n"
      "Window.CreateChartPanel\n"
      "Window.Show\n");
  // Input limits are given to three decimals: 1/3 becomes 0.333 and 2.0005 becomes 2.001. The grid
  // gets two columns and its title is dropped. All four finish commands come out as the same
  // EndBox, although only three boxes were begun, as nothing is counted. A channel loses its
  // spaces, so " - 3 " is -3, and no channel at all is -1. A frame is shown through the host and
  // not by its own Show.
  EXPECT_THAT(asked, ElementsAre("frame1 AddLabel Light",                    //
                                 "frame1 AddVariableViewField par 100 []",   // as the value comes
                                 "frame1 AddVariableViewField par 3 []",     // 7 is limited to 3
                                 "frame1 AddVariableViewField par 0 []",     // -2 to none
                                 "frame1 AddVariableViewField par 2 []",     // rounded
                                 "frame1 AddVariableViewField Fo(#2) 2 []",  // one device's variable
                                 "frame1 AddVariableViewField par 0 [PAR]",  //
                                 "frame1 AddVariableInputField pump 0 10 0.5",
                                 "frame1 AddVariableInputField pump 0.333 2.001 0",
                                 "frame1 AddActivationButton Go go",        //
                                 "frame1 AddCheckbox Pump p",               //
                                 "frame1 BeginBox horizontal []",           //
                                 "frame1 BeginBox vertical [Pumps]",        //
                                 "frame1 BeginGrid 2",                      //
                                 "frame1 EndBox", "frame1 EndBox", "frame1 EndBox", "frame1 EndBox",
                                 "frame1 AddSatGraphPanel -1",                       //
                                 "frame1 AddSatGraphPanel 2",                        //
                                 "frame1 AddSatGraphPanel -3",                       //
                                 "frame1 AddSatGraphPanel " + std::to_string(NO_VALUE),  // not a channel
                                 "frame1 AddChartPanel",                                 //
                                 "host ShowFrame frame1"));
}

TEST_F(WindowCommandsTest, ElementCommandsWithoutAWindowDoNothingAndStringVariablesServeAsTexts) {
  // No level is open, so neither a window nor the host may be called; Show, Close and Finish have
  // to cope with that as well as the elements.
  EXPECT_THAT(Asked("Window.CreateLabel \"x\"\n"
                    "Window.CreateCheckbox \"Pump\" $p\n"
                    "Window.Show\n"
                    "Window.Close\n"
                    "Window.Finish\n"),
              IsEmpty());
  host.log.clear();
  // A web window takes elements like a frame does. The logged text is the content of &s, "Pump",
  // and not the variable's name.
  EXPECT_THAT(Asked("Window.CreateHtml\n"
                    "&s = \"Pump\"\n"
                    "Window.CreateCheckbox &s $p\n"
                    "Window.CreateLabel &s\n"),
              ElementsAre("web1 AddCheckbox Pump p", "web1 AddLabel Pump"));
}

TEST_F(WindowCommandsTest, LevelsStackUpAndTheCloseCommandsTakeThemDownByKind) {
  // The levels are frame1, fullscreen2, tab3 and web4 from bottom to top. Show leaves no entry for
  // the tab, but the web window gets its own Show. Close leaves both of them open, which the
  // second label proves by still landing on tab3.
  const std::vector<std::string> asked = Asked(
      "Window.Create\n"
      "Window.CreateFullscreen\n"
      "Window.CreateTab\n"
      "Window.CreateLabel \"on the tab\"\n"
      "Window.Show\n"   // a tab shows with its notebook
      "Window.Close\n"  // a page on top stays
      "Window.CreateLabel \"still the tab\"\n"
      "Window.CreateHtml\n"
      "Window.Show\n"
      "Window.Close\n"
      "Window.CloseAll\n"
      "Window.CreateLabel \"nowhere\"\n");
  // CloseAll works from the bottom up and picks the host call by kind: both frames are destroyed,
  // the page is removed and the web window is forgotten. The last label finds no window and leaves
  // no entry.
  EXPECT_THAT(asked, ElementsAre("tab3 AddLabel on the tab", "tab3 AddLabel still the tab", "web4 Show",
                                 "host DestroyFrame frame1", "host DestroyFrame fullscreen2", "host RemovePage tab3",
                                 "host ForgetWebWindow web4"));
  EXPECT_EQ(engine->WindowCount(), 0u);
}

TEST_F(WindowCommandsTest, CloseTakesDownOnlyAFrameOnTop) {
  // The first Close uncovers frame1, so the label lands there. The third Close finds nothing open
  // and does nothing.
  EXPECT_THAT(Asked("Window.Create\n"
                    "Window.Create\n"
                    "Window.Close\n"
                    "Window.CreateLabel \"below\"\n"
                    "Window.Close\n"
                    "Window.Close\n"),
              ElementsAre("host DestroyFrame frame2", "frame1 AddLabel below", "host DestroyFrame frame1"));
  EXPECT_EQ(engine->WindowCount(), 0u);
}

TEST_F(WindowCommandsTest, WithoutANotebookATabOpensNothingAndTheElementsGoToThePreviousTop) {
  // The host now returns null for a tab, which must not become a level: a null on top would be
  // what the next label is sent to.
  host.withNotebook = false;
  EXPECT_THAT(Asked("Window.CreateHtml\n"
                    "Window.CreateTab\n"
                    "Window.CreateLabel \"x\"\n"),
              ElementsAre("web1 AddLabel x"));
  // The web window alone is counted; the failed tab has left nothing behind.
  EXPECT_EQ(engine->WindowCount(), 1u);
}

TEST_F(WindowCommandsTest, AnEleventhLevelIsRefusedWithAWarning) {
  std::string program;
  // One more than the limit of ten. Web windows serve well here, as any kind takes up a level.
  for (int i = 0; i < 11; ++i) program += "Window.CreateHtml\n";
  program += "Window.CreateLabel \"top\"\n";
  const std::vector<std::string> posted = RunLines(program);
  EXPECT_EQ(engine->WindowCount(), 10u);
  // The refusal leaves the tenth window on top, and the program goes on to the label after it.
  EXPECT_EQ(host.log.back(), "web10 AddLabel top");
  // The bus log holds this one line, so the ten accepted windows and the label posted nothing. The
  // warning names the command that was refused.
  EXPECT_THAT(posted,
              ElementsAre("bus Warning 24 AddWarning:Window.CreateHtml: no more than 10 batch windows can be open at a time"));
}

TEST_F(WindowCommandsTest, StoppingAndDestroyingTheEngineCloseEveryLevel) {
  // One level of each kind that is closed in its own way, so all three host calls are covered.
  RunLines("Window.Create\nWindow.CreateTab\nWindow.CreateHtml\n");
  EXPECT_EQ(engine->WindowCount(), 3u);
  engine->Stop();
  // The order is that of opening, as with CloseAll, and no Close command was run.
  EXPECT_THAT(host.log, ElementsAre("host DestroyFrame frame1", "host RemovePage tab2", "host ForgetWebWindow web3"));
  EXPECT_EQ(engine->WindowCount(), 0u);

  host.log.clear();
  // Numbering goes on from the three windows above, which is why these are fullscreen4 and web5.
  RunLines("Window.CreateFullscreen\nWindow.CreateHtml\n");
  // The program is still in its delay, so it is the destructor that closes the windows and not the
  // end of the program. The fixture's own reset afterwards has nothing left to do.
  engine.reset();
  EXPECT_THAT(host.log, ElementsAre("host DestroyFrame fullscreen4", "host ForgetWebWindow web5"));
}

TEST_F(WindowCommandsTest, ABatchVariableChangeReachesEveryOpenWindow) {
  // The assignment comes after both windows are open. Unlike the element commands, which reach
  // only the top, the change is passed to the frame underneath as well, from the bottom up.
  EXPECT_THAT(Asked("Window.Create\nWindow.CreateHtml\n$p = 1.5\n"),
              ElementsAre("frame1 VariableChanged p=1.5", "web2 VariableChanged p=1.5"));
}

}  // namespace
}  // namespace windowcommandstest
