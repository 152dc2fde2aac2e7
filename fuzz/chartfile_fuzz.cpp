// libFuzzer target: a chart file's bytes through its importer (fuzz/fuzzinputs.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <wx/init.h>

#include "fuzz/fuzzinputs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer wx;
  qvfuzz::UseZone();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  qvfuzz::ReadChartFile(std::string(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
