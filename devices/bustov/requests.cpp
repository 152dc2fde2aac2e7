// The bus fluorometer's requests: construction, the settings list, the poll cycle, the start-up queries,
// the small commands it sends by itself, and the jobs that carry them.
#include "devices/bustov/bustov.h"

#include "comm/busjobs.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "devices/devicetime.h"
#include "devices/replyfields.h"
#include "devices/sensor.h"
#include "devices/tovvariables.h"

namespace {

constexpr size_t kCommentBytes = 20;
constexpr int kSequentialTicksPerAddress = 30;

void Define(cDevice& device, const char* name) { device.AddVariable(MakeDefinition(*FindTovVariableRow(name))); }

}  // namespace

cBusTov::cBusTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                 const wxString& comment, int spare, bool subscribe, bool gCapable, bool cwOmitted, bool farRed)
    : cTov(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, subscribe, cwOmitted,
           farRed),
      gCapable(gCapable) {
  if (farRed) {
    AddSwitchSetting("FR");
    AddSwitchSetting("FOM");
  }
}

cBusTov::~cBusTov() = default;

void cBusTov::BuildSettingsList() {
  if (farRed) Define(*this, "FRI");
  for (const char* name : {"TRM", "TRA", "MLC"}) Define(*this, name);
  if (gCapable) Define(*this, "G");
  Define(*this, "MI");
  if (HasFeature(fwSettingsExtension)) Define(*this, "ICL");
  AddLightListVariables();
  if (farRed && HasFeature(fwFarRedWidth)) Define(*this, "FRW");
  if (HasFeature(fwSettingsExtension)) {
    if (IndexOfSetting("DAY") < 0) AddSwitchSetting("DAY");
    if (HasFeature(fwSlowSwitch) && IndexOfSetting("SLO") < 0) AddSwitchSetting("SLO");
    if (HasFeature(fwInductionTiming)) {
      Define(*this, "ITO");
      Define(*this, "ITG");
    }
  }
  SetupTovVariables();
}

std::unique_ptr<cDataEntry> cBusTov::ParseSpectrumRecord(int64_t time, const wxString& hex) {
  return ParseSpectrometerRecord(time, hex);
}

cCommandList cBusTov::GetStateCommands() {
  cCommandList list = cDevice::GetStateCommands();
  if (current) list.push_back(std::make_unique<cVarListCommand>(ch_OtherVars, "LightList", lightList, -1));
  return list;
}

void cBusTov::QueuePoll(const std::string& command, const std::string& tag, int requestId, int timeout) {
  auto job = std::make_unique<cBusPollComJob>(deviceNumber, command, tag, requestId);
  // "B01" starts a pulse: it never goes out twice, whatever comes back.
  job->SetAnswerCheck(ReplyShapesCheck(replyShapes), requestId != busIdPulse);
  if (timeout > 0) job->SetTimeout(timeout);
  if (command == "S") job->SetSecret(true);
  SendJob(portIndex, std::move(job));
}

void cBusTov::AskAgainIfAnsweredOtherwise(int requestId, const wxString& command, const wxString& answer) {
  // A trigger or a write may have been taken before the reply went astray: it is never sent twice.
  if (requestId == busIdPulse || requestId == busIdEchoed) return;
  otherLetters.Follow(command, answer, pollCountdown, kStatusPollTicks,
                      [&](const std::string& request) { QueuePoll(request, "", requestId); });
}

void cBusTov::QueueEchoed(const std::string& command, const std::string& tag) {
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, command, tag, std::string(), false, busIdEchoed));
}

void cBusTov::QueueSettingsPolls(const std::string& tag) {
  QueuePoll("S", tag, busIdDecoded);
  if (!HasFeature(fwGainRegister) && gCapable) QueuePoll("G", "", busIdDecoded);
}

void cBusTov::SendBusCommand(const wxString& command) { QueueEchoed(TextToBytes(command), ""); }

void cBusTov::OnSlowTick() {
  OnTovTick();
  if (pulseDelayTicks > 0 && --pulseDelayTicks == 0) SendSaturationPulse();
}

void cBusTov::SendSensorPoll(const std::string& idText) { QueuePoll("AK" + idText, "", busIdDecoded); }

void cBusTov::PollStatus() {
  QueuePoll("O", "", busIdDecoded);
  if (!statusItemChart) QueuePoll("KC", "", busIdDecoded);
}

void cBusTov::StartupQueries() {
  // Clearing the result-ready bit keeps a stale result of an earlier session out; the result of a pulse asked
  // for in this session is not stale, so the status item is asked first and fetches it when it is ready. A
  // result asked before the device was lost (its flag may be cleared) is fetched with the first status reply,
  // after the settings that give the record its ETR factor, and a record that waited for its trace gets it.
  fetchOwedResult = pulseResultOwed && resultFetchAsked;
  if (pulseResultOwed && !fetchOwedResult) {
    QueuePoll("O", "", busIdDecoded);
  } else if (!pulseResultOwed) {
    resultFetchAsked = false;
    QueueEchoed("Fff00fb00", "");
  }
  QueuePoll("T", "T", busIdDecoded);
  if (!SuppressesSettingsPoll()) QueuePoll("S", "S", busIdDecoded);
  if (!HasFeature(fwGainRegister) && gCapable) QueuePoll("G", "", busIdDecoded);
  RequestLightList();
  if (pendingSat) QueuePoll("KP", "", busIdDecoded);
}

void cBusTov::Virtualize() {
  // Lost again before it handed the owed result over, it keeps the number that pulse had at the first loss.
  if (!(pulseResultOwed && owedPulseNumbered)) {
    owedPulseNumbered = pulseResultOwed && SettingValue("S") == 1;
    owedMeasureNumber = measureNumber;
  }
  owedOverLoss = pulseResultOwed;
  cTov::Virtualize();
}

void cBusTov::RequestLightList() { QueuePoll("L", "L", busIdDecoded); }

void cBusTov::StartSaturationPulse() {
  if (sequentialMeasurement && deviceNumber > 1)
    pulseDelayTicks = (deviceNumber - 1) * kSequentialTicksPerAddress;
  else
    SendSaturationPulse();
}

void cBusTov::SendSaturationPulse() {
  pulseResultOwed = true;
  owedPulseNumbered = false;
  owedOverLoss = false;
  QueuePoll("B01", "", busIdPulse);
}

void cBusTov::SendResetSettings(bool system) {
  std::string command = system ? "B0a" : "B09";
  QueueEchoed(command, command);
  QueueSettingsPolls("");
}

void cBusTov::SendTimeSync() { QueueEchoed("AW" + TextToBytes(DeviceTimeHex(*this)), "AW"); }

void cBusTov::SendClockSwitch(bool on) { QueueEchoed(on ? "I0c0001" : "I0c0000", "I0c"); }

void cBusTov::SendSwitchFOM(bool on) { QueueEchoed(on ? "H5dff10" : "H5def00", ""); }

void cBusTov::WriteComment() {
  QueueEchoed("Z" + BytesToHexPadded(TextToBytes(comment.Left(kCommentBytes)), kCommentBytes), "Z");
}
