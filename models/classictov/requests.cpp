// The polls of a classic fluorometer: the start-up queries, the value poll, the blocks the dispatcher asks
// for, the light list, the clock query of the models with memory on the slow tick, and the clock setting.
#include <wx/datetime.h>

#include "comm/classicjobs.h"
#include "core/tools/codepage.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "models/classictov/classictov.h"

namespace {

constexpr int kStatusReplyBytes = 22;
constexpr int kStartupReplyBytes = 184;
// ParseParameterBlock reads up to offset 30 without a length check of its own, so this must not
// drop below 31.
constexpr int kSettingsBlockBytes = 35;
// The length of one "ob" reply: a 32-byte record and its XOR byte.
constexpr int kRingCheckBytes = 33;
// Two bytes a sample and 10 ms between samples: 256 bytes are 128 samples or 1.28 s, and the 52
// bytes of model 35 are 26 samples or 260 ms.
constexpr int kTraceBytes = 256;
constexpr int kShortTraceBytes = 52;  // model 35
constexpr int kClockQueryTicks = 90;

}  // namespace

void cClassicTov::PollText(const std::string& command, int requestId) {
  SendJob(portIndex, std::make_unique<cPollComJob>(deviceNumber, command + "\r", std::string(), true, requestId));
}

void cClassicTov::PollBinary(const std::string& command, int requestId, int length) {
  SendJob(portIndex,
          std::make_unique<cBinaryPollComJob>(deviceNumber, command + "\r", std::string(), true, requestId, length));
}

void cClassicTov::StartupQueries() {
  PollBinary("qs", clIdStartup, kStartupReplyBytes);
  if (HasMemory()) {
    // The last place of the ring is asked for before the memory size, because DecodeMemorySize
    // picks its window by ringWrapped.
    PollBinary("ob" + std::to_string(kRingSize), clIdRingCheck, kRingCheckBytes);
    PollText("me", clIdMemorySize);
  }
  RequestLightList();
}

void cClassicTov::PollStatus() {
  SendJob(portIndex, std::make_unique<cRecoveringWithReturnPrefixBinaryPollComJob>(
                         deviceNumber, "&", std::string(), true, clIdStatus, kStatusReplyBytes));
  // The length of the online curve is not known beforehand, so this poll reads up to the "@@"
  // mark, while the status poll above waits for a fixed number of bytes.
  SendJob(portIndex, std::make_unique<cRecoveringWithReturnPrefixBinaryTerminatedPollComJob>(
                         deviceNumber, "/", std::string(), true, clIdOnlineCurve, "@@"));
}

// The request id carries the kind of pulse to DecodeSatRecord, which takes clIdFoFmRecord as the
// sign of a Fo/Fm record. One record is the fallback length when two are expected, and the decoder
// accepts either size.
void cClassicTov::RequestOcBlock(bool twoRecords, bool foFm) {
  const int length = twoRecords ? 2 * kRecordBytes : kRecordBytes;
  WriteTraceLine("Size of expected result: " + std::to_string(length));
  SendJob(portIndex, std::make_unique<cRecoveringWithFallbackLengthBinaryPollComJob>(
                         deviceNumber, "oc\r", std::string(), true, foFm ? clIdFoFmRecord : clIdSatRecord, length,
                         kRecordBytes));
}

void cClassicTov::RequestOpBlock() {
  PollBinary("op", clIdSatGraph, modelNumber == 35 ? kShortTraceBytes : kTraceBytes);
}

void cClassicTov::RequestParameters() {
  SendJob(portIndex, std::make_unique<cRecoveringWithReturnPrefixBinaryPollComJob>(
                         deviceNumber, "%", std::string(), true, clIdSettings, kSettingsBlockBytes));
}

void cClassicTov::RequestLightList() { PollText("lr", clIdLightList); }

void cClassicTov::OnSlowTick() {
  // Neither the common tick work nor the clock query runs during a download, so neither puts polls
  // between the record requests.
  if (downloadRunning) return;
  OnTovTick();
  // A negative counter switches the query off for good, since it is then never counted up.
  // Otherwise the query goes out on the tick that reaches 90.
  if (clockQueryTicks < 0 || ++clockQueryTicks < kClockQueryTicks) return;
  if (HasMemory()) {
    PollText("tim", clIdTime);
    PollText("dat", clIdDate);
  }
  clockQueryTicks = 0;
}

int64_t cClassicTov::PcClockMs() const { return NowMs(); }

void cClassicTov::SendTimeSync() {
  // The clock is read once for both commands, so time and date cannot fall on different sides of
  // midnight. 13:45 on 17 May 2024 is sent as "tim1345" and "dat170524".
  const wxDateTime now{wxLongLong(PcClockMs())};
  SendTextCommand("tim" + TextToBytes(now.Format("%H%M")) + "\r");
  SendTextCommand("dat" + TextToBytes(now.Format("%d%m%y")) + "\r");
}
