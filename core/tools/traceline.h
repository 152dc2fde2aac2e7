// Trace text on the standard output, one line at a time.
#pragma once
#include <string>

// Writes the bytes and a line feed, flushed at once so that the line is seen even if the program stops next.
// Control bytes are written escaped ("\r", "\x01"): a command's CRs would otherwise overwrite the line.
void WriteTraceLine(const std::string& line);
