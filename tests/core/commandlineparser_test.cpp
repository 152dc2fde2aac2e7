/*
 * Feeds command lines to a processor and compares, as text, the commands that then travel over the
 * bus. A catcher on the channels turns what it receives into lines of a vector, which the Parse
 * helper clears before a call and returns as a copy afterwards, so order and number of commands
 * are checked too. Devices and names must be registered before a line is parsed, since the parser
 * resolves a line against them. Later tests follow the source of a line: it travels with plain
 * commands and selects a check that can refuse the line before dispatch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "busfakes.h"
#include "core/commandlinesource.h"
#include "core/sourcedcommand.h"
#include "core/tools/fixedpoint.h"
#include "core/valuetypes.h"

namespace commandlineparser_test {

using bustest::BusTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Subscribed to every channel; writes each command it receives as one line: class, channel and fields.
class Catcher : public cCommandProcessor {
 public:
  explicit Catcher(std::vector<std::string>& seen) : seen(seen) {
    std::vector<int> all;
    for (int code = 0; code < kChannelCount; ++code) all.push_back(code);
    // The class mask stays empty because the codes 0 to kChannelCount - 1 already cover the table.
    // The last argument declines the replay of state held by others, so nothing is logged by the
    // subscription itself.
    Subscribe(kChannelCount, all.data(), cc_None, false);
  }
  void OnPlainCommand(cCommand* c) override { Add("Plain", c->channel, c->text); }
  void OnVariableCommand(cVarCommand* c) override {
    // Numbers print without decimals; a command for no particular device shows -1, and a value
    // that stands for "none" shows a lone minus, as in "IntTime -1 - <->".
    Add("Var", c->channel,
        c->name + " " + FormatFixedPoint(c->device, 0, false) + " " + FormatFixedPoint(c->value, 0, false) + " <" +
            c->text + ">");
  }
  void OnWarningCommand(cWarningCommand* c) override { Add("Warning", c->channel, c->category + ":" + c->text); }
  void OnCurrentChannelCommand(cCurrentChannelCommand* c) override {
    Add("CC", c->channel, FormatFixedPoint(c->device, 0, false));
  }
  void OnStringCommand(cStringCommand* c) override { Add("String", c->channel, c->text); }

 private:
  void Add(const char* what, int channel, const wxString& rest) {
    seen.push_back(std::string(what) + " " + std::to_string(channel) + " " + rest.utf8_string());
  }
  // A reference, so the vector belongs to the creator and has to outlive the catcher.
  std::vector<std::string>& seen;
};

// Gives the bus two ordinary devices, 2 and 3, and the virtual device 4, which exists but cannot
// become the current one.
class Parser : public BusTest {
 protected:
  Parser() {
    devices.Add(2);
    devices.Add(3);
    devices.Add(4, true);
    table->Register("IntTime", ch_Setting, true);
    // Needs the plain name from the line above: the device form is refused while "IntTime" itself
    // is unknown to the table.
    table->RegisterForDevice("IntTime", 3);
    table->EnsureUserVariable("counter");
    table->RegisterValueTypeNames(3, 2);
  }
  std::vector<std::string> Parse(const wxString& line, eCommandLineSource source = eCommandLineSource::User) {
    // Without this, the result would begin with the commands of the previous line.
    seen.clear();
    caller.ParseCommandLine(line, source);
    return seen;
  }

  // Declared before the catcher that refers to it, so it is built earlier and destroyed later.
  std::vector<std::string> seen;
  Catcher catcher{seen};
  // A separate sender, because a processor does not get back the commands of a line it parsed
  // itself.
  cCommandProcessor caller;
};

struct LineCase {
  const char* line;
  std::vector<std::string> out;  // what the bus carries, in order; empty when nothing is dispatched
};

// The first equals sign ends the name, so "DeviceComment(#2)=a=b" yields device 2 and the text
// "a=b", whose value is 0. A lone minus sends nothing, while "IntTime= - -" does send a command
// without a value. A blank before the equals sign stays in the name, which makes "ROP =1" unknown.
TEST_F(Parser, LinesBecomeCommandsOrWarnings) {
  const LineCase cases[] = {
      // clang-format off
      {"ROP=1",                {"Var 10 ROP -1 1 <1>"}},
      {"IntTime(#3)=12.7",     {"Var 11 IntTime 3 12 <12.7>"}},
      {"ROP =1",               {"Warning 24 AddWarning:ROP  is not a valid command"}},
      {"LoadSettings a b",     {"Plain 15 LoadSettings a b"}},
      {"ROP",                  {"Var 10 ROP -1 0 <0>"}},
      {"ROP=-",                {}},
      {"ROP=",                 {"Var 10 ROP -1 0 <0>"}},
      {"ROP=-7",               {"Var 10 ROP -1 -7 <- 7>"}},
      {"IntTime=-",            {}},
      {"IntTime= - -",         {"Var 11 IntTime -1 - <->"}},
      {"CurrentChannel=#2",    {"CC 25 2", "CC 26 2", "CC 27 2"}},
      {"CurrentChannel=2",     {"CC 25 2", "CC 26 2", "CC 27 2"}},
      {"CurrentChannel",       {"Warning 24 AddWarning:Device CurrentChannel does not exist"}},
      {"CurrentChannel=#9",    {"Warning 24 AddWarning:Device #9 does not exist"}},
      {"CurrentChannel=4",     {"Warning 24 AddError:Unknown Device: 4"}},
      {"",                     {"Warning 24 AddWarning: is not a valid command"}},
      {"ROP(#-1)=1",           {"Var 10 ROP -1 1 <1>"}},
      {"ROP(#x)=1",            {"Warning 24 AddWarning:Device - doesn't exist"}},
      {"Card",                 {"Plain 0 Card"}},
      {"ChartAutoscale=1",     {"Plain 0 ChartAutoscale=1"}},
      {"DeviceComment(#2)=a=b", {"Var 16 DeviceComment 2 0 <a=b>"}},
      {"counter=5",            {"Var 28 counter -1 5 <5>"}},
      {"AddWarning=hello",     {"Warning 24 AddWarning:AddWarning=hello"}},
      {"AddError=x",           {"Warning 24 AddWarning:AddError is not a valid command"}},
      {"AddIntInfo",           {"Warning 24 AddWarning:AddIntInfo is not a valid command"}},
      {"CurrentFilename=x.dat", {}},
      {"MN=3",                 {"Warning 24 AddWarning:MN is not a valid command"}},
      // clang-format on
  };
  // One fixture serves the whole table, so the bus and the store carry over from row to row. The
  // bare "ROP" still yields 0 although the first row sent 1: the parser does not fall back on the
  // earlier value.
  for (const LineCase& c : cases) EXPECT_THAT(Parse(c.line), ElementsAreArray(c.out)) << "line: " << c.line;
  // The silent "CurrentFilename=x.dat" row must not have changed the store behind the bus either.
  EXPECT_EQ(store.GetStringVariable("CurrentFilename"), "");
}

TEST_F(Parser, ValueTypeNamesAreRefused) {
  wxString name = GetValueTypes().GetName(3);
  // Shows that the name is known to the table, so the refusals below come from its channel and not
  // from a failed lookup.
  ASSERT_EQ(table->GetChannel(name + "(#2)"), ch_ValueVar);
  std::string refusal = "Warning 24 AddWarning:" + name.utf8_string() + " is not a valid command";
  EXPECT_THAT(Parse(name + "=1"), ElementsAre(refusal));
  EXPECT_THAT(Parse(name + "(#2)=1"), ElementsAre(refusal));
}

TEST_F(Parser, CallerDoesNotReceiveItsOwnCommand) {
  std::vector<std::string> own;
  // Listens on the same channels as the fixture's catcher but writes to its own vector, so the two
  // results can be told apart.
  Catcher self(own);
  self.ParseCommandLine("ROP=1", eCommandLineSource::User);
  EXPECT_THAT(own, IsEmpty());
  EXPECT_THAT(seen, ElementsAre("Var 10 ROP -1 1 <1>"));
}

// Writes the source of each plain command it receives; "none" for a plain command that carries no source.
class SourceCatcher : public cCommandProcessor {
 public:
  // Channel 0 and the settings channel are where the two plain lines of the test below arrive.
  SourceCatcher() { Subscribe({ch_Unknown, ch_SettingsAdmin}, cc_None, false); }
  void OnPlainCommand(cCommand* c) override {
    auto* sourced = dynamic_cast<cSourcedCommand*>(c);
    sources.push_back(sourced ? CommandLineSourceName(sourced->source).utf8_string() : "none");
  }
  std::vector<std::string> sources;
};

// A receiver that lets only some sources do a thing (the raw bus pass-through) reads the source from the
// plain command itself, so every plain line carries the source its caller named.
TEST_F(Parser, PlainCommandsCarryTheSourceOfTheirLine) {
  SourceCatcher receiver;
  for (eCommandLineSource source : {eCommandLineSource::User, eCommandLineSource::Batch, eCommandLineSource::Ipc,
                                    eCommandLineSource::Http, eCommandLineSource::Remote}) {
    std::string name = CommandLineSourceName(source).utf8_string();
    // Parse clears just the fixture's vector; this receiver lives across the loop and would pile
    // up the sources of earlier rounds.
    receiver.sources.clear();
    EXPECT_THAT(Parse("ChartStart", source), ElementsAre("Plain 0 ChartStart")) << name;
    EXPECT_THAT(Parse("LoadSettings x.set", source), ElementsAre("Plain 15 LoadSettings x.set")) << name;
    EXPECT_THAT(receiver.sources, ElementsAre(name, name));
  }
}

class SourceCheck : public Parser {
 protected:
  // The check is set through a free function and would outlast the test, along with the references
  // its lambda holds to the test's local variables. An empty function removes it.
  ~SourceCheck() override { SetCommandLineCheck(eCommandLineSource::Http, {}); }
};

TEST_F(SourceCheck, SeesTheSourceAndTheSplitBeforeDispatch) {
  std::vector<std::string> asked;
  SetCommandLineCheck(eCommandLineSource::Http, [&](const cCommandLineRequest& r, wxString& refusal) {
    asked.push_back((r.name + " " + FormatFixedPoint(r.device, 0, false) + " " + FormatFixedPoint(r.channel, 0, false) +
                     " " + r.line)
                        .utf8_string());
    // Returning true lets the line go on to dispatch; returning false stops it and turns the
    // refusal text into a warning.
    if (r.channel != ch_SettingsAdmin) return true;
    refusal = "HTTP clients may not " + r.name;
    return false;
  });
  EXPECT_THAT(Parse("LoadSettings x.set", eCommandLineSource::Http),
              ElementsAre("Warning 24 AddWarning:HTTP clients may not LoadSettings"));
  EXPECT_THAT(Parse("IntTime(#3)=5", eCommandLineSource::Http), ElementsAre("Var 11 IntTime 3 5 <5>"));
  EXPECT_THAT(Parse("LoadSettings x.set", eCommandLineSource::User), ElementsAre("Plain 15 LoadSettings x.set"));
  EXPECT_THAT(Parse("NoSuchName", eCommandLineSource::Http),
              ElementsAre("Warning 24 AddWarning:NoSuchName is not a valid command"));
  // Two entries for four lines: the User line does not consult the HTTP check, and the unknown
  // name is turned down before the check is asked.
  EXPECT_THAT(asked, ElementsAre("LoadSettings -1 15 LoadSettings x.set", "IntTime 3 11 IntTime(#3)=5"));
}

TEST_F(SourceCheck, RefusalWithoutTextStillWarns) {
  // Leaves the refusal text empty, so the warning is built from the name and the source.
  SetCommandLineCheck(eCommandLineSource::Http, [](const cCommandLineRequest&, wxString&) { return false; });
  EXPECT_THAT(Parse("ROP=1", eCommandLineSource::Http),
              ElementsAre("Warning 24 AddWarning:ROP is not allowed from HTTP"));
}

}  // namespace commandlineparser_test
