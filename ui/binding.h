// How a bound control tells its own commands from the rest of the bus traffic. Window-free, so that the
// matching rules are tested without a display.
#pragma once
#include <wx/string.h>

class cVarCommand;

// A control bound to name and device (-1 for the global variable) takes the command only when both agree
// exactly: same device number, same name (case-sensitive, no trimming, no prefix). An empty bound name takes
// nothing.
bool MatchesBinding(const cVarCommand& command, const wxString& name, int device);

// The value of a plain command "name=value" for the bound name, with one pair of enclosing double quotes
// taken off; false when the text is not of that form or the bound name is empty.
bool PlainBindingValue(const wxString& text, const wxString& name, wxString& value);

// What a value label shows: the prefix, the value text and the suffix.
wxString ValueLabelText(const wxString& prefix, const wxString& value, const wxString& suffix);
// What a value label shows before its variable has arrived.
wxString ValueLabelPlaceholder(const wxString& prefix, const wxString& suffix);

// The PAR text of the teaching instrument's actinic light level "SI" 1 to 12; empty for any other level,
// which leaves the field as it was.
wxString BramelParText(int level);
