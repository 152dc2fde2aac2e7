// What the memory page's window tests share: a real device collection and data object, two fake memory
// instruments that answer the memory commands as the models do (end commands included), the one question
// interface with scripted answers, and one ordered log of the questions and of the posts that matter.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "comm/comproc.h"
#include "core/commands.h"
#include "core/varcommand.h"
#include "data/loaddevices.h"
#include "data/sync.h"
#include "data/windata.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/controltest.h"
#include "tests/ui/support/modaltest.h"
#include "ui/dataprompts_gui.h"

namespace qvtest {

// One log for questions ("? caption: text") and posts ("17 MemDownload=7 9 @5"), in the order they came.
using cEventLog = std::vector<std::string>;

// Every box and dialog of the panels and of the data object, answered in order and noted with its default.
class cMemoryPrompts : public cDataPrompts {
 public:
  explicit cMemoryPrompts(cEventLog& log) : log(log) { SetControlPromptsOverride(this); }
  ~cMemoryPrompts() override {
    SetControlPromptsOverride(nullptr);
    EXPECT_TRUE(answers.empty() && targets.empty() && distances.empty()) << "scripted answers left over";
  }

  std::deque<eAnswer> answers;  // boxes
  std::deque<eDownloadTarget> targets;
  std::deque<int> distances;  // the merge dialog: 0 cancels

  eAnswer AskYesNoCancel(wxWindow*, const wxString& caption, const wxString& text) override {
    Note(caption, text);
    return Next();
  }
  bool AskOkCancel(wxWindow*, const wxString& caption, const wxString& text) override {
    Note(caption, text);
    return Next() == a_Yes;
  }
  eAnswer AskTwoButtons(wxWindow*, const wxString& caption, const wxString& text, eButtons buttons,
                        eAnswer defaultAnswer) override {
    const char* shown = buttons == b_OkCancel ? (defaultAnswer == a_Yes ? " [OK*|Cancel]" : " [OK|Cancel*]")
                                              : (defaultAnswer == a_Yes ? " [Yes*|No]" : " [Yes|No*]");
    Note(caption, text + shown);
    return Next();
  }
  void ShowMessage(wxWindow*, const wxString& caption, const wxString& text) override { Note(caption, text); }
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&, wxString&,
                      int&) override {
    return false;
  }
  bool ChooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, wxString&, int&) override {
    return false;
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString&) override { return false; }
  int ChooseMergeDistance(wxWindow*) override {
    Note("Max. time distance", "");
    if (distances.empty()) return Unscripted("merge"), 0;
    const int ms = distances.front();
    distances.pop_front();
    return ms;
  }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString&) override { return nullptr; }
  eDownloadTarget ChooseDownloadTarget(wxWindow*, const wxString& clearText, const wxString& mergeText) override {
    Note("Download", clearText + " | " + mergeText);
    if (targets.empty()) return Unscripted("download"), dt_Cancel;
    const eDownloadTarget target = targets.front();
    targets.pop_front();
    return target;
  }

 private:
  void Note(const wxString& caption, const wxString& text) {
    log.push_back(("? " + caption + (text.empty() ? wxString() : ": " + text)).utf8_string());
  }
  eAnswer Next() {
    if (answers.empty()) return Unscripted("box"), a_Cancel;
    const eAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Unscripted(const char* what) { ADD_FAILURE() << "unscripted " << what << ": " << log.back(); }
  cEventLog& log;
};

// Notes the posts of the memory panels that a test follows: the clock switch, the memory commands, the
// page's hide request and its errors.
class cPostLog : public cCommandProcessor {
 public:
  explicit cPostLog(cEventLog& log) : log(log) {
    Subscribe({ch_Unknown, ch_Status, ch_MemDev, ch_OtherVars, ch_DevGroup, ch_Info}, cc_None, false);
  }
  void OnVariableCommand(cVarCommand* c) override {
    if (c->channel == ch_Status && c->name != "C") return;
    if (c->channel == ch_OtherVars && c->name != "DownloadFinished") return;
    if (c->channel == ch_MemDev && !IsRequest(c->name)) return;
    log.push_back(std::to_string(c->channel) + " " + (c->name + "=" + c->text).utf8_string() + " @" +
                  std::to_string(c->device));
  }
  void OnPlainCommand(cCommand* c) override {
    if (c->text == "HideMemoryPanel" || c->text == "SyncTime" || c->text == "ClearDeviceMemory")
      log.push_back(std::to_string(c->channel) + " " + c->text.utf8_string());
  }
  void OnWarningCommand(cWarningCommand* c) override {
    log.push_back(std::to_string(c->channel) + " " + (c->category + " " + c->text).utf8_string());
  }

