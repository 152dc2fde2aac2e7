// Test models on the two download helpers: bus devices that fill the hooks as the memory models do, over the
// real scheduler; and a collector of what the downloads deliver and post.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/varcommand.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "data/sync.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/downloadend.h"
#include "devices/filedownloadhelper.h"
#include "devices/memorydevicehelper.h"

namespace qvtest {

inline constexpr int kShortJobTimeout = 5;  // ticks per attempt: a silent instrument fails quickly

// What reaches the data object and the progress window.
class DownloadCollector : public cCommandProcessor {
 public:
  DownloadCollector() { Subscribe({ch_DataDelivery, ch_Progress, ch_OtherVars, ch_Info}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    std::unique_ptr<cDataEntry> entry = c->TakeEntry();
    if (auto* sync = dynamic_cast<cSync*>(entry.get())) {
      records.push_back(sync->GetText().utf8_string());
      times.push_back(sync->GetTime());
    }
    events.push_back("record");
  }
  void OnPlainCommand(cCommand* c) override {
    if (c->channel == ch_Progress) events.push_back(c->text.utf8_string());
  }
  void OnVariableCommand(cVarCommand* c) override {
    if (c->name == "DownloadFinished") events.push_back("DownloadFinished=" + c->text.utf8_string());
  }
  void OnWarningCommand(cWarningCommand* c) override { warnings.push_back(c->text.utf8_string()); }
  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
  std::vector<std::string> records;
  std::vector<int64_t> times;
  std::vector<std::string> events;
  std::vector<std::string> warnings;
};

// The body of a framed bus answer: without address, CRC and CR.
inline wxString AnswerBody(const wxString& answer) {
  return answer.length() >= 5 ? answer.Mid(2, answer.length() - 5) : wxString();
}

// Shared by both models: the bus device part, a lost poll turns the device virtual as a bus fluorometer does
// (and the device base ends the running download).
class DownloadTestDevice : public cDevice {
 public:
  explicit DownloadTestDevice(const cModelArguments& a)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, 0, false) {
    Subscribe({ch_Progress}, cc_None, false);
  }
  int DeviceCategory() const override { return 0; }
  wxString ModelName() const override { return "MemTest"; }
  void OnComAnswer(int status, int, const wxString&, const wxString& answer, std::int64_t, int port) override {
    if (status != comStatusAccepted) {
      CancelJobs(port);
      PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
      return;
    }
    if (!IsVirtual()) OnReply(AnswerBody(answer));
  }

 protected:
  virtual void OnReply(const wxString& body) = 0;
  void Poll(const std::string& command) {
    if (IsVirtual()) return;
    auto job = std::make_unique<cBusPollComJob>(DeviceNumber(), command, 1);
    job->SetTimeout(kShortJobTimeout);
    SendJob(PortIndex(), std::move(job));
  }
  void PostProgress(const wxString& text) { PostCommand(std::make_unique<cCommand>(ch_Progress, text)); }
  void PostEnd() {
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, DeviceNumber()));
    PostProgress("ProgressWindowClose");
    PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
  }
};

// A ring-memory logger: "ML" fills the layout, "MR" replies go to the helper, each block becomes a comment
// record with the block's text.
class RingTestDevice : public DownloadTestDevice, public cMemoryDeviceHelper {
 public:
  explicit RingTestDevice(const cModelArguments& a) : DownloadTestDevice(a), cMemoryDeviceHelper(4, 16384) {}

  void MemDownload(int first, int last) {
    PostProgress(wxString::Format("ProgressWindowOpen=%d;Abort;Downloading data", RangeBlockCount(first, last)));
    StartMemoryDownload(first, last);
  }
  void RequestLayout() { Poll("ML"); }
  void OnPlainCommand(cCommand* c) override {
    if (c->channel == ch_Progress && c->text == "ProgressWindowAborted" && IsMemoryDownloadRunning())
      CancelMemoryDownload();
    else if (c->text == "MemClear")
      ClearMemoryCache();
    else
      cDevice::OnPlainCommand(c);
  }
  std::vector<int> parsedBlocks;

