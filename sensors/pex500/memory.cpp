// The light meter's ring memory of 40000 record places: the memory limits "ML", the memory page's
// commands, and the block download, which asks "MR" for each next place until the range is stored. Places
// run from 1 to 40000; a range whose first place lies after its last goes on at 1 after 40000.
#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "devices/downloadend.h"
#include "devices/filedownloadhelper.h"
#include "sensors/pex500/pex500.h"

namespace {

// Tracks the memory limits, serves the memory page's commands and runs a download as a chain in
// which each decoded block triggers the next request. StartBlockDownload sets the range and
// counters and sends the first request. DecodeMemoryBlock hands the expected records to
// ParseMemoryBlock, which counts them in downloadStored, and then asks for more or calls
// EndBlockDownload. downloadPosition holds the place expected next, and downloadActive decides
// whether a block answer is accepted at all. Lists from the page and calls to the download helper
// count places from 0, the meter's requests from 1.
constexpr int kEmptyBlockRetries = 2;  // asks again for a block without records, then gives up

// The place after p, 40000 followed by 1.
int NextPlace(int p) { return p % kPex500RingSize + 1; }

void PostProgress(cPex500& device, const wxString& text) {
  device.PostCommand(std::make_unique<cCommand>(ch_Progress, text));
}

}  // namespace

void cPex500::DecodeMemoryLimits(const wxString& answer) {
  const wxString endText = answer.Mid(4, 4);
  const wxString startText = answer.Mid(8, 4);
  // "ffff" stands for no place: the end then becomes -1 and the start 0, the same values the
  // fields have before the first answer.
  const int end = endText.Lower() == "ffff" ? -1 : ParseHexUnsigned(endText);
  if (end >= 0) InvalidateMemoryBlock(end);
  const int start = startText.Lower() == "ffff" ? 0 : ParseHexUnsigned(startText);
  const int count = ParseHexUnsigned(answer.Mid(12, 4));
  // Each limits answer overwrites the flag, including one set by StartBlockDownload.
  completeDownload = answer.Mid(16, 2) == "01";
  memStartAddress = start;
  memDatasetCount = count;
  memEndAddress = end;
  PostMemoryVariable("MemStart", start);
  PostMemoryVariable("MemEnd", end);
  PostMemoryVariable("MemDatasets", count);
  if (completeDownload) PostMemoryVariable("CompleteDownload", 1);
}

void cPex500::PostMemoryVariable(const wxString& name, int value) {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, name, value, deviceNumber));
}

