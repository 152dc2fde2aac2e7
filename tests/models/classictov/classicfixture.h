// A classic fluorometer of any model at number 3 on a fake port 4: replies go in as raw bytes with their
// request ids, and the operations that the classic driver fills in are logged with their arguments.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/commands.h"
#include "comm/classicjobs.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "models/classictov/classictov.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

constexpr int kClassicNumber = 3;
constexpr int kClassicPort = 4;

struct CallLog {
  std::vector<std::string> calls;
};

// The classic settings that the driver's settings list would define, so that every row can be reached.
inline const char* const kClassicSettingNames[] = {"AI",  "MEA", "MI",     "AW", "SI",     "SW", "G",  "EF",
                                                   "CW",  "FZ",  "LCW",    "ICW", "ICD",   "CI", "LCI", "DL",
                                                   "TO",  "DEPTHO", "TG",  "DEPTHG", "LO", "LG", "AF", "PMG",
                                                   "TRM", "FRI", "FRW",    "AA", "MLC"};

// Logs the classic's own operations; with passThrough they also run, so that their jobs reach the port.
template <class Model>
class Recording : public Model, public CallLog {
 public:
  explicit Recording(bool isVirtual, bool cwOmitted = false, int port = kClassicPort)
      : Model(0x10, isVirtual, port, kClassicNumber) {
    this->cwOmitted = cwOmitted;
    for (const char* name : kClassicSettingNames) {
      cVariableDefinition definition;
      definition.name = name;
      definition.min = -5000;
      definition.max = 5000;
      this->AddVariable(definition);
    }
  }
  bool passThrough = false;
  int64_t pcClockMs = 0;  // the PC's clock as the clock setting reads it
  int64_t PcClockMs() const override { return pcClockMs; }
  int OnlineTemperature() const { return this->onlineTemperature; }
  int OnlineFt() const { return this->onlineFt; }
  void SetSwitchSetting(const wxString& name, int value) override {
    calls.push_back("SetSwitchSetting " + name.utf8_string() + "=" + std::to_string(value));
    Model::SetSwitchSetting(name, value);
  }
  void SendEchoedSetting(const std::string& code, const std::string& text) override {
    calls.push_back("SendEchoedSetting " + code + " " + text);
    if (passThrough) Model::SendEchoedSetting(code, text);
  }
  void SendTextCommand(const std::string& text) override {
    calls.push_back("SendTextCommand " + text.substr(0, text.size() - 1));
    Model::SendTextCommand(text);
  }
  void SendLCalib(bool on) override {
    calls.push_back(std::string("SendLCalib ") + (on ? "1" : "0"));
    if (passThrough) Model::SendLCalib(on);
  }
  void RequestOcBlock(bool two, bool foFm) override {
    calls.push_back(std::string("RequestOcBlock two=") + (two ? "1" : "0") + " fofm=" + (foFm ? "1" : "0"));
    if (passThrough) Model::RequestOcBlock(two, foFm);
  }
  void RequestOpBlock() override {
    calls.push_back("RequestOpBlock");
    if (passThrough) Model::RequestOpBlock();
  }
  void RequestParameters() override {
    calls.push_back("RequestParameters");
    if (passThrough) Model::RequestParameters();
  }
  void RequestLightList() override {
    calls.push_back("RequestLightList");
    if (passThrough) Model::RequestLightList();
  }
  void ParseParameterBlock(const std::string& block) override {
    calls.push_back("ParseParameterBlock " + std::to_string(block.size()) + " from " +
                    std::to_string(static_cast<unsigned char>(block[0])));
    if (passThrough) Model::ParseParameterBlock(block);
  }
  void ParseMemoryRecord(int number, const std::string& record) override {
    calls.push_back("ParseMemoryRecord " + std::to_string(number) + " " + std::to_string(record.size()));
    if (passThrough) Model::ParseMemoryRecord(number, record);
  }
  void ResetMemoryDecoding() override {
    calls.push_back("ResetMemoryDecoding");
    Model::ResetMemoryDecoding();
  }
  void FinishDownload() override {
    calls.push_back("FinishDownload");
    Model::FinishDownload();
  }
};

