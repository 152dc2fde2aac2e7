/*
 * Words the warning for a download that stopped early, posts it in a device's name and ends the
 * running downloads of a lost device.
 */
#include "devices/downloadend.h"

#include "devices/device.h"
#include "devices/filedownloadhelper.h"
#include "devices/memorydevicehelper.h"

wxString IncompleteDownloadText(const wxString& download, eDownloadEnd why, int received, int expected,
                                const wxString& unit) {
  // Any end other than Lost or Damaged reads as "aborted".
  const wxString reason = why == eDownloadEnd::Lost      ? "device lost"
                          : why == eDownloadEnd::Damaged ? "damaged reply"
                                                         : "aborted";
  return wxString::Format("%s incomplete (%s): %d of %d %s received", download, reason, received, expected, unit);
}

void PostIncompleteDownloadWarning(cDevice& device, const wxString& text) {
  device.SendWarning(wxString::Format("#%d, ", device.DeviceNumber()) + device.ModelName() + ": " + text, 0, true);
}

void EndDownloadsOfLostDevice(cDevice& device) {
  // A device may carry either helper, both or neither, so each cast is tested on its own.
  if (auto* ring = dynamic_cast<cMemoryDeviceHelper*>(&device)) ring->CancelMemoryDownload(eDownloadEnd::Lost);
  if (auto* files = dynamic_cast<cFileDownloadHelper*>(&device)) files->FinishFileDownload(eDownloadEnd::Lost);
}
