// The shared part of the object commands: parameter kinds first, exact names, the plug-in aliases for every
// name no family has, and the families that lines from outside clients may not use.
#include "tests/engine/commands/commandsfixture.h"

#include <wx/config.h>

namespace commandtest {
namespace {

// Compiles one-line statements against an alias table that the test has filled, and compares the
// message each compile gives. Most tests go through CheckMessage with tables of statements and
// expected messages. One swaps the fixture's engine for a subclass that spoils the parameters,
// which shows which check answers first. Where the source of a line matters, the log is compared
// too, to see what reached the bus.
struct CheckCase {
  const char* statement;
  const char* message;  // "" when accepted
};

TEST_F(CommandsTest, TheCheckLooksAtKindsThenNamesThenAliases) {
  // Two written parameters satisfy these three descriptors: [2] goes to the first and $x to the
  // Result one, while the Constant one, declared with 3, takes nothing from the line. So [2] $x
  // passes, and a further [3] is refused.
  cAliasDeclaration pump{"Pump", "Dose", {}};
  pump.descriptors.push_back({cAliasDescriptor::ePrefix::None, false, false, false, 0, "Pump*1"});
  pump.descriptors.push_back({cAliasDescriptor::ePrefix::Result, false, false, false, 0, "Dosed"});
  pump.descriptors.push_back({cAliasDescriptor::ePrefix::Constant, false, false, false, 3, "Mode"});
  AliasTable().Declare(pump);
  const CheckCase cases[] = {
      {"Window.Frobnicate", "Unknown command Window.Frobnicate"},
      {"window.Show", "Unknown command window.Show"},
      {"File.Frobnicate", "Unknown command File.Frobnicate"},
      {"Nothing.Here [1]", "Unknown command Nothing.Here"},
      {"pump.Dose [2] $x", "Unknown command pump.Dose"},
      {"Pump.Dose [2] $x", ""},
      {"Pump.Dose [2+1] $x", ""},
      {"Pump.Dose [2] [3]", "Invalid plugin alias parameters"},
      {"Pump.Dose [2]", "Invalid plugin alias parameters"},
      {"Pump.Dose [2] $x [3]", "Invalid plugin alias parameters"},
      {"Pump.Dose \"2\" $x", "Invalid plugin alias parameters"},
  };
  for (const CheckCase& row : cases) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

// Gives every command it checks one parameter more that the language could not classify as a text, a
// variable or a number.
class UnusableParameterEngine : public cBatchEngine {
 public:
  using cBatchEngine::cBatchEngine;
  // The extra child goes in before the base check runs, so that check already sees it among the
  // command's parameters.
  int32_t CheckCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) override {
    node.AddChild(cNodePointer(new cNode()));
    return cBatchEngine::CheckCommand(nameSpace, command, node);
  }
};

TEST_F(CommandsTest, AnUnusableParameterIsRefusedBeforeAnyNameIsLookedAt) {
  AliasTable().Declare({"Pump", "Dose", {{cAliasDescriptor::ePrefix::None, false, false, false, 0, "V"}}});
  const struct {
    const char* statement;
    eCommandLineSource from;
  } rows[] = {
      {"Nothing.Here", eCommandLineSource::Batch},
      {"Window.Frobnicate", eCommandLineSource::Batch},
      {"File.Export \"a\"", eCommandLineSource::Batch},
      {"Pump.Dose", eCommandLineSource::Batch},
      // Not even the refusal of a family that outside clients may not use comes first.
      {"File.Export \"a\"", eCommandLineSource::Http},
  };
  for (const auto& row : rows) {
    // The source is given when an engine is built, so each row needs a new engine, and the
    // recorder has to be attached again.
    engine = std::make_unique<UnusableParameterEngine>(true, row.from);
    engine->AddEventListener(&recorder);
    engine->SetSourceLines(enginetest::Lines(row.statement));
    log.clear();
    EXPECT_EQ(CompileMessage(), "Internal parameter parse error") << row.statement;
    // An empty log shows that the HTTP row stopped before the source check, which would have
    // posted its warning.
    EXPECT_EQ(log, std::vector<std::string>{}) << row.statement;
  }
}

TEST_F(CommandsTest, FamiliesComeBeforeThePlugInAliasesOfTheirNames) {
  // The Export alias takes one parameter, yet File.Export [1] still gets the family's own message.
  // File has no Frobnicate, so there the alias answers and [1] is accepted; Window.Frobnicate
  // stays unknown although its alias is declared.
  for (const char* name : {"Export", "Frobnicate"})
    AliasTable().Declare({"File", name, {{cAliasDescriptor::ePrefix::None, false, false, false, 0, "V"}}});
  AliasTable().Declare({"Window", "Frobnicate", {}});
  AliasTable().Declare({"Chart", "Autoscale", {{cAliasDescriptor::ePrefix::None, false, false, false, 0, "V"}}});
  const CheckCase cases[] = {
      {"File.Export [1]", "File.Export command takes one string parameter"},
      {"File.Export \"a\"", ""},
      {"File.Frobnicate [1]", ""},
      {"Window.Frobnicate", "Unknown command Window.Frobnicate"},
      {"Chart.Autoscale [1]", "Chart.Autoscale does not take any parameters"},
      {"Chart.autoscale", "Unknown command Chart.autoscale"},
      {"chart.Autoscale", "Unknown command chart.Autoscale"},
  };
  for (const CheckCase& row : cases) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
  // The family's row runs, not the alias.
  EXPECT_EQ(Run("Chart.Autoscale"), std::vector<std::string>{"bus Plain 0 ChartAutoscale"});
}

TEST_F(CommandsTest, LinesFromOutsideClientsMayNotCallAPlugInAlias) {
  AliasTable().Declare({"Pump", "Dose", {{cAliasDescriptor::ePrefix::None, false, false, false, 0, "V"}}});
  // The same line passes first from the default source, so the refusal below comes from the source
  // and not from the parameters.
  EXPECT_EQ(CheckMessage("Pump.Dose [2]"), "");
  log.clear();
  const std::string refusal = "Pump.Dose is refused from HTTP clients (setting AllowRemoteSystemCommands is 0)";
  EXPECT_EQ(CheckMessage("Pump.Dose [2]", eCommandLineSource::Http), refusal);
  EXPECT_EQ(log, std::vector<std::string>{"bus Warning 24 AddWarning:" + refusal});
}

}  // namespace
}  // namespace commandtest
