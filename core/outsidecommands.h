// What lines from outside clients (HTTP exec requests and remote command lines) may not do: the command
// families that reach the system, files, plug-ins, ports and the monitoring service are refused unless the
// user switched them on with the setting "AllowRemoteSystemCommands" (1; default 0). Device and variable
// commands pass. The command-line parser applies this through the per-source check; the batch engine asks
// the same table for its object commands.
#pragma once
#include <wx/string.h>

#include "core/commandlinesource.h"

class wxConfigBase;

inline constexpr const char* kAllowRemoteSystemCommandsKey = "AllowRemoteSystemCommands";

// The HTTP and remote sources.
bool IsOutsideSource(eCommandLineSource source);

// Empty when the command may run; otherwise the warning that says why not. name is "Namespace.Command" for
// an object command or a command-line name; a call of a plug-in's alias counts as a Plugin command.
wxString OutsideCommandRefusal(eCommandLineSource source, const wxString& name, bool allowSystemCommands,
                               bool pluginAlias = false);

// The commands that discard the records or end the program ("Data.Clear", "Data.ForceClear",
// "MainWin.ForceClose", "System.Quit"): before one from an outside source runs, what is unsaved is written to a
// file (cData::KeepUnsavedRecords), so that a spoofed server or client cannot make recorded data go.
bool DiscardsRecords(const wxString& name);

// "AllowRemoteSystemCommands" of the configuration is 1.
bool RemoteSystemCommandsAllowed(const wxConfigBase& config);

// Installs the table as the command-line check of the HTTP and remote sources.
void InstallOutsideCommandChecks(bool allowSystemCommands);

// The start-up warning while the families are allowed; empty otherwise.
wxString RemoteSystemCommandsWarning(bool allowSystemCommands);
