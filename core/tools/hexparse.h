// Reading hexadecimal fields of device replies. Digits are 0-9, A-F and a-f; other characters are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <wx/string.h>
#include "core/tools/novalue.h"

// The digits as one 32-bit pattern; each "-" toggles the sign. Signed takes the value as two's complement
// over length/2 bytes: "ff" gives -1, "7fff" 32767, "8000" -32768, "fffffffe" -2.
int32_t ParseHex(const wxString& text, bool isSigned);
int32_t ParseHexSigned(const wxString& text);
int32_t ParseHexUnsigned(const wxString& text);
// As ParseHexSigned / ParseHexUnsigned, but the 4-character field "8000" gives NO_VALUE.
int32_t ParseHexSignedOrNone(const wxString& text);
int32_t ParseHexUnsignedOrNone(const wxString& text);

// Eight digits as the bytes of an IEEE 754 single, most significant first.
float HexToFloat(const std::string& hex);

// One character of the code page per digit pair, a last single digit being a pair of its own; zero pairs dropped.
wxString HexToText(const wxString& hex);

// One byte per digit pair, zero bytes kept.
std::string HexToBytesRaw(const std::string& hex);
// One byte per digit pair, ending before the first pair that gives 0.
std::string HexToBytesUntilNul(const std::string& hex);
// The text through the code page, then HexToBytesUntilNul.
std::string HexToBytes(const wxString& hex);

// Whether a walk over the blocks of a reply item (four digits of length and code, then length digits) can read
// the block at p. A block whose length runs past the item's end is read as far as the item goes, its short
// fields as fewer digits, and the walk ends after it; a length below 0 (a "-" among its digits) is refused with
// a trace line, so that no malformed length can make the walk stand still or step back.
bool BlockLengthReadable(const wxString& item, size_t p, int32_t length);
