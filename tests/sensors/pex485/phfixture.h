// A pH module at address 3 on a fake port 4, and the layouts of its status and measurement answers.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "core/valuetypeids.h"
#include "sensors/pex485/pex485.h"
#include "tests/sensors/support/modulefixture.h"

namespace qvtest {

constexpr int kPhAddress = 3;
constexpr int kPhPort = 4;

// The readings of an "O" or "R" answer: PAR 1 and 2, module temperature, pH 1-4, electrode temperatures 1-4.
struct PhReadings {
  int par1 = 800;
  int par2 = 1000;
  int temperature = 215;
  int ph[4] = {700, 701, 702, 703};
  int electrode[4] = {200, 201, 202, 203};
};

inline std::string PhValues(const PhReadings& r) {
  std::string text = Int24ToHexRaw(r.par1) + Int24ToHexRaw(r.par2) + WordToHexRaw(r.temperature);
  for (int v : r.ph) text += WordToHexRaw(v);
  for (int v : r.electrode) text += WordToHexRaw(v);
  return text;
}
inline std::string PhStatus(int flags, const PhReadings& r = {}) { return "O" + ByteToHexRaw(flags) + PhValues(r); }
inline std::string PhMeasurement(const PhReadings& r = {}) { return "R0000" + PhValues(r); }

class PhFixture : public ModuleFixture<cPex485pH> {
 protected:
  PhFixture() : ModuleFixture(kPhAddress, kPhPort) {}

  // A connected module whose settings list has run; its start-up jobs, posts and records are cleared.
  cPex485pH& Make(bool cwOmitted = false) {
    recorder->Run([&] { ph = std::make_unique<cPex485pH>(kPhPort, false, "", kPhAddress, cwOmitted); });
    port.Clear();
    recorder->Clear();
    data.records.clear();
    return *ph;
  }
  void MakeCurrent() {
    cCurrentChannelCommand request(ch_CCRequest, kPhAddress);
    ph->OnCurrentChannelCommand(&request);
  }
  void Answer(const std::string& body, int64_t time = 1'000'000, int status = comStatusAccepted) {
    AnswerWith(status, pexModuleIdDecoded, body, time);
  }

  std::unique_ptr<cPex485pH>& ph = module;
};

}  // namespace qvtest
