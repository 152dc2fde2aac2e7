// The memory side of the family: the memory variables of channel 17, the abort from the progress window, the
// memory limits "ML", the memory data "MR" and the download hooks of the ring-memory helper.
#include <string>

#include "core/commands.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "data/satmeasure.h"
#include "devices/downloadend.h"
#include "models/ringtov/ringtov.h"

namespace {

// Reply positions, counted from the first address digit.
enum : size_t {
  mlEnd = 4,
  mlStart = 8,
  mlDatasets = 12,
  mlComplete = 16,
  mrIndex = 4,
  mrData = 8,
};

// A ring index as the memory page counts: from 1, and 0 for none.
int PagePosition(int index) { return index < 0 ? 0 : index + 1; }

}  // namespace

// A virtual device drops the text at once. Progress texts end here and never reach cBusTov, while
// texts of the other channels go straight to it.
void cRingTov::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  if (command->channel != ch_Progress) {
    cBusTov::OnPlainCommand(command);
    return;
  }
  // The abort text names no device, so the check for a running download decides whether it
  // concerns this instrument.
  if (command->text == "ProgressWindowAborted" && IsMemoryDownloadRunning()) CancelMemoryDownload();
}

// cBusTov sees each command first, even one this class then handles or one sent to another device.
// Below the filter only memory commands for this device number remain.
void cRingTov::OnVariableCommand(cVarCommand* command) {
  cBusTov::OnVariableCommand(command);
  if (isVirtual || command->channel != ch_MemDev || command->device != deviceNumber) return;
  const wxString& name = command->name;
  if (name == "MemDownload") {
    if (auto* list = dynamic_cast<cVarListCommand*>(command)) StartRangeDownload(list->values);
  } else if (name == "MemStart") {
    command->handled = true;
    layoutSecond = command->value;
    QueueEchoed("MS" + WordToHexRaw(command->value) + (completeDownload ? "01" : "00"), "");
  } else if (name == "MemClear") {
    command->handled = true;
    // A value other than 1 counts as handled but erases nothing.
    if (command->value != 1) return;
    // A running download ends first, so that its window closes and the data set leaves its load mode.
    if (IsMemoryDownloadRunning()) CancelMemoryDownload();
    ClearMemoryCache();
    completeDownload = false;
    QueueEchoed("MC", "");
    // Queued behind "MC", so that the limits in the reply describe the ring after the erase.
    QueuePoll("ML", "", ringIdMemory);
  } else if (name == "SendMemParameters") {
    // The page is answered from the stored state without asking the instrument. Until the first
    // clock reply has been decoded, date and time go out as empty texts.
    PostMemoryVariable("RingBufferSize", RingSize());
    PostMemoryText("DeviceTime", deviceClockValid ? FormatUtc(int64_t{deviceClock} * 1000, "%H:%M:%S") : wxString(), deviceNumber);
    PostMemoryText("DeviceDate", deviceClockValid ? FormatUtc(int64_t{deviceClock} * 1000, "%Y-%m-%d") : wxString(), deviceNumber);
    PostMemoryVariable("MemStart", PagePosition(layoutSecond));
    PostMemoryVariable("MemEnd", PagePosition(layoutFirst));
    PostMemoryVariable("MemDatasets", layoutThird);
    if (completeDownload) PostMemoryVariable("CompleteDownload", 1);
  }
}

// The list holds the first index, the last index and an optional third entry. With {0, 99, 1} the
// range 0 to 99 is loaded and completeDownload is set; another third entry leaves the flag as it
// was.
void cRingTov::StartRangeDownload(const std::vector<int>& list) {
  if (list.size() < 2 || RingSize() <= 0) return;
  if (list.size() > 2 && list[2] == 1) completeDownload = true;
  // The window opens before the download starts, because ParseMemoryBlock reports its progress to
  // it one step at a time.
  PostCommand(std::make_unique<cCommand>(ch_Progress, wxString::Format("ProgressWindowOpen=%d;Abort;Downloading data",
                                                                       RangeBlockCount(list[0], list[1]))));
  StartMemoryDownload(list[0], list[1]);
}

void cRingTov::PostMemoryVariable(const wxString& name, int value) {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, name, value, deviceNumber));
}

void cRingTov::PostMemoryText(const wxString& name, const wxString& text, int device) {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, name, text, device));
}

void cRingTov::DecodeMemoryLimits(const wxString& answer) {
  const wxString endField = answer.Mid(mlEnd, 4);
  const wxString startField = answer.Mid(mlStart, 4);
  int end = -1;
  // "ffff" means that there is no last record: end stays -1 and the page shows 0. "0063" gives
  // index 99, which the page shows as 100.
  if (endField != "ffff") {
    end = ParseHexUnsigned(endField);
    InvalidateMemoryBlock(end);
  }
  layoutFirst = end;
  // Unlike the end, a missing start becomes index 0, so "MemStart" is posted as 1 and not as 0.
  layoutSecond = startField == "ffff" ? 0 : ParseHexUnsigned(startField);
  layoutThird = ParseHexUnsigned(answer.Mid(mlDatasets, 4));
  // The instrument's answer replaces whatever StartRangeDownload or "MemClear" left in the flag. A
  // reply too short for this field reads as false.
  completeDownload = answer.Mid(mlComplete, 2) == "01";
  PostMemoryVariable("MemStart", PagePosition(layoutSecond));
  PostMemoryVariable("MemEnd", PagePosition(layoutFirst));
  PostMemoryVariable("MemDatasets", layoutThird);
  // Models with this trait post 0 whatever the flag says. The others post 1 when it is set and
  // otherwise stay silent.
  if (model.alwaysPostsComplete)
    PostMemoryVariable("CompleteDownload", 0);
  else if (completeDownload)
    PostMemoryVariable("CompleteDownload", 1);
}

// The text behind the index is passed on whole, as several records without separators.
void cRingTov::DecodeMemoryData(const wxString& answer) {
  OnMemoryBlocks(ParseHexUnsigned(answer.Mid(mrIndex, 4)), answer.Mid(mrData));
}

void cRingTov::RequestMemoryBlock(int index) {
  if (!isVirtual) QueuePoll("MR" + WordToHexRaw(index), "", ringIdMemory);
}

void cRingTov::ShowMemoryBlock(int index, const wxString& text) {
  PostCommand(
      std::make_unique<cVarCommand>(ch_MemDev, "MemContent", index, FormatMemoryRecord(text), deviceNumber, true));
}

// The time is read and the curve marks are posted before the record is moved away, so a mark
// reaches the data ahead of the record that caused it.
void cRingTov::ParseMemoryBlock(int index, const wxString& text) {
  std::unique_ptr<cSatMeasure> record = MakeMemoryRecord(index, text);
  MarkRecord(text, record->GetTime());
  Deliver(std::move(record));
  PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowProgress=1"));
}

void cRingTov::Deliver(std::unique_ptr<cDataEntry> entry) {
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(entry)));
}

// A curve still open at the last record gets its end mark before the download is reported as
// finished.
void cRingTov::OnMemoryDownloadFinished() {
  CloseOpenCurve();
  PostDownloadEnd();
}

void cRingTov::PostDownloadEnd() {
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, deviceNumber));
  PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowClose"));
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
}

void cRingTov::WarnIncompleteDownload(const wxString& text) { PostIncompleteDownloadWarning(*this, text); }
