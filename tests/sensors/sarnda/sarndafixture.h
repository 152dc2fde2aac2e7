// A data logger at address 0 on a fake port 4, and the layouts of its replies.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/sourcedcommand.h"
#include "core/tools/hexformat.h"
#include "core/valuetypeids.h"
#include "sensors/sarnda/sarnda.h"
#include "tests/sensors/support/modulefixture.h"

namespace qvtest {

constexpr int kSarnPort = 4;

// The fields of an "O" reply; the temperature and humidity digits as sent, so that "8000" and "80" can be.
struct SarnStatus {
  int flags = 0;
  uint32_t seconds = 0;
  int countdown = 0;
  int battery = 123;
  int satVoltage = 45;
  int charge = 6;
  int discharge = 7;
  std::string temperature = "00d7";
  std::string humidity = "37";
};

// Seconds as four digit pairs, least significant first.
inline std::string SarnTime(uint32_t seconds) {
  std::string hex;
  for (int byte = 0; byte < 4; ++byte) hex += ByteToHexRaw(int32_t(seconds >> (8 * byte)));
  return hex;
}
inline std::string SarnStatusBody(const SarnStatus& s) {
  return "O" + ByteToHexRaw(s.flags) + SarnTime(s.seconds) + WordToHexRaw(s.countdown) + ByteToHexRaw(s.battery) +
         ByteToHexRaw(s.satVoltage) + ByteToHexRaw(s.charge) + ByteToHexRaw(s.discharge) + s.temperature +
         s.humidity;
}
// A text field of 20 characters as 40 digits, zero padded.
inline std::string SarnTextField(const std::string& cp1252) { return BytesToHexPadded(cp1252, 20); }

class SarnFixture : public ModuleFixture<cSarnDA> {
 protected:
  SarnFixture() : ModuleFixture(0, kSarnPort) {}

  // A connected logger; its start-up jobs and posts are cleared.
  cSarnDA& Make(bool cwOmitted = false) {
    recorder->Run([&] { module = std::make_unique<cSarnDA>(0x10, false, kSarnPort, "", cwOmitted); });
    port.Clear();
    recorder->Clear();
    return *module;
  }
  void MakeCurrent() {
    cCurrentChannelCommand request(ch_CCRequest, 0);
    module->OnCurrentChannelCommand(&request);
  }
  void Answer(const std::string& body, int requestId = sarnIdDecoded, int status = comStatusAccepted) {
    AnswerWith(status, requestId, body, 1'000'000);
  }
  // The acknowledgement of the upload command on its way.
  void Acknowledge(int status = comStatusAccepted) { Answer("", sarnIdUpload, status); }

  std::unique_ptr<cSarnDA>& logger = module;
};

}  // namespace qvtest
