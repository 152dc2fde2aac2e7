// Compilation: parse errors against a line with the check's own message, programs without statements, the
// logger mode's limits and warnings against a fake logger compiler, and the upload text on the bus.
#include <chrono>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <wx/app.h>

#include "engine/run/loggercheck.h"
#include "tests/engine/run/enginefixture.h"
#include "tests/engine/run/gatedcompiler.h"

namespace compile_test {

using namespace enginetest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// What the fake logger compiler answers; each compile of the engine builds a new one from it.
struct LoggerAnswer : cLoggerOutcome {
  // Ten instructions and two strings lie far below the limits, where 2549 and 499 still pass, so a
  // test that sets nothing else gets a logger compile that succeeds.
  LoggerAnswer() {
    instructions = 10;
    strings = 2;
  }
  std::vector<wxString> upload = {"SarnDAUp=0001", "SarnDAUp=0002"};
};

class FakeLoggerCompiler : public cLoggerCompiler {
 public:
  // The source is noted on construction, not in Compile(), so the list shows which compilers were
  // made and in what order, even before one of them has run.
  FakeLoggerCompiler(const LoggerAnswer& answer, const wxString& source, std::vector<std::string>& sources)
      : answer(answer) {
    sources.push_back(source.utf8_string());
  }
  int Compile() override { return answer.result; }
  int ErrorLine() const override { return answer.errorLine; }
  wxString ErrorText() const override { return answer.errorText; }
  size_t InstructionCount() const override { return answer.instructions; }
  size_t StringCount() const override { return answer.strings; }
  std::vector<cLineWarning> Warnings() const override { return answer.warnings; }
  std::vector<wxString> Listing() const override { return {}; }
  std::vector<wxString> UploadCommands() const override { return answer.upload; }