// Sees every job queued on a port after it, and notes what a fake port's log leaves out: the job's class, the
// reply it waits for (an echo read back through its own check), its reply length and its pace.
class JobSpy : public cComJob {
 public:
  struct Seen {
    std::string kind;
    std::string command;
    std::string tag;
    std::string echo;  // an echoed job's expected reply
    int length;        // a fixed-length binary reply's bytes; 0 otherwise
    int requestId;
    bool notify;
    bool slowly;
    int timeout;
    std::string retried;  // the command as a retry sends it
    int retryLength;      // the reply length a retry waits for
  };
  explicit JobSpy(std::vector<Seen>& seen) : cComJob(0, std::string(), std::string(), false, 0), seen(seen) {}
  bool IsDuplicateOf(const cComJob& job) const override {
    int length = 0;
    if (auto* binary = dynamic_cast<const cBinaryPollComJob*>(&job)) length = binary->ReplyLength();
    seen.push_back({Kind(job), job.Command(), job.Tag(), dynamic_cast<const cEchoedComJob*>(&job) ? Echo(job) : "",
                    length, job.RequestId(), job.Notify(), job.SendSlowly(), job.Timeout(), "", 0});
    // A fake port never sends its jobs, so the spy may prepare this one for a retry to see what changes.
    auto& retry = const_cast<cComJob&>(job);
    retry.BeforeRetry();
    seen.back().retried = retry.Command();
    seen.back().retryLength = length;
    if (auto* binary = dynamic_cast<const cBinaryPollComJob*>(&job)) seen.back().retryLength = binary->ReplyLength();
    return false;
  }
  int ReplyKind() const override { return comReplyAwait; }
  int CheckResponse(const std::string&, bool) const override { return comCheckIncomplete; }

  static std::string Kind(const cComJob& job) {
    if (dynamic_cast<const cRecoveringWithReturnPrefixBinaryTerminatedPollComJob*>(&job)) return "terminated+CR";
    if (dynamic_cast<const cBinaryTerminatedPollComJob*>(&job)) return "terminated";
    if (dynamic_cast<const cRecoveringWithReturnPrefixBinaryPollComJob*>(&job)) return "binary+CR";
    if (dynamic_cast<const cRecoveringWithFallbackLengthBinaryPollComJob*>(&job)) return "binary+fallback";
    if (dynamic_cast<const cBinaryPollWithXorChecksumComJob*>(&job)) return "binary+xor";
    if (dynamic_cast<const cBinaryPollComJob*>(&job)) return "binary";
    if (dynamic_cast<const cEchoedComJob*>(&job)) return "echoed";
    if (dynamic_cast<const cPollComJob*>(&job)) return "text";
    return "plain";
  }
  // The reply an echoed job accepts, found a byte at a time: a prefix keeps it waiting, the whole is taken.
  static std::string Echo(const cComJob& job) {
    std::string echo;
    for (int length = 0; length < 64; ++length) {
      bool grown = false;
      for (int b = 0; b < 256 && !grown; ++b) {
        const std::string next = echo + char(b);
        const int check = job.CheckResponse(next, true);
        if (check == comCheckAccepted) return next;
        if (check == comCheckIncomplete) {
          echo = next;
          grown = true;
        }
      }
      if (!grown) break;
    }
    return "?" + echo;
  }

 private:
  std::vector<Seen>& seen;
};

// Takes every record delivered on channel 2.
class Delivered : public cCommandProcessor {
 public:
  Delivered() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* command) override { records.push_back(command->TakeEntry()); }
  template <class T>
  const T* At(size_t index) const {
    return index < records.size() ? dynamic_cast<const T*>(records[index].get()) : nullptr;
  }
  std::vector<std::unique_ptr<cDataEntry>> records;
};

// A raw reply: count bytes of 0 with the given bytes set.
inline std::string Bytes(size_t count, std::initializer_list<std::pair<size_t, int>> set = {}) {
  std::string bytes(count, '\0');
  for (const auto& [at, value] : set) bytes[at] = static_cast<char>(value);
  return bytes;
}

class ClassicFixture : public DeviceFixture {
 protected:
  ClassicFixture() : port({kClassicPort}) {}
  ~ClassicFixture() override { tov.reset(); }

