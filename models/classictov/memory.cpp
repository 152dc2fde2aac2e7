// The memory download: the records are read one by one with "ob" + record number + CR, each checked with its
// XOR byte by the job, turned into data records and counted in the progress window. Each next request goes
// out from the handler of the previous answer. Also the memory clear and the memory content line.
#include <cstdio>
#include <cstdlib>

#include "comm/classicjobs.h"
#include "core/commands.h"
#include "core/tools/bytecodec.h"
#include "core/tools/codepage.h"
#include "core/varcommand.h"
#include "models/classictov/classictov.h"

namespace {

constexpr int kBlockReplyBytes = 33;  // the record and its XOR byte
// Compared with byte 2 of a record to tell a settings record from a measure. records.cpp tests the
// same byte against its own constant of the same value, so the two have to change together.
constexpr int kSettingsRecordMark = 37;

// The clock bytes of a record are BCD, so printing them as hex already gives the decimal digits:
// 0x23 becomes "23". The cast to unsigned char stops a byte such as 0x85 from being sign-extended
// into a long run of f digits.
std::string Hex2(const std::string& record, size_t at) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(record[at]));
  return text;
}

void PostProgress(cClassicTov& device, const char* text) {
  device.PostCommand(std::make_unique<cCommand>(ch_Progress, text));
}

}  // namespace

void cClassicTov::OnVariableCommand(cVarCommand* command) {
  cTov::OnVariableCommand(command);
  if (isVirtual || command->channel != ch_MemDev || command->device != deviceNumber) return;
  if (command->name == "MemDownload") {
    StartDownload();
  } else if (command->name == "MemClear") {
    command->handled = true;
    ClearMemory(command->value);
  }
}

void cClassicTov::ClearMemory(int value) {
  if (value != 1) return;
  SendTextCommand("mez\r");
  // The size is asked for after the clear, so that the memory window is rebuilt from the
  // instrument's own count and not from an assumed zero.
  PollText("me", clIdMemorySize);
}

void cClassicTov::StartDownload() {
  // The open window is the guard, not downloadRunning: a run whose downloadRunning has dropped
  // stays open until its outstanding answer reaches EndDownload, and a second run must not start
  // before that.
  if (downloadWindowOpen) return;
  PostCommand(std::make_unique<cCommand>(
      ch_Progress, wxString::Format("ProgressWindowOpen=%d;Abort;Downloading data", memoryCount)));
  // The reference values belong to one download. Left over from an earlier one, they would be
  // attached to the measures that come before the first Fo/Fm record of this one.
  importReference[0] = importReference[1] = NO_VALUE;
  lastDownloadMs = 0;
  ResetMemoryDecoding();
  downloadRunning = true;
  downloadWindowOpen = true;
  blocksDone = blocksReceived = failedInARow = 0;
  // With nothing stored no request goes out, but the run still passes through EndDownload, which
  // closes the window just opened and posts DownloadFinished.
  if (memoryCount <= 0) {
    EndDownload(eDownloadEnd::Complete);
    return;
  }
  // memoryStart counts from 0 and the instrument's records from 1, so a start of 0 asks for "ob1".
  currentBlock = memoryStart + 1;
  RequestBlock(currentBlock, clIdFirstBlock);
}

void cClassicTov::RequestBlock(int recordNumber, int requestId) {
  auto job = std::make_unique<cBinaryPollWithXorChecksumComJob>(
      deviceNumber, "ob" + std::to_string(recordNumber) + "\r", std::string(), true, requestId, kBlockReplyBytes, false);
  job->SetTimeout(kBlockTimeoutTicks);
  SendJob(portIndex, std::move(job));
}

// The first answer fixes the position: the record's own number is stored with the measure and the
// next request continues from it. OnNextBlock instead goes by currentBlock, the number it asked
// for.
void cClassicTov::OnFirstBlock(int, const std::string& answer) {
  if (!downloadRunning) {
    EndDownload(eDownloadEnd::Aborted);
    return;
  }
  if (answer.size() < kRecordBytes) return;
  const int recordNumber = BytesToSigned(answer.substr(0, 2));
  ParseMemoryRecord(recordNumber, answer.substr(0, kRecordBytes));
  ++blocksDone;
  ++blocksReceived;
  // memoryLast counts from 0, so memoryLast + 1 is the number of the newest record: with five
  // records it is 4 and the run ends on record 5. The count is the second limit.
  if (recordNumber == memoryLast + 1 || blocksDone >= memoryCount) {
    EndDownload(eDownloadEnd::Complete);
    return;
  }
  currentBlock = recordNumber + 1;
  RequestBlock(currentBlock, clIdNextBlock);
}

