// A pH module at address 3 on a fake port 4 for the tests of its requests and decoders: answers go in as
// framed bus replies, queued jobs and bus posts come out as lines, delivered records are kept.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "sensors/pex485/pex485.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"
#include "tests/sensors/pex500/pex500fixture.h"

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

class PhFixture : public DeviceFixture {
 protected:
  PhFixture() : port({kPhPort}) {}
  ~PhFixture() override { ph.reset(); }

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

  static wxString Frame(const std::string& body) { return BytesToText(BusFrame(kPhAddress, body)); }
  void Answer(const std::string& body, int64_t time = 1'000'000, int status = comStatusAccepted) {
    recorder->Run([&] { ph->OnComAnswer(status, pexModuleIdDecoded, wxString(), Frame(body), time, kPhPort); });
  }
  void Fail() {
    recorder->Run([&] { ph->OnComAnswer(comStatusTimedOut, pexModuleIdDecoded, wxString(), wxString(), 0, kPhPort); });
  }
  // The queued jobs as "text id=..", with " tag=.." when tagged, " quiet" without notification and
  // " reply=.." for the expected reply of an echoed job.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      EXPECT_EQ(job.address, kPhAddress) << job.text;
      std::string tag = job.tag.size() > 2 ? job.tag.substr(2) : job.tag;
      lines.push_back(job.text + (tag.empty() ? "" : " tag=" + tag) + " id=" + std::to_string(job.requestId) +
                      (job.notify ? "" : " quiet") + (job.expected.empty() ? "" : " reply=" + job.expected));
    }
    return lines;
  }
  std::vector<std::string> JobTexts() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) lines.push_back(job.text);
    return lines;
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }
  void Ticks(int n) {
    recorder->Run([&] {
      for (int i = 0; i < n; ++i) ph->OnSlowTick();
    });
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    for (const auto& r : data.records) lines.push_back(RecordLine(*r));
    return lines;
  }

  FakePort port;
  PexRecords data;
  std::unique_ptr<cPex485pH> ph;
};

}  // namespace qvtest
