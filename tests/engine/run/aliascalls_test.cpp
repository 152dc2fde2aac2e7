// Global values shared by engines and the engine's side of alias calls: name binding, the completion test,
// delivery in declaration order, the wait, and a declaration replaced while a call waits for it.
#include <gmock/gmock.h>

#include "tests/engine/run/enginefixture.h"

namespace aliascalls_test {

using namespace enginetest;
using ::testing::ElementsAre;
using ePrefix = cAliasDescriptor::ePrefix;

// With mustExist the call waits until the named global value exists; without it a missing one is
// read as 0 or as empty text. With remove the global value is erased once it has been read.
cAliasDescriptor Result(const char* name, bool text = false, bool mustExist = false, bool remove = false) {
  cAliasDescriptor d;
  d.prefix = ePrefix::Result;
  d.name = name;
  d.text = text;
  d.mustExist = mustExist;
  d.remove = remove;
  return d;
}

// The text flag picks the map the parameter is published in: GlobalTexts when set, GlobalNumbers
// otherwise.
cAliasDescriptor Input(const char* name, bool text = false) {
  cAliasDescriptor d;
  d.prefix = ePrefix::Input;
  d.name = name;
  d.text = text;
  return d;
}

// A constant has a name and a value of its own and uses up no parameter of the call.
cAliasDescriptor Constant(const char* name, double value) {
  cAliasDescriptor d;
  d.prefix = ePrefix::Constant;
  d.name = name;
  d.constant = value;
  return d;
}

std::vector<cValuePointer> Texts(std::initializer_list<const char*> texts) {
  std::vector<cValuePointer> values;
  for (const char* t : texts) values.push_back(cValuePointer(new cVTText(t, cVTText::kindLiteral)));
  return values;
}

class AliasCalls : public EngineTest {
 protected:
  // The alias table is shared by the whole process, so it is emptied on both sides of each test to
  // keep declarations from leaking into the next.
  AliasCalls() { AliasTable().Clear(); }
  ~AliasCalls() override { AliasTable().Clear(); }
  // Declares Pump.Run with the descriptors and starts a program that calls it with the parameters.
  void StartCall(std::vector<cAliasDescriptor> descriptors, const std::string& parameters) {
    AliasTable().Declare({"Pump", "Run", std::move(descriptors)});
    NewEngine("$rate = 0\n&state = \"\"\nTest.Call " + parameters + "\nprint \"after\"\n");
    // The declaration must be in the table before this lookup, and the engine needs the pointer
    // before it runs into Test.Call.
    engine->alias = AliasTable().Find("Pump", "Run");
    engine->Run();
    Tick(3);
  }
};

TEST_F(AliasCalls, NamesBindInOnePassFromTheLeft) {
  struct Row {
    const char* name;
    const char* pattern;
    std::vector<cValuePointer> values;
    const char* bound;
  };
  // A star and a digit from 1 to 9 stand for the parameter at that position, so "*2-*1" with a and
  // b gives "b-a". Inserted text is not searched again, which is why a parameter that itself reads
  // "*1" comes out unchanged. A number keeps its decimals: 250 with two of them is inserted as
  // 2.50.
  const Row rows[] = {
      {"a whole number", "Pump*1Rate", {cValuePointer(new cVTNumber(cNumber(2, 0)))}, "Pump2Rate"},
      {"a number with its own decimals", "Pump*1Rate", {cValuePointer(new cVTNumber(cNumber(250, 2)))},
       "Pump2.50Rate"},
      {"a text parameter that holds a reference stays as it is", "A*1B",
       {cValuePointer(new cVTText("*1", cVTText::kindLiteral))}, "A*1B"},
      {"a star without a digit stays", "A*xB*", {cValuePointer(new cVTText("v", cVTText::kindLiteral))}, "A*xB*"},
      {"a reference beyond the parameters stays", "A*2", {cValuePointer(new cVTText("v", cVTText::kindLiteral))},
       "A*2"},
      {"two references", "*2-*1",
       {cValuePointer(new cVTText("a", cVTText::kindLiteral)), cValuePointer(new cVTText("b", cVTText::kindLiteral))},
       "b-a"},
      {"the ninth parameter, the last a digit can name", "P*9/*8", Texts({"1", "2", "3", "4", "5", "6", "7", "h", "i"}),
       "Pi/h"},
      {"*0 names no parameter", "P*0", Texts({"a", "b"}), "P*0"},
  };
  for (const Row& row : rows) EXPECT_EQ(BindAliasName(row.pattern, row.values), row.bound) << row.name;
}

TEST_F(AliasCalls, ResultsWithoutMustExistAreDeliveredAtOnceAsZeroOrEmpty) {
  StartCall({Result("Rate"), Result("State", true)}, "$rate &state");
  EXPECT_EQ(State(), "Running");
  EXPECT_EQ(Var("rate"), "0");
  EXPECT_EQ(engine->GetStringVariable("state"), "");
  EXPECT_EQ(engine->GetCurrentLine(), 4);
}

TEST_F(AliasCalls, ACallWaitsForItsResultsAndPublishesItsInputsOnlyThen) {
  // Four descriptors meet three parameters, because the constant takes none. The first parameter
  // is "A", so *1 turns the names into PumpAIn, PumpARate and PumpAState. Of these, PumpARate
  // alone must exist, so it is what holds the call.
  StartCall({Input("Pump*1In"), Result("Pump*1Rate", false, true, true), Result("Pump*1State", true), Constant("K", 2.5)},
            "\"A\" $rate &state");
  // Input and result take the same parameter index in order: the first parameter is the input.
  EXPECT_EQ(State(), "Waiting");
  // Nothing is published while the call waits, so a plug-in never sees the inputs of a call that
  // has not gone through.
  EXPECT_EQ(GlobalNumbers().count("PumpAIn"), 0u);
  GlobalNumbers()["PumpARate"] = cNumber(75, 1);
  // Set before the tick, because this result does not have to exist: had it been missing, the call
  // would have delivered an empty text.
  GlobalTexts()["PumpAState"] = "on";
  Tick();
  EXPECT_EQ(State(), "Running");
  EXPECT_EQ(Var("rate"), "7.5");
  EXPECT_EQ(engine->GetStringVariable("state"), "on");
  EXPECT_EQ(GlobalNumbers().count("PumpARate"), 0u);  // removed once read
  EXPECT_EQ(GlobalTexts().count("PumpAState"), 1u);
  EXPECT_EQ(GlobalNumbers()["K"].Format(), "2.5");
  // The input is declared as a number but was given the text "A", so what is published is a number
  // without a value, shown as "-".
  EXPECT_EQ(ValueToDisplayText(cValuePointer(new cVTNumber(GlobalNumbers()["PumpAIn"]))), "-");
}

TEST_F(AliasCalls, InputsAndConstantsAreWrittenInDeclarationOrder) {
  // K starts at 9, so the 1 that arrives in $rate can only come from the constant.
  GlobalNumbers()["K"] = cNumber(9, 0);
  // The parameters go in order to N, T and the result K. N is published from $rate while that is
  // still 0, before the result overwrites it.
  StartCall({Constant("K", 1.0), Input("N"), Input("T", true), Result("K")}, "$rate \"hello\" $rate");
  EXPECT_EQ(Var("rate"), "1");  // the constant was written before the result read it
  EXPECT_EQ(GlobalNumbers()["N"].Format(), "0");
  EXPECT_EQ(GlobalTexts()["T"], "hello");
}

TEST_F(AliasCalls, ARemovedResultMakesTheNextCallWaitAgain) {
  const std::vector<cAliasDescriptor> d = {Result("Rate", false, true, true)};
  // The value is already there, so the first call does not wait. Reading it erases it, and as
  // nothing sets it again, the same call from a second engine has to wait.
  GlobalNumbers()["Rate"] = cNumber(1, 0);
  StartCall(d, "$rate");
  EXPECT_EQ(State(), "Running");
  StartCall(d, "$rate");
  EXPECT_EQ(State(), "Waiting");
}

TEST_F(AliasCalls, StoppingAWaitingCallDeliversNothing) {
  StartCall({Input("In"), Result("Rate", false, true)}, "$rate $rate");
  engine->Stop();
  // This is the value the call was waiting for. It arrives after the stop, so the next tick must
  // neither deliver it nor publish the input.
  GlobalNumbers()["Rate"] = cNumber(1, 0);
  Tick();
  EXPECT_EQ(State(), "Idle");
  EXPECT_EQ(GlobalNumbers().count("In"), 0u);
}

TEST_F(AliasCalls, AWaitingCallKeepsItsDeclarationWhenANewerOneReplacesIt) {
  StartCall({Result("Old", false, true)}, "$rate");
  EXPECT_EQ(State(), "Waiting");
  // The engine still holds the pointer it got from the table earlier, so the new entry changes
  // what Find returns but not the waiting call.
  AliasTable().Declare({"Pump", "Run", {Result("New", false, true)}});
  EXPECT_EQ(AliasTable().Find("Pump", "Run")->descriptors[0].name, "New");
  // This would end the wait if the call followed the newer declaration; it goes on waiting until
  // Old appears.
  GlobalNumbers()["New"] = cNumber(5, 0);
  Tick();
  EXPECT_EQ(State(), "Waiting");
  GlobalNumbers()["Old"] = cNumber(6, 0);
  Tick();
  EXPECT_EQ(State(), "Running");
  EXPECT_EQ(Var("rate"), "6");
}

// A declaration replaces only the one of the same namespace and command: the other commands of a namespace,
// and the same command in another namespace, stay callable.
TEST_F(AliasCalls, ADeclarationReplacesOnlyItsOwnNamespaceAndCommand) {
  AliasTable().Declare({"Pump", "Dose", {Input("Dose1")}});
  AliasTable().Declare({"Valve", "Fill", {Input("Valve1")}});
  AliasTable().Declare({"Pump", "Fill", {Input("Fill1")}});
  // Dose is declared a second time after two other commands, so the replacement has to find its
  // entry by namespace and command and not by position.
  AliasTable().Declare({"Pump", "Dose", {Input("Dose2")}});
  const struct {
    const char* nameSpace;
    const char* command;
    const char* bound;
  } rows[] = {{"Pump", "Dose", "Dose2"}, {"Pump", "Fill", "Fill1"}, {"Valve", "Fill", "Valve1"}};
  for (const auto& row : rows) {
    const cAliasPointer found = AliasTable().Find(row.nameSpace, row.command);
    ASSERT_NE(found, nullptr) << row.nameSpace << "." << row.command;
    EXPECT_EQ(found->descriptors.at(0).name, row.bound) << row.nameSpace << "." << row.command;
  }
  EXPECT_EQ(AliasTable().Find("Pump", "dose"), nullptr);  // the command's text exactly
}

TEST_F(AliasCalls, GlobalsOutliveStopCompileAndEngines) {
  NewEngine("Test.WaitText \"g\"\nprint \"b\"\n");
  GlobalNumbers()["n"] = cNumber(1, 0);
  engine->Run();
  Tick();
  EXPECT_EQ(State(), "Waiting");
  GlobalNumbers()["g"] = cNumber(1, 0);  // a number does not end a wait for a text
  Tick();
  EXPECT_EQ(State(), "Waiting");
  GlobalTexts()["g"] = "x";
  Tick();
  EXPECT_EQ(State(), "Running");
  engine->Stop();
  engine.reset();
  // The numbers n and g and the text g are still there after the engine has been stopped and
  // destroyed, because the maps belong to the process and not to an engine.
  EXPECT_EQ(GlobalNumbers().size(), 2u);
  EXPECT_EQ(GlobalTexts().size(), 1u);
}

}  // namespace aliascalls_test
