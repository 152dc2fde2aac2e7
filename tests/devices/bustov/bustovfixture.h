// A bus fluorometer at address 2 on a fake port 4 for the tests of its polling and decoders: replies go in
// as framed answers, queued jobs and bus posts come out as lines.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "data/measure.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

constexpr int kTovAddress = 2;
constexpr int kTovPort = 4;

struct TovOptions {
  int firmware = 70;
  bool farRed = true;
  bool gCapable = true;
  bool secondGeneration = false;
  bool cwOmitted = false;
};

// A model that reports the identity of its class.
class TestBusTov : public cBusTov {
 public:
  TestBusTov(int firmware, bool gCapable, bool cwOmitted, bool farRed)
      : cBusTov(3, firmware, true, kTovPort, kTovAddress, "", 0, true, gCapable, cwOmitted, farRed) {}
};

class TestBusTov2 : public cBusTov2 {
 public:
  TestBusTov2(int firmware, bool cwOmitted)
      : cBusTov2(4, firmware, true, kTovPort, kTovAddress, "", 0, true, cwOmitted) {}
};

// Takes every record delivered on channel 2.
class DataCatcher : public cCommandProcessor {
 public:
  DataCatcher() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* command) override { records.push_back(command->TakeEntry()); }
  // The record at index as a measure; null for another kind or no record.
  const cMeasure* Measure(size_t index) const {
    return index < records.size() ? dynamic_cast<const cMeasure*>(records[index].get()) : nullptr;
  }
  std::vector<std::unique_ptr<cDataEntry>> records;
};

// A status item: three words of online values, the state bytes A, B, battery and C, program mode, progress
// step, "PC" in tenths of seconds and the clock countdown, then any further digits.
struct StatusFields {
  int a = 0;
  int b = 0;
  int c = 0x02;  // "EPAR" off, as the switch starts
  int mode = 0;
  int step = 0;
  int pc = 0;
  int clock = 0;
  int ft = 0x0123;
  int par = 0x0032;
  int temperature = 0x00fa;
  int battery = 0x55;
};

inline std::string StatusItem(const StatusFields& f, const std::string& tail = "") {
  return "O" + WordToHexRaw(f.ft) + WordToHexRaw(f.par) + WordToHexRaw(f.temperature) + ByteToHexRaw(f.a) +
         ByteToHexRaw(f.b) + ByteToHexRaw(f.battery) + ByteToHexRaw(f.c) + ByteToHexRaw(f.mode) + ByteToHexRaw(f.step) +
         WordToHexRaw(f.pc) + WordToHexRaw(f.clock) + tail;
}

class BusTovFixture : public DeviceFixture {
 protected:
  BusTovFixture() : port({kTovPort}) {}
  ~BusTovFixture() override { tov.reset(); }

  // A connected device whose settings list has run; its start-up jobs and posts are cleared.
  cBusTov& Make(const TovOptions& options = TovOptions()) {
    if (options.secondGeneration)
      tov = std::make_unique<TestBusTov2>(options.firmware, options.cwOmitted);
    else
      tov = std::make_unique<TestBusTov>(options.firmware, options.gCapable, options.cwOmitted, options.farRed);
    tov->BuildSettingsList();
    port.Clear();
    recorder->Clear();
    return *tov;
  }

  // The reply body as the device's port delivers it: framed from address 2, through the code page.
  static wxString Frame(const std::string& body) { return BytesToText(BusFrame(kTovAddress, body)); }
  void Answer(const std::string& body, int requestId = busIdDecoded, int64_t time = 1'000'000) {
    tov->OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body), time, kTovPort);
  }
  // The queued jobs as "text tag=.. id=..", without address and notify.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      std::string tag = job.tag.size() > 2 ? job.tag.substr(2) : job.tag;
      lines.push_back(job.text + (tag.empty() ? "" : " tag=" + tag) + " id=" + std::to_string(job.requestId));
    }
    return lines;
  }

  // The queued jobs as "text tag=.. notify=.. id=..", without address, each checked to go to address 2.
  std::vector<std::string> JobsWithNotify() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      EXPECT_EQ(job.address, kTovAddress) << job.text;
      std::string tag = job.tag.size() > 2 ? job.tag.substr(2) : job.tag;
      lines.push_back(job.text + (tag.empty() ? "" : " tag=" + tag) + " notify=" + (job.notify ? "1" : "0") +
                      " id=" + std::to_string(job.requestId));
    }
    return lines;
  }

  // The device hears that it is the current channel, and then that the change is complete.
  static void HearCurrent(cBusTov& device) {
    cCurrentChannelCommand request(ch_CCRequest, kTovAddress), finish(ch_CCFinish, kTovAddress);
    device.OnCurrentChannelCommand(&request);
    device.OnCurrentChannelCommand(&finish);
  }

  // Posts a status variable to the device, as the bus would.
  void PostStatus(const char* name, int value) {
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, name, value, kTovAddress));
  }
  void PostChartResolution(int ms) {
    recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", ms, kTovAddress));
  }

  FakePort port;
  DataCatcher data;
  std::unique_ptr<cBusTov> tov;
};

}  // namespace qvtest
