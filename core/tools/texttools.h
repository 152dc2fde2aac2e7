// Small text helpers shared by the parsers, the record writers and the device classes.
#pragma once
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// The elements from start to the end; empty when start is at or past the end.
wxArrayString ToStringArray(const std::vector<wxString>& texts, int start);

// The non-empty pieces between any of the delimiter characters.
wxArrayString SplitText(const wxString& text, const wxString& delimiters);

// Every double quote doubled and every line break (CR LF, CR or LF) one blank, for texts that a data-file line
// puts in double quotes: a reader splits the file into lines at CR and LF, quotes or not.
wxString DoubleQuotes(const wxString& text);

// The command letters of a bus reply: the characters at positions 2-5 that are not 0-9 or a-f ("01KT12" -> "KT").
wxString ReplyCommandCode(const wxString& reply);

// "ERROR" for 1, "BARCODE" for 2, "" otherwise.
wxString MessageKindName(int kind);
// MessageKindName followed by ": ", or "" when the name is empty.
wxString MessageKindPrefix(int kind);

// Groups of 8 characters, each followed by a blank, with LF shown as "<\n>" and CR as "<\r>".
wxString ShowLineBreaks(const wxString& text);

// Control characters (below 32, and DEL) shown as "\r", "\n", "\t" or "\xNN", so that a text quoted in a
// message or a trace cannot move the cursor or end the line; everything else unchanged, so that bytes above
// 127 pass through a trace as they are.
wxString EscapeControlCharacters(const wxString& text);
// A field quoted in a message: its first maxLength characters, escaped as above, with "…" when it was longer.
wxString BoundedQuote(const wxString& text, size_t maxLength = 40);
