// The ring-memory models made by the factory on the fake port of the bus fluorometer tests: replies go in as
// framed answers, jobs and posts come out as lines, and memory records are built from their fields.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/varcommand.h"
#include "data/satmeasure.h"
#include "devices/devicemodels.h"
#include "models/ringtov/ringtov.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {

// Model types of the factory.
enum : int { kWoldeType = 5, kNembType = 6, kNembBlueType = 7, kNembRedType = 8, kOldTarvikType = 18 };

// A memory record's fields; the text is as long as the model's layout.
struct RecordFields {
  int mark = 0x20;
  uint32_t time = 0x12345678;
  std::string f = "00fa";
  std::string fm = "0190";
  std::string par = "0064";
  std::string temperature = "00e2";
  std::string depth = "fe0c";  // cNembTov
  int battery = 0xc8;
  int gain = 0x05;  // cNembTov
  int etr = 0x54;   // cOldTarvikTov
  int status = 0x01;
  std::string airTemperature = "00e1";
  std::string airHumidity = "0258";
  std::string foPrime = "7fff";
};

inline std::string TimeHex(uint32_t seconds) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", seconds);
  return text;
}

inline std::string WoldeRecord(const RecordFields& r) {
  return ByteToHexRaw(r.mark) + TimeHex(r.time) + r.f + r.fm + r.par + r.temperature;
}
inline std::string NembRecord(const RecordFields& r) {
  return WoldeRecord(r) + r.depth + ByteToHexRaw(r.battery) + ByteToHexRaw(r.gain);
}
inline std::string TarvikRecord(const RecordFields& r) {
  return WoldeRecord(r) + "0000" + ByteToHexRaw(r.battery) + "00" + ByteToHexRaw(r.etr) + ByteToHexRaw(r.status) +
         "0000" + r.airTemperature + r.airHumidity + r.foPrime;
}

// What a download posts besides its records: the progress commands, "DownloadFinished" and warnings in order.
class RingCollector : public cCommandProcessor {
 public:
  RingCollector() { Subscribe({ch_Progress, ch_OtherVars, ch_Info}, cc_None, false); }
  void OnPlainCommand(cCommand* c) override {
    if (c->channel == ch_Progress) events.push_back(c->text.utf8_string());
  }
  void OnVariableCommand(cVarCommand* c) override {
    if (c->name == "DownloadFinished") events.push_back("DownloadFinished=" + c->text.utf8_string());
  }
  void OnWarningCommand(cWarningCommand* c) override { warnings.push_back(c->text.utf8_string()); }
  int Count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

  std::vector<std::string> events;
  std::vector<std::string> warnings;
};

// The measure numbers, or the F values, of the pulse records delivered so far (the simulator and the tests
// write a record's ring index into its F).
inline std::vector<int> Delivered(const DataCatcher& data, bool content) {
  std::vector<int> values;
  for (const auto& entry : data.records)
    if (auto* pulse = dynamic_cast<const cSatMeasure*>(entry.get()))
      values.push_back(content ? pulse->GetValue(vt_F) : pulse->GetMeasureNumber());
  return values;
}

// The ring indices from first to last, around the ring end.
inline std::vector<int> RingRange(int first, int last, int ring) {
  std::vector<int> range;
  for (int k = first;; k = (k + 1) % ring) {
    range.push_back(k);
    if (k == last) break;
  }
  return range;
}

class RingFixture : public BusTovFixture {
 protected:
  RingFixture() {
    ClearModelMakerOverrides();
    RegisterRingModels();
  }
  ~RingFixture() override {
    for (int type : {kWoldeType, kNembType, kNembBlueType, kNembRedType, kOldTarvikType})
      RegisterModelMaker(type, nullptr);
  }
  // A device of the type, made by the factory's maker at address 2 on port 4 and owned by the fixture; its
  // start-up jobs and posts are cleared unless keep is set.
  cRingTov* Build(int type, int firmware = 0x46, bool isVirtual = false, bool keep = false) {
    const cModelRow* row = FindModelRow(type);
    if (!row || !ModelMaker(*row)) return nullptr;
    const cModelArguments arguments{row->modelNumber, firmware, isVirtual, kTovPort, kTovAddress, "", 0, false};
    cDevice* device = nullptr;
    recorder->Run([&] { device = ModelMaker(*row)(arguments); });
    auto* ring = dynamic_cast<cRingTov*>(device);
    tov.reset(ring);
    if (!keep) {
      port.Clear();
      recorder->Clear();
    }
    return ring;
  }
  void Reply(cRingTov& device, const std::string& body, int requestId = ringIdMemory) {
    recorder->Run([&] { device.OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body), 0, kTovPort); });
  }
  void PostMemory(std::unique_ptr<cVarCommand> command) { recorder->Post(std::move(command)); }
  void PostList(const char* name, const std::vector<int>& values, int device = kTovAddress) {
    recorder->Post(std::make_unique<cVarListCommand>(ch_MemDev, name, values, device));
  }
  void PostValue(const char* name, int value, int device = kTovAddress) {
    recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, name, value, device));
  }
  // The posts on the memory, progress, other-variable and plain channels.
  std::vector<std::string> MemoryPosts() const {
    return recorder->Lines({ch_MemDev, ch_Progress, ch_OtherVars, ch_Unknown});
  }
};

}  // namespace qvtest
