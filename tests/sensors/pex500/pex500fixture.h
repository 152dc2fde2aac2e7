// A light meter at address 5 on a fake port 4, and the layouts of its records and status answer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/tools/novalue.h"
#include "data/measure.h"
#include "data/onlinemeasure.h"
#include "data/sync.h"
#include "sensors/pex500/pex500.h"
#include "tests/sensors/support/modulefixture.h"

namespace qvtest {

constexpr int kPexAddress = 5;
constexpr int kPexPort = 4;

// The 64-character memory and measurement record.
struct PexRecordFields {
  // All ones marks a record without a time; the memory test expects it to be stored as t=0.
  uint32_t seconds = 0xffffffff;
  int par1 = 0;
  int par2 = 0;
  int temperature = 0;
  int leafPar = 0;
  int leafTemperature = 0;
  int humidity = 0;
  int airTemperature = 0;
};

inline std::string PexRecord(const PexRecordFields& f) {
  // The digits add up to 8 + 2 + 6 + 6 + 5 * 4 + 22 = 64. The cast keeps the bits, so 0xffffffff
  // becomes -1 and is written as ffffffff.
  return LongToHexRaw(int32_t(f.seconds)) + "00" + Int24ToHexRaw(f.par1) + Int24ToHexRaw(f.par2) +
         WordToHexRaw(f.temperature) + WordToHexRaw(f.leafPar) + WordToHexRaw(f.leafTemperature) +
         WordToHexRaw(f.humidity) + WordToHexRaw(f.airTemperature) + std::string(22, '0');
}

// The status answer body.
struct PexStatusFields {
  uint32_t clock = 0;
  int flags = 0;
  int countdown = 0;
  int par1 = 0;
  int par2 = 0;
  int temperature = 0;
  int leafPar = 0;
  int leafTemperature = 0;
  int humidity = 0;
  int airTemperature = 0;
};

inline std::string PexStatus(const PexStatusFields& f) {
  // The letter O and 50 hex digits, with a fixed 0000 between the countdown and PAR 1.
  return "O" + LongToHexRaw(int32_t(f.clock)) + ByteToHexRaw(f.flags) + WordToHexRaw(f.countdown) + "0000" +
         Int24ToHexRaw(f.par1) + Int24ToHexRaw(f.par2) + WordToHexRaw(f.temperature) + WordToHexRaw(f.leafPar) +
         WordToHexRaw(f.leafTemperature) + WordToHexRaw(f.humidity) + WordToHexRaw(f.airTemperature);
}

class PexFixture : public ModuleFixture<cPex500> {
 protected:
  PexFixture() : ModuleFixture(kPexAddress, kPexPort) {}

  // A connected meter whose settings list has run; its start-up jobs, posts and records are cleared.
  cPex500& Make(int firmware = 14, bool cwOmitted = false) {
    // Each call replaces the meter, so a reference returned by an earlier Make dangles. The clears
    // have to follow the construction, or the start-up jobs would show up in the test's own.
    pex = std::make_unique<cPex500>(kPexPort, false, firmware, "", kPexAddress, cwOmitted);
    port.Clear();
    recorder->Clear();
    data.records.clear();
    return *pex;
  }
  void MakeCurrent() {
    cCurrentChannelCommand request(ch_CCRequest, kPexAddress);
    pex->OnCurrentChannelCommand(&request);
  }
  // The status is fixed to accepted, so a test of a time-out has to call OnComAnswer itself.
  void Answer(const std::string& body, int64_t time = 1'000'000, int requestId = pexIdDecoded) {
    AnswerWith(comStatusAccepted, requestId, body, time);
  }

  // Another name for the base's module, so the assignment in Make also changes the meter that the
  // base holds.
  std::unique_ptr<cPex500>& pex = module;
};

}  // namespace qvtest
