// A plain command that carries where its line came from, so that a receiver can refuse what an outside
// client must not do. The command-line parser and the batch language post their plain commands in this form.
#pragma once
#include <wx/string.h>

#include "core/commandlinesource.h"
#include "core/commands.h"

class cSourcedCommand : public cCommand {
 public:
  cSourcedCommand(int channel, const wxString& text, eCommandLineSource source)
      : cCommand(channel, text), source(source) {}

  eCommandLineSource source;
};
