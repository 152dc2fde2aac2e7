// Trace text on the standard output, one line at a time.
#pragma once
#include <iosfwd>
#include <string>

// Writes the bytes and a line feed, flushed at once so that the line is seen even if the program stops next.
// Control bytes are written escaped ("\r", "\x01"): a command's CRs would otherwise overwrite the line.
void WriteTraceLine(const std::string& line);
// The same without the flush, for lines written many times a second (the fit's steps): they come out with the
// next flush, in order with the rest.
void WriteTraceLineUnflushed(const std::string& line);

// The same output as a stream, for writers that need one (the lexer's echo, a dump of many lines): the bytes go
// out as written, in order with the trace lines, and nothing is added; a flush (std::endl) flushes the output.
std::ostream& TraceStream();
