// What the reply fuzz targets do with one input, shared with the test that replays their corpus: the bytes that
// a device, a port or another program sends go where the program takes them in. The first byte of an input
// picks the variant (reply code, command-line source, download reply); the rest is the reply or the line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "comm/ports/comport.h"
#include "comm/ports/serialnodes.h"
#include "comm/searchreplies.h"
#include "core/commandprocessor.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "data/sync.h"
#include "devices/bustov/bustov.h"
#include "devices/filedownloadhelper.h"
#include "devices/memorydevicehelper.h"

namespace qvfuzz {

// No port of the machine is ever opened: a job a decoder sends goes to no line.
inline void CloseEveryPort() {
  SetSerialDeviceNodes({});
  cComPort::SetTransportFactory([](int) { return std::unique_ptr<cPhysicalComPort>(); });
}

inline uint8_t Pick(const std::string& bytes) { return bytes.empty() ? 0 : uint8_t(bytes[0]); }
inline std::string Rest(const std::string& bytes) { return bytes.size() > 1 ? bytes.substr(1) : std::string(); }

// A reply frame as the port judges it and the search reads it.
inline void CheckReply(const std::string& bytes) {
  const std::string frame = Rest(bytes);
  const int address = Pick(bytes);
  for (std::size_t minLength : {std::size_t(5), std::size_t(7)}) (void)CheckBusReply(frame, address, minLength);
  for (const char* request : {"O", "S", "AK0a", "D", "V"})
    (void)cBusPollComJob(address, request, "", 1).CheckResponse(frame, true);
  const wxString text = BytesToText(frame);
  (void)IsClassicVersionReply(text);
  (void)LoggerListIds(text);
}

// The reply codes of the bus fluorometer's decoder, and a code it does not know.
inline const char* const kReplyCodes[] = {"O", "R", "S", "G", "XS", "XC", "XP", "KP", "KC", "L", "T", "AK", "Q"};

class cFuzzBusTov : public cBusTov {
 public:
  cFuzzBusTov() : cBusTov(3, 70, true, 4, 2, "", 0, true, true, false, true) {}
};

// A framed answer from address 2 with the picked reply code, accepted by its job, to a connected fluorometer.
inline void DecodeBusAnswer(const std::string& bytes) {
  CloseEveryPort();
  cFuzzBusTov device;
  device.BuildSettingsList();
  const uint8_t pick = Pick(bytes);
  const std::string code = kReplyCodes[pick % std::size(kReplyCodes)];
  const int requestId = pick & 0x80 ? busIdBatch : busIdDecoded;
  const wxString answer = BytesToText(BusFrame(2, code + Rest(bytes)));
  device.OnComAnswer(comStatusAccepted, requestId, wxString(), answer, 1'000'000, 4);
}

// A command line from the picked source, as a DDE, HTTP or remote client sends it.
inline void ParseLine(const std::string& bytes) {
  static cCommandProcessor processor;
  const auto source = eCommandLineSource(Pick(bytes) % kCommandLineSourceCount);
  processor.ParseCommandLine(BytesToText(Rest(bytes)), source);
}

class cFuzzFiles : public cFileDownloadHelper {
 protected:
  void AnnounceFileCount() override {}
  void ShowFileList(const wxArrayString&) override {}
  void RequestFileList(int) override {}
  wxString GetModelName() const override { return "fuzz"; }
  void RequestFileData(int) override {}
  void OnFluorescenceDataset(const wxString&) override {}
  void OnSpectrumDataset(const wxString&) override {}
  void OnAlgaeDataset(const wxString&) override {}
  void OnPorometerDataset(const wxString&) override {}
  void StepProgress() override {}
  void OnFileStarted(std::unique_ptr<cSync>) override {}
  void OnTextRecord(int64_t, const wxString&) override {}
  void OnFileFinished() override {}
  void OnDownloadFinished() override {}
  void WarnIncompleteDownload(const wxString&) override {}
};

class cFuzzRing : public cMemoryDeviceHelper {
 public:
  cFuzzRing() : cMemoryDeviceHelper(4, 16384) {}

 protected:
  void RequestMemoryBlock(int) override {}
  void ShowMemoryBlock(int, const wxString&) override {}
  void ParseMemoryBlock(int, const wxString&) override {}
  void OnMemoryDownloadFinished() override {}
  void WarnIncompleteDownload(const wxString&) override {}
};

// The replies of one download, one per line: each line's first byte says whose reply it is ("I" memory info,
// "L" file list, "D" file data, "Q" to queue every listed file and start, any other a ring-memory reply whose
// first eight digits are its first block).
inline void ParseDownloadReplies(const std::string& bytes) {
  cFuzzFiles files;
  cFuzzRing ring;
  ring.StartMemoryDownload(0, 40);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    const wxString text = BytesToText(Rest(line));
    switch (Pick(line)) {
      case 'I': files.ParseMemoryInfo(text); break;
      case 'L': files.ParseFileList(text); break;
      case 'D': files.ParseFileData(text); break;
      case 'Q': {
        std::vector<int> all;
        for (std::size_t i = 0; i < files.FileList().size(); ++i) all.push_back(int(i));
        files.QueueFilesForDownload(all);
        (void)files.SelectedDownloadSize();
        files.StartNextFileDownload();
        break;
      }
      default: ring.OnMemoryBlocks(ParseHexUnsigned(text.Left(8)), text.Mid(8)); break;
    }
  }
}

}  // namespace qvfuzz