 private:
  static bool IsRequest(const wxString& name) {
    for (const char* request : {"SendMemParameters", "MemClear", "MemDownload", "GetPageDetails", "CreateNewFile",
                                "ClearDeviceMemory"})
      if (name == request) return true;
    return false;
  }
  cEventLog& log;
};

// A memory instrument as its device object answers channel 17: a ring memory (kind 1), stored files (kind 2),
// none (kind 0) or the end marker (kind 3). A download delivers one comment record per dataset and ends with
// the models' three end commands, at once or when the test says.
class cFakeMemoryDevice : public cDevice {
 public:
  cFakeMemoryDevice(const cModelArguments& a, int kind, bool memory)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                a.cwOmitted),
        kind(kind),
        memory(memory) {
    Subscribe({ch_MemDev}, cc_None, false);
  }
  int DeviceCategory() const override { return 0; }
  wxString ModelName() const override { return kind == 1 ? "Ring" : kind == 2 ? "Files" : "Plain"; }
  bool HasMemory() const override { return memory; }
  int MemoryKind() const override { return kind; }

  void OnVariableCommand(cVarCommand* c) override {
    cDevice::OnVariableCommand(c);
    if (c->channel != ch_MemDev || c->device != DeviceNumber() || isVirtual) return;
    heard.push_back(c->name.utf8_string());
    if (kind == 1) OnRingCommand(*c);
    if (kind == 2) OnFileCommand(*c);
  }
  // Ends the held download.
  void Finish(int value) {
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", value, DeviceNumber()));
    PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowClose"));
    PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
  }
  void AnnounceRing() {
    Post("RingBufferSize", 16384);
    Post("DeviceTime", wxString("12:34:56"));
    Post("DeviceDate", wxString("2026-01-02"));
    Post("MemStart", start);
    Post("MemEnd", end);
    Post("MemDatasets", datasets);
  }
  void AnnounceFiles() {
    Post("FileCount", int(files.size()));
    Post("ActFileNr", int(files.size()));
    PostPage();
  }

  int kind;
  bool memory;
  bool holdDownload = false;
  int start = 5, end = 120, datasets = 116;
  std::vector<wxString> files;  // the instrument's file list, oldest first
  int page = 0;
  std::vector<std::string> heard;
  std::vector<int> downloaded;  // the last "MemDownload" list

 private:
  void Post(const char* name, int value) {
    PostCommand(std::make_unique<cVarCommand>(ch_MemDev, name, value, DeviceNumber()));
  }
  void Post(const char* name, const wxString& text) {
    PostCommand(std::make_unique<cVarCommand>(ch_MemDev, name, text, DeviceNumber()));
  }
  void PostPage() {
    wxArrayString lines;
    for (size_t i = size_t(page) * 10; i < files.size() && i < size_t(page) * 10 + 10; ++i) lines.Add(files[i]);
    PostCommand(std::make_unique<cMemoryListCommand>(lines, DeviceNumber(), page, int(files.size())));
  }
  void Deliver(int count) {
    PostCommand(std::make_unique<cCommand>(
        ch_Progress, wxString::Format("ProgressWindowOpen=%d;Abort;Downloading data", count)));
    for (int i = 0; i < count; ++i) {
      PostCommand(std::make_unique<cDataDeliveryCommand>(
          std::make_unique<cSync>(1'000'000 + i, 10, "", wxString::Format("dataset %d", i))));
      PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowProgress=1"));
    }
    if (!holdDownload) Finish(1);
  }
  void OnRingCommand(const cVarCommand& c) {
    if (c.name == "SendMemParameters") AnnounceRing();
    if (c.name == "MemClear" && c.value == 1) {
      start = 0, end = 0, datasets = 0;
      AnnounceRing();
    }
    if (auto* list = dynamic_cast<const cVarListCommand*>(&c); list && c.name == "MemDownload") {
      downloaded = list->values;
      Deliver(list->values.size() >= 2 ? (list->values[1] - list->values[0] + 16384) % 16384 + 1 : 0);
    }
  }
  void OnFileCommand(const cVarCommand& c) {
    if (c.name == "SendMemParameters") AnnounceFiles();
    if (c.name == "GetPageDetails") {
      page = c.value;
      PostPage();
    }
    if (auto* list = dynamic_cast<const cVarListCommand*>(&c); list && c.name == "MemDownload") {
      downloaded = list->values;
      Deliver(int(list->values.size()));
    }
  }
};

