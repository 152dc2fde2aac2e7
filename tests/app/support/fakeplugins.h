// A plug-in manager for the main window's tests: a fixed list of plug-ins whose running state follows the
// menu, and a log of what the window asked of it that outlives the manager.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/pluginhost.h"

namespace qvtest {

struct FakePlugin {
  std::string name;
  bool invisible = false;
  bool running = false;
  int menuId = 0;  // as the window stored it
};

class FakePluginHost : public cPluginHost {
 public:
  using cLog = std::shared_ptr<std::vector<std::string>>;

  FakePluginHost(std::vector<FakePlugin> plugins, cLog log) : plugins(std::move(plugins)), log(std::move(log)) {}
  ~FakePluginHost() override { log->push_back("deleted"); }

  // The maker for cMainFrameParts; the manager it made is put into made.
  static cPluginHostMaker Maker(std::vector<FakePlugin> plugins, cLog log, FakePluginHost** made = nullptr,
                                cPluginManagerEventListener** listener = nullptr) {
    return [=](cPluginManagerEventListener& l) {
      auto host = std::make_unique<FakePluginHost>(plugins, log);
      if (made) *made = host.get();
      if (listener) *listener = &l;
      return std::unique_ptr<cPluginHost>(std::move(host));
    };
  }

  void LoadPlugins() override { log->push_back("load"); }
  size_t PluginCount() const override { return plugins.size(); }
  wxString PluginName(size_t index) const override { return wxString::FromUTF8(plugins[index].name); }
  bool IsInvisible(size_t index) const override { return plugins[index].invisible; }
  bool IsRunning(size_t index) const override { return plugins[index].running; }
  void SetMenuId(size_t index, int menuId) override { plugins[index].menuId = menuId; }
  void RunByMenuId(int menuId) override { Set(menuId, true, "run "); }
  void StopByMenuId(int menuId) override { Set(menuId, false, "stop "); }

  std::vector<FakePlugin> plugins;

 private:
  void Set(int menuId, bool running, const std::string& what) {
    log->push_back(what + std::to_string(menuId));
    for (FakePlugin& p : plugins) {
      if (p.menuId == menuId) p.running = running;
    }
  }
  cLog log;
};

}  // namespace qvtest
