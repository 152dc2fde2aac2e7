// Lines from HTTP exec requests and the remote listener run in temporary engines: every dangerous family is
// turned away with its warning (the HTTP side answers 403 for it), unless the user allowed them.
#include "tests/engine/commands/commandsfixture.h"

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <gmock/gmock.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "core/commands.h"
#include "core/outsidecommands.h"
#include "core/tools/texttools.h"
#include "data/data.h"
#include "data/sync.h"
#include "engine/run/outsidelines.h"
#include "support/testsupport.h"

namespace outsidelines_test {

using commandtest::CommandsTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs single lines as if they came from HTTP, remote or IPC clients and checks what becomes of
// them. RunLine hands a line and its source to the engine's line runner and returns the verdict
// and text; the tests compare these with the bus log, the trace and the files left on disk. The
// setting that allows outside system commands is shared state: tests switch it as they need, and
// the destructor switches it off again. The last test also installs source checks and must clear
// them at its end.
class OutsideLineFamilies : public CommandsTest {
 protected:
  // This also runs when a test ends early at a failed assertion, so an allowed setting cannot leak
  // into the next test.
  ~OutsideLineFamilies() override { ObjectCommands().SetAllowOutsideSystemCommands(false); }
  cLineOutcome RunLine(const std::string& line, eCommandLineSource source) {
    wxArrayString lines;
    lines.Add(wxString::FromUTF8(line));
    return EngineLineRunner().Run(lines, source);
  }
};

TEST_F(OutsideLineFamilies, OneLinePerFamilyIsRefusedWithItsWarning) {
  // The test leaves the setting alone and counts on it being off, as the fixture's destructor
  // leaves it.
  const char* const lines[] = {
      "System.FileDelete \"/tmp/none\"", "File.Clear",          "Registry.Write \"k\" [1]",
      "Plugin.Name \"x\"",               "Comm.Open [1] [9600]", "Gilson.Init [1]",
      "Chart.ExportAs \"/tmp/x.png\"",   "Data.SaveTo \"/tmp\"", "DDE.Execute \"S\" \"T\" \"C\"",
      "Monitoring.Upload \"x\"",         "InternalTestingOnly.Anything",
  };
  for (eCommandLineSource source : {eCommandLineSource::Http, eCommandLineSource::Remote}) {
    for (const char* line : lines) {
      // Warnings are counted per line, so entries of the line before must be gone.
      log.clear();
      const cLineOutcome outcome = RunLine(line, source);
      EXPECT_EQ(outcome.verdict, cLineOutcome::eVerdict::Refused) << line;
      EXPECT_NE(outcome.text.Find("AllowRemoteSystemCommands is 0"), wxNOT_FOUND) << line;
      int warnings = 0;
      // Each matching entry adds one. Expecting exactly 1 catches a refusal posted twice as well
      // as one not posted.
      for (const std::string& posted : log) warnings += posted.find("AddWarning:") != std::string::npos;
      EXPECT_EQ(warnings, 1) << line;
    }
  }
  // Chart.ExportAs is refused above while Chart.Autoscale runs, so the part before the dot does
  // not decide alone.
  EXPECT_EQ(RunLine("Chart.Autoscale", eCommandLineSource::Http).verdict, cLineOutcome::eVerdict::Ran)
      << "a harmless family passes";
}

// A command that says it failed (its warning, posted while the line ran) makes the line a failure with that
// warning, whoever sent it; only the source's check makes it a refusal.
TEST_F(OutsideLineFamilies, ACommandThatFailsMakesTheLineAFailure) {
  namespace fs = std::filesystem;
  // The folder is emptied first because the files in it are counted at the end; "missing" is named
  // but never created.
  const fs::path folder = fs::path(qvtest::TestHome()) / "saves";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string missing = (folder / "missing").string();
  // The Data commands reach this object without being handed it, so it has to live while the lines
  // run.
  cData data;
  using eVerdict = cLineOutcome::eVerdict;
  struct Case {
    const char* name;
    eCommandLineSource source;
    bool allowed;
    std::string line;
    eVerdict verdict;
    std::string text;  // what the outcome's text begins with
  };
  // The IPC save fails on its folder even with the setting off, so the setting does not stop that
  // source. The same save over HTTP is refused before the folder matters.
  const Case cases[] = {
      {"HTTP save into a folder that is not there", eCommandLineSource::Http, true, "Data.SaveTo \"" + missing + "\"",
       eVerdict::Failed, "SaveWithAutoFilename: no writable folder " + missing},
      {"IPC save into a folder that is not there", eCommandLineSource::Ipc, false, "Data.SaveTo \"" + missing + "\"",
       eVerdict::Failed, "SaveWithAutoFilename: no writable folder " + missing},
      {"HTTP save without the setting", eCommandLineSource::Http, false, "Data.SaveTo \"" + missing + "\"",
       eVerdict::Refused, "Data.SaveTo is refused from HTTP clients"},
      {"HTTP save that is written", eCommandLineSource::Http, true, "Data.SaveTo \"" + folder.string() + "\"",
       eVerdict::Ran, ""},
      {"IPC line that does not compile", eCommandLineSource::Ipc, false, "$x = = 1", eVerdict::Failed, "Syntax error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectCommands().SetAllowOutsideSystemCommands(c.allowed);
    const cLineOutcome outcome = RunLine(c.line, c.source);
    EXPECT_EQ(outcome.verdict, c.verdict);
    // Only the beginning is compared: "Syntax error" checks the first 12 characters, and the empty
    // text of the Ran row matches whatever the outcome says.
    EXPECT_EQ(outcome.text.utf8_string().substr(0, c.text.size()), c.text);
  }
  size_t saved = 0;
  for (const auto& entry : fs::directory_iterator(folder)) saved += entry.is_regular_file();
  // One file means that the written save alone left something; the failed and refused rows left
  // none.
  EXPECT_EQ(saved, 1u);
}

// The setting decides whether an outside line can start a program at all.
TEST_F(OutsideLineFamilies, ExecFromOutsideRunsOnlyWithTheSetting) {
  // No main loop runs during a test, so the test makes its own loop active and pumps it while it
  // waits.
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  for (bool allowed : {false, true}) {
    // Each case has its own marker, so a file from one cannot pass for the result of the other.
    const std::string marker = qvtest::TestHome() + (allowed ? "/allowed" : "/refused");
    std::filesystem::remove(marker);
    ObjectCommands().SetAllowOutsideSystemCommands(allowed);
    RunLine("System.Exec \"touch " + marker + "\"", eCommandLineSource::Http);
    // The 20 seconds are a limit that ends as soon as the marker appears. The 2 seconds of the
    // refused case are waited in full, since only time can show that nothing starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(allowed ? 20 : 2);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
      loop->DispatchTimeout(20);
      wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    EXPECT_EQ(std::filesystem::exists(marker), allowed);
  }
}

// A spoofed monitoring server or an HTTP client may send the lines that clear the data or end the program
// (the peer may send them); what was recorded and not saved goes to a record file first, and the trace names
// the source. Without unsaved records nothing is written.
TEST_F(OutsideLineFamilies, ALineThatDiscardsRecordsFirstWritesThemToAFile) {
  namespace fs = std::filesystem;
  struct Case {
    const char* line;
    eCommandLineSource source;
    bool unsaved;
  };
  const Case cases[] = {
      {"Data.ForceClear", eCommandLineSource::Remote, true},
      {"MainWin.ForceClose", eCommandLineSource::Remote, true},
      {"Data.Clear", eCommandLineSource::Http, true},
      {"MainWin.ForceClose", eCommandLineSource::Http, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const fs::path folder = fs::path(qvtest::TestHome()) / "kept";
    // Each case starts with an empty folder, so the record files counted below are its own.
    fs::remove_all(folder);
    fs::create_directories(folder);
    cData data;
    // Record files are looked for beside the autosave file, so this path also keeps them inside
    // the test's folder.
    data.SetAutosavePath(wxString::FromUTF8((folder / "autosave.tov").string()));
    if (c.unsaved) {
      posted.PostCommand(std::make_unique<cDataDeliveryCommand>(
          std::unique_ptr<cDataEntry>(new cSync(1'700'000'000'000, kSyncComment, "mark", "measured"))));
      // Without a modified record there would be nothing to rescue, and the file count below would
      // prove nothing.
      ASSERT_TRUE(data.Entries().IsModified());
    }
    testing::internal::CaptureStdout();
    RunLine(c.line, c.source);
    const std::string trace = testing::internal::GetCapturedStdout();
    const std::string asker = std::string(c.line) + " from the " + CommandLineSourceName(c.source).utf8_string();
    // This holds for every row, also the one without unsaved records, because the loop skips on
    // only further down.
    EXPECT_NE(trace.find(asker + " source: the records are in "), std::string::npos) << trace;
    std::vector<fs::path> records;
    // The prefix test passes over other files in the folder, such as an autosave file.
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("Quorvantel-Record-", 0) == 0) records.push_back(entry.path());
    // This must stop the test on a wrong count, because records[0] is read next.
    ASSERT_EQ(records.size(), c.unsaved ? 1u : 0u);
    if (!c.unsaved) continue;
    std::ifstream in(records[0]);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("\"mark\";\"measured\""), std::string::npos) << text;
    EXPECT_FALSE(data.Entries().IsModified()) << "the records are saved in the record file";
  }
}

// One long text from an outside source shows only a bounded part of itself wherever it is quoted: in the
// warnings and errors on the bus, in the outcome that an HTTP client is answered with, and in the trace.
TEST_F(OutsideLineFamilies, ALongOutsideTextIsQuotedBounded) {
  InstallOutsideCommandChecks(false);
  const std::string longText(100000, 'A');
  // U+00E9 takes two bytes in UTF-8, so this text has 100011 characters but 200011 bytes. A count
  // made in bytes would give a different number in the cut message.
  wxString longTwoByte = "AddWarning=";
  longTwoByte.Append(wxUniChar(0xE9), 100000);
  // The bound's characters of the text and the count of the rest.
  auto cut = [](const wxString& text, size_t shown = kOutsideTextShown) {
    // The text must be longer than the bound, or the unsigned subtraction wraps. "System." plus
    // the long text has 100007 characters, so the count shown is 100007 less the bound.
    return text.Left(shown) + wxString::Format("... (%zu characters cut)", text.length() - shown);
  };
  const wxString refused = " is refused from remote clients (setting " + wxString(kAllowRemoteSystemCommandsKey) +
                           " is 0)";
  // The line is kept as a function so that it is sent only once the log is cleared and the capture
  // is on.
  struct Row {
    const char* name;
    std::function<cLineOutcome()> send;
    std::vector<wxString> messages;  // on the bus, each with its category
    wxString outcome;                // the text the outside client is answered with
    std::vector<wxString> traced;    // lines of the trace that say what went wrong
  };
  const Row rows[] = {
      {"IPC poke of AddWarning",
       [&] {
         // The whole poke is quoted, item name included, so "AddWarning=" uses up 11 characters of
         // the bound.
         Make("poker", {}, cc_None, false).ParseCommandLine("AddWarning=" + longText, eCommandLineSource::Ipc);
         return cLineOutcome{};
       },
       {"AddWarning:" + cut("AddWarning=" + longText)}, "", {}},
      {"IPC poke of an unknown item",
       [&] {
         // Only the item name is quoted here; the "=1" after it is neither shown nor counted.
         Make("poker", {}, cc_None, false).ParseCommandLine(longText + "=1", eCommandLineSource::Ipc);
         return cLineOutcome{};
       },
       {"AddWarning:" + cut(longText) + " is not a valid command"}, "", {}},
      {"IPC execute of an unknown command",
       [&] {
         // The engine is stepped directly, without the line runner, so the compile error is looked
         // for in the trace and no outcome is filled in.
         cBatchEngine temporary(true, eCommandLineSource::Ipc);
         temporary.SetSourceLines(enginetest::Lines("System." + longText));
         temporary.Step();
         return cLineOutcome{};
       },
       {}, "", {"Batch parse error in line 1: Unknown command " + cut("System." + longText)}},
      {"remote line of a refused family",
       [&] { return RunLine("System." + longText, eCommandLineSource::Remote); },
       {"AddWarning:" + cut("System." + longText) + refused}, cut("System." + longText) + refused, {}},
      {"HTTP line of an unknown command", [&] { return RunLine("Nowhere." + longText, eCommandLineSource::Http); },
       {}, "Unknown command " + cut("Nowhere." + longText), {}},
      {"HTTP line whose run fails with the text",
       [&] {
         // A message raised by the running line is held to kShownMessageLimit, not to the bound
         // for quoted outside text.
         enginetest::TestEngine temporary(true, eCommandLineSource::Http);
         temporary.SetSourceLines(enginetest::Lines("Test.Error \"" + longText + "\""));
         temporary.Step();
         return cLineOutcome{};
       },
       {"AddError:" + cut(longText, kShownMessageLimit)}, "", {}},
      {"IPC poke of a warning in characters of two bytes",
       [&] {
         Make("poker", {}, cc_None, false).ParseCommandLine(longTwoByte, eCommandLineSource::Ipc);
         return cLineOutcome{};
       },
       {"AddWarning:" + cut(longTwoByte)}, "", {}},
      {"IPC save into a long folder that is not there",
       [&] {
         cData data;
         return RunLine("Data.SaveTo \"/missing/" + longText + "\"", eCommandLineSource::Ipc);
       },
       {"AddWarning:SaveWithAutoFilename: no writable folder " + cut("/missing/" + longText)},
       "SaveWithAutoFilename: no writable folder " + cut("/missing/" + longText), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log.clear();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const cLineOutcome outcome = r.send();
    const std::string trace = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    std::vector<std::string> messages, expected;
    // The prefix "bus Warning 24 " is 15 characters long, so substr(15) leaves the command with
    // its text.
    for (const std::string& line : log)
      if (line.starts_with("bus Warning 24 ")) messages.push_back(line.substr(15));
    for (const wxString& message : r.messages) expected.push_back(message.utf8_string());
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(outcome.text.utf8_string(), r.outcome.utf8_string());

    // The added line end makes sure that nothing follows the expected text on its line.
    for (const wxString& line : r.traced)
      EXPECT_THAT(trace, HasSubstr(line.utf8_string() + "\n"));
    // Walks the trace line by line; a last line without a line end is taken up to the end of the
    // trace.
    for (size_t start = 0, end; start < trace.size(); start = end + 1) {
      end = trace.find('\n', start);
      if (end == std::string::npos) end = trace.size();
      // The length is in bytes, and the 100 leaves room for what the trace puts around a bounded
      // message.
      EXPECT_LT(end - start, kShownMessageLimit + 100) << trace.substr(start, 200);
      const std::string line = trace.substr(start, end - start);
      // FromUTF8 gives an empty string for invalid bytes, so a cut through the middle of a
      // character is caught here. Lines that are empty themselves are let through.
      EXPECT_TRUE(line.empty() || !wxString::FromUTF8(line).empty()) << "not UTF-8: " << line.substr(0, 200);
    }
  }
  // An empty check takes the installed one away, so tests that run later do not meet it.
  SetCommandLineCheck(eCommandLineSource::Remote, {});
  SetCommandLineCheck(eCommandLineSource::Http, {});
}

}  // namespace outsidelines_test
