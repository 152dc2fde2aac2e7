// The view, data and file commands: their checks, the fixed bus texts they post, the export text file as
// python3 reads it, and the two commands that ask the editor page before the program goes on.
#include "tests/engine/commands/commandsfixture.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include "core/tools/folders.h"
#include "core/tools/timestamps.h"
#include "data/sync.h"
#include "devices/devices.h"
#include "tests/support/testsupport.h"

namespace viewcommands_test {

using Lines = std::vector<std::string>;

// The editor page's side of the two questions: what it was asked, with the engine's timer as it was then,
// and the answer it gives.
class AskedPage : public cBatchEventListener {
 public:
  // Left empty, as is the next method: the tests here look only at the two questions, so plain
  // engine events and interactions leave no trace in asked.
  void OnBatchEvent(cBatchEvent&) override {}
  void OnBatchInteraction(cBatchInteraction&) override {}
  // The folder and file name go in as the engine's proposal and come out as the user's answer,
  // through the same two references.
  void OnFileDialogRequest(const wxString& message, wxString& folderOrPath, wxString& fileName,
                           const wxString& wildcard, long style) override {
    // Recorded before the answer overwrites both names, so the line holds what the engine
    // proposed. File.Open "x.txt" gives "file Open Batch Export File||x.txt|*.*|6 timer off", the
    // empty field being the folder.
    asked.push_back(
        wxString::Format("file %s|%s|%s|%s|%ld", message, folderOrPath, fileName, wildcard, style).utf8_string() +
        Timer());
    // An empty chosenPath empties both references, and the engine takes that as a cancelled dialog
    // and stops the program.
    folderOrPath = chosenPath;
    fileName = wxFileName(chosenPath).GetFullName();
  }
  // The force flag is only noted. The answer comes from clear in either case, so a forced request
  // can be refused by the page as well.
  bool OnClearDataRequest(bool force) override {
    asked.push_back(std::string("clear ") + (force ? "forced" : "asking") + Timer());
    return clear;
  }
  // Calls timerOn while the question is still open, which is the only moment at which the held
  // timer can be seen. An unset function would throw here, so it must be set before an engine asks
  // anything.
  std::string Timer() const { return timerOn() ? " timer on" : " timer off"; }

  Lines asked;
  wxString chosenPath;  // empty: the user cancels
  bool clear = true;
  // Set by the fixture's constructor, since the page itself holds no engine.
  std::function<bool()> timerOn;
};

// Joins the recording fixture to the asked page: bus commands end up in log, questions in
// page.asked and the times of marks in markTimes. The program runs either by hand with Step or on
// ticks with the timer on, and that difference is what the timer tests rely on.
class ViewCommandsTest : public commandtest::CommandsTest {
 protected:
  // The plain recorder leaves out what these commands carry: a side bar's page, mode, type and show flag,
  // a mark's kind, description and text.
  ViewCommandsTest() {
    // The action only appends to the last line of log, so the recorder must have pushed its line
    // for the command before this runs. Commands that are neither a side bar nor a mark keep their
    // plain line.
    posted.action = [this](cBaseCommand* command) {
      if (auto* bar = dynamic_cast<cSidebarCommand*>(command))
        log.back() += wxString::Format(" page %d mode %d type %d %s", bar->target, bar->mode, bar->valueType,
                                       bar->show ? "show" : "hide")
                          .utf8_string();
      // Two casts in a row: a command that is no data delivery gives a null sync, and so does a
      // delivery whose entry is some other kind of data. Neither adds anything.
      auto* delivery = dynamic_cast<cDataDeliveryCommand*>(command);
      if (auto* sync = delivery ? dynamic_cast<const cSync*>(delivery->Entry()) : nullptr) {
        // The bar always stands between description and text, so a mark without a text ends in
        // "|", as in "0 Chart start ()|".
        log.back() += " " + std::to_string(sync->GetTypeCode()) + " " + sync->GetDescription().utf8_string() + "|" +
                      sync->GetText().utf8_string();
        // The time differs from run to run and would spoil the fixed texts, so it is kept apart
        // and checked against a range.
        markTimes.push_back(sync->GetTime());
      }
    };
    // Captures the fixture and not the engine, so the answer follows whichever engine is current
    // after a test or RunOnTicks has replaced it.
    page.timerOn = [this] {
      return engine->IsEnabled();
    };
  }

