#include "core/tools/devicelog.h"

#include <wx/filename.h>
#include "core/tools/appendfile.h"
#include "core/tools/decimaltext.h"
#include "core/tools/folders.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "core/tools/utf8text.h"

namespace {

// Empty until the log is started; the log carries passwords, so the file is created for its owner only.
std::string gLogPath;
bool gLogEnabled = false;
cFileIdentity gLogFile;

}  // namespace

void StartDeviceLog() {
  wxFileName path(GetDocumentsFolder(), "QuorvantelDeviceLog-" + UInt64ToText(uint64_t(NowMs())) + ".txt");
  gLogPath = std::string(path.GetFullPath().fn_str());
  gLogEnabled = true;
  gLogFile = {};
}

void WriteDeviceLog(const wxString& text) {
  if (!gLogEnabled) return;
  if (AppendToFile(gLogPath, ToStrictUtf8(UInt64ToText(uint64_t(NowMs())) + text + "\r\n"), true, gLogFile) ==
      ap_Replaced) {
    // Someone put another file in the log's place: the traffic (passwords among it) goes nowhere else.
    gLogEnabled = false;
    WriteTraceLine("Device log stopped: " + gLogPath + " is no longer the file it created");
  }
}
