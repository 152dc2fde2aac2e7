#include "core/tools/devicelog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include "core/tools/appendfile.h"
#include "core/tools/decimaltext.h"
#include "core/tools/folders.h"
#include "core/tools/newfile.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "core/tools/utf8text.h"

namespace {

// Empty until the log is started; the log carries passwords, so the file is created for its owner only.
std::string gLogPath;
bool gLogEnabled = false;
cFileIdentity gLogFile;

// The log's name is made up from the time, in a folder that others may write to: the file is made new at the
// first line, at the next free name when something stands at that one, and written only while it is ours.
bool CreateLogFile() {
  std::string chosen;
  const int fd = CreateNewFile(gLogPath, S_IRUSR | S_IWUSR, chosen);
  if (fd < 0) return false;
  // The umask may have taken away the owner's bits.
  const bool made = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  gLogFile = cFileIdentity(fd);
  close(fd);
  gLogPath = chosen;
  return made;
}

}  // namespace

void StartDeviceLog() {
  wxFileName path(GetDocumentsFolder(), "QuorvantelDeviceLog-" + UInt64ToText(uint64_t(NowMs())) + ".txt");
  gLogPath = std::string(path.GetFullPath().fn_str());
  gLogEnabled = true;
  gLogFile = {};
}

void WriteDeviceLog(const wxString& text) {
  if (!gLogEnabled || (!gLogFile.Known() && !CreateLogFile())) return;
  if (AppendToFile(gLogPath, ToStrictUtf8(UInt64ToText(uint64_t(NowMs())) + text + "\r\n"), true, gLogFile) ==
      ap_Replaced) {
    // Someone put another file in the log's place: the traffic (passwords among it) goes nowhere else.
    gLogEnabled = false;
    WriteTraceLine("Device log stopped: " + gLogPath + " is no longer the file it created");
  }
}
