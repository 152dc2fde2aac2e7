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
#include "core/tools/novalue.h"
#include "data/measure.h"
#include "data/onlinemeasure.h"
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

// A record as "PEX t=.. #.. 46=.. 45=..", a sample record as "MO t=.. #.. 30/200: v,v".
inline std::string RecordLine(const cDataEntry& entry) {
  auto* m = dynamic_cast<const cMeasure*>(&entry);
  if (!m) return "other";
  std::string line = m->GetTypeTag().utf8_string() + " t=" + std::to_string(m->GetTime()) + " #" +
                     std::to_string(m->GetMeasureNumber());
  if (auto* mo = dynamic_cast<const cMultiOnlineMeasure*>(m)) {
    line += " " + std::to_string(mo->GetValueTypeId()) + "/" + std::to_string(mo->GetInterval()) + ":";
    for (int i = 0; i < m->GetValueCount(); ++i) {
      const int32_t v = m->GetValues()[i];
      line += (i ? "," : " ") + (v == NO_VALUE ? std::string("-") : std::to_string(v));
    }
    return line;
  }
  for (int i = 0; i < m->GetValueCount(); ++i) {
    const int id = m->GetValueTypeIds()[i];
    const int32_t v = m->GetValue(id);
    line += " " + std::to_string(id) + "=" + (v == NO_VALUE ? std::string("-") : std::to_string(v));
  }
  return line;
}

// The 64-character memory and measurement record.
struct PexRecordFields {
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
  return "O" + LongToHexRaw(int32_t(f.clock)) + ByteToHexRaw(f.flags) + WordToHexRaw(f.countdown) + "0000" +
         Int24ToHexRaw(f.par1) + Int24ToHexRaw(f.par2) + WordToHexRaw(f.temperature) + WordToHexRaw(f.leafPar) +
         WordToHexRaw(f.leafTemperature) + WordToHexRaw(f.humidity) + WordToHexRaw(f.airTemperature);
}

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

  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    for (const auto& r : data.records) lines.push_back(RecordLine(*r));
    return lines;
  }

  FakePort port;
  PexRecords data;
  std::unique_ptr<cPex500> pex;
};

}  // namespace qvtest
