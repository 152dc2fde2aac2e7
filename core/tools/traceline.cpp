#include "core/tools/traceline.h"

#include <cstdio>

#include "core/tools/codepage.h"
#include "core/tools/texttools.h"

void WriteTraceLine(const std::string& line) {
  const std::string shown = TextToBytes(EscapeControlCharacters(BytesToText(line)));
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
