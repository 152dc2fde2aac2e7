// The raw bus pass-through of the batch programs: "BatchSendBusComJob(#n)(id)=command" for the device n
// itself and "BatchSendSecondaryBusComJob(#n)(#a)(id)=command" for another address a on its port. Such a
// text makes a device send any command to any address, so only the user and the batch engine may post it.
#pragma once
#include <optional>
#include <string>
#include <wx/string.h>

#include "core/commands.h"
#include "core/sourcedcommand.h"

// True only for a sourced command from the user or the batch engine; a plain text of unknown origin may
// come from an outside client and is refused. A batch program run for an outside client keeps that client's
// source, so it is refused too.
bool PassThroughSourceAllowed(const cCommand& command);

struct cPassThroughRequest {
  int address;          // the device's number, or the secondary address 0 to 255
  int requestId;        // the request number of the batch program
  std::string command;  // everything after the first "="
};

// The request in the text for the device of that number; none when the text is not a pass-through for it,
// or when its address or request id is not a decimal number (the address also within 0 to 255).
std::optional<cPassThroughRequest> ParsePassThrough(const wxString& text, int deviceNumber);

// The plain command that hands a pass-through answer back to its program: the reply without its address,
// checksum and carriage return.
wxString PassThroughAnswerText(int requestId, const wxString& answer);
