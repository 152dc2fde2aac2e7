// What the program writes into the logger: the clock interval, time offset and autostart choice, the clock
// switch, the GPRS access, the clock setting and the upload of a compiled logger program.
#include <iterator>
#include <memory>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/durations.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "devices/devicetime.h"
#include "devices/loggerupload.h"
#include "devices/passthrough.h"
#include "sensors/sarnda/sarnda.h"

namespace {

// The GPRS access: the variable, the write's code (also its tag), and whether it is secret.
struct cGprsWrite {
  const char* name;
  const char* code;
  bool secret;
};
const cGprsWrite kGprsWrites[] = {
    {"GPRSLogin", "SX00", false},
    {"GPRSPassword", "SX01", true},
    {"GPRSAccessPoint", "SX02", false},
};

}  // namespace

void cSarnDA::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual || definitions.IndexOf(name) < 0) return;
  if (name == "CW")
    QueueWrite("SC" + WordToHexRaw(value));
  else if (name == "TIMEOFF")
    QueueWrite("SW07" + CharToHexRaw(value / 15));
}

void cSarnDA::ApplyStatusValue(const wxString& name, int value) {
  if (isVirtual || name != "SCOS") return;
  // The short form whose acknowledgement comes back: its failure loses the logger.
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, "SW02" + ByteToHexRaw(value), "", "", true,
                                                        sarnIdPlain));
}

void cSarnDA::OnVariableCommand(cVarCommand* command) {
  cDevice::OnVariableCommand(command);
  if (isVirtual) return;
  if (command->name == "C") {
    // The clock switch of every device, or of the logger itself.
    if (command->device != deviceNumber && command->device != -1) return;
    command->handled = true;
    QueueWrite(command->value != 0 ? "Fff01" : "Ffe00");
    clockOn = command->value > 0;
    if (command->value < 1)
      PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", 0, FormatMinutesSeconds(0), -1, true));
    return;
  }
  for (const cGprsWrite& write : kGprsWrites) {
    if (command->name != write.name) continue;
    // The access is the logger's own: only a command for it rewrites it.
    if (!IsAddressedBy(command->device)) return;
    command->handled = true;
    QueueWrite(write.code + BytesToHexRaw(TextToBytes(command->text)), write.code, write.secret);
    return;
  }
}

void cSarnDA::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  const wxString& text = command->text;
  if (text == "SyncTime") {
    QueueWrite("AW" + TextToBytes(DeviceTimeHex(*this)), "AW");
    command->handled = true;
    return;
  }
  if (text.StartsWith(kLoggerUploadPrefix) && !command->handled) {
    command->handled = true;
    StartUpload(*command);
  }
}

void cSarnDA::StartUpload(const cCommand& command) {
  // Every token goes to the logger as it is: only the user and the batch engine may send them, and only
  // commands that the logger compiler builds.
  if (!PassThroughSourceAllowed(command)) {
    SendWarning("Logger upload refused: it may come only from a batch program or the user");
    return;
  }
  std::vector<wxString> tokens = LoggerUploadTokens(command.text);
  for (const wxString& token : tokens) {
    if (IsLoggerUploadCommand(token)) continue;
    SendWarning("Logger upload refused: \"" + token.Left(20) + "\" is no logger program command");
    return;
  }
  // A new upload replaces one under way. One command of that is still on its way: the new first command
  // follows its acknowledgement, so that the logger never has two at once.
  const bool commandOnItsWay = Uploading();
  if (commandOnItsWay) PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowClose"));
  uploadCommands = std::move(tokens);
  uploadIndex = 0;
  restartPending = false;
  if (uploadCommands.empty()) return;
  if (commandOnItsWay)
    restartPending = true;
  else
    SendUploadCommand();
  PostCommand(std::make_unique<cCommand>(
      ch_Progress, wxString::Format("ProgressWindowOpen=%zu;-;Uploading batch", uploadCommands.size())));
}

void cSarnDA::SendUploadCommand() {
  std::string bytes = TextToBytes(uploadCommands[uploadIndex]);
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, bytes, "", "", true, sarnIdUpload));
}
