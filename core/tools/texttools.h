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

// How much of a text from outside (an IPC poke, a remote or HTTP line, a batch line) a warning, a refusal or a
// trace line shows. The toolkit lays out a line of a text field in time that grows faster than its length: one
// line of 100,000 characters holds the window for many seconds.
constexpr size_t kOutsideTextShown = 300;
// The text whole when it has at most shown characters; else its first shown characters and a note of how many
// were cut ("... (99700 characters cut)").
wxString BoundOutsideText(const wxString& text, size_t shown = kOutsideTextShown);
// The most of one message that the warnings page, the status bar or a message box is given, whatever the
// message's source: the last guard, for a path that quotes an outside text whole.
constexpr size_t kShownMessageLimit = 1000;
