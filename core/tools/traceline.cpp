#include "core/tools/traceline.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace {

class cStdoutBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, stdout) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return std::streamsize(std::fwrite(bytes, 1, size_t(count), stdout));
  }
  int sync() override { return std::fflush(stdout) == 0 ? 0 : -1; }
};

}  // namespace

void WriteTraceLine(const std::string& line) {
  WriteTraceLineUnflushed(line);
  std::fflush(stdout);
}

void WriteTraceLineUnflushed(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::ostream& TraceStream() {
  static cStdoutBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}
