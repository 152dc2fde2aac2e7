/*
 * Builds the plug-ins from the folder's files, starts the ones set to start and carries run and
 * stop requests from menu ids to plug-ins. Halts and dialogs travel the other way, from a plug-in
 * through the manager to its listener, which may be null. Each plug-in keeps a plain pointer to
 * the manager as its owner, so the manager must outlive them.
 */
#include "engine/plugins/plugins.h"

#include <wx/filename.h>

#include "core/commandprocessor.h"
#include "core/tools/traceline.h"
#include "engine/plugins/pluginfolder.h"
#include "engine/run/trustedfile.h"
#include "engine/run/batchfiletext.h"

namespace {

// The user must see why a plug-in did not come: it might be the one they expect to run.
void WarnSkipped(const wxString& path, const wxString& reason) {
  const wxString text = "Plugin " + path + " not loaded: " + reason;
  WriteTraceLine(text.utf8_string());
  cCommandProcessor sender;
  sender.SendWarning(text);
}

}  // namespace

cPluginManager::cPluginManager(cPluginManagerEventListener* listener, wxString folder)
    : listener(listener), folder(folder.empty() ? DefaultPluginFolder() : std::move(folder)) {}

cPluginManager::~cPluginManager() {
  // The loop fixes the order of destruction, which the vector alone would not promise.
  for (std::unique_ptr<cPlugin>& plugin : plugins) plugin.reset();
}

void cPluginManager::LoadPlugins() {
  for (const wxString& path : ListPluginFiles(folder)) {
    bool autostart;
    // The folder's pattern lets any last letter through, so "x.qva" arrives here and is passed
    // over.
    if (path.EndsWith(".qvb"))
      autostart = true;
    else if (path.EndsWith(".qvp"))
      autostart = false;
    else
      continue;
    const cTrustedFile file = ReadTrustedFile(path);
    if (!file.untrusted.empty()) {
      WarnSkipped(path, file.untrusted);
      continue;
    }
    // A file that cannot be read still makes a plug-in, one without program.
    const wxArrayString lines = file.read ? SplitBatchLines(DecodeBatchFile(file.bytes)) : wxArrayString();
    plugins.push_back(std::make_unique<cPlugin>(this, lines, autostart));
  }
  // A second pass, so that every plug-in's aliases are declared before the first program runs.
  // IsAutostart is asked because an Autostart line can start a ".qvp" file too.
  for (std::unique_ptr<cPlugin>& plugin : plugins)
    if (plugin->IsAutostart()) plugin->Run();
}

cPlugin* cPluginManager::ByMenuId(int menuId) const {
  for (const std::unique_ptr<cPlugin>& plugin : plugins)
    if (plugin->GetMenuId() == menuId) return plugin.get();
  return nullptr;
}

void cPluginManager::RunByMenuId(int menuId) {
  if (cPlugin* plugin = ByMenuId(menuId); plugin && !plugin->IsRunning()) plugin->Run();
}

void cPluginManager::StopByMenuId(int menuId) {
  if (cPlugin* plugin = ByMenuId(menuId)) plugin->Stop();
}

void cPluginManager::OnPluginHalted(int menuId) {
  WriteTraceLine("Send plugin halted event to mainframe");
  if (listener) listener->OnPluginHalted(menuId);
}

void cPluginManager::OnPluginInteraction(cBatchInteraction& interaction) {
  if (listener) listener->OnPluginInteraction(interaction);
}
