// Writing hexadecimal fields: lower-case digits, most significant first.
#pragma once
#include <cstdint>
#include <string>
#include <wx/string.h>

wxString ByteToHex(int32_t value);  // 2 digits of the low byte
wxString WordToHex(int32_t value);  // 4 digits of the low 16 bits
wxString LongToHex(int32_t value);  // 8 digits, two's complement for negative values
// ByteToHex of each character's byte in the code page ("?" for a character that it lacks).
wxString TextToHex(const wxString& text);

std::string ByteToHexRaw(int32_t value);   // 2 digits of the low byte
std::string CharToHexRaw(int32_t value);   // the same as ByteToHexRaw
std::string WordToHexRaw(int32_t value);   // 4 digits, high byte first
std::string LongToHexRaw(int32_t value);   // 8 digits, high word first
std::string Int24ToHexRaw(int32_t value);  // 6 digits of the low 24 bits

// Two digits per byte.
std::string BytesToHexRaw(const std::string& bytes);
// BytesToHexRaw, then "0" appended up to 2n characters.
std::string BytesToHexPadded(const std::string& bytes, int n);
