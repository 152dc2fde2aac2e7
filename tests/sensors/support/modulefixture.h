// A bus module (light meter or sensor module) at an address on a fake port, for the tests of its requests and
// decoders: answers go in as framed bus replies, queued jobs and bus posts come out as lines, delivered
// records are kept.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "data/onlinemeasure.h"
#include "data/sync.h"
#include "tests/devices/support/fakeport.h"
#include "support/testsupport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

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

template <class Module>
class ModuleFixture : public DeviceFixture {
 protected:
  ModuleFixture(int address, int portIndex) : address(address), portIndex(portIndex), port({portIndex}) {}
  ~ModuleFixture() override { module.reset(); }

  wxString Frame(const std::string& body) const { return BytesToText(BusFrame(address, body)); }
  void AnswerWith(int status, int requestId, const std::string& body, int64_t time) {
    recorder->Run([&] { module->OnComAnswer(status, requestId, wxString(), Frame(body), time, portIndex); });
  }
  // The queued jobs as "text id=..", with " tag=.." when tagged, " quiet" without notification and
  // " reply=.." for the expected reply of an echoed job.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      EXPECT_EQ(job.address, address) << job.text;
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
      for (int i = 0; i < n; ++i) module->OnSlowTick();
    });
  }
  // The comment written 150 slow ticks after it is set, against python3's Windows-1252 bytes.
  void ExpectCommentUploadAsPython(const std::string& utf8) {
    const ProcessResult ref = RunPython("tests/devices/bustov/commentwrite_reference.py", {BytesToHexRaw(utf8)});
    ASSERT_EQ(ref.status, 0);
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString::FromUTF8(utf8), address));
    port.Clear();
    Ticks(150);
    std::vector<std::string> uploads;
    for (const std::string& job : JobTexts())
      if (job[0] == 'Z') uploads.push_back(job + "\n");
    EXPECT_EQ(uploads, std::vector<std::string>{ref.out});
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    for (const auto& r : data.records) lines.push_back(RecordLine(*r));
    return lines;
  }

  const int address;
  const int portIndex;
  FakePort port;
  PexRecords data;
  std::unique_ptr<Module> module;
};

}  // namespace qvtest
