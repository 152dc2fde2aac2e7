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
