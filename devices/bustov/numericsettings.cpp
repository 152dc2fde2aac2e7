// The bus fluorometers' numeric settings to bus commands: one echoed job per accepted value, never read back.
#include "comm/busjobs.h"
#include "devices/bustov/bustov.h"
#include "devices/bustov/settingcommands.h"

namespace {

// Shared by both generations, which differ here only in the last argument. A virtual device, or a
// name missing from the device's definitions, sends nothing.
void SendNumericSetting(cBusTov& device, const wxString& name, int value, bool secondGeneration) {
  if (device.IsVirtual() || device.Definitions().IndexOf(name) < 0) return;
  // clang-format off
  cBusSettingTarget target{device.FirmwareVersion(), device.FarRed(),         device.GCapable(),
                           device.IsCwOmitted(), device.HasFZRegister(), device.SupportsCIEightAndNine(),
                           // clang-format on
                           secondGeneration};
  // The target is filled by position, so its values must stay in the order of the struct's fields.
  // An empty text means there is no command to send for this name and value.
  cBusSettingCommand command = BusNumericSettingCommand(name, value, target);
  if (command.text.empty()) return;
  std::unique_ptr<cComJob> job;
  // The short form passes neither tag nor request id. The long form passes busIdEchoed, which
  // OnComAnswer does not decode.
  if (command.shortForm)
    job = std::make_unique<cBusEchoedComJob>(device.DeviceNumber(), command.text, std::string());
  else
    job = std::make_unique<cBusEchoedComJob>(device.DeviceNumber(), command.text, command.tag, std::string(), false,
                                             busIdEchoed);
  device.SendJob(device.PortIndex(), std::move(job));
}

}  // namespace

void cBusTov::SetNumericSetting(const wxString& name, int value) { SendNumericSetting(*this, name, value, false); }

void cBusTov2::SetNumericSetting(const wxString& name, int value) { SendNumericSetting(*this, name, value, true); }