 private:
  // A copy, so a compiler still at work on another thread keeps its answer when the test changes
  // its own.
  LoggerAnswer answer;
};

class Compile : public EngineTest {
 protected:
  // The factory is set after NewEngine, since that builds a fresh engine without it. It reads
  // logger at the moment a compiler is made, so a test may change logger between two compiles of
  // the same engine and the next one answers with the change.
  TestEngine& WithLogger(const std::string& source) {
    NewEngine(source);
    engine->SetLoggerCompilerFactory([this](const wxString& text) {
      return std::make_unique<FakeLoggerCompiler>(logger, text, compiledSources);
    });
    return *engine;
  }
  LoggerAnswer logger;
  std::vector<std::string> compiledSources;
};

// Run compiles first, so a parse error shows as event 0, then event 3 with the message, and the
// engine ends in Idle without a program. Lines count from 1. "Foo" is not the "Test" that the
// fixture accepts, so the engine's own check refuses it and supplies the text.
TEST_F(Compile, ParseErrorsReportTheirLineAndMessage) {
  struct Row {
    const char* name;
    const char* source;
    int line;
    const char* message;
  };
  const Row rows[] = {
      {"a syntax error", "$a = 1\n$a = = 2\n", 2, "Syntax error"},
      {"a refused object command reports the check's message", "$a = 1\n$b = 2\nFoo.Bar \"x\"\n", 3,
       "Unknown command Foo.Bar"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewEngine(row.source);
    ::testing::internal::CaptureStdout();
    engine->Run();
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(engine->GetCurrentLine(), row.line);
    EXPECT_EQ(engine->Program(), nullptr);
    EXPECT_THAT(recorder.Take(), ElementsAre("0", std::string("3:") + row.message));
    EXPECT_THAT(trace, ::testing::HasSubstr("Batch parse error in line " + std::to_string(row.line) + ": " +
                                            row.message));
  }
}

// The refused command of the first compile leaves a message behind. The second compile fails on
// plain syntax, where no check supplies a text, so a leftover would show as "Unknown command" in
// place of "Syntax error".
TEST_F(Compile, AnOldCheckMessageDoesNotOutliveItsCompile) {
  NewEngine("Foo.Bar 1\n");
  engine->Run();
  engine->SetSourceLines(Lines("print 1\n$a = = 2\n"));
  recorder.Take();
  engine->Run();
  EXPECT_THAT(recorder.Take(), ElementsAre("0", "3:Syntax error"));
}

// Compile() returns false here just as it does for an error, but without events 0 and 3, so the
// result alone does not tell the two cases apart.
TEST_F(Compile, AProgramWithoutStatementsCompilesToNothingSilently) {
  NewEngine("// only a comment\n\n   \n");
  EXPECT_FALSE(engine->Compile());
  engine->Run();
  engine->Step();
  EXPECT_EQ(State(), "Idle");
  EXPECT_EQ(engine->Program(), nullptr);
  EXPECT_THAT(recorder.Take(), IsEmpty());
}

TEST_F(Compile, LoggerModeChecksTheLoggerCompileFirst) {
  struct Row {
    const char* name;
    int result;
    int errorLine;
    size_t instructions;
    size_t strings;
    bool compiles;
    std::vector<std::string> events;
    int line;
  };
  const Row rows[] = {
      {"within the limits", 0, -1, 2549, 499, true, {}, 0},
      {"one instruction too many", 0, -1, 2550, 499, false, {"0", "3:Maximum batch size exceeded"}, 1},
      {"one string too many", 0, -1, 2549, 500, false, {"0", "3:Maximum string count exceeded"}, 1},
      {"both limits exceeded reports the size", 0, -1, 2550, 500, false, {"0", "3:Maximum batch size exceeded"}, 1},
      {"an error of the logger compiler", 0, 3, 1, 1, false, {"0", "3:not for the logger"}, 3},
      {"an internal failure", 7, -1, 1, 1, false,
       {"0", "3:Internal parse error 7, please contact customer support"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    logger = LoggerAnswer();
    logger.result = row.result;
    logger.errorLine = row.errorLine;
    // Set for every row, although one row reports it: a text without an error line does not make
    // the compile fail.
    logger.errorText = "not for the logger";
    logger.instructions = row.instructions;
    logger.strings = row.strings;
    WithLogger("$a = 1\n$b = 2\n$c = 3\n");
    engine->SetLoggerMode(true);
    EXPECT_EQ(engine->LoggerCompile(), row.compiles);
    recorder.Take();
    EXPECT_EQ(engine->Compile(), row.compiles);
    EXPECT_THAT(recorder.Take(), ElementsAreArray(row.events));
    EXPECT_EQ(engine->Program() != nullptr, row.compiles);
    if (!row.compiles) {
      EXPECT_EQ(engine->GetCurrentLine(), row.line);
    }
  }
}

TEST_F(Compile, WarningsAreReplacedOnlyBySuccessfulLoggerCompiles) {
  logger.warnings = {{2, "slow"}, {3, "late"}};
  WithLogger("print 1\n");
  // Event 16 comes from a logger compile that brings warnings; the one at the end, which empties
  // the list, sends nothing.
  EXPECT_TRUE(engine->LoggerCompile());
  EXPECT_THAT(recorder.Take(), ElementsAre("16"));
  ASSERT_EQ(engine->GetWarnings().size(), 2u);
  EXPECT_EQ(engine->GetWarnings()[1].line, 3);
  EXPECT_EQ(engine->GetWarnings()[1].text, "late");
  // A failure keeps them.
  logger.errorLine = 1;
  EXPECT_FALSE(engine->LoggerCompile());
  EXPECT_EQ(engine->GetWarnings().size(), 2u);
  // A success without warnings clears them and says nothing.
  logger = LoggerAnswer();
  recorder.Take();
  EXPECT_TRUE(engine->LoggerCompile());
  EXPECT_THAT(engine->GetWarnings(), IsEmpty());
  EXPECT_THAT(recorder.Take(), IsEmpty());
}

TEST_F(Compile, SetLoggerModeCompilesForTheLoggerAtOnce) {
  WithLogger("print 1\n");
  engine->SetLoggerMode(false);
  EXPECT_THAT(compiledSources, IsEmpty());
  engine->SetLoggerMode(true);
  // Read without waiting for the check: the compiler is made, and the source noted with it, before
  // SetLoggerMode returns.
  EXPECT_THAT(compiledSources, ElementsAre("print 1\n"));
}

// The check of the logger mode compiles beside the GUI thread: nothing is reported while it runs, and its
// outcome, once back, only while nothing newer came in between.
TEST_F(Compile, TheLoggerCheckReportsWhenItIsBackUnlessSomethingNewerCame) {
  struct Row {
    const char* name;
    std::function<void()> meanwhile;
    int compilers;
    std::vector<std::string> events;  // after the gate opened
  };
  const Row rows[] = {
      {"nothing came in between", [] {}, 1, {"0", "3:check 1"}},
      {"the source changed", [this] { engine->SetSourceLines(Lines("print 2\n")); }, 1, {}},
      {"the mode was switched off", [this] { engine->SetLoggerMode(false); }, 1, {}},
      {"switched on again: the newer check alone", [this] { engine->SetLoggerMode(true); }, 2, {"0", "3:check 2"}},
      {"a compile for the logger",
       [this] {
         // LoggerCompile has to answer while the gate is still shut, so a plain fake takes the
         // place of the gated compiler. The gate does not count it, hence the 1 in this row.
         engine->SetLoggerCompilerFactory([this](const wxString& text) {
           return std::make_unique<FakeLoggerCompiler>(logger, text, compiledSources);
         });
         EXPECT_TRUE(engine->LoggerCompile());
       },
       1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cCompileGate gate;
    NewEngine("$a = 1\n$b = 2\n$c = 3\n");
    engine->SetLoggerCompilerFactory([&](const wxString&) { return std::make_unique<cGatedCompiler>(gate, 3); });
    engine->SetLoggerMode(true);
    EXPECT_EQ(gate.made, 1) << "the compiler is made at once";
    EXPECT_THAT(recorder.Take(), IsEmpty()) << "nothing is reported while the check runs";
    row.meanwhile();
    // Drops what the change itself reported, such as event 1 of SetSourceLines, so that the row's
    // events are those of the returning check.
    recorder.Take();
    gate.Open();
    // The gate ends with this pass of the loop, so its compilers must be gone before. The wait
    // also has to come ahead of ProcessPendingEvents, which stands in for the event loop and
    // handles what has been queued by then.
    ASSERT_TRUE(gate.WaitGone(row.compilers));
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_THAT(recorder.Take(), ElementsAreArray(row.events));
    EXPECT_EQ(gate.made, row.compilers);
  }
}

// An engine that goes while its check runs waits for the compile; the outcome posted meanwhile tells no one.
TEST_F(Compile, AnEngineClosedDuringItsLoggerCheckHearsNothingOfIt) {
  cCompileGate gate;
  NewEngine("print 1\n");
  engine->SetLoggerCompilerFactory([&](const wxString&) { return std::make_unique<cGatedCompiler>(gate, 1); });
  engine->SetLoggerMode(true);
  // The reset below blocks until the compile is through, so another thread has to open the gate;
  // opening it here after the reset would never be reached. The 50 ms give the reset time to begin
  // first.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
  });
  engine.reset();
  opener.join();
  EXPECT_TRUE(gate.WaitGone(1));
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  EXPECT_THAT(recorder.Take(), IsEmpty());
}

TEST_F(Compile, UploadPostsOneTextOnChannelZero) {
  Make("logger");
  WithLogger("print 1\nprint 2\n");
  engine->UploadToLogger();
  // Two commands make one log entry: the header line and the commands travel as a single text,
  // each line closed by its own line break, the last one included.
  EXPECT_THAT(log, ElementsAre("logger Plain 0 SarnDABatchUpload:\nSarnDAUp=0001\nSarnDAUp=0002\n"));
  // After a failed logger compile nothing is posted.
  log.clear();
  logger.instructions = 3000;
  engine->UploadToLogger();
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Compile, UploadThroughTheRealLoggerCompiler) {
  Make("logger");
  NewEngine("$a = 1\n");
  engine->UploadToLogger();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], ::testing::StartsWith("logger Plain 0 SarnDABatchUpload:\n"));
  EXPECT_GT(std::count(log[0].begin(), log[0].end(), '\n'), 1);
}

// The real logger compiler at its limits: each print is one instruction and one text, each delay two
// instructions, the closing stop two.
TEST_F(Compile, TheRealLoggerCompilerAtItsLimits) {
  // The first row comes to 499 + 2 * 1024 + 2 = 2549 and passes. One more delay adds two and gives
  // 2551. With 500 prints and 1023 delays the sum is 2548, so the strings alone are over; with
  // 1025 delays it is 2552, and the size is reported first.
  struct Row {
    const char* name;
    int prints;
    int delays;
    std::vector<std::string> events;
  } rows[] = {
      {"2549 instructions and 499 strings", 499, 1024, {}},
      {"one instruction too many", 499, 1025, {"0", "3:Maximum batch size exceeded"}},
      {"one string too many", 500, 1023, {"0", "3:Maximum string count exceeded"}},
      {"both too many reports the size", 500, 1025, {"0", "3:Maximum batch size exceeded"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string source;
    for (int i = 0; i < row.prints; ++i) source += "print \"text " + std::to_string(i) + "\"\n";
    for (int i = 0; i < row.delays; ++i) source += "delay " + std::to_string(i) + "\n";
    NewEngine(source + "stop\n");
    testing::internal::CaptureStdout();
    engine->SetLoggerMode(true);
    recorder.Take();
    const bool compiled = engine->Compile();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(compiled, row.events.empty());
    EXPECT_THAT(recorder.Take(), ElementsAreArray(row.events));
  }
}

TEST_F(Compile, ACompileDeletesTheDriverAndStartsDelaysAfresh) {
  struct Driver : cQueuedDriver {
    bool IsIdle() const override { return true; }
    void Abandon() override {}
  };
  NewEngine("contdelay 10\nprint \"b\"\n");
  engine->SetDriver(std::make_unique<Driver>());
  engine->Run();
  EXPECT_EQ(engine->Driver(), nullptr);
  Tick();
  // The first delay ends 10000 ms after its start, so the clock now stands 90 seconds past that
  // deadline. Had the compile in the next Run kept it, the new delay would be over at once; a
  // fresh one still has 1 ms left after the 9999 below.
  clock.now += 100000;
  engine->Stop();
  engine->Run();
  Tick();  // a delay from now, not from the deadline of the last run
  clock.now += 9999;
  Tick();
  EXPECT_EQ(State(), "Delaying");
}

}  // namespace compile_test
