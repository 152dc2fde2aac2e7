// The Dov module's channel reads and writes.
#include "sensors/dov/dov.h"

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/decimaltext.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "devices/replyfields.h"
#include "sensors/sensorfields.h"

namespace {

constexpr int kDovChannels = 4;  // of each kind
constexpr int kDovDigitalFirst = 4;  // the module's channel of DIGION1
constexpr int kDovNoReply = -1;

// The channel number n (1-4) after the prefix, 0 for another name.
int DovChannelNumber(const wxString& name, const char* prefix) {
  if (!name.StartsWith(prefix)) return 0;
  const int n = ParseIntOrNone(name.Mid(wxString(prefix).length()), false);
  return n >= 1 && n <= kDovChannels ? n : 0;
}

// Brightness in tenths of a percent: 20.0 to 100.0 in steps of 0.4.
// clang-format off
const cSensorSettingRow kDovBrightnessRows[kDovChannels] = {
  // name        min   max  step dec kind
  {"DALIVAL1",   200, 1000,  4,  1,  5},
  {"DALIVAL2",   200, 1000,  4,  1,  5},
  {"DALIVAL3",   200, 1000,  4,  1,  5},
  {"DALIVAL4",   200, 1000,  4,  1,  5},
};
// clang-format on

// Its one reply, a channel read of one layout for every channel.
const cItemRule kDovReplyRules[] = {{"LR", &itemshapes::Fixed}};

}  // namespace

int DovLevel(int tenths) { return tenths / 4 + 5; }
int DovTenths(int level) { return 4 * level - 20; }

cDov::cDov(int portIndex, bool isVirtual, int deviceNumber, const wxString& comment, bool cwOmitted)
    : cDevice(kDovModel, 0, isVirtual, portIndex, deviceNumber, comment, 0, cwOmitted),
      replyShapes(std::make_shared<cReplyShapes>(std::vector{std::span<const cItemRule>(kDovReplyRules)},
                                                 eReplyItems::whole)) {
  Subscribe({ch_DevSetting, ch_Status, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish, ch_OtherVars, ch_Setting},
            cc_None, true);
  if (!isVirtual) BuildSettingsList();
}

void cDov::BuildSettingsList() {
  cDevice::BuildSettingsList();
  for (const char* kind : {"DALION", "DIGION"})
    for (int n = 1; n <= kDovChannels; ++n) AddStatusVariable(wxString::Format("%s%d", kind, n), false);
  for (int n = 1; n <= kDovChannels; ++n) {
    AddSensorSettings(*this, &kDovBrightnessRows[n - 1], 1);
    for (int channel : {n - 1, n - 1 + kDovDigitalFirst}) QueueRead("LR" + ByteToHexRaw(channel));
  }
}

void cDov::OnComAnswer(int status, int, const wxString& command, const wxString& answer, std::int64_t, int portIndex) {
  if (status != comStatusAccepted) {
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return;
  }
  if (isVirtual) return;
  // Only the reads go out again: a switch or a dimming may have been taken.
  const std::string request = otherLetters.Unanswered(command, answer);
  if (request.rfind("LR", 0) == 0 && otherLetters.TakeTry(request)) QueueRead(request);
  // The fields are read from the data alone, never from a shorter reply's check digits.
  const wxString data = BusReplyData(answer);
  if (data.Mid(2, 2) != "LR") return;
  const int channel = ParseHexUnsigned(data.Mid(4, 2));
  const int on = ParseHexUnsigned(data.Mid(6, 2));
  if (channel >= 0 && channel < kDovDigitalFirst) {
    SetVariable(wxString::Format("DALIVAL%d", channel + 1), DovTenths(ParseHexUnsigned(data.Mid(8, 4))), true,
                false);
    SetStatusValue(wxString::Format("DALION%d", channel + 1), on, true, false, deviceNumber);
  } else if (channel >= kDovDigitalFirst && channel < kDovDigitalFirst + kDovChannels) {
    SetStatusValue(wxString::Format("DIGION%d", channel - kDovDigitalFirst + 1), on, true, false, deviceNumber);
  }
}

void cDov::QueueRead(const std::string& command) {
  // Only reads: a switch or a dimming is never sent twice.
  auto job = std::make_unique<cBusPollComJob>(deviceNumber, command, "", kDovNoReply);
  job->SetAnswerCheck(ReplyShapesCheck(replyShapes));
  SendJob(portIndex, std::move(job));
}

void cDov::SetNumericSetting(const wxString& name, int value) {
  const int n = DovChannelNumber(name, "DALIVAL");
  // A cleared brightness has no level to dim to.
  if (n == 0 || value == NO_VALUE) return;
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber,
                                                        "LV" + ByteToHexRaw(n - 1) + "00" + ByteToHexRaw(DovLevel(value)),
                                                        "", "", false, kDovNoReply));
}

void cDov::ApplyStatusValue(const wxString& name, int value) {
  int channel = -1;
  if (const int n = DovChannelNumber(name, "DALION")) channel = n - 1;
  if (const int n = DovChannelNumber(name, "DIGION")) channel = n - 1 + kDovDigitalFirst;
  if (channel < 0) return;
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber,
                                                        "LS" + ByteToHexRaw(channel) + (value > 0 ? "01" : "00"), "",
                                                        "", false, kDovNoReply));
}

cDevice* MakeDov(const cModelArguments& a) {
  return new cDov(a.portIndex, a.isVirtual, a.deviceNumber, a.comment, a.cwOmitted);
}