  // A connected device of the model whose construction posts and jobs are cleared.
  template <class Model = cVellTov>
  cClassicTov& Make(bool cwOmitted = false) {
    auto* device = new Recording<Model>(false, cwOmitted);
    tov.reset(device);
    log = device;
    port.Clear();
    recorder->Clear();
    return *tov;
  }
  // The same for a model number.
  cClassicTov& Model(int number, bool cwOmitted = false) {
    switch (number) {
      case 21: return Make<cTovHalv>(cwOmitted);
      case 22: return Make<cKr470>(cwOmitted);
      case 23: return Make<cKarselTov>(cwOmitted);
      case 24: return Make<cQoTov>(cwOmitted);
      case 25: return Make<cBramelTovClassic>(cwOmitted);
      case 35: return Make<cZekTov>(cwOmitted);
      default: return Make<cVellTov>(cwOmitted);
    }
  }
  void Answer(int requestId, const std::string& bytes, int64_t time = 1'000'000) {
    recorder->Run([&] { tov->OnRawComAnswer(comStatusAccepted, requestId, std::string(), bytes, time, kClassicPort); });
  }
  void Fail(int requestId) {
    recorder->Run([&] { tov->OnRawComAnswer(comStatusTimedOut, requestId, std::string(), std::string(), 0, kClassicPort); });
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }
  // The device becomes the current one, as the collection's current-channel request makes it.
  void MakeTovCurrent() {
    cCurrentChannelCommand request(ch_CCRequest, kClassicNumber);
    recorder->Run([&] { tov->OnCurrentChannelCommand(&request); });
  }
  void PostStatus(const char* name, int value) {
    Post(std::make_unique<cVarCommand>(ch_Status, name, value, kClassicNumber));
  }
  // The queued jobs as "bytes id=..", CR written as "\r".
  std::vector<std::string> Jobs() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs()) {
      std::string text;
      for (char c : job.command) text += c == '\r' ? std::string("\\r") : std::string(1, c);
      lines.push_back(text + " id=" + std::to_string(job.requestId));
    }
    return lines;
  }
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = std::move(log->calls);
    log->calls.clear();
    return calls;
  }
  void ClearAll() {
    port.Clear();
    recorder->Clear();
    log->calls.clear();
  }

  FakePort port;
  std::unique_ptr<cClassicTov> tov;
  CallLog* log = nullptr;
};

// A spied job as "kind bytes echo tag id slowly", CR as "\r", LF as "\n".
inline std::string Shown(const std::string& bytes) {
  std::string text;
  for (char c : bytes) text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return text;
}
inline std::string Line(const JobSpy::Seen& job) {
  return job.kind + " " + Shown(job.command) + (job.echo.empty() ? "" : " echo=" + Shown(job.echo)) +
         (job.tag.empty() ? "" : " tag=" + job.tag) + " id=" + std::to_string(job.requestId) +
         (job.length ? " len=" + std::to_string(job.length) : "") +
         (job.retried != job.command ? " retry=" + Shown(job.retried) : "") +
         (job.retryLength != job.length ? " retry-len=" + std::to_string(job.retryLength) : "") +
         (job.notify ? " notify" : "") +
         (job.slowly ? " slowly" : "");
}

class SendingFixture : public ClassicFixture {
 protected:
  SendingFixture() { port.Proc().QueueJob(kClassicPort, std::make_unique<JobSpy>(seen)); }
  // A device whose own operations send, with a spy behind the port's log.
  cClassicTov& Sending(int model = 19) {
    cClassicTov& device = Model(model);
    SetPassThrough(device);
    seen.clear();
    return device;
  }
  // A switch change as the device collection hands it on from the Status channel.
  void Switch(const char* name, int value) {
    recorder->Run([&] { tov->SetSwitchSetting(name, value); });
  }
  // The jobs seen since the last call.
  std::vector<std::string> Sent() {
    std::vector<std::string> lines;
    for (const JobSpy::Seen& job : seen) lines.push_back(Line(job));
    seen.clear();
    return lines;
  }
  static void SetPassThrough(cClassicTov& device) {
    if (auto* d = dynamic_cast<Recording<cVellTov>*>(&device)) d->passThrough = true;
    if (auto* d = dynamic_cast<Recording<cTovHalv>*>(&device)) d->passThrough = true;
    if (auto* d = dynamic_cast<Recording<cKr470>*>(&device)) d->passThrough = true;
    if (auto* d = dynamic_cast<Recording<cKarselTov>*>(&device)) d->passThrough = true;
    if (auto* d = dynamic_cast<Recording<cQoTov>*>(&device)) d->passThrough = true;
    if (auto* d = dynamic_cast<Recording<cBramelTovClassic>*>(&device)) d->passThrough = true;
    if (auto* d = dynamic_cast<Recording<cZekTov>*>(&device)) d->passThrough = true;
  }
  std::vector<JobSpy::Seen> seen;
};

}  // namespace qvtest
