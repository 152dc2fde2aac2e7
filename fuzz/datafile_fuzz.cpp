// libFuzzer target: a data file's bytes through the reader or the text-export importer (fuzz/fuzzinputs.h).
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
  qvfuzz::ReadDataFile(std::string(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
