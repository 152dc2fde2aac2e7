// The station's poll cycle and the decoding of its answer.
#include "sensors/meteo/meteo.h"

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/hexparse.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/onlinemeasure.h"
#include "devices/replyfields.h"

namespace {

constexpr int kMeteoPollTicks = 20;  // one second of slow ticks between an answer and the next poll
constexpr int kMeteoPollId = 1;

// Its one answer, of a fixed layout: a firmware may send digits past the three fields.
const cItemRule kMeteoReplyRules[] = {{"O", &itemshapes::Fixed}};

}  // namespace

cMeteo::cMeteo(int portIndex, int deviceNumber, const wxString& comment, bool cwOmitted)
    : cDevice(kMeteoModel, 0, false, portIndex, deviceNumber, comment, 0, cwOmitted),
      replyShapes(std::make_shared<cReplyShapes>(std::vector{std::span<const cItemRule>(kMeteoReplyRules)},
                                                 eReplyItems::whole)) {
  Start(50);
  Subscribe({ch_DevSetting, ch_Status, ch_Devices, ch_CCRequest, ch_CCFinish, ch_Setting, ch_OtherVars}, cc_None, true);
}

cMeteo::~cMeteo() { Stop(); }

void cMeteo::Virtualize() {
  cDevice::Virtualize();
  Stop();
}

void cMeteo::BuildSettingsList() {
  cDevice::BuildSettingsList();
  pollCountdown = 1;
  Start(50);
}

void cMeteo::OnSlowTick() {
  if (pollCountdown == 0 || --pollCountdown > 0) return;
  auto job = std::make_unique<cBusPollComJob>(deviceNumber, "O", "", kMeteoPollId);
  job->SetAnswerCheck(ReplyShapesCheck(replyShapes));
  SendJob(portIndex, std::move(job));
}

void cMeteo::OnComAnswer(int status, int, const wxString&, const wxString& answer, std::int64_t answerTime,
                         int portIndex) {
  if (status != comStatusAccepted) {
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return;
  }
  // Another answer says nothing of the weather, but the station still answers: poll again.
  pollCountdown = kMeteoPollTicks;
  // The values are read from the data alone, never from a shorter reply's check digits.
  const wxString data = BusReplyData(answer);
  if (data.Mid(2, 1) != "O") return;
  const int32_t temperature = ParseHexSigned(data.Mid(3, 4));
  const int32_t windSpeed = ParseHexUnsigned(data.Mid(7, 4));
  const int32_t windDirection = ParseHexUnsigned(data.Mid(11, 4));
  PostCommand(std::make_unique<cDataDeliveryCommand>(
      std::make_unique<cUniversalOnlineMeasure>(answerTime, deviceNumber, kMeteoModel, 0,
                                                std::vector<int32_t>{vt_cTemp, vt_cWindSpeed, vt_cWindDir},
                                                std::vector<int32_t>{temperature, windSpeed, windDirection})));
  for (int device : {deviceNumber, -1})
    PostCommand(std::make_unique<cVarCommand>(false, vt_cTemp, temperature, device));
}

cDevice* MakeMeteo(const cModelArguments& a) { return new cMeteo(a.portIndex, a.deviceNumber, a.comment, a.cwOmitted); }
