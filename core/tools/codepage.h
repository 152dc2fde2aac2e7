// The fixed 8-bit code page (Windows-1252) between byte strings and texts; the locale never takes part.
#pragma once
#include <cstdint>
#include <string>
#include <wx/string.h>

// The character of one byte. The five bytes that Windows-1252 leaves unassigned stand for U+0081, U+008D,
// U+008F, U+0090 and U+009D, so every byte string survives a round trip.
wchar_t CodePageChar(uint8_t byte);

// The byte of one character; false when the code page lacks it.
bool CodePageByte(wchar_t character, uint8_t& byte);

// Byte string to text, one character per byte.
wxString BytesToText(const std::string& bytes);

// Text to byte string, one byte per character; a character that the code page lacks becomes "?".
std::string TextToBytes(const wxString& text);
