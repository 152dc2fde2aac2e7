// A stored-file model made by the real factory at address 2 on a fake port 4: replies go in as framed
// answers, queued jobs, bus posts and delivered records come out.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "devices/devicemodels.h"
#include "models/bus2/busmodels.h"
#include "models/download/downloadmodels.h"
#include "models/download/downloadtov.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

constexpr int kStoreAddress = 2;
constexpr int kStorePort = 4;

// The bus and stored-file models made by the real factory, as the program registers them, while it lives;
// made after the device fixture, it also takes away that fixture's test models.
struct RegisteredStoreModels {
  RegisteredStoreModels() {
    RegisterBusModels();
    RegisterDownloadModels();
    ClearModelMakerOverrides();
  }
  ~RegisteredStoreModels() {
    int count = 0;
    const cModelRow* rows = ModelRows(count);
    for (int i = 0; i < count; ++i) RegisterModelMaker(rows[i].type, nullptr);
  }
};

// A file's header dataset "N" as the instrument stores it: time 0x6a000000, the file number, device id 5,
// comment "Lab".
inline std::string StoredFileHeader(int file) {
  char number[8];
  std::snprintf(number, sizeof number, "%04x", file);
  return std::string("6a000000") + "0000" + number + "05" + "4c6162" + std::string(34, '0');
}

// A stored pulse body of the shortest length, at the clock reading 0x6a000010.
inline std::string StoredPulse() {
  return "42" "6a000010" "00000001" "41" "00" "00" "0100" "0300" "7fff" "0010" "00fa" "55" "0a" +
         std::string(18, '0');
}

class DownloadFixture : public DeviceFixture {
 public:
  DownloadFixture() : port({kStorePort}) {}

  // A device of the model type through the factory; its start-up jobs and posts are cleared when asked.
  cDownloadVell2Tov* Build(int type, bool isVirtual = false, int number = kStoreAddress, bool clear = true) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(kStorePort, number, type, 0x90, isVirtual, "", 0); });
    if (clear) Clear();
    return dynamic_cast<cDownloadVell2Tov*>(device);
  }
  static wxString Frame(const std::string& body, int address = kStoreAddress) {
    return BytesToText(BusFrame(address, body));
  }
  void Answer(cDevice& device, const std::string& body, int requestId = busIdEchoed) {
    recorder->Run([&] {
      device.OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body, device.DeviceNumber()), 1'000'000,
                         kStorePort);
    });
  }
  void Fail(cDevice& device) {
    recorder->Run([&] { device.OnComAnswer(3, busIdEchoed, wxString(), wxString(), 1'000'000, kStorePort); });
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }
  // The queued jobs' texts, without address and check digits.
  std::vector<std::string> Sent() const {
    std::vector<std::string> texts;
    for (const QueuedJob& job : port.Jobs()) texts.push_back(job.text);
    return texts;
  }
  std::vector<std::string> Lines(std::initializer_list<int> channels) const { return recorder->Lines(channels); }
  void Clear() {
    port.Clear();
    recorder->Clear();
    data.records.clear();
  }

  RegisteredStoreModels models;
  FakePort port;
  DataCatcher data;
};

}  // namespace qvtest