  // Every line but a last one added here runs, so that the program and its variables are still there.
  Lines RunKeeping(const std::string& source) {
    // The added line needs its own line break in front, because the sources passed in do not end
    // with one.
    NewEngine(source + "\n$end = 1");
    log.clear();
    // Three lines of source become four, and three steps are made. Each statement gets one step,
    // so the source must not hold anything that needs more, such as a delay.
    for (size_t i = 0; i + 1 < engine->GetSourceLines().size(); ++i) engine->Step();
    return log;
  }
  // The program on the fast tick with the page as the engine's first listener, or with no listener at all.
  Lines RunOnTicks(const std::string& source, bool withPage) {
    // Every call starts from a fresh engine, so neither an export file name nor a listener is left
    // over from the row before.
    engine = std::make_unique<cBatchEngine>(true);
    // The page has to be added before Run, or the first statement would find nobody to ask.
    if (withPage) engine->AddEventListener(&page);
    engine->SetSourceLines(enginetest::Lines(source));
    log.clear();
    engine->Run();
    // Ends as soon as the engine leaves Running, whether it finished, was stopped by an answer or
    // went into a delay. The limit of ten ticks keeps a program that never gets there from hanging
    // the test.
    for (int i = 0; i < 10 && engine->GetState() == eEngineState::Running; ++i) engine->OnFastTick();
    return log;
  }

