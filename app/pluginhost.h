// What the main window needs of the plug-in manager: the plug-ins in the manager's order with their flags,
// running and stopping one by its menu id, and the listener through which the manager reports back.
#pragma once
#include <functional>
#include <memory>
#include <wx/string.h>

#include "engine/plugins/plugins.h"

class cPluginHost {
 public:
  virtual ~cPluginHost() = default;
  virtual void LoadPlugins() = 0;
  virtual size_t PluginCount() const = 0;
  virtual wxString PluginName(size_t index) const = 0;
  // An invisible plug-in has no menu item.
  virtual bool IsInvisible(size_t index) const = 0;
  virtual bool IsRunning(size_t index) const = 0;
  virtual void SetMenuId(size_t index, int menuId) = 0;
  // Runs the plug-in of that item unless it already runs.
  virtual void RunByMenuId(int menuId) = 0;
  virtual void StopByMenuId(int menuId) = 0;
};

// Makes the plug-in manager with the listener it reports to.
using cPluginHostMaker = std::function<std::unique_ptr<cPluginHost>(cPluginManagerEventListener&)>;

// The plug-ins of the folder beside the program.
std::unique_ptr<cPluginHost> MakePluginManagerHost(cPluginManagerEventListener& listener);
