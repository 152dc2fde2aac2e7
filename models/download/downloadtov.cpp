// The file store of cDownloadVell2Tov: the memory polls "MI", "ML" and "MR", the new file "MN", the memory
// commands of channel 17 and the abort from the progress window. The download engine walks the datasets;
// this class sends its requests and posts what it lists.
#include <algorithm>
#include <memory>
#include <vector>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "devices/downloadend.h"
#include "devices/replyfields.h"
#include "models/download/downloadtov.h"

namespace {

constexpr int kFileListTimeout = 250;  // ticks: the instrument gathers a page of its file list first
constexpr size_t kPayloadStart = 4;    // after the address digits and the reply code
constexpr size_t kFrameTail = 3;       // the two check digits and CR
// Byte 21-22 of "O": bit 7 says that the instrument's file list changed.
constexpr size_t kFileListChangeByte = 21;
constexpr int kFileListChanged = 0x80;

// The file list: its entries as many as its count says. The file data: its datasets, as many as its count
// says, each as long as its head says. What is left past them (below 0: too few) must repeat.
cItemShape FileListShape(const wxString& digits) {
  const long past = long(digits.length()) - kFileListHeadLength - long(ParseHexUnsigned(digits.Left(2))) * kFileEntryLength;
  return {past, past == 0};
}
cItemShape FileDataShape(const wxString& digits) {
  size_t p = kFileDataHeadLength;
  for (int n = ParseHexUnsigned(digits.Mid(2, 2)); n > 0 && p + kDatasetHeaderLength <= digits.length(); --n)
    p += std::max<size_t>(ParseHexUnsigned(digits.Mid(p, 4)), kDatasetHeaderLength);
  const long past = long(digits.length()) - long(p);
  return {past, past == 0};
}
// clang-format off
const cItemRule kFileStoreRules[] = {
  {"ML", &FileListShape},
  {"MR", &FileDataShape},
};
// clang-format on

int FileListFlags(const wxString& answer) {
  const wxString byte = BusReplyData(answer).Mid(kFileListChangeByte, 2);
  return byte.length() == 2 ? ParseHexUnsigned(byte) : 0;
}

wxString Payload(const wxString& answer) {
  return answer.length() >= kPayloadStart + kFrameTail ? answer.Mid(kPayloadStart, answer.length() - kPayloadStart - kFrameTail)
                                                       : wxString();
}

}  // namespace

cDownloadVell2Tov::cDownloadVell2Tov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex,
                                     int deviceNumber, const wxString& comment, int spare, bool cwOmitted)
    : cBasicVell2Tov(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted,
                     false) {
  // Its file lists and data vary in length with their content, which explains it.
  replyShapes = std::make_shared<cReplyShapes>(
      std::vector<std::span<const cItemRule>>{kFileStoreRules, BusTovItemRules()});
  // A virtual device never runs the delayed start-up requests.
  if (isVirtual) pollCountdown = 0;
  Subscribe({ch_OtherVars, ch_DevSetting, ch_Status, ch_Devices, ch_MemDev, ch_SettingsAdmin, ch_CCRequest,
             ch_CCFinish, ch_Setting, ch_Progress},
            cc_None, true);
}

void cDownloadVell2Tov::BuildSettingsList() {
  cBasicVell2Tov::BuildSettingsList();
  PollMemory("MI");
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 500, -1));
  chartResolution = 500;
}

void cDownloadVell2Tov::PollMemory(const std::string& command, int timeout) {
  QueuePoll(command, "", busIdEchoed, timeout);
}

