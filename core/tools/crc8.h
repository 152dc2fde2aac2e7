// The checksum of the bus frame: CRC-8/MAXIM (reflected polynomial 0x8C, initial 0, no final XOR).
#pragma once
#include <cstdint>
#include <string>
#include <wx/string.h>

// Over the text's characters, each one byte through the fixed code page ("?" for one it lacks).
uint8_t Crc8(const wxString& text);
// Over raw bytes, for frames already held as a byte string.
uint8_t Crc8Bytes(const std::string& bytes);
