/*
 * Decides by name whether a command from an HTTP or remote client may run and words the warning
 * when it may not; an empty warning means it passes. InstallOutsideCommandChecks hooks this
 * decision into both sources. DiscardsRecords is a separate question that looks at neither source
 * nor setting.
 */
#include "core/outsidecommands.h"

#include <wx/config.h>

#include "core/tools/texttools.h"

namespace {

// A row ending in "." refuses the whole namespace, any other row the one command.
const char* const refusedCommands[] = {
    "System.",  "File.",           "Registry.",   "Plugin.", "Comm.",       "Gilson.",
    "DDE.",     "Monitoring.",     "Chart.ExportAs", "Data.SaveTo", "InternalTestingOnly.",
};

// Whole names only: DiscardsRecords does no prefix match, so a row ending in "." would match
// nothing here.
const char* const discardingCommands[] = {"Data.Clear", "Data.ForceClear", "MainWin.ForceClose", "System.Quit"};

bool IsRefusedName(const wxString& name) {
  for (const char* row : refusedCommands) {
    const wxString entry(row);
    // "System." catches "system.quit" as a prefix, both sides lowered because StartsWith respects
    // case; "Chart.ExportAs" has to equal the whole name.
    if (entry.EndsWith(".") ? name.Lower().StartsWith(entry.Lower()) : name.CmpNoCase(entry) == 0) return true;
  }
  return false;
}

}  // namespace

bool IsOutsideSource(eCommandLineSource source) {
  return source == eCommandLineSource::Http || source == eCommandLineSource::Remote;
}

wxString OutsideCommandRefusal(eCommandLineSource source, const wxString& name, bool allowSystemCommands,
                               bool pluginAlias) {
  if (!IsOutsideSource(source) || allowSystemCommands) return wxString();
  // An alias call is refused on the flag alone, whatever its name.
  if (!pluginAlias && !IsRefusedName(name)) return wxString();
  return BoundOutsideText(name) + " is refused from " + CommandLineSourceName(source) + " clients (setting " +
         kAllowRemoteSystemCommandsKey + " is 0)";
}

bool DiscardsRecords(const wxString& name) {
  for (const char* row : discardingCommands)
    if (name.CmpNoCase(row) == 0) return true;
  return false;
}

bool RemoteSystemCommandsAllowed(const wxConfigBase& config) {
  // Only exactly 1 allows them; a missing key reads as 0.
  return config.ReadLong(kAllowRemoteSystemCommandsKey, 0) == 1;
}

void InstallOutsideCommandChecks(bool allowSystemCommands) {
  for (eCommandLineSource source : {eCommandLineSource::Http, eCommandLineSource::Remote}) {
    // The check keeps its own copy of the setting, so a later change does not reach a check
    // already installed.
    SetCommandLineCheck(source, [allowSystemCommands](const cCommandLineRequest& request, wxString& refusal) {
      refusal = OutsideCommandRefusal(request.source, request.name, allowSystemCommands);
      return refusal.empty();
    });
  }
}

wxString RemoteSystemCommandsWarning(bool allowSystemCommands) {
  if (!allowSystemCommands) return wxString();
  return wxString(kAllowRemoteSystemCommandsKey) +
         " is 1: HTTP and remote clients may run system, file, plug-in, port and monitoring commands";
}
