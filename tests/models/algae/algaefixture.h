// An algae fluorometer (cPilvoTov or cOmbrelTov) at bus address 2 on a fake port 4, with the real sensors
// attached: replies go in framed as the port delivers them, jobs come out as their command text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "models/algae/algaetov.h"
#include "sensors/sensormodels.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

constexpr int kAlgaeAddress = 2;
constexpr int kAlgaePort = 4;

class AlgaeFixture : public DeviceFixture {
 protected:
  AlgaeFixture() : port({kAlgaePort}) { RegisterSensorModels(); }
  ~AlgaeFixture() override { tov.reset(); }

  // A connected device of the class; its start-up jobs and posts are cleared.
  template <class Model = cPilvoTov>
  Model& Make(bool current = true) {
    auto* device = new Model(0x90, false, kAlgaePort, kAlgaeAddress, "", 0, false);
    tov.reset(device);
    if (current) {
      cCurrentChannelCommand request(ch_CCRequest, kAlgaeAddress);
      tov->OnCurrentChannelCommand(&request);
    }
    Clear();
    return *device;
  }
  static wxString Frame(const std::string& body) { return BytesToText(BusFrame(kAlgaeAddress, body)); }
  void Answer(const std::string& body, int requestId = busIdDecoded) {
    recorder->Run([&] { tov->OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body), 1'000'000, kAlgaePort); });
  }
  void Fail(int requestId = busIdDecoded) {
    recorder->Run([&] { tov->OnComAnswer(comStatusTimedOut, requestId, wxString(), wxString(), 0, kAlgaePort); });
  }
  // The queued jobs as "text notify=.. id=..", each checked to go to address 2.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      EXPECT_EQ(job.address, kAlgaeAddress) << job.text;
      lines.push_back(job.text + (job.tag.empty() ? "" : " tag=" + job.tag) + " notify=" + (job.notify ? "1" : "0") +
                      " id=" + std::to_string(job.requestId));
    }
    return lines;
  }
  void Clear() {
    port.Clear();
    recorder->Clear();
  }

  FakePort port;
  std::unique_ptr<cSorvTov> tov;
};

// A reply body: the code, then zeros with the fields laid over them at their positions in the whole reply
// (address digits at 0 and 1).
inline std::string AlgaeBody(const std::string& code, size_t length,
                             const std::vector<std::pair<size_t, std::string>>& fields) {
  std::string reply = "00" + code + std::string(length > 2 + code.size() ? length - 2 - code.size() : 0, '0');
  for (const auto& [at, text] : fields) {
    if (reply.size() < at + text.size()) reply.resize(at + text.size(), '0');
    reply.replace(at, text.size(), text);
  }
  return reply.substr(2);
}

}  // namespace qvtest
