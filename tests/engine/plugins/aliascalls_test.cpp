// A plug-in as a service for other programs, end to end: the plug-in file declares its alias commands, a
// program calls them through the process's object-command table, and values pass both ways through the
// global values while both engines run on the same ticks.
#include <gmock/gmock.h>

#include "batch/batchparser.h"
#include "engine/commands/objectcommands.h"
#include "tests/engine/plugins/pluginfixture.h"
#include "tests/engine/run/enginefixture.h"

namespace aliascalls_test {

// The process's table, with a setter of global numbers for as long as the table has no Global family of its
// own: the plug-in's side needs one to publish its results.
class cWithGlobalSetter : public cObjectCommands {
 public:
  int32_t Check(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
                cCommandNode& node) override {
    if (Borrowed(nameSpace, command)) return cBatchCommandHandler::accepted;
    return ObjectCommands().Check(engine, nameSpace, command, node);
  }
  void Execute(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
               cCommandNode& node) override {
    if (!Borrowed(nameSpace, command)) return ObjectCommands().Execute(engine, nameSpace, command, node);
    std::vector<cValuePointer> values = node.EvaluateParameters();
    GlobalNumbers()[ValueToText(values.at(0))] = ValueToNumber(values.at(1));
  }

 private:
  static bool Borrowed(const wxString& nameSpace, const wxString& command) {
    return nameSpace == "Global" && command == "SetNumeric" && !ObjectCommands().Find(nameSpace, command);
  }
};

class PluginAliasCalls : public plugintest::PluginTest {
 protected:
  PluginAliasCalls() { cBatchEngine::InstallObjectCommands(&commands); }
  ~PluginAliasCalls() override {
    caller.reset();
    manager.reset();
    cBatchEngine::InstallObjectCommands(nullptr);
  }
  // The program of an editor page, compiled and started.
  cBatchEngine& Call(const std::string& program) {
    caller = std::make_unique<cBatchEngine>(true);
    caller->AddEventListener(&recorder);
    caller->SetSourceLines(enginetest::Lines(program));
    caller->Run();
    return *caller;
  }
  // One tick for the caller, then one for the plug-ins, as the timer walks its clients.
  void TickBoth(int times) {
    for (int i = 0; i < times; ++i) {
      if (caller->IsEnabled()) caller->OnFastTick();
      Tick();
    }
  }
  std::string Var(const std::string& name) const {
    return caller->Program()->variables.GetStoredValue(wxString::FromUTF8(name)).Format().utf8_string();
  }

  cWithGlobalSetter commands;
  enginetest::Recorder recorder;
  std::unique_ptr<cBatchEngine> caller;
};

TEST_F(PluginAliasCalls, APumpDoseCallHandsItsVolumeToTheGlobalValueOfItsChannel) {
  Write("Pump.qvb",
        "Quorvantel-3-Plugin\n"
        "Plugin.Name \"Pump control\"\n"
        "Plugin.Autostart\n"
        "Plugin.Alias \"Pump.Dose # >#\" \"Volume*1\"\n"
        "\n"
        "while 1\n"
        "wend\n");
  Load();
  ASSERT_THAT(Names(), ::testing::ElementsAre("Pump control"));
  EXPECT_TRUE(Plugin(0).IsRunning()) << "its header compiles";
  Call("Pump.Dose [2] [150]\nprint \"dosed\"\n");
  EXPECT_EQ(caller->GetState(), eEngineState::Running) << ::testing::PrintToString(recorder.events);
  TickBoth(3);
  ASSERT_TRUE(GlobalNumbers().count("Volume2"));
  EXPECT_EQ(GlobalNumbers()["Volume2"].Format(), "150");
  EXPECT_THAT(recorder.events, ::testing::Contains("4:dosed"));
  EXPECT_TRUE(Plugin(0).IsRunning());
}

TEST_F(PluginAliasCalls, AResultThePluginPublishesReachesTheWaitingProgram) {
  Write("Meter.qvb",
        "Quorvantel-3-Plugin\n"
        "Plugin.Name \"Meter\"\n"
        "Plugin.Alias \"Meter.Read <#!-\" \"Reading\"\n"
        "\n"
        "delay 0\n"
        "$x = 4\n"
        "Global.SetNumeric \"Reading\" [$x * 10.5]\n"
        "while 1\n"
        "wend\n");
  Call("$r = 0\nMeter.Read $r\nprint \"read\"\n");
  ASSERT_EQ(caller->GetState(), eEngineState::Idle) << "the alias is unknown until the plug-in is loaded";
  caller.reset();
  Load();
  Call("$r = 0\nMeter.Read $r\nprint \"read\"\nwhile 1\nwend\n");
  TickBoth(2);
  EXPECT_EQ(caller->GetState(), eEngineState::Waiting) << "nothing published yet";
  EXPECT_EQ(Var("r"), "0");
  TickBoth(8);
  EXPECT_EQ(Var("r"), "42");
  EXPECT_THAT(recorder.events, ::testing::Contains("4:read"));
  EXPECT_FALSE(GlobalNumbers().count("Reading")) << "the result is taken when read";
}

}  // namespace aliascalls_test
