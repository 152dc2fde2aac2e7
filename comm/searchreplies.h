// Reading the replies to the search's probes into id texts. Every reader stays within the text it is given.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

// The classic version reply: a model letter of "MIPDXjG", a digit, ".", two digits ("M2.05").
bool IsClassicVersionReply(const wxString& answer);
// The id texts of a logger's device list: the frame without address, "D", checksum and CR, cut into whole
// groups of six characters, each read as two address characters, "V" and four more.
wxArrayString LoggerListIds(const wxString& answer);
