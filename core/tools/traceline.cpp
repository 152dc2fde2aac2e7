#include "core/tools/traceline.h"

#include <cstdio>

void WriteTraceLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
