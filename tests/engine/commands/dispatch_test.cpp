// The shared part of the object commands: parameter kinds first, exact names, the plug-in aliases for every
// name no family has, and the families that lines from outside clients may not use.
#include "tests/engine/commands/commandsfixture.h"

#include <wx/config.h>

namespace commandtest {
namespace {

struct CheckCase {
  const char* statement;
  const char* message;  // "" when accepted
};

TEST_F(CommandsTest, TheCheckLooksAtKindsThenNamesThenAliases) {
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

TEST_F(CommandsTest, LinesFromOutsideClientsMayNotCallAPlugInAlias) {
  AliasTable().Declare({"Pump", "Dose", {{cAliasDescriptor::ePrefix::None, false, false, false, 0, "V"}}});
  EXPECT_EQ(CheckMessage("Pump.Dose [2]"), "");
  log.clear();
  const std::string refusal =
      "Pump.Dose is refused from HTTP clients (setting AllowRemoteSystemCommands is 0)";
  EXPECT_EQ(CheckMessage("Pump.Dose [2]", eCommandLineSource::Http), refusal);
  EXPECT_EQ(log, std::vector<std::string>{"bus Warning 24 AddWarning:" + refusal});
}

}  // namespace
}  // namespace commandtest
