// libFuzzer target for one of the places where outside bytes come in (fuzz/replyinputs.h, fuzz/batchinputs.h,
// fuzz/loggerinputs.h): the build makes one program per place and names its function in QV_FUZZ_TAKE.
#include <cstddef>
#include <cstdint>
#include <string>
#include <wx/init.h>

#include "fuzz/batchinputs.h"
#include "fuzz/loggerinputs.h"
#include "fuzz/replyinputs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer wx;
  qvfuzz::CloseEveryPort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  qvfuzz::QV_FUZZ_TAKE(std::string(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
