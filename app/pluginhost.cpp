/*
 * Adapts the plug-in manager to the small interface the main window uses. Calls with an index go
 * through At to one plug-in, calls with a menu id go straight to the manager, so SetMenuId must
 * come before running or stopping by that id.
 */
#include "app/pluginhost.h"

namespace {

// The manager as the main window sees it: the plug-ins by their place in load order.
class cPluginManagerHost : public cPluginHost {
 public:
  explicit cPluginManagerHost(cPluginManagerEventListener& listener) : manager(&listener) {}

  void LoadPlugins() override { manager.LoadPlugins(); }
  size_t PluginCount() const override { return manager.Plugins().size(); }
  wxString PluginName(size_t index) const override { return At(index).GetName(); }
  bool IsInvisible(size_t index) const override { return At(index).IsInvisible(); }
  bool IsRunning(size_t index) const override { return At(index).IsRunning(); }
  void SetMenuId(size_t index, int menuId) override { At(index).SetMenuId(menuId); }
  void RunByMenuId(int menuId) override { manager.RunByMenuId(menuId); }
  void StopByMenuId(int menuId) override { manager.StopByMenuId(menuId); }

 private:
  // The index must be below PluginCount(). Const, yet it yields a changeable plug-in, because the
  // list holds pointers.
  cPlugin& At(size_t index) const { return *manager.Plugins().at(index); }

  cPluginManager manager;
};

}  // namespace

std::unique_ptr<cPluginHost> MakePluginManagerHost(cPluginManagerEventListener& listener) {
  return std::make_unique<cPluginManagerHost>(listener);
}