// Returns true for the names it knows, even when the value leads to no action, and false for the
// rest.
bool cPex500::OnMemoryCommand(cVarCommand* command) {
  const wxString& name = command->name;
  if (name == "MemDownload") {
    command->handled = true;
    // The range travels only in the list form of the command; a plain one is marked handled but
    // starts nothing.
    if (auto* list = dynamic_cast<cVarListCommand*>(command)) StartBlockDownload(list->values);
  } else if (name == "MemStart") {
    command->handled = true;
    const int v = command->value;
    memStartAddress = v;
    // The place goes out high byte first, so 300 is sent as the bytes 1 and 44, followed by the
    // complete-download flag.
    QueueEchoed("MS" + ByteToHexRaw(v >> 8) + ByteToHexRaw(v) + (completeDownload ? "01" : "00"), "MS");
  } else if (name == "MemClear") {
    command->handled = true;
    if (command->value != 1) return true;
    ClearMemoryCache();
    // Block answers still on their way are dropped by DecodeMemoryBlock once this is false.
    downloadActive = false;
    completeDownload = false;
    QueueEchoed("MC", "MC");
    // Queued after the clear, so that the limits are read anew.
    QueuePoll("ML");
  } else if (name == "SendMemParameters") {
    command->handled = true;
    PostMemoryVariable("RingBufferSize", RingSize());
    PostCommand(
        std::make_unique<cVarCommand>(ch_MemDev, "DeviceTime", Pex500LocalText(deviceClock, "%H:%M:%S"), deviceNumber));
    PostCommand(
        std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", Pex500LocalText(deviceClock, "%Y-%m-%d"), deviceNumber));
    PostMemoryVariable("MemStart", memStartAddress);
    PostMemoryVariable("MemEnd", memEndAddress);
    PostMemoryVariable("MemDatasets", memDatasetCount);
    if (completeDownload) PostMemoryVariable("CompleteDownload", 1);
  } else {
    return false;
  }
  return true;
}

// Takes the first and last place counted from 0, and optionally a third entry where 1 turns on the
// complete download.
void cPex500::StartBlockDownload(const std::vector<int>& list) {
  if (list.size() < 2) return;
  const int start = list[0] + 1;
  const int end = list[1] + 1;
  // Leaves before any field is touched, so a bad range does not disturb a download in progress.
  if (start < 1 || start > kPex500RingSize || end < 1 || end > kPex500RingSize) return;
  if (list.size() > 2 && list[2] == 1) completeDownload = true;
  downloadStart = start;
  downloadEnd = end;
  downloadCount = RangeBlockCount(start, end);
  downloadStored = 0;
  emptyBlockRetries = 0;
  downloadActive = true;
  // The helper is given places counted from 0, hence the step back by one.
  BeginOwnMemoryDownload(start - 1, end - 1);
  PostProgress(*this, wxString::Format("ProgressWindowOpen=%d;Abort;Downloading data", downloadCount));
  downloadPosition = start;
  WriteTraceLine("Start downloading at location " + std::to_string(start));
  QueuePoll("MR" + WordToHexRaw(start), pexIdDownload);
}

void cPex500::DecodeMemoryBlock(const wxString& answer) {
  // An answer after an abort or a clear belongs to no download.
  if (!downloadActive || !IsMemoryDownloadRunning()) return;
  const int address = ParseHexUnsigned(answer.Mid(4, 4));
  const wxString data = answer.Mid(8);
  const int length = int(data.length());
  WriteTraceLine("Memory location of block: " + std::to_string(address) + "Length of block: " + std::to_string(length));
  // Whole records only: 130 characters give two records of 64, and the last two characters are
  // ignored.
  const int n = length / int(kPex500RecordChars);
  if (n == 0) {
    // The counter is compared before it grows: the first and second empty block in a row are asked
    // again, the third ends the download as damaged.
    if (emptyBlockRetries++ < kEmptyBlockRetries) {
      QueuePoll("MR" + WordToHexRaw(downloadPosition));
      return;
    }
    EndBlockDownload(false);
    return;
  }
  emptyBlockRetries = 0;
  int place = address;
  // ParseMemoryBlock raises downloadStored, so the loop also stops at the end of the range when
  // the block holds more records. The place advances after a skipped record too.
  for (int i = 0; i < n && downloadStored < downloadCount; ++i, place = NextPlace(place)) {
    // With place 5 expected, a block starting at 4 has its first record skipped and is stored from
    // the second on.
    if (place != downloadPosition) {
      WriteTraceLine("Ignoring block at address " + std::to_string(place));
      continue;
    }
    WriteTraceLine("Process block for address " + std::to_string(place));
    ParseMemoryBlock(place, data.Mid(size_t(kPex500RecordChars * i), size_t(kPex500RecordChars)));
    // Wraps at the end of the ring: 39999 is followed by 40000, and 40000 by 1.
    downloadPosition = NextPlace(place);
  }
  if (downloadStored >= downloadCount) {
    WriteTraceLine("Download finished.");
    EndBlockDownload(true);
    return;
  }
  WriteTraceLine("Retrieving next block at address " + std::to_string(downloadPosition));
  QueuePoll("MR" + WordToHexRaw(downloadPosition));
}

void cPex500::EndBlockDownload(bool complete) {
  downloadActive = false;
  CancelMemoryDownload(complete ? eDownloadEnd::Complete : eDownloadEnd::Damaged);
}

// A virtual meter sends no request.
void cPex500::RequestMemoryBlock(int address) {
  if (!isVirtual) QueuePoll("MR" + WordToHexRaw(address));
}

void cPex500::ShowMemoryBlock(int address, const wxString& record) {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "MemContent", address, MemoryRecordText(record), deviceNumber,
                                            false));
}

// Stores one record of the download. The increment of downloadStored is what lets
// DecodeMemoryBlock see that the range is full.
void cPex500::ParseMemoryBlock(int address, const wxString& record) {
  PostCommand(std::make_unique<cDataDeliveryCommand>(BuildPex500Measure(address, record, true)));
  PostProgress(*this, "ProgressWindowProgress=1");
  ++downloadStored;
  CountOwnMemoryBlock();
}

void cPex500::OnMemoryDownloadFinished() {
  downloadActive = false;
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, deviceNumber));
  PostProgress(*this, "ProgressWindowClose");
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
}

void cPex500::WarnIncompleteDownload(const wxString& text) { PostIncompleteDownloadWarning(*this, text); }

wxString cPex500::MemoryRecordText(const wxString& record) {
  const int64_t time = DeviceClockToRecordTime(uint32_t(ParseHexUnsigned(record.Mid(0, 8))));
  // An undated record keeps its separators, so its line starts with ";;" and the columns stay in
  // place.
  const bool dated = record.Mid(0, 8).Lower() != "ffffffff";
  // Integer division drops the last digit toward zero: 1239 becomes 123.
  const int32_t par1 = ParseHexSigned(record.Mid(10, 6)) / 10;
  const int32_t temperature = ParseHexSigned(record.Mid(22, 4));
  return (dated ? Pex500LocalText(time, "%Y-%m-%d") : wxString()) + ";" +
         (dated ? Pex500LocalText(time, "%H:%M:%S") : wxString()) + ";" + FormatFixedPoint(par1, 0, false) + ";" +
         FormatFixedPoint(temperature, 1, false);
}
