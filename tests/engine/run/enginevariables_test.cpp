// Variable access through the engine, the conversion of batch values, and the bus handler: upload progress
// for every engine, bus-job answers only for the engine whose instance number they carry.
#include <gmock/gmock.h>

#include "tests/engine/run/enginefixture.h"

namespace enginevariables_test {

using namespace enginetest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EngineVariables : public EngineTest {
 protected:
  // A program that has compiled and waits, so that its variables stay.
  void Start(const std::string& source) {
    NewEngine(source + "delay 100\n");
    ASSERT_TRUE(engine->Compile());
  }
  cVariables& Variables() { return engine->Program()->variables; }
  cValuePointer NumberVar(const char* name) { return cValuePointer(new cVTVar(name, &Variables())); }
  cValuePointer TextVar(const char* name) { return cValuePointer(new cVTStringVar(name, &Variables())); }
};

TEST_F(EngineVariables, SetVariableReadsTheTextAsABatchNumber) {
  struct Row {
    const char* text;
    const char* value;
  };
  const Row rows[] = {{"2.5", "2.5"}, {"-", "-"}, {"", "-"}, {"7", "7"}, {"-1.25", "-1.25"}};
  Start("$x = 1\n");
  for (const Row& row : rows) {
    engine->SetVariable("x", row.text);
    EXPECT_EQ(Var("x"), row.value) << row.text;
  }
  EXPECT_EQ(engine->GetAgentKeyword(), "GETVAL");
}

TEST_F(EngineVariables, StringVariablesAreSetOnlyWhenTheyExist) {
  Start("&s = \"old\"\n");
  engine->SetStringVariable("s", "new");
  engine->SetStringVariable("never", "text");
  EXPECT_EQ(engine->GetStringVariable("s"), "new");
  EXPECT_FALSE(Variables().StringVariableExists("never"));
  EXPECT_EQ(engine->GetStringVariableName(TextVar("s")), "s");
  EXPECT_EQ(engine->GetStringVariableName(cValuePointer(new cVTNumber(cNumber(1, 0)))), "dummy");
  EXPECT_EQ(engine->GetStringVariableName(cValuePointer(new cVTText("lit", cVTText::kindLiteral))), "dummy");
}

TEST_F(EngineVariables, WithoutAProgramNothingIsSetOrRead) {
  NewEngine("$x = 1\n");
  engine->SetVariable("x", "2");
  engine->SetStringVariable("s", "t");
  EXPECT_EQ(engine->GetStringVariable("s"), "");
  EXPECT_EQ(engine->Program(), nullptr);
}

TEST_F(EngineVariables, ValuesConvertToNumbersTextsAndIntegers) {
  Start("$v = 2.25\n&t = \"text\"\n");
  engine->Step();
  engine->Step();
  struct Row {
    const char* name;
    cValuePointer value;
    const char* number;
    const char* text;
    std::optional<int> integer;
    const char* display;
  };
  const Row rows[] = {
      {"2.5 rounds up", cValuePointer(new cVTNumber(cNumber(25, 1))), "2.5", "", 3, "2.5"},
      {"-2.5 rounds away from zero", cValuePointer(new cVTNumber(cNumber(-25, 1))), "-2.5", "", -3, "-2.5"},
      {"-150 with two decimals", cValuePointer(new cVTNumber(cNumber(-150, 2))), "-1.50", "", -2, "-1.50"},
      {"no value gives no integer", cValuePointer(new cVTNumber(cNumber::None())), "-", "", std::nullopt, "-"},
      {"a numeric variable reads its value", NumberVar("v"), "2.25", "", 2, "2.25"},
      {"a string variable reads its text", TextVar("t"), "-", "text", std::nullopt, "text"},
      {"a literal text", cValuePointer(new cVTText("lit", cVTText::kindLiteral)), "-", "lit", std::nullopt, "lit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValueToNumber(row.value).Format(), row.number);
    EXPECT_EQ(ValueToText(row.value), row.text);
    EXPECT_EQ(ValueToInt(row.value), row.integer);
    EXPECT_EQ(ValueToDisplayText(row.value), row.display);
  }
  EXPECT_DOUBLE_EQ(ValueToDouble(NumberVar("v")), 2.25);
  EXPECT_EQ(cNumber(-25, 1).RoundToInt(), -3);
  EXPECT_EQ(cNumber::None().RoundToInt(), std::nullopt);
}

TEST_F(EngineVariables, ChangesReachEveryWindowFromTheBottom) {
  struct Window : cBatchWindowBase {
    Window(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void VariableChanged(const wxString& var, const wxString& value) override {
      log.push_back(name + " " + (var + "=" + value).utf8_string());
    }
    std::vector<std::string>& log;
    std::string name;
  };
  std::vector<std::string> seen;
  Window bottom(seen, "bottom"), top(seen, "top");
  Start("$x = 1.5\n");
  engine->PushWindow({&bottom, eBatchWindowKind::WebWindow});
  engine->PushWindow({&top, eBatchWindowKind::WebWindow});
  engine->Step();
  EXPECT_THAT(seen, ElementsAre("bottom x=1.5", "top x=1.5"));
}

// Notes each change it is told as "<name> <variable>=<text>" in a log that several windows share.
struct LoggingWindow : cBatchWindowBase {
  LoggingWindow(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void VariableChanged(const wxString& var, const wxString& value) override {
    log.push_back(name + " " + (var + "=" + value).utf8_string());
  }
  std::vector<std::string>& log;
  std::string name;
};

// The program's variables tell the engine only while a window stands: each sequence of pushes, pops, drops,
// the take-down of all, recompiles and a new program is followed, after every step, by a change from
// outside that must reach exactly the windows open then, bottom first.
TEST_F(EngineVariables, TheEngineListensExactlyWhileAWindowStands) {
  enum class eOp { PushA, PushB, Pop, DropA, DropB, CloseAll, Compile, Load };
  struct Row {
    const char* name;
    std::vector<eOp> ops;
  };
  using enum eOp;
  const Row rows[] = {
      {"no window", {}},
      {"pushed and popped in order", {PushA, PushB, Pop, Pop}},
      {"popped past the bottom", {PushA, Pop, Pop, PushB, Pop}},
      {"top dropped, then the bottom", {PushA, PushB, DropB, DropA}},
      {"bottom dropped, then the top", {PushA, PushB, DropA, DropB}},
      {"one window on two levels dropped from both", {PushA, PushB, PushA, DropA, Pop}},
      {"a window that is not open dropped", {DropA, PushA, DropB, DropA}},
      {"all taken down, then one again", {PushA, PushB, PushA, CloseAll, PushB, CloseAll}},
      {"recompiled with and without windows", {PushA, Compile, PushB, Pop, Compile, Pop, Compile, PushB}},
      {"a new program while windows stand", {PushA, Load, PushB, Compile, Pop, Compile, CloseAll, Compile}},
      {"a new program with no window", {Load, Compile, PushA}},
  };
  const std::string source = "$x = 1\ndelay 100\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> seen;
    LoggingWindow a(seen, "a"), b(seen, "b");
    std::vector<LoggingWindow*> open;  // what the stack should hold, bottom first
    Start("$x = 1\n");
    int change = 0;
    auto check = [&](const std::string& after) {
      SCOPED_TRACE("after " + after);
      ASSERT_EQ(engine->WindowCount(), open.size());
      if (engine->Program() == nullptr) return;
      EXPECT_EQ(Variables().TellsListener(true), !open.empty());
      const std::string value = std::to_string(++change);
      seen.clear();
      engine->SetVariable("x", value);
      std::vector<std::string> expected;
      for (const LoggingWindow* window : open) expected.push_back(window->name + " x=" + value);
      EXPECT_EQ(seen, expected);
      EXPECT_EQ(Var("x"), value);
    };
    check("the compile");
    int step = 0;
    for (eOp op : row.ops) {
      switch (op) {
        case PushA:
          ASSERT_TRUE(engine->PushWindow({&a, eBatchWindowKind::WebWindow}));
          open.push_back(&a);
          break;
        case PushB:
          ASSERT_TRUE(engine->PushWindow({&b, eBatchWindowKind::WebWindow}));
          open.push_back(&b);
          break;
        case Pop:
          engine->PopWindow();
          if (!open.empty()) open.pop_back();
          break;
        case DropA:
          engine->DropWindow(&a);
          std::erase(open, &a);
          break;
        case DropB:
          engine->DropWindow(&b);
          std::erase(open, &b);
          break;
        case CloseAll:
          engine->CloseAllWindows();
          open.clear();
          break;
        case Compile: ASSERT_TRUE(engine->Compile()); break;
        case Load:
          engine->LoadFileBytes("next.qvb", "", source);
          ASSERT_EQ(engine->Program(), nullptr);
          break;
      }
      check("step " + std::to_string(step++));
    }
  }
}

// A window that the program opens in the middle of its loops (Test.Hook pushes or pops a level there)
// hears every later change with the same name and text as a window that stood from the start, whether the
// loops ran their quick passes until then or not, and a window popped hears nothing after it.
TEST_F(EngineVariables, AWindowOpenedInARunningLoopHearsWhatAWindowFromTheStartHears) {
  const char* const programs[] = {
      "for $k = 1 to 4\nTest.Hook\nfor $i = 1 to 6\n$x = $x + $i * 2\nnext\nnext\n",
      "$k = 0\nwhile $k < 3\n$k = $k + 1\nTest.Hook\n$j = 0\nwhile $j < 5\n$j = $j + 1\n$x = $x + $j\nwend\n"
      "$y = $x\nwend\n",
      "do\n$k = $k + 1\nTest.Hook\n$j = 0\ndo\n$j = $j + 1\n$x = $x + $j * $k\nuntil $j >= 5\nuntil $k >= 3\n",
      "for $k = 1 to 3\nTest.Hook\ngosub add $k\nnext\n\n\nadd: $a\nlocal $l\nwhile $l < 5\n$l = $l + 1\n"
      "$s = $s + $a\nwend\nreturn\n",
  };
  // The hook's call that opens the window (-1: before the run) and the one that pops it (-1: never).
  struct Plan {
    int open;
    int close;
  };
  const Plan plans[] = {{0, -1}, {1, -1}, {2, -1}, {1, 2}, {-1, 1}, {0, 1}};
  auto runToTheEnd = [this](const std::function<void(int tick)>& beforeTick = {}) {
    engine->Run();
    for (int tick = 0; tick < 10000 && State() != "Idle"; ++tick) {
      if (beforeTick) beforeTick(tick);
      Tick();
    }
    EXPECT_EQ(State(), "Idle");
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    // The reference: a window from the start, where every write is told; where each call of the hook came.
    std::vector<std::string> all;
    std::vector<size_t> marks;
    LoggingWindow first(all, "w");
    NewEngine(program);
    ASSERT_TRUE(engine->PushWindow({&first, eBatchWindowKind::WebWindow}));
    engine->hook = [&] { marks.push_back(all.size()); };
    std::vector<size_t> ticks;  // what had been told before each tick
    runToTheEnd([&](int) { ticks.push_back(all.size()); });
    ASSERT_GE(marks.size(), 3u);
    ASSERT_FALSE(all.empty());
    for (const Plan& plan : plans) {
      SCOPED_TRACE(::testing::Message() << "open " << plan.open << ", close " << plan.close);
      std::vector<std::string> seen;
      LoggingWindow window(seen, "w");
      NewEngine(program);
      if (plan.open < 0) ASSERT_TRUE(engine->PushWindow({&window, eBatchWindowKind::WebWindow}));
      int calls = 0;
      engine->hook = [&] {
        EXPECT_EQ(Variables().TellsListener(true), engine->WindowCount() != 0) << calls;
        if (calls == plan.open) engine->PushWindow({&window, eBatchWindowKind::WebWindow});
        if (calls == plan.close) engine->PopWindow();
        ++calls;
      };
      runToTheEnd();
      const size_t from = plan.open < 0 ? 0 : marks[plan.open];
      const size_t to = plan.close < 0 ? all.size() : marks[plan.close];
      EXPECT_EQ(seen, std::vector<std::string>(all.begin() + from, all.begin() + to));
    }
    // The same with the window pushed from outside between two ticks, where an inner loop may stand in
    // the middle of its passes.
    for (size_t at : {size_t{1}, ticks.size() / 3, ticks.size() / 2 + 1, ticks.size() - 2}) {
      SCOPED_TRACE(::testing::Message() << "pushed before tick " << at);
      std::vector<std::string> seen;
      LoggingWindow window(seen, "w");
      NewEngine(program);
      runToTheEnd([&](int tick) {
        if (static_cast<size_t>(tick) == at) engine->PushWindow({&window, eBatchWindowKind::WebWindow});
      });
      EXPECT_EQ(seen, std::vector<std::string>(all.begin() + ticks[at], all.end()));
    }
  }
}

TEST_F(EngineVariables, BusJobAnswersReachOnlyTheEngineThatAsked) {
  auto& poster = Make("device");
  TestEngine first(true), second(true);
  EXPECT_EQ(second.GetInstanceNumber(), first.GetInstanceNumber() + 1);
  for (TestEngine* e : {&first, &second}) {
    e->SetSourceLines(Lines("&BusComJobResponse = \"\"\n$BusComJobResponseReceived = 0\ndelay 100\n"));
    ASSERT_TRUE(e->Compile());
    e->Step();
    e->Step();
  }
  const wxString answer =
      wxString::Format("ReceivedBatchBusComJobResponse(%d)=ok=1", second.GetInstanceNumber());
  poster.PostCommand(std::make_unique<cCommand>(ch_Unknown, answer));
  EXPECT_EQ(second.GetStringVariable("BusComJobResponse"), "ok=1");
  EXPECT_EQ(second.Program()->variables.GetStoredValue("BusComJobResponseReceived").Format(), "1");
  EXPECT_EQ(first.GetStringVariable("BusComJobResponse"), "");
  EXPECT_EQ(first.Program()->variables.GetStoredValue("BusComJobResponseReceived").Format(), "0");
}

TEST_F(EngineVariables, UploadProgressIsBroadcastWithOrWithoutAProgram) {
  auto& poster = Make("logger");
  NewEngine("$x = 1\n");
  Recorder other;
  TestEngine compiled(true);
  compiled.AddEventListener(&other);
  compiled.SetSourceLines(Lines("$x = 1\ndelay 100\n"));
  ASSERT_TRUE(compiled.Compile());
  other.Take();
  poster.PostCommand(std::make_unique<cCommand>(ch_Unknown, "SarnDABatchUploadProgress=42%"));
  // An engine without a program ignores a bus-job answer.
  poster.PostCommand(std::make_unique<cCommand>(ch_Unknown, wxString::Format("ReceivedBatchBusComJobResponse(%d)=x",
                                                                             engine->GetInstanceNumber())));
  EXPECT_THAT(recorder.Take(), ElementsAre("14:42%"));
  EXPECT_THAT(other.Take(), ElementsAre("14:42%"));
  EXPECT_EQ(engine->Program(), nullptr);
}

TEST_F(EngineVariables, SetNumericVariableAssignsThroughTheProgram) {
  Start("$r = 0\n");
  engine->SetNumericVariable(NumberVar("r"), cNumber(314, 2));
  EXPECT_EQ(Var("r"), "3.14");
  engine->SetNumericVariable(TextVar("r"), cNumber(1, 0));  // not a numeric variable: nothing
  EXPECT_EQ(Var("r"), "3.14");
}

}  // namespace enginevariables_test
