// A second-generation fluorometer at address 2 on a fake port 4: replies go in as framed answers, queued
// jobs and bus posts come out as lines.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "models/bus2/vell2tov.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

constexpr int kVell2Address = 2;
constexpr int kVell2Port = 4;

struct Vell2Options {
  int firmware = 0x90;
  bool extended = false;
  bool current = false;
};

class Vell2Fixture : public DeviceFixture {
 protected:
  Vell2Fixture() : port({kVell2Port}) {}
  ~Vell2Fixture() override { tov.reset(); }

  // A connected device whose settings list has run; its start-up jobs and posts are cleared.
  cBasicVell2Tov& Make(const Vell2Options& options = Vell2Options()) {
    tov = std::make_unique<cBasicVell2Tov>(36, options.firmware, true, kVell2Port, kVell2Address, "", 0, false, true);
    tov->SetExtendedHardware(options.extended);
    tov->BuildSettingsList();
    if (options.current) MakeCurrent();
    port.Clear();
    recorder->Clear();
    return *tov;
  }
  // The device hears that it is the current channel.
  void MakeCurrent() {
    cCurrentChannelCommand request(ch_CCRequest, kVell2Address);
    tov->OnCurrentChannelCommand(&request);
  }

  static wxString Frame(const std::string& body) { return BytesToText(BusFrame(kVell2Address, body)); }
  void Answer(const std::string& body, int requestId = busIdDecoded) {
    recorder->Run([&] { tov->OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body), 1'000'000, kVell2Port); });
  }
  // The queued jobs as "text tag=.. notify=.. id=..", without the address.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      std::string tag = job.tag.size() > 2 ? job.tag.substr(2) : job.tag;
      lines.push_back(job.text + (tag.empty() ? "" : " tag=" + tag) + " notify=" + (job.notify ? "1" : "0") +
                      " id=" + std::to_string(job.requestId));
    }
    return lines;
  }
  void Clear() {
    port.Clear();
    recorder->Clear();
  }

  FakePort port;
  DataCatcher data;
  std::unique_ptr<cBasicVell2Tov> tov;
};

// A reply body of the given length in hex digits: the code, then zeros with the fields laid over them at
// their positions in the whole reply (address digits at 0 and 1).
inline std::string Body(const std::string& code, size_t length, const std::vector<std::pair<size_t, std::string>>& fields) {
  std::string reply = "00" + code + std::string(length > 2 + code.size() ? length - 2 - code.size() : 0, '0');
  for (const auto& [at, text] : fields) {
    if (reply.size() < at + text.size()) reply.resize(at + text.size(), '0');
    reply.replace(at, text.size(), text);
  }
  return reply.substr(2);
}

}  // namespace qvtest
