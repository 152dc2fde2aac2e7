/*
 * Holds one plug-in's lines and runs them in an engine made anew for each run. The constructor
 * reads the declarations once; Run gives the engine the blanked copy and listens to it. The
 * engine's halt and its dialog requests go on to the owner, the halt with the menu id.
 */
#include "engine/plugins/declarations.h"
#include "engine/plugins/plugins.h"

#include "core/tools/traceline.h"
#include "engine/run/batchfiletext.h"
#include "engine/run/globalvalues.h"

cPlugin::cPlugin(cPluginEventListener* owner, const wxArrayString& lines, bool autostart)
    : lines(lines), programLines(lines), autostart(autostart), owner(owner) {
  ReadDeclarations();
}

cPlugin::~cPlugin() {
  if (IsRunning()) Stop();
}

void cPlugin::ReadDeclarations() {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && lines[i] == kPluginMarkerLine) programLines[i].clear();
    std::optional<cPluginDeclaration> declaration = ReadDeclarationLine(lines[i]);
    if (!declaration) continue;
    programLines[i].clear();
    const std::vector<wxString>& values = declaration->values;
    if (declaration->key == "Autostart") {
      // The declaration can only switch autostart on; without it the constructor's argument
      // stands.
      autostart = true;
    } else if (declaration->key == "Invisible") {
      invisible = true;
    } else if (declaration->key == "Name") {
      if (values.size() == 1) name = values[0];
    } else if (declaration->key == "Alias" && values.size() >= 2) {
      std::optional<cAliasDeclaration> alias = ParseAliasDeclaration(values);
      if (alias)
        AliasTable().Declare(std::move(*alias));
      else
        WriteTraceLine("Error parsing alias in plugin");
    }
  }
  // The name starts as "-", so a plug-in without a usable Name line ends up invisible as well.
  if (name == "-") invisible = true;
}

void cPlugin::Run() {
  WriteTraceLine(("Run plugin: " + name).utf8_string());
  if (engine && engine->GetState() == eEngineState::Running) return;
  engine.reset();
  engine = std::make_unique<cBatchEngine>(false);
  engine->SetSourceLines(programLines);
  engine->AddEngineEventListener(this);
  engine->Run();
}

void cPlugin::Stop() {
  if (!engine) return;
  // The engine's Stop calls OnBatchHalted before it returns; the flag keeps that call from
  // reaching the owner as if the program had ended by itself.
  stopping = true;
  if (engine->GetState() == eEngineState::Running) engine->Stop();
  stopping = false;
  engine.reset();
}

bool cPlugin::IsRunning() const { return engine && engine->GetState() == eEngineState::Running; }

void cPlugin::OnBatchHalted() {
  if (!stopping) owner->OnPluginHalted(menuId);
}

void cPlugin::OnBatchInteraction(cBatchInteraction& interaction) { owner->OnPluginInteraction(interaction); }