template <int Kind, bool Memory>
cDevice* MakeFakeMemoryDevice(const cModelArguments& a) {
  return new cFakeMemoryDevice(a, Kind, Memory);
}

// The device types the fakes stand for.
inline constexpr int kRingType = 26;
inline constexpr int kFileType = 28;
inline constexpr int kNoMemoryType = 30;   // a memory of kind 0
inline constexpr int kEndMarkerType = 19;  // reports the end marker
inline constexpr int kPlainType = 1;       // no memory at all

// The data object asks nothing of the devices here.
class cNoLoadDevices : public cLoadDevices {
 public:
  bool Exists(int) const override { return false; }
  bool IsVirtual(int) const override { return true; }
  int ModelNumberOf(int) const override { return 41; }
  bool IsTovDevice(int) const override { return false; }
  bool IsFileDownloadModel(int) const override { return false; }
  std::vector<int> DeviceNumbers() const override { return {}; }
  bool CreateVirtualDevice(int, int, int, const wxString&, const wxString&, wxString&) override { return false; }
  void AttachSensorsFromMap(const std::map<int, std::vector<int>>&) override {}
  void AddSensor(int, int) override {}
  void AddSensorForCode(int, int) override {}
};

class cNoDataTimer : public cDataTimer {
 public:
  void Stop() override {}
  void Start() override {}
};

class MemoryWindowTest : public DeviceFixture {
 protected:
  MemoryWindowTest()
      : prompts(log),
        data(prompts, loadDevices, timer),
        posts(log),
        frame(new wxFrame(nullptr, wxID_ANY, "memory", wxPoint(0, 0), wxSize(800, 600))) {
    cGlobalTimerHelper::SetClock(&FrozenClock);
    SetModelMakerOverride(kRingType, &MakeFakeMemoryDevice<1, true>);
    SetModelMakerOverride(kFileType, &MakeFakeMemoryDevice<2, true>);
    SetModelMakerOverride(kNoMemoryType, &MakeFakeMemoryDevice<0, true>);
    SetModelMakerOverride(kEndMarkerType, &MakeFakeMemoryDevice<3, true>);
    SetModelMakerOverride(kPlainType, &MakeFakeMemoryDevice<0, false>);
    frame->Show();
  }
  ~MemoryWindowTest() override {
    frame->DestroyChildren();
    frame->Destroy();
    cGlobalTimerHelper::SetClock(nullptr);
    // The collection's probes made a scheduler of their own; a later test's line brings its own.
    DestroyComProc();
  }

  cFakeMemoryDevice* Add(int number, int type, bool isVirtual = false) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(4, number, type, 0x90, isVirtual, "", 0); });
    return dynamic_cast<cFakeMemoryDevice*>(device);
  }
  void Announce(const char* action, cDevice* device) {
    recorder->Post(std::make_unique<cDeviceCommand>(action, device));
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }
  void SetStatus(const char* name, int value) { Post(std::make_unique<cVarCommand>(ch_Status, name, value, -1)); }
  // A record, so that the data set is not empty and has unsaved changes.
  void AddRecord() {
    Post(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(5'000, 10, "", "present")));
  }
  static void SlowTicks(int n) {
    for (int i = 0; i < n; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  cEventLog log;
  cMemoryPrompts prompts;
  cNoLoadDevices loadDevices;
  cNoDataTimer timer;
  cWinData data;
  cPostLog posts;
  cModalGuard guard;
  wxFrame* frame;
};

}  // namespace qvtest
