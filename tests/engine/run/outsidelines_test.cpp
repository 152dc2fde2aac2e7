// Temporary engines: one statement, no listener, nothing left behind; and the lines of outside clients, which
// carry their source into the command-line check and into the steps of settings.
#include <gmock/gmock.h>

#include "core/sourcedcommand.h"
#include "engine/run/outsidelines.h"
#include "tests/engine/run/enginefixture.h"

namespace outsidelines_test {

using namespace enginetest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Registers the two settings that the source lines assign. The destructor sets an empty check for
// every source, so that a refusal made by one test does not meet the lines of the next.
class OutsideLines : public EngineTest {
 protected:
  OutsideLines() {
    table->Register("IntTime", ch_Setting, true);
    table->Register("Gain", ch_Setting, true);
  }
  ~OutsideLines() override {
    // The cast relies on the sources being numbered from 0 to kCommandLineSourceCount - 1 without
    // a gap.
    for (int s = 0; s < kCommandLineSourceCount; ++s) SetCommandLineCheck(eCommandLineSource(s), {});
  }
  // Whatever "IntTime" is set to from the source is refused.
  void RefuseIntTimeFrom(eCommandLineSource source) {
    // A check returns true to let the setting through; false refuses it with the text left in
    // refusal. Names other than "IntTime" pass, so one run can hold both a refused and an accepted
    // line.
    SetCommandLineCheck(source, [](const cCommandLineRequest& request, wxString& refusal) {
      if (request.name != "IntTime") return true;
      refusal = "IntTime is not for " + CommandLineSourceName(request.source) + " lines";
      return false;
    });
  }
};

// The first Step compiles the source by itself and runs only its first statement. Two assignments
// are given so that the missing second one shows the limit.
TEST_F(OutsideLines, ATemporaryEngineRunsExactlyOneStatement) {
  Make("errors", {}, cc_Warning);
  auto& settings = Make("settings", {ch_Setting});
  (void)settings;
  {
    // The inner scope ends the engine before the log is read, so the command must have gone out
    // during the step and not depend on the engine living on.
    cBatchEngine temporary(true, eCommandLineSource::Http);
    temporary.SetSourceLines(Lines("$Gain = 3\n$IntTime = 4\n"));
    temporary.Step();
    EXPECT_EQ(temporary.GetCommandSource(), eCommandLineSource::Http);
    EXPECT_EQ(temporary.Program()->variables.GetCommandSource(), eCommandLineSource::Http);
  }
  EXPECT_THAT(log, Contains(HasSubstr("Gain=3")));
  EXPECT_THAT(log, Not(Contains(HasSubstr("IntTime"))));
  log.clear();
  // A run-time error reaches the warnings without any listener.
  {
    TestEngine temporary(true, eCommandLineSource::Remote);
    temporary.SetSourceLines(Lines("Test.Error \"gone wrong\"\n"));
    temporary.Step();
  }
  EXPECT_THAT(log, Contains(HasSubstr("AddError:gone wrong")));
}

TEST_F(OutsideLines, ADelayInATemporaryEngineLeavesNothingBehind) {
  {
    cBatchEngine temporary(true, eCommandLineSource::Http);
    temporary.SetSourceLines(Lines("delay 10\n"));
    temporary.Step();
    // A delay stepped from idle must not switch the engine's timer on, since nobody would be there
    // to take the later ticks.
    EXPECT_FALSE(temporary.IsEnabled());
  }
  // Neither the timer nor the bus reaches the gone engine: the sanitizer would see it.
  cGlobalTimerHelper* timer = cGlobalTimerHelper::Instance();
  ASSERT_NE(timer, nullptr);
  timer->TickClients(true);
  Make("poster").PostCommand(std::make_unique<cCommand>(ch_Unknown, "SarnDABatchUploadProgress=1"));
}

TEST_F(OutsideLines, DeviceLinesMeetTheCheckOfTheirSource) {
  Make("settings", {ch_Setting});
  Make("warnings", {}, cc_Warning);
  struct Row {
    eCommandLineSource source;
    bool refused;
  };
  // Batch gets no check below, so the same two lines run in full for it. That row shows the
  // refusal comes from the source and not from the setting.
  const Row rows[] = {{eCommandLineSource::Http, true},
                      {eCommandLineSource::Remote, true},
                      {eCommandLineSource::Ipc, true},
                      {eCommandLineSource::Batch, false}};
  for (eCommandLineSource s : {eCommandLineSource::Http, eCommandLineSource::Remote, eCommandLineSource::Ipc})
    RefuseIntTimeFrom(s);
  for (const Row& row : rows) {
    const std::string from = CommandLineSourceName(row.source).utf8_string();
    SCOPED_TRACE(from);
    // Without this, "Gain=2" from the row before would satisfy the last expectation of this one.
    log.clear();
    // The verdict covers the whole run: one refused line makes it Refused and supplies the text,
    // even though the line after it is still carried out.
    const cLineOutcome outcome = EngineLineRunner().Run(Lines("$IntTime = 5\n$Gain = 2\n"), row.source);
    if (row.refused) {
      EXPECT_EQ(outcome.verdict, cLineOutcome::eVerdict::Refused);
      EXPECT_EQ(outcome.text, "IntTime is not for " + from + " lines");
      EXPECT_THAT(log, Not(Contains(HasSubstr("IntTime=5"))));
    } else {
      EXPECT_EQ(outcome.verdict, cLineOutcome::eVerdict::Ran);
      EXPECT_THAT(log, Contains("settings Variable 11 IntTime=5"));
    }
    // The line after the refused one still ran: each line is one step.
    EXPECT_THAT(log, Contains("settings Variable 11 Gain=2"));
  }
}

TEST_F(OutsideLines, StepsOfASettingCarryTheSource) {
  std::vector<eCommandLineSource> sources;
  auto& plain = Make("plain");
  // Only commands that are a cSourcedCommand add an entry. A step sent without its source would
  // leave the list short and fail the comparison below.
  plain.action = [&sources](cBaseCommand* command) {
    if (auto* sourced = dynamic_cast<cSourcedCommand*>(command)) sources.push_back(sourced->source);
  };
  EngineLineRunner().Run(Lines("inc $IntTime\n"), eCommandLineSource::Http);
  EngineLineRunner().Run(Lines("dec $IntTime\n"), eCommandLineSource::Remote);
  EXPECT_THAT(log, ElementsAre("plain Plain 0 ++IntTime", "plain Plain 0 --IntTime"));
  EXPECT_THAT(sources, ElementsAre(eCommandLineSource::Http, eCommandLineSource::Remote));
}

TEST_F(OutsideLines, CompileErrorsFailTheRun) {
  const cLineOutcome outcome = EngineLineRunner().Run(Lines("$a = = 1\n"), eCommandLineSource::Http);
  EXPECT_EQ(outcome.verdict, cLineOutcome::eVerdict::Failed);
  EXPECT_EQ(outcome.text, "Syntax error");
  // An assignment to a plain variable needs no device and counts as Ran, and so does an empty list
  // of lines: having nothing to do is not a failure.
  EXPECT_EQ(EngineLineRunner().Run(Lines("$a = 1\n"), eCommandLineSource::Http).verdict,
            cLineOutcome::eVerdict::Ran);
  EXPECT_EQ(EngineLineRunner().Run(wxArrayString(), eCommandLineSource::Remote).verdict,
            cLineOutcome::eVerdict::Ran);
}

}  // namespace outsidelines_test
