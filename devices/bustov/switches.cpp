// The bus fluorometer's switch senders: register and flag-word bits as echoed jobs, the curve actions
// tagged and notified so that the instrument's reply comes back to the answer handling.
#include "comm/busjobs.h"
#include "devices/bustov/bustov.h"
#include "devices/bustov/settingcommands.h"

namespace {

void SendCurveAction(cBusTov& device, const std::string& action) {
  device.SendJob(device.PortIndex(), std::make_unique<cBusEchoedComJob>(device.DeviceNumber(), action, action,
                                                                        std::string(), true, busIdEchoed));
}

}  // namespace

void cBusTov::SendSwitchM(bool on) { QueueEchoed(BusSwitchCommand("M", on), ""); }
void cBusTov::SendSwitchMLF(bool on) { QueueEchoed(BusSwitchCommand("MLF", on), ""); }
void cBusTov::SendSwitchA(bool on) { QueueEchoed(BusSwitchCommand("A", on), ""); }
void cBusTov::SendSwitchFR(bool on) { QueueEchoed(BusSwitchCommand("FR", on), ""); }
void cBusTov::SendSwitchEPAR(bool on) { QueueEchoed(BusSwitchCommand("EPAR", on), ""); }
void cBusTov::SendSwitchAY(bool on) { QueueEchoed(BusSwitchCommand("AY", on), ""); }
void cBusTov::SendDirectSwitch(const wxString& name, bool on) { SendBusCommand(BusSwitchCommand(name, on)); }
void cBusTov::StartLightCurve() { SendCurveAction(*this, "B03"); }
void cBusTov::StartLightCurveWithRecovery() { SendCurveAction(*this, "B04"); }
void cBusTov::StartInductionCurve() { SendCurveAction(*this, "B05"); }
void cBusTov::StartInductionCurveWithRecovery() { SendCurveAction(*this, "B06"); }
void cBusTov::StopCurve() { QueueEchoed("B00", ""); }

void cBusTov::StartFoFm() {
  QueueEchoed(BusSwitchCommand("FOFM", true), "");
  SetSwitchSetting("S", 1);
}
