/*
 * Joins the lines of a string delivery command into one LF-terminated body and hands it to
 * cUpload, whose later answer decides whether the command's onDelivered runs.
 */
#include "net/internettransfer.h"

#include "core/commands.h"
#include "net/monitoringsenders.h"
#include "net/monitoringserver.h"

cInternetTransfer::cInternetTransfer() { Subscribe({ch_DataStringDelivery}, cc_None, false); }

void cInternetTransfer::OnStringDeliveryCommand(cStringDeliveryCommand* command) {
  const wxString user = ReadMonitoringServer().transferUser;
  // Copied out because the answer comes after this handler returns. When Send returns false it has
  // already warned, and onDelivered stays uncalled.
  std::function<void()> delivered = command->onDelivered;
  std::unique_ptr<wxArrayString> lines = command->TakeLines();
  if (user.empty()) {
    SendWarning("The data transfer is not sent: MonitoringUser is not set; the data is kept");
    return;
  }
  wxString body;
  for (const wxString& line : *lines) body += line + "\n";
  // The receiver may be gone when the answer comes: the callback holds nothing of it.
  cUpload::Send(body, user, [delivered](bool confirmed) {
    if (!confirmed) {
      WarnAboutMonitoring("The data transfer failed; the data is kept");
      return;
    }
    if (delivered) delivered();
  });
}