  AskedPage page;
  std::vector<int64_t> markTimes;
};

// One statement and the exact text its check must give.
struct CheckRow {
  const char* statement;
  const char* message;  // "" when accepted
};

TEST_F(ViewCommandsTest, ChecksTakeTheParametersEachCommandNeeds) {
  // Shared by four rows: no parameter, a second string, the two kinds in the wrong order and one
  // number too many all get the same message.
  const char* const exportAs = "Chart.ExportAs command takes a string and an optional numeric parameter";
  // The rows mix the parameter kinds on purpose: a quoted text or &variable counts as a string,
  // while $variable and [expression] are numeric. The wording differs between command families and
  // is compared letter by letter. A command missing from a family is unknown, as Report.Start is,
  // and so is one in the wrong case, as chart.Show is.
  const CheckRow rows[] = {
      {"card \"Chart\"", ""},
      {"Chart.Show $YII $ETR", ""},
      {"Report.Hide $YII(#2)", ""},
      {"Chart.Show", "Chart.Show command needs at least one parameter"},
      {"LightCurve.Hide $YII \"x\"", "LightCurve.Hide command takes only variables as parameters"},
      {"Report.Show [1]", "Report.Show command takes only variables as parameters"},
      {"InductionCurve.Show &s", "InductionCurve.Show command takes only variables as parameters"},
      {"Chart.Start", ""},
      {"LightCurve.Start \"run\"", ""},
      {"InductionCurve.Start &s", ""},
      {"Chart.Start $x", "Chart.Start command takes none or one string parameter"},
      {"Chart.Start \"a\" \"b\"", "Chart.Start command takes none or one string parameter"},
      {"Chart.Stop", ""},
      {"LightCurve.Stop [1]", "LightCurve.Stop does not take any parameters"},
      {"InductionCurve.AutoscaleY \"a\"", "InductionCurve.AutoscaleY does not take any parameters"},
      {"Chart.HideAll $x", "Chart.HideAll does not take any parameters"},
      {"LightCurve.ShowSidebar", ""},
      {"Report.ExportCsv $x", "Report.ExportCsv does not take any parameters"},
      {"Report.ExportExcel", ""},
      {"Report.Autoscale", "Unknown command Report.Autoscale"},
      {"Report.Start", "Unknown command Report.Start"},
      {"LightCurve.ExportAs \"a\"", "Unknown command LightCurve.ExportAs"},
      {"Report.LogDeviceData", ""},
      {"Report.LogDeviceData [1]", "Report.LogDeviceData command does not have parameters"},
      {"Chart.ExportAs \"a.png\"", ""},
      {"Chart.ExportAs &f $flags", ""},
      {"Chart.ExportAs \"a\" [1+2]", ""},
      {"Chart.ExportAs", exportAs},
      {"Chart.ExportAs \"a\" \"b\"", exportAs},
      {"Chart.ExportAs [4] \"a\"", exportAs},
      {"Chart.ExportAs \"a\" [4] [5]", exportAs},
      {"Log.ActivateDeviceLog", ""},
      {"Log.ActivateDeviceLog \"x\"", "Log.ActivateDeviceLog does not have any parameters"},
      {"File.Open", ""},
      {"File.Open \"x.txt\"", ""},
      {"File.Open $x", "File.Open command takes none or one string parameter"},
      {"File.OpenAs", "File.OpenAs command takes one string parameter"},
      {"File.Export &s", ""},
      {"File.ExportLine \"a\" \"b\"", "File.ExportLine command takes one string parameter"},
      {"File.Record [2]", "File.Record command takes one string parameter"},
      {"File.Exists $e", ""},
      {"File.Exists &e", "File.Exists takes one variable parameter"},
      {"File.Exists $e $f", "File.Exists takes one variable parameter"},
      {"File.Clear", ""},
      {"File.Clear \"x\"", "File.Clear takes no parameters"},
      {"Data.Clear [1]", "Data.Clear does not take any parameters"},
      {"Data.ForceClear", ""},
      {"Data.Save \"x\"", "Data.Save does not take any parameters"},
      {"Data.SaveTo", "Data.SaveTo command takes one string parameter"},
      {"Data.SaveTo &d", ""},
      {"MainWin.ForceClose $x", "MainWin.ForceClose does not take any parameters"},
      {"MainWin.Hide", ""},
      {"Settings.Insert \"x\"", "Settings.Insert does not take any parameters"},
      {"Settings.Reset", ""},
      {"Settings.Load", "Unknown command Settings.Load"},
      {"chart.Show $YII", "Unknown command chart.Show"},
  };
  // The statement is printed with a failure, since all rows share this one line; the rows after a
  // failed one are still checked.
  for (const CheckRow& row : rows) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

// An empty list means that the statement must post nothing at all.
struct PostRow {
  const char* statement;
  Lines posted;
};

TEST_F(ViewCommandsTest, CommandsPostTheirFixedTexts) {
  // The refused value follows directly, so [0-1] yields "the flags -1 are not 0 to 7; the chart is
  // not exported".
  const std::string notExported = "bus Warning 24 AddWarning:Chart.ExportAs: the flags ";
  // Pages count Chart 0, LightCurve 1, InductionCurve 2 and Report 3. A start mark has an even
  // code and its end the next odd one: 0 and 1, 2 and 3, 4 and 5. Export flags lose their fraction
  // before the range check, so 1.5 becomes 1 and 7.9 becomes 7, which is still accepted; without
  // flags the digit is 4. Data.SaveTo with an empty name differs from Data.Save only by the space
  // at the end.
  const PostRow rows[] = {
      {"card \"Light Curve\"", {"bus Plain 0 Card Light Curve"}},
      // Names that are no value type, and device variables, are passed over.
      {"Chart.Show $YII $nothing $ETR",
       {"bus Sidebar 29 page 0 mode 1 type 10 show", "bus Sidebar 29 page 0 mode 1 type 11 show"}},
      {"Report.Hide $YII(#2) $ETR", {"bus Sidebar 29 page 3 mode 1 type 11 hide"}},
      {"InductionCurve.ShowSidebar", {"bus Sidebar 29 page 2 mode 0 type 0 show"}},
      {"LightCurve.HideSidebar", {"bus Sidebar 29 page 1 mode 0 type 0 hide"}},
      {"Report.ShowAll", {"bus Sidebar 29 page 3 mode 2 type -1 show"}},
      {"Chart.HideAll", {"bus Sidebar 29 page 0 mode 2 type -1 hide"}},
      {"Chart.Start", {"bus DataDelivery 2 0 Chart start ()|"}},
      {"LightCurve.Start \"run 1\"", {"bus DataDelivery 2 2 Light Curve start ()|run 1"}},
      {"Chart.Stop", {"bus DataDelivery 2 1 Chart end|"}},
      {"LightCurve.Stop", {"bus DataDelivery 2 3 Light Curve end|"}},
      {"InductionCurve.Stop", {"bus DataDelivery 2 5 Induction Curve end|"}},
      {"Chart.Autoscale", {"bus Plain 0 ChartAutoscale"}},
      {"LightCurve.AutoscaleX", {"bus Plain 0 LightCurveAutoscaleX"}},
      {"InductionCurve.AutoscaleY", {"bus Plain 0 InductionCurveAutoscaleY"}},
      {"Report.ExportExcel", {"bus Plain 0 ReportExportExcel"}},
      {"Report.ExportCsv", {"bus Plain 0 ReportExportCsv"}},
      {"Report.LogDeviceData", {}},
      {"File.Record \"/data/run\"", {"bus Plain 0 RecordFile /data/run"}},
      {"Data.Save", {"bus Plain 0 SaveWithAutoFilename"}},
      {"Data.SaveTo \"/data/x.csv\"", {"bus Plain 0 SaveWithAutoFilename /data/x.csv"}},
      {"Data.SaveTo \"\"", {"bus Plain 0 SaveWithAutoFilename "}},
      {"MainWin.Show", {"bus Plain 0 MainWin.Show"}},
      {"MainWin.Hide", {"bus Plain 0 MainWin.Hide"}},
      {"MainWin.ForceClose", {"bus Plain 0 MainWin.ForceClose"}},
      {"Settings.Reset", {"bus Plain 0 ResetSettings"}},
      // The chart reads one digit of flags: what is no digit of three bits is refused with a warning.
      {"Chart.ExportAs \"c.png\"", {"bus Plain 0 ChartExportAs:4c.png"}},
      {"Chart.ExportAs \"c.png\" [1.5]", {"bus Plain 0 ChartExportAs:1c.png"}},
      {"Chart.ExportAs \"c.png\" [0]", {"bus Plain 0 ChartExportAs:0c.png"}},
      {"$f = 7.9\nChart.ExportAs \"c.png\" $f", {"bus Plain 0 ChartExportAs:7c.png"}},
      {"Chart.ExportAs \"c.png\" [8]", {notExported + "8 are not 0 to 7; the chart is not exported"}},
      {"Chart.ExportAs \"c.png\" [9]", {notExported + "9 are not 0 to 7; the chart is not exported"}},
      {"Chart.ExportAs \"c.png\" [12]", {notExported + "12 are not 0 to 7; the chart is not exported"}},
      {"Chart.ExportAs \"c.png\" [0-1]", {notExported + "-1 are not 0 to 7; the chart is not exported"}},
      // Flags without a value: nothing at all.
      {"$none = 1/0\nChart.ExportAs \"c.png\" $none", {}},
  };
  // Rows with two lines set a variable first. That assignment posts nothing, so only the command's
  // own line is expected.
  for (const PostRow& row : rows) EXPECT_EQ(Run(row.statement), row.posted) << row.statement;
}

// The table above shows "()" for a program that was never saved. Here the program has a file, and
// its path fills the brackets.
TEST_F(ViewCommandsTest, StartMarksNameTheProgramFileAndTakeTheTime) {
  const std::string path = qvtest::TestHome() + "/marks.qvb";
  NewEngine("InductionCurve.Start \"a\"\nChart.Start");
  // Saving is what gives the engine its path. Without it every later check would fail for the same
  // reason, hence the assertion that ends the test.
  ASSERT_TRUE(engine->SaveFile("marks.qvb", wxString::FromUTF8(path)));
  log.clear();
  // The two readings enclose both steps, so the marks can be checked without a fixed clock.
  const int64_t before = NowMs();
  engine->Step();
  engine->Step();
  const int64_t after = NowMs();
  // This also proves that two marks came by, because only a recognised mark gets the code and
  // description added. With no marks the loop below would check nothing and still pass.
  EXPECT_EQ(log, (Lines{"bus DataDelivery 2 4 Induction Curve start (" + path + ")|a",
                        "bus DataDelivery 2 0 Chart start (" + path + ")|"}));
  for (int64_t time : markTimes) {
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
  }
}

TEST_F(ViewCommandsTest, SettingsInsertFilesTheDeviceSettingsWhenThereIsACollection) {
  EXPECT_EQ(Run("Settings.Insert"), Lines{});
  // The collection is never handed to the engine; that it exists is enough to turn the silent
  // first run into a posted entry. It is local and goes away with the test.
  cDevices collection;
  EXPECT_EQ(Run("Settings.Insert"), Lines{"bus DataDelivery 2 11 |"});
}

// The export file as python3 reads it (strict UTF-8, line ends kept), as a JSON string.
std::string ReadExport(const wxString& path) {
  const qvtest::ProcessResult read = qvtest::RunPython("tests/engine/commands/readexport.py", {path.utf8_string()});
  // A failed read does not end the test. The output is returned anyway, and the comparison at the
  // caller then fails too.
  EXPECT_EQ(read.status, 0) << path;
  return read.out;
}

TEST_F(ViewCommandsTest, ExportLinesGoIntoTheDocumentsFolderAsUtf8WithCrLf) {
  const wxString path = GetDocumentsFolder() + "/quorvantel-batchexport.txt";
  // The file lies in the documents folder and may be there from an earlier run. Left in place, it
  // would turn $before into 1 and put old lines ahead of the new ones.
  if (wxFileName::FileExists(path)) wxRemoveFile(path);
  // Export writes its text without a line end, so the first two commands share a line: "Ä=" and "1
  // €" become "Ä=1 €" with CR LF. The empty &s then gives a line of CR LF alone.
  RunKeeping(
      "File.Exists $before\nFile.Export \"\xC3\x84=\"\nFile.ExportLine \"1 \xE2\x82\xAC\"\n"
      "&s = \"\"\nFile.ExportLine &s\nFile.Exists $after");
  // The variables can be read only because RunKeeping leaves the program unfinished.
  EXPECT_EQ(Var("before"), "0");
  EXPECT_EQ(Var("after"), "1");
  // The program never chose a file, so this is the name the engine fell back on by itself.
  EXPECT_EQ(engine->GetExportFileName(), path);
  EXPECT_EQ(ReadExport(path), "\"\\u00c4=1 \\u20ac\\r\\n\\r\\n\"\n");

  // A new engine finds the same file and appends to it; File.Clear deletes it.
  Run("File.ExportLine \"more\"");
  EXPECT_EQ(ReadExport(path), "\"\\u00c4=1 \\u20ac\\r\\n\\r\\nmore\\r\\n\"\n");
  // The second File.Clear finds no file left, so deleting a missing file is covered too.
  RunKeeping("File.Clear\nFile.Exists $gone\nFile.Clear");
  EXPECT_EQ(Var("gone"), "0");
  EXPECT_FALSE(wxFileName::FileExists(path));
}

TEST_F(ViewCommandsTest, OpenAsChoosesTheExportFileAndAnEmptyNameKeepsIt) {
  const wxString chosen = wxString::FromUTF8(qvtest::TestHome()) + "/chosen.txt";
  // The line is exported after the empty OpenAs, so it shows where the engine really writes and
  // not just which name it reports.
  RunKeeping("File.OpenAs \"" + chosen.utf8_string() + "\"\nFile.OpenAs \"\"\nFile.ExportLine \"x\"");
  EXPECT_EQ(engine->GetExportFileName(), chosen);
  EXPECT_EQ(ReadExport(chosen), "\"x\\r\\n\"\n");
}

// What the page was asked, whether the line after the question ran, and the export file afterwards.
struct QuestionRow {
  const char* what;
  const char* source;
  // False runs the engine without any listener, so asked must stay empty whatever the two answers
  // say.
  bool withPage;
  const char* chosenPath;  // the file dialog's answer; "" cancels
  bool clear;              // the clear question's answer
  Lines asked;
  // Judged by MainWin.Show, the second line of each source, which posts only if the program got
  // past the question.
  bool wentOn;
  // The name the engine holds afterwards; it is empty when nothing was chosen.
  const char* exportFile;
};

TEST_F(ViewCommandsTest, FileOpenAndDataClearAskThePageWithTheTimerHeldAndStopOnNo) {
  // With nobody to ask, the program goes on as if the answer were yes: the last row has clear set
  // to false and still reaches MainWin.Show. File.Open without a page goes on too, but leaves the
  // export file unset. Only a real no, from either question, ends the run.
  const QuestionRow rows[] = {
      {"a chosen file",
       "File.Open \"x.txt\"\nMainWin.Show",
       true,
       "/data/chosen.txt",
       true,
       {"file Open Batch Export File||x.txt|*.*|6 timer off"},
       true,
       "/data/chosen.txt"},
      {"a cancelled dialog",
       "File.Open\nMainWin.Show",
       true,
       "",
       true,
       {"file Open Batch Export File|||*.*|6 timer off"},
       false,
       ""},
      {"no page to ask", "File.Open\nMainWin.Show", false, "/data/chosen.txt", true, {}, true, ""},
      {"cleared", "Data.Clear\nMainWin.Show", true, "", true, {"clear asking timer off"}, true, ""},
      {"not cleared", "Data.Clear\nMainWin.Show", true, "", false, {"clear asking timer off"}, false, ""},
      {"forced", "Data.ForceClear\nMainWin.Show", true, "", true, {"clear forced timer off"}, true, ""},
      {"no page to clear", "Data.ForceClear\nMainWin.Show", false, "", false, {}, true, ""},
  };
  for (const QuestionRow& row : rows) {
    // The page outlives the rows while the engine does not, so its record must be emptied for each
    // one.
    page.asked.clear();
    page.chosenPath = row.chosenPath;
    page.clear = row.clear;
    const Lines posted = RunOnTicks(row.source, row.withPage);
    EXPECT_EQ(page.asked, row.asked) << row.what;
    EXPECT_EQ(posted, row.wentOn ? Lines{"bus Plain 0 MainWin.Show"} : Lines{}) << row.what;
    EXPECT_EQ(engine->GetExportFileName(), row.exportFile) << row.what;
  }
}

TEST_F(ViewCommandsTest, TheTimerRunsAgainAfterAnAnswerOnlyWhenTheQuestionHeldIt) {
  page.clear = true;
  // Running: held for the question, on again for the next statement.
  RunOnTicks("Data.Clear\ndelay 60", true);
  EXPECT_EQ(page.asked, Lines{"clear asking timer off"});
  EXPECT_EQ(engine->GetState(), eEngineState::Delaying);
  EXPECT_TRUE(engine->IsEnabled());
  // Stepped by hand: the timer was off and stays off.
  page.asked.clear();
  // Run is not called on this engine, so its timer has never been on when the question comes.
  engine = std::make_unique<cBatchEngine>(true);
  engine->AddEventListener(&page);
  engine->SetSourceLines(enginetest::Lines("Data.Clear\nMainWin.Show"));
  // One step runs Data.Clear alone. MainWin.Show is still to come, which is why the state is
  // Paused and not finished.
  engine->Step();
  EXPECT_EQ(page.asked, Lines{"clear asking timer off"});
  EXPECT_FALSE(engine->IsEnabled());
  EXPECT_EQ(engine->GetState(), eEngineState::Paused);
}

}  // namespace viewcommands_test
