// The two sides of the device search that the tests stand in for: the search window, which records every text
// and answers "FAILED" and the configuration as scripted, and the device collection, which records every
// device it is asked to create.
#pragma once
#include "comm/founddevice.h"
#include "comm/tovsearchinforeceiver.h"
#include "core/devicecollection.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qvtest {

class FakeSearchReceiver : public cTovSearchInfoReceiver {
 public:
  bool OnSearchFinished(const wxString& text) override {
    texts.push_back(text.utf8_string());
    if (onText) onText(texts.back());
    if (text != "FAILED" || failedAnswers.empty()) return false;
    const bool again = failedAnswers.front();
    failedAnswers.pop_front();
    return again;
  }
  bool ConfigureFoundDevices(std::vector<cFoundDevice>* devices) override {
    configured.push_back(*devices);
    if (configure) configure(*devices, int(configured.size()));
    return true;
  }

  // The result word, or empty while the search has not reported one that ends it.
  std::string Result() const {
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
      if (*it == "COMPLETED" || *it == "FORCEOFFLINE" || *it == "FAILED") return *it;
    }
    return {};
  }
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> status;
    for (const auto& t : texts)
      if (t != "COMPLETED" && t != "FORCEOFFLINE" && t != "FAILED") status.push_back(t);
    return status;
  }

  std::vector<std::string> texts;                     // every status text and result word, in order
  std::deque<bool> failedAnswers;                     // the answers to "FAILED" in turn; then false
  std::vector<std::vector<cFoundDevice>> configured;  // the records as each configuration call got them
  std::function<void(std::vector<cFoundDevice>&, int call)> configure;  // the user's choices
  std::function<void(const std::string&)> onText;
};

struct CreatedDevice {
  int port;
  int type;
  int address;
  int firmware;
  bool operator==(const CreatedDevice&) const = default;
};

class FakeDeviceCollection : public cDeviceCollection {
 public:
  int DeviceIndex(int) const override { return -1; }
  bool IsVirtualDevice(int) const override { return true; }
  void SelectAdjacentDevice(bool) override {}
  bool CreateDeviceFromId(int port, const cFoundDevice& device) override {
    created.push_back({port, device.id.type, device.id.address, device.id.firmware});
    return accept ? accept(device) : true;
  }

  std::vector<CreatedDevice> created;
  std::function<bool(const cFoundDevice&)> accept;  // the factory's answer; true when unset
};

}  // namespace qvtest