void cClassicTov::OnNextBlock(int status, const std::string& answer) {
  if (!downloadRunning) {
    EndDownload(eDownloadEnd::Aborted);
    return;
  }
  PostProgress(*this, "ProgressWindowProgress=1");
  // Failed blocks count here too, so the run ends after memoryCount answers even when some of them
  // brought no record.
  ++blocksDone;
  int recordNumber = NO_VALUE;
  if (status == comStatusAccepted && answer.size() >= kRecordBytes) {
    recordNumber = BytesToSigned(answer.substr(0, 2));
    ParseMemoryRecord(currentBlock, answer.substr(0, kRecordBytes));
    ++blocksReceived;
    // Only failures in direct succession end the run early; one good record starts the count
    // again.
    failedInARow = 0;
  } else if (++failedInARow >= kFailedBlocksInARow) {
    // A dead instrument would otherwise be asked for blocks behind a modal window without end.
    EndDownload(eDownloadEnd::Lost);
    return;
  }
  if (recordNumber == memoryLast + 1 || blocksDone >= memoryCount) {
    // Any block lost on the way shows as a difference between the two counters: 10 done with 9
    // received ends as Damaged, 10 with 10 as Complete.
    EndDownload(blocksReceived == blocksDone ? eDownloadEnd::Complete : eDownloadEnd::Damaged);
    return;
  }
  ++currentBlock;
  RequestBlock(currentBlock, clIdNextBlock);
}

// Every end of a run comes through here, and only the first call has an effect. Both flags drop
// before anything is posted, so a late answer that calls this again returns at the first line.
void cClassicTov::EndDownload(eDownloadEnd why) {
  if (!downloadWindowOpen) return;
  downloadWindowOpen = false;
  downloadRunning = false;
  if (why != eDownloadEnd::Complete)
    PostIncompleteDownloadWarning(
        *this, IncompleteDownloadText("memory download", why, blocksReceived, memoryCount, "records"));
  FinishDownload();
}

void cClassicTov::FinishDownload() {
  // A memory that ends in the middle of a curve leaves it open; it is closed before
  // DownloadFinished is posted.
  MarkCurveEnd();
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, deviceNumber));
  PostProgress(*this, "ProgressWindowClose");
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
}

// Clears what ParseMemoryRecord carries from one record to the next, so that a half-read curve or
// an unused settings record of an earlier run does not reach the new one.
void cClassicTov::ResetMemoryDecoding() {
  curveSteps[0] = curveSteps[1] = 0;
  pendingSettings.clear();
}

std::string cClassicTov::MemoryContentLine(const std::string& record) const {
  if (record.size() < kRecordBytes) return std::string();
  // Six dashes, one for each field of the normal line, keep the columns aligned.
  if (static_cast<unsigned char>(record[2]) == kSettingsRecordMark) return "-;-;-;-;-;-";
  const int tenths =
      modelNumber == 23 ? static_cast<signed char>(record[24]) * 10 : BytesToSigned(record.substr(19, 2));
  char temperature[32];
  // The sign is printed apart from the digits because integer division drops it for small values:
  // -5 tenths gives 0 before the point, yet has to read "-0.5".
  std::snprintf(temperature, sizeof temperature, "%s%d.%d", tenths < 0 ? "-" : "", std::abs(tenths) / 10,
                std::abs(tenths) % 10);
  auto number = [&](size_t at) {
    return std::to_string(BytesToSigned(record.substr(at, 2)));
  };
  // Bytes 8, 7 and 6 give year, month and day, bytes 3 to 5 the time, as in "24-05-17;13:45:09",
  // followed by the three numbers and the temperature.
  return Hex2(record, 8) + "-" + Hex2(record, 7) + "-" + Hex2(record, 6) + ";" + Hex2(record, 3) + ":" +
         Hex2(record, 4) + ":" + Hex2(record, 5) + ";" + number(9) + ";" + number(11) + ";" + number(17) + ";" +
         temperature;
}

void cClassicTov::PostMemoryContent(int index, const std::string& record) {
  PostCommand(std::make_unique<cVarCommand>(
      ch_MemDev, "MemContent", index, BytesToText(MemoryContentLine(record)), deviceNumber, false));
}
