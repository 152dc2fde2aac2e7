// The families that HTTP and remote lines may not use, over every source and both values of the setting, and
// the table installed as the command-line check of the two outside sources.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include "busfakes.h"
#include "core/outsidecommands.h"

namespace outsidecommands_test {

using ::testing::ElementsAre;

// A new source has to be added here by hand, or the loop below will not cover it.
const eCommandLineSource allSources[] = {eCommandLineSource::User, eCommandLineSource::Batch, eCommandLineSource::Ipc,
                                         eCommandLineSource::Http, eCommandLineSource::Remote};

TEST(OutsideCommands, RefusedFamiliesOverEverySourceAndSetting) {
  struct Row {
    const char* name;
    bool refusedFromOutside;  // while the setting is 0
  } rows[] = {
      {"System.Exec", true},          {"system.exec", true},          {"File.Delete", true},
      {"Registry.Write", true},       {"Plugin.Call", true},          {"Comm.Open", true},
      {"Gilson.Move", true},          {"Chart.ExportAs", true},       {"Data.SaveTo", true},
      {"DDE.Poke", true},             {"Monitoring.Upload", true},    {"Monitoring.RemoteListener", true},
      {"InternalTestingOnly.AddOD", true},
      {"Chart.Clear", false},         {"Data.Clear", false},          {"Device.Start", false},
      {"IntTime(#3)", false},         {"S", false},                   {"SystemTime", false},
      {"FileName", false},
  };
  for (const Row& row : rows) {
    for (eCommandLineSource source : allSources) {
      for (bool allowed : {false, true}) {
        // The expectation asks IsOutsideSource itself; the fixed cases after the loop pin Http and
        // Remote as outside and Batch as not.
        const bool refused = row.refusedFromOutside && !allowed && IsOutsideSource(source);
        const wxString refusal = OutsideCommandRefusal(source, row.name, allowed);
        EXPECT_EQ(!refusal.empty(), refused) << row.name << " from " << CommandLineSourceName(source) << " allowed "
                                             << allowed;
      }
    }
  }
  EXPECT_EQ(OutsideCommandRefusal(eCommandLineSource::Remote, "System.Exec", false),
            "System.Exec is refused from remote clients (setting AllowRemoteSystemCommands is 0)");
  // A plug-in's alias has a name of its own choosing: the caller says what it is.
  EXPECT_FALSE(OutsideCommandRefusal(eCommandLineSource::Http, "MyAlias", false, true).empty());
  // Being marked as an alias is not enough for a refusal: the source must be outside and the
  // setting off.
  EXPECT_TRUE(OutsideCommandRefusal(eCommandLineSource::Batch, "MyAlias", false, true).empty());
  EXPECT_TRUE(OutsideCommandRefusal(eCommandLineSource::Http, "MyAlias", true, true).empty());
}

TEST(OutsideCommands, TheSettingIsOnlyOnAtOne) {
  struct Row {
    const char* value;  // null: the key is missing
    bool allowed;
  } rows[] = {{nullptr, false}, {"0", false}, {"1", true}, {"2", false}};
  for (const Row& row : rows) {
    // With empty file names and style 0 no file is read or written, so each row starts without the
    // key.
    wxFileConfig config("t", "t", "", "", 0);
    if (row.value != nullptr) config.Write(kAllowRemoteSystemCommandsKey, wxString(row.value));
    EXPECT_EQ(RemoteSystemCommandsAllowed(config), row.allowed) << (row.value ? row.value : "missing");
    // The warning text belongs to the permissive state, so it is empty exactly when the commands
    // are not allowed.
    EXPECT_EQ(RemoteSystemCommandsWarning(row.allowed).empty(), !row.allowed);
  }
}

class OutsideLines : public bustest::BusTest {
 protected:
  // The recorder listens on the channels of both registered commands, and device 3 exists so that
  // IntTime(#3) has a target.
  OutsideLines() {
    table->Register("InternalTestingOnly.AddOD", ch_Unknown, true);
    table->Register("IntTime", ch_Setting, true);
    devices.Add(3);
    Make("rec", {ch_Unknown, ch_Setting, ch_Info}, cc_None);
  }
  // Empty checks replace the installed ones, so that they do not carry over into later tests.
  ~OutsideLines() override {
    SetCommandLineCheck(eCommandLineSource::Http, {});
    SetCommandLineCheck(eCommandLineSource::Remote, {});
  }
  // Clearing the log first limits the result to this line. The log is copied as soon as parsing
  // returns, so only what was delivered by then is seen.
  std::vector<std::string> Parse(const char* line, eCommandLineSource source) {
    log.clear();
    caller.ParseCommandLine(line, source);
    return log;
  }
  cCommandProcessor caller;
};

TEST_F(OutsideLines, TheInstalledCheckRefusesWithAWarning) {
  InstallOutsideCommandChecks(false);
  for (eCommandLineSource source : {eCommandLineSource::Http, eCommandLineSource::Remote}) {
    const std::string name = CommandLineSourceName(source).utf8_string();
    // ElementsAre demands exactly one entry, so this also proves that the refused command itself
    // never reached the recorder.
    EXPECT_THAT(Parse("InternalTestingOnly.AddOD", source),
                ElementsAre("rec Warning 24 AddWarning:InternalTestingOnly.AddOD is refused from " + name +
                            " clients (setting AllowRemoteSystemCommands is 0)"))
        << name;
    EXPECT_THAT(Parse("IntTime(#3)=5", source), ElementsAre("rec Variable 11 IntTime=5")) << name;
  }
  // The same line passes from Batch while the refusing checks are still installed.
  EXPECT_THAT(Parse("InternalTestingOnly.AddOD", eCommandLineSource::Batch),
              ElementsAre("rec Plain 0 InternalTestingOnly.AddOD"));
  // Installing again replaces the earlier checks, so the setting can change without removing them
  // first.
  InstallOutsideCommandChecks(true);
  EXPECT_THAT(Parse("InternalTestingOnly.AddOD", eCommandLineSource::Remote),
              ElementsAre("rec Plain 0 InternalTestingOnly.AddOD"));
}

}  // namespace outsidecommands_test
