// Lines from HTTP exec requests and the remote listener run in temporary engines: every dangerous family is
// turned away with its warning (the HTTP side answers 403 for it), unless the user allowed them.
#include "tests/engine/commands/commandsfixture.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "engine/run/outsidelines.h"
#include "support/testsupport.h"

namespace outsidelines_test {

using commandtest::CommandsTest;

class OutsideLineFamilies : public CommandsTest {
 protected:
  ~OutsideLineFamilies() override { ObjectCommands().SetAllowOutsideSystemCommands(false); }
  cLineOutcome RunLine(const std::string& line, eCommandLineSource source) {
    wxArrayString lines;
    lines.Add(wxString::FromUTF8(line));
    return EngineLineRunner().Run(lines, source);
  }
};

TEST_F(OutsideLineFamilies, OneLinePerFamilyIsRefusedWithItsWarning) {
  const char* const lines[] = {
      "System.FileDelete \"/tmp/none\"", "File.Clear",          "Registry.Write \"k\" [1]",
      "Plugin.Name \"x\"",               "Comm.Open [1] [9600]", "Gilson.Init [1]",
      "Chart.ExportAs \"/tmp/x.png\"",   "Data.SaveTo \"/tmp\"", "DDE.Execute \"S\" \"T\" \"C\"",
      "Monitoring.Upload \"x\"",         "InternalTestingOnly.Anything",
  };
  for (eCommandLineSource source : {eCommandLineSource::Http, eCommandLineSource::Remote}) {
    for (const char* line : lines) {
      log.clear();
      const cLineOutcome outcome = RunLine(line, source);
      EXPECT_EQ(outcome.verdict, cLineOutcome::eVerdict::Refused) << line;
      EXPECT_NE(outcome.text.Find("AllowRemoteSystemCommands is 0"), wxNOT_FOUND) << line;
      int warnings = 0;
      for (const std::string& posted : log) warnings += posted.find("AddWarning:") != std::string::npos;
      EXPECT_EQ(warnings, 1) << line;
    }
  }
  EXPECT_EQ(RunLine("Chart.Autoscale", eCommandLineSource::Http).verdict, cLineOutcome::eVerdict::Ran)
      << "a harmless family passes";
}

// The setting decides whether an outside line can start a program at all.
TEST_F(OutsideLineFamilies, ExecFromOutsideRunsOnlyWithTheSetting) {
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  for (bool allowed : {false, true}) {
    const std::string marker = qvtest::TestHome() + (allowed ? "/allowed" : "/refused");
    std::filesystem::remove(marker);
    ObjectCommands().SetAllowOutsideSystemCommands(allowed);
    RunLine("System.Exec \"touch " + marker + "\"", eCommandLineSource::Http);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(allowed ? 20 : 2);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
      loop->DispatchTimeout(20);
      wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    EXPECT_EQ(std::filesystem::exists(marker), allowed);
  }
}

}  // namespace outsidelines_test
