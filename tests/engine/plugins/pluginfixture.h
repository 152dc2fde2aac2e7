// The harness of the plug-in tests: a fresh "Plugins" folder in the test's HOME with files written into it,
// a manager pointed at it, a listener that logs what the manager reports, and the clocks the engines read.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>
#include <wx/filename.h>

#include "batch/batchclock.h"
#include "core/busfakes.h"
#include "engine/plugins/plugins.h"
#include "engine/run/globalvalues.h"
#include "tests/support/testsupport.h"

namespace plugintest {

// Logs "halted <id>" and "ask <kind>"; answers yes/no questions with yes.
class Listener : public cPluginManagerEventListener {
 public:
  explicit Listener(std::vector<std::string>& log) : log(log) {}
  void OnPluginHalted(int menuId) override { log.push_back("halted " + std::to_string(menuId)); }
  void OnPluginInteraction(cBatchInteraction& interaction) override {
    log.push_back("ask " + std::to_string(interaction.kind));
    if (interaction.kind == cBatchInteraction::inputYesNo)
      static_cast<cBatchInteractionSingleParameterOneReturn<wxString, int32_t>&>(interaction).answer = 1;
  }
  std::vector<std::string>& log;
};

class PluginTest : public bustest::BusTest {
 protected:
  PluginTest() {
    cBatchEngine::SetStopwatchClock([] { return int64_t{0}; });
    GlobalNumbers().clear();
    GlobalTexts().clear();
    AliasTable().Clear();
    static int serial = 0;
    folder = wxString::FromUTF8(qvtest::TestHome() + "/Plugins" + std::to_string(++serial));
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    chmod(folder.fn_str(), 0755);
  }
  ~PluginTest() override {
    manager.reset();
    AliasTable().Clear();
    cBatchEngine::SetStopwatchClock(nullptr);
  }

  // Writes the file into the folder with the permissions given; "\n" ends lines.
  wxString Write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    const wxString path = wxFileName(folder, wxString::FromUTF8(name)).GetFullPath();
    FILE* file = fopen(path.fn_str(), "wb");
    EXPECT_NE(file, nullptr) << name;
    if (!file) return path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    chmod(path.fn_str(), mode);
    return path;
  }
  cPluginManager& Load() {
    manager = std::make_unique<cPluginManager>(&listener, folder);
    manager->LoadPlugins();
    return *manager;
  }
  cPlugin& Plugin(size_t index) { return *manager->Plugins().at(index); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& plugin : manager->Plugins()) names.push_back(plugin->GetName().utf8_string());
    return names;
  }
  // One fast tick of every plug-in engine that has its timer on.
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i)
      for (const auto& plugin : manager->Plugins())
        if (cBatchEngine* engine = plugin->GetEngine(); engine && engine->IsEnabled()) engine->OnFastTick();
  }

  wxString folder;
  std::vector<std::string> events;
  Listener listener{events};
  std::unique_ptr<cPluginManager> manager;
};

}  // namespace plugintest
