/*
 * Two ways to the standard output, escaped lines and a raw stream, both through the C library's
 * stdout. Because they share its one buffer, their output keeps the order of the calls.
 */
#include "core/tools/traceline.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace {

// It sets up no put area, so characters reach stdio as they are written and none wait here while a
// trace line overtakes them.
class cStdoutBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    // A call with eof carries no character; not_eof reports success without writing anything.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, stdout) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return std::streamsize(std::fwrite(bytes, 1, size_t(count), stdout));
  }
  int sync() override { return std::fflush(stdout) == 0 ? 0 : -1; }
};

// The byte-wise form of EscapeControlCharacters (core/tools/texttools.h): trace lines are bytes, and most hold
// no control byte at all, so they go out without a conversion.
void WriteEscaped(const std::string& line) {
  // start is the first byte not yet written: ordinary runs go out in one call, up to the next
  // control byte.
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c != 0x7f) continue;
    std::fwrite(line.data() + start, 1, i - start, stdout);
    if (c == '\r')
      std::fputs("\\r", stdout);
    else if (c == '\n')
      std::fputs("\\n", stdout);
    else if (c == '\t')
      std::fputs("\\t", stdout);
    else
      std::fprintf(stdout, "\\x%02x", c);
    start = i + 1;
  }
  std::fwrite(line.data() + start, 1, line.size() - start, stdout);
}

}  // namespace

void WriteTraceLine(const std::string& line) {
  WriteTraceLineUnflushed(line);
  std::fflush(stdout);
}

void WriteTraceLineUnflushed(const std::string& line) {
  WriteEscaped(line);
  std::fputc('\n', stdout);
}

std::ostream& TraceStream() {
  static cStdoutBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}
