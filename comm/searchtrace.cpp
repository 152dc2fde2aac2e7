/*
 * Writes by length, so embedded zero bytes survive, and flushes each line.
 */
#include "comm/searchtrace.h"

#include <cstdio>

void WriteSearchTrace(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
