// How a batch or plug-in file's bytes become its lines: one reading for the engine's files and the plug-ins.
#pragma once
#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

// The first line of a plug-in file: it and the declarations after it, up to the first blank line, are the
// plug-in's header, not part of its program.
inline constexpr wchar_t kPluginMarkerLine[] = L"Quorvantel-3-Plugin";

// A byte-order mark picks UTF-8, UTF-16 or UTF-32; without one the text is UTF-8 if it can be, else the
// fixed code page, in which every byte stands for a character.
wxString DecodeBatchFile(const std::string& bytes);
// Lines end with CR LF, LF or CR; a final line end makes no empty line.
wxArrayString SplitBatchLines(const wxString& text);
