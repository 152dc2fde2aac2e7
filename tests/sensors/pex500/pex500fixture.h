// A light meter at address 5 on a fake port 4 for the tests of its requests and decoders: answers go in as
// framed bus replies, queued jobs and bus posts come out as lines, delivered records are kept.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "data/measure.h"
#include "data/sync.h"
#include "sensors/pex500/pex500.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

constexpr int kPexAddress = 5;
constexpr int kPexPort = 4;

// Takes every record delivered on channel 2.
class PexRecords : public cCommandProcessor {
 public:
  PexRecords() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* command) override { records.push_back(command->TakeEntry()); }
  const cMeasure* Measure(size_t index) const {
    return index < records.size() ? dynamic_cast<const cMeasure*>(records[index].get()) : nullptr;
  }
  const cSync* Comment(size_t index) const {
    return index < records.size() ? dynamic_cast<const cSync*>(records[index].get()) : nullptr;
  }
  std::vector<std::unique_ptr<cDataEntry>> records;
};

class PexFixture : public DeviceFixture {
 protected:
  PexFixture() : port({kPexPort}) {}
  ~PexFixture() override { pex.reset(); }

  // A connected meter whose settings list has run; its start-up jobs, posts and records are cleared.
  cPex500& Make(int firmware = 14, bool cwOmitted = false) {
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

  static wxString Frame(const std::string& body) { return BytesToText(BusFrame(kPexAddress, body)); }
  void Answer(const std::string& body, int64_t time = 1'000'000, int requestId = pexIdDecoded) {
    recorder->Run([&] { pex->OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body), time, kPexPort); });
  }
  // The queued jobs as "text id=..", with " tag=.." when tagged, " quiet" without notification and
  // " reply=.." for the expected reply of an echoed job.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      EXPECT_EQ(job.address, kPexAddress) << job.text;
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
      for (int i = 0; i < n; ++i) pex->OnSlowTick();
    });
  }

  FakePort port;
  PexRecords data;
  std::unique_ptr<cPex500> pex;
};

}  // namespace qvtest
