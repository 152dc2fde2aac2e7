// Plug-ins: batch files from the folder "Plugins" beside the program, each run in an engine of its own. They
// can start on their own, stay out of the menu, and offer alias commands through which other programs hand
// them values and collect their answers. The manager owns them and speaks for them to the main window.
#pragma once
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "engine/run/batchengine.h"

// What a plug-in tells its manager, and the manager the main window: the program ended by itself (the menu
// item must show it), and a question of the program that must be shown modally before the call returns.
class cPluginEventListener {
 public:
  virtual void OnPluginHalted(int menuId) = 0;
  virtual void OnPluginInteraction(cBatchInteraction& interaction) = 0;

 protected:
  ~cPluginEventListener() = default;
};

class cPluginManagerEventListener {
 public:
  virtual ~cPluginManagerEventListener() = default;
  virtual void OnPluginHalted(int menuId) = 0;
  virtual void OnPluginInteraction(cBatchInteraction& interaction) = 0;
};

class cPlugin : public cBatchEngineEventListener {
 public:
  // Reads the declarations of every line; the aliases go into the process's table at once.
  cPlugin(cPluginEventListener* owner, const wxArrayString& lines, bool autostart);
  // Stops a running engine without telling anybody.
  ~cPlugin();
  cPlugin(const cPlugin&) = delete;
  cPlugin& operator=(const cPlugin&) = delete;

  // A new engine runs the program, unless one runs already; an ended one is deleted first.
  void Run();
  // The engine goes in every state, without a halted event.
  void Stop();
  bool IsRunning() const;

  const wxString& GetName() const { return name; }
  bool IsInvisible() const { return invisible; }
  bool IsAutostart() const { return autostart; }
  int GetMenuId() const { return menuId; }
  void SetMenuId(int id) { menuId = id; }
  // Every line of the file.
  const wxArrayString& GetLines() const { return lines; }
  // What the engine runs: the file's lines with the marker line and the declarations blanked, since the
  // language reads neither as a statement; the line numbers stay those of the file.
  const wxArrayString& GetProgramLines() const { return programLines; }
  // Null while idle.
  cBatchEngine* GetEngine() const { return engine.get(); }

  void OnBatchHalted() override;
  void OnBatchInteraction(cBatchInteraction& interaction) override;

 private:
  void ReadDeclarations();

  wxString name = "-";
  wxArrayString lines;
  wxArrayString programLines;
  bool autostart;
  bool invisible = false;
  int menuId = 0;
  std::unique_ptr<cBatchEngine> engine;
  cPluginEventListener* owner;  // not owned
  bool stopping = false;
};

class cPluginManager : public cPluginEventListener {
 public:
  // The folder defaults to the one beside the program.
  explicit cPluginManager(cPluginManagerEventListener* listener, wxString folder = wxString());
  // Destroys the plug-ins in load order.
  ~cPluginManager();
  cPluginManager(const cPluginManager&) = delete;
  cPluginManager& operator=(const cPluginManager&) = delete;

  // Reads every safe ".qvb" and ".qvp" file of the folder in name order and starts those set to start;
  // unsafe ones are skipped with a warning naming them.
  void LoadPlugins();
  void RunByMenuId(int menuId);
  void StopByMenuId(int menuId);
  const std::vector<std::unique_ptr<cPlugin>>& Plugins() const { return plugins; }
  const wxString& GetFolder() const { return folder; }

  void OnPluginHalted(int menuId) override;
  void OnPluginInteraction(cBatchInteraction& interaction) override;

 private:
  cPlugin* ByMenuId(int menuId) const;

  std::vector<std::unique_ptr<cPlugin>> plugins;
  cPluginManagerEventListener* listener;  // not owned
  wxString folder;
};
