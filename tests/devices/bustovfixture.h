// A bus fluorometer at address 2 on a fake port 4 for the tests of its polling and decoders: replies go in
// as framed answers, queued jobs and bus posts come out as lines.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "devices/bustov.h"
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
  TestBusTov2(int firmware, bool cwOmitted) : cBusTov2(4, firmware, true, kTovPort, kTovAddress, "", 0, true,
                                                       cwOmitted) {}
};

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

  FakePort port;
  std::unique_ptr<cBusTov> tov;
};

}  // namespace qvtest
