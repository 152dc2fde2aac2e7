// libFuzzer target for the firmware images (fuzz/imageinputs.h): the build makes one program for the block-image
// reader and one for the porometer path, and names its function in QV_FUZZ_TAKE.
#include <cstddef>
#include <cstdint>
#include <string>
#include <wx/init.h>

#include "fuzz/imageinputs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer wx;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  qvfuzz::QV_FUZZ_TAKE(std::string(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
