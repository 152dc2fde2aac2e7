// Reading the fields of bus fluorometer replies: the two no-value aware field readers and the split of a
// reply body into its items.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

// Field scaling: 1 multiplies by the factor, 2 divides (truncating toward zero), any other mode leaves it.
enum : int { hexPlain = 0, hexMultiply = 1, hexDivide = 2 };

// The first 2 characters as an unsigned byte; NO_VALUE for fewer characters or exactly "ff".
int HexByteValue(const wxString& text, int mode, int factor);
// The first 4 characters as a signed 16-bit value; NO_VALUE for fewer characters or exactly "8000".
int HexWordValue(const wxString& text, int mode, int factor);

// The 4 characters from at as a signed 16-bit value; "8000" gives NO_VALUE.
int SignedWordOrNone(const wxString& text, int at);

// Each item is a run of characters that are not lower-case hex digits followed by its hex digits; a body
// that begins with hex digits puts them into the first item. Never empty.
wxArrayString SplitReplyItems(const wxString& text);

// The letters of a framed bus answer ("02O..", "02KC.."), taken before its checksum.
wxString BusReplyCode(const wxString& answer);

// A framed bus answer without its two check digits and CR: the address, the letters and the data, the only
// characters a field may be read from. A field past them reads as missing (no value, or 0 for raw bits),
// never from the check digits of a firmware's shorter reply.
wxString BusReplyData(const wxString& answer);