void cDownloadVell2Tov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                                    std::int64_t answerTime, int portIndex) {
  if (requestId != busIdBatch && !isVirtual && status == comStatusAccepted) {
    const wxString code = BusReplyCode(answer);
    if (code == "O") {
      // The instrument reports a change in one status reply only, which may be one asked again to learn its
      // length: the repeat that confirmed it no longer has the bit.
      if ((replyShapes->FlagsWithConfirmed(answer, kFileListChanged, &FileListFlags) & kFileListChanged) &&
          IsMemoryInfoValid())
        RequestFileList(FileListPage());
    } else if (code == "MI") {
      if (ParseMemoryInfo(Payload(answer))) RequestFileList(0);
    } else if (code == "ML") {
      ParseFileList(Payload(answer));
    } else if (code == "MR") {
      ParseFileData(Payload(answer));
    }
  }
  // A failed poll cancels the jobs and virtualises the device there.
  cBasicVell2Tov::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
}

void cDownloadVell2Tov::Virtualize() {
  // A pending "MR" never comes back from a lost instrument, so the download ends at once.
  FinishFileDownload(eDownloadEnd::Lost);
  ResetFileList();
  cBasicVell2Tov::Virtualize();
}

void cDownloadVell2Tov::OnPlainCommand(cCommand* command) {
  cBasicVell2Tov::OnPlainCommand(command);
  if (isVirtual) return;
  if (command->channel == ch_Progress && command->text == "ProgressWindowAborted" && IsDownloading())
    FinishFileDownload(eDownloadEnd::Aborted);
}

void cDownloadVell2Tov::OnVariableCommand(cVarCommand* command) {
  cBasicVell2Tov::OnVariableCommand(command);
  if (isVirtual || command->channel != ch_MemDev || command->device != deviceNumber) return;
  const wxString& name = command->name;
  if (name == "SendMemParameters") {
    AnnounceFileCount();
    PublishFileList();
  } else if (name == "GetPageDetails") {
    command->handled = true;
    RequestFileList(command->value);
  } else if (name == "CreateNewFile") {
    PollMemory("MN");
  } else if (name == "MemDownload") {
    if (auto* list = dynamic_cast<cVarListCommand*>(command)) StartDownload(list->values);
  } else if (name == "ClearDeviceMemory") {
    // The memory page names the device whose memory the user confirmed to erase; the plain form erases the
    // current device's.
    if (command->value == 1) QueueEchoed("MD", "");
  } else if (name == "MemDownloadAll") {
    std::vector<int> all;
    for (size_t i = 0; i < FileList().size(); ++i) all.push_back(int(i));
    StartDownload(all);
  }
}

void cDownloadVell2Tov::StartDownload(const std::vector<int>& indices) {
  // A running download ends with its own "DownloadFinished".
  if (IsDownloading()) return;
  if (IsMemoryInfoValid()) QueueFilesForDownload(indices);
  const int size = IsMemoryInfoValid() ? SelectedDownloadSize() : 0;
  if (size == 0) {
    SendError("No data to download");
    // Whoever asked waits for the end: the memory panel to restart the clock, the data object to leave its
    // download mode.
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 0, deviceNumber));
    return;
  }
  PostCommand(std::make_unique<cCommand>(
      ch_Progress, "ProgressWindowOpen=" + FormatFixedPoint(size, 0, false) + ";Abort;Downloading data"));
  ResetFileState();
  StartNextFileDownload();
}

void cDownloadVell2Tov::AnnounceFileCount() {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "FileCount", FileCount(), deviceNumber));
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "ActFileNr", ActFileNumber(), deviceNumber));
}

void cDownloadVell2Tov::ShowFileList(const wxArrayString& lines) {
  PostCommand(std::make_unique<cMemoryListCommand>(lines, deviceNumber, FileListPage(), FileCount()));
}

void cDownloadVell2Tov::RequestFileList(int page) {
  SetFileListPage(page);
  PollMemory("ML" + ByteToHexRaw(page), kFileListTimeout);
}

void cDownloadVell2Tov::RequestFileData(int address) {
  std::string digits;
  for (int shift = 24; shift >= 0; shift -= 8) digits += ByteToHexRaw(int(uint32_t(address) >> shift) & 0xff);
  PollMemory("MR" + digits);
}

void cDownloadVell2Tov::WarnIncompleteDownload(const wxString& text) { PostIncompleteDownloadWarning(*this, text); }