 protected:
  void OnReply(const wxString& body) override {
    if (body.StartsWith("ML") && body.length() >= 14) {
      layoutFirst = ParseHexUnsigned(body.Mid(2, 4));
      layoutSecond = ParseHexUnsigned(body.Mid(6, 4));
      layoutThird = ParseHexUnsigned(body.Mid(10, 4));
      if (body.Mid(2, 4) != "ffff") InvalidateMemoryBlock(layoutFirst);
    } else if (body.StartsWith("MR")) {
      OnMemoryBlocks(ParseHexUnsigned(body.Mid(2, 4)), body.Mid(6));
    }
  }
  void RequestMemoryBlock(int block) override { Poll("MR" + WordToHexRaw(block)); }
  void ShowMemoryBlock(int block, const wxString& text) override {
    PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "MemContent", block, text, DeviceNumber(), true));
  }
  void ParseMemoryBlock(int block, const wxString& text) override {
    parsedBlocks.push_back(block);
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(0, 10, wxString(), text)));
    PostProgress("ProgressWindowProgress=1");
  }
  void OnMemoryDownloadFinished() override { PostEnd(); }
  void WarnIncompleteDownload(const wxString& text) override { PostIncompleteDownloadWarning(*this, text); }
};

inline cDevice* MakeRingTestDevice(const cModelArguments& a) { return new RingTestDevice(a); }

// A file-store fluorometer: "MI", "ML" and "MR" replies go to the helper; every dataset becomes a comment
// record ("F ", "S ", "C ", "P " and the payload; headers and texts as the helper made them) and one progress
// step.
class FileTestDevice : public DownloadTestDevice, public cFileDownloadHelper {
 public:
  using DownloadTestDevice::DownloadTestDevice;

  void RequestInfo() { Poll("MI"); }
  void MemDownload(const std::vector<int>& indices) {
    QueueFilesForDownload(indices);
    PostProgress(wxString::Format("ProgressWindowOpen=%d;Abort;Downloading data", SelectedDownloadSize()));
    StartNextFileDownload();
  }
  void Virtualize() override {
    DownloadTestDevice::Virtualize();
    ResetFileList();
  }
  void OnPlainCommand(cCommand* c) override {
    if (c->channel == ch_Progress && c->text == "ProgressWindowAborted")
      FinishFileDownload();
    else
      cDevice::OnPlainCommand(c);
  }
  void OnReply(const wxString& body) override {
    if (body.StartsWith("MI")) {
      if (ParseMemoryInfo(body.Mid(2))) RequestFileList(0);
    } else if (body.StartsWith("ML")) {
      ParseFileList(body.Mid(2));
    } else if (body.StartsWith("MR")) {
      ParseFileData(body.Mid(2));
    }
  }
  std::vector<std::string> sent;  // the requests, also those of a virtual device
  wxArrayString listLines;
  int fileEnds = 0;

 protected:
  void Send(const std::string& command) {
    sent.push_back(command);
    Poll(command);
  }
  void Deliver(int64_t time, const wxString& text) {
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(time, 10, wxString(), text)));
    StepProgress();
  }
  void AnnounceFileCount() override {
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "FileCount", int(FileList().size()), DeviceNumber()));
  }
  void ShowFileList(const wxArrayString& lines) override { listLines = lines; }
  void RequestFileList(int page) override { Send("ML" + ByteToHexRaw(page)); }
  wxString GetModelName() const override { return ModelName(); }
  void RequestFileData(int address) override { Send("MR" + LongToHexRaw(address)); }
  void OnFluorescenceDataset(const wxString& payload) override { Deliver(0, "F " + payload); }
  void OnSpectrumDataset(const wxString& payload) override { Deliver(0, "S " + payload); }
  void OnAlgaeDataset(const wxString& payload) override { Deliver(0, "C " + payload); }
  void OnPorometerDataset(const wxString& payload) override { Deliver(0, "P " + payload); }
  void StepProgress() override { PostProgress("ProgressWindowProgress=1"); }
  void OnFileStarted(std::unique_ptr<cSync> header) override {
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(header)));
    StepProgress();
  }
  void OnTextRecord(int64_t time, const wxString& text) override { Deliver(time, text); }
  void OnFileFinished() override { ++fileEnds; }
  void OnDownloadFinished() override { PostEnd(); }
  void WarnIncompleteDownload(const wxString& text) override { PostIncompleteDownloadWarning(*this, text); }
};

inline cDevice* MakeFileTestDevice(const cModelArguments& a) { return new FileTestDevice(a); }

}  // namespace qvtest
