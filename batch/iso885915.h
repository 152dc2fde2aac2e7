// Batch program text is scanned as ISO-8859-15 bytes; these convert both ways without the process locale.
#pragma once
#include <wx/string.h>

#include <cstddef>
#include <string>

// The bytes of the text; false when a character lies outside ISO-8859-15, with its index in badIndex.
bool EncodeIso885915(const wxString& text, std::string& bytes, size_t& badIndex);

// The text of the bytes, one character per byte; every byte is a character of ISO-8859-15.
wxString DecodeIso885915(const char* bytes, size_t length);
inline wxString DecodeIso885915(const std::string& bytes) { return DecodeIso885915(bytes.data(), bytes.size()); }
