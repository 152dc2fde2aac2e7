/*
 * Finds the devices on one port by sending a probe, judging its answer and choosing the next probe
 * from it. The constructor picks the scan from the port's description, the filter and the
 * quick-search option; each answer then arrives in OnComAnswer, which hands it to the handler for
 * scanState. The scans share step but give it different meanings, so each change of scan resets
 * it. A classic scan without a result goes on as a bus scan, and a bus scan that meets the logger
 * goes on as a list request. A scan ends in Finish, which hands the ids to the search and deletes
 * the agent.
 */
#include "comm/searchagent.h"

#include "comm/busjobs.h"
#include "comm/classicjobs.h"
#include "comm/comproc.h"
#include "comm/searchreplies.h"
#include "comm/startupoptions.h"
#include "comm/tovsearch.h"
#include "comm/tovsearchinforeceiver.h"
#include "comm/usbdescriptions.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"

#include <memory>

namespace {

constexpr int kBroadcastAddress = 255;
constexpr int kLoggerAddress = 0;
constexpr int kSinglePollLastAddress = 64;
constexpr int kSinglePollRounds = 2;
constexpr int kBusScanClosing = 128;  // step after the closing poll of address 0
constexpr int kBusScanGap = 28;       // a failed poll this far above the gap limit ends the scan
constexpr int kBusScanHighest = 32;   // a device above this address ends the scan
constexpr std::uint32_t kClassicFirstRate = 9600;
constexpr std::uint32_t kClassicSecondRate = 19200;
constexpr int kVersionProbeAttempts = 4;
constexpr std::size_t kBusIdLength = 7;
constexpr std::size_t kFoundIdLength = 5;
const char kVersionProbe[] = "\r\r\r\r\r\r\r\r\r\rver\r";
const char kLoggerReply[] = "00V88";

bool IsNetworkPort(int port) { return port >= cComPort::firstNetwork; }

}  // namespace

// The order of the tests matters: a USB description wins over everything, and a filter that is not
// empty then excludes all other ports. An excluded agent sends no job, so no answer leads it to
// Finish; only its status shows the exclusion.
cTovSearchAgent::cTovSearchAgent(cTovSearch* search, int port, wxArrayString usbFilter)
    : cComEventReceiver(false), port(port), search(search) {
  // An adapter on the kernel's driver is a serial port with the adapter's description: the table applies to it
  // as to one on the vendor's library; a serial port that the table does not know is scanned as before.
  if (GetComProc().IsUsb(port) || FindUsbDescription(GetComProc().Description(port))) {
    StartUsb(usbFilter);
  } else if (!usbFilter.empty()) {
    status = statusExcluded;
  } else if (StartupOptions::quickSearch) {
    StartSingleDevicePoll();
  } else if (IsNetworkPort(port)) {
    StartBusScan();
  } else {
    StartClassicScan();
  }
}

cTovSearchAgent::~cTovSearchAgent() = default;

void cTovSearchAgent::StartUsb(const wxArrayString& usbFilter) {
  const std::string description = GetComProc().Description(port);
  const wxString shown = BytesToText(description);
  // The comparison is case-sensitive, and an empty filter lets every description through.
  if (!usbFilter.empty() && usbFilter.Index(shown, true) == wxNOT_FOUND) {
    status = statusExcluded;
    return;
  }
  WriteTraceLine("USB descriptor: " + description);
  const cUsbDescriptionRow* row = FindUsbDescription(description);
  // A port can get here through IsUsb alone, so an adapter that the table does not know is
  // excluded, not scanned.
  if (!row) {
    status = statusExcluded;
    return;
  }
  Report(row->statusText);
  // The row's rate lasts only for the single device poll, since the bus and classic scans set
  // their own rate when they start. A rate of 0 leaves the port as it is.
  if (row->baudRate) GetComProc().SetBaudRate(port, row->baudRate);
  switch (row->probe) {
    case searchProbeBusScan: StartBusScan(); break;
    case searchProbeClassicScan: StartClassicScan(); break;
    default: StartSingleDevicePoll(); break;
  }
}

void cTovSearchAgent::StartClassicScan() {
  Report("Scanning for classic devices on " + BytesToText(GetComProc().PortName(port)));
  scanState = searchProbeClassicScan;
  // In this scan step is 0 while the first rate is tried and 1 for the second.
  step = 0;
  GetComProc().SetBaudRate(port, kClassicFirstRate);
  SetSendSlowly(true);
  SendVersionProbe();
}

void cTovSearchAgent::SendVersionProbe() {
  SendJob(port, std::make_unique<cTestComJob>(-1, kVersionProbe, std::string(), true, -1, kVersionProbeAttempts));
}

void cTovSearchAgent::StartBusScan() {
  Report("Scanning for bus devices on " + BytesToText(GetComProc().PortName(port)));
  scanState = searchProbeBusScan;
  step = 0;
  SetSendSlowly(false);
  GetComProc().SetBaudRate(port, std::uint32_t(StartupOptions::defaultBaudRate));
  SendJob(port, std::make_unique<cComJob>(0, "\r", std::string(), false, -1));
  SendLookFor(kLoggerAddress, true);
}

void cTovSearchAgent::StartSingleDevicePoll() {
  scanState = searchProbeSingleDevice;
  step = 0;
  SendLookFor(kBroadcastAddress, true);
}

void cTovSearchAgent::SendLookFor(int address, bool twoAttempts) {
  SendJob(port, std::make_unique<cBusLookForTovJob>(address, 1, twoAttempts));
}

void cTovSearchAgent::OnComAnswer(int answerStatus, int, const wxString& command, const wxString& answer, std::int64_t,
                                  int) {
  const bool ok = answerStatus == comStatusAccepted;
  // The address is taken back from the first two hex digits of the command that was sent, so the
  // agent need not remember which one it polled last.
  const int polled = ParseHex(command.Left(2), false);
  switch (scanState) {
    case searchProbeSingleDevice: OnSingleDeviceAnswer(ok, polled, answer); break;
    case searchProbeBusScan: OnBusScanAnswer(ok, polled, answer); break;
    case searchProbeClassicScan: OnClassicAnswer(ok, answer); break;
    case searchProbeLoggerList: OnLoggerListAnswer(ok, answer); break;
    default: break;
  }
}

// Polls 255, then 1 to 64, and repeats that once, so a silent port is given up after 130 polls.
// The first device that answers ends the scan.
void cTovSearchAgent::OnSingleDeviceAnswer(bool ok, int polled, const wxString& answer) {
  if (ok) {
    foundIds.Add(answer.Left(kBusIdLength));
    Report("Device information complete");
    Finish();
    return;
  }
  int next = polled == kBroadcastAddress ? 1 : polled + 1;
  if (next == kSinglePollLastAddress + 1) {
    next = kBroadcastAddress;
    // step counts completed rounds: the failed poll of 64 makes it 1 and starts again at 255, and
    // the next one makes it 2 and finishes.
    if (++step == kSinglePollRounds) {
      Finish();
      return;
    }
  }
  SendLookFor(next, false);
}

// Here step is 0 while address 0 is asked first, 128 while it is asked again at the end, and in
// between a mark from which the gap is measured. The mark is 1 until a device answers and then
// that device's address plus 2. As a device above 32 ends the scan, the mark stays at 34 or less
// and cannot be mistaken for 128.
void cTovSearchAgent::OnBusScanAnswer(bool ok, int polled, const wxString& answer) {
  if (step == 0 || step == kBusScanClosing) {
    if (ok && answer.Left(5) == kLoggerReply) {
      // Ids collected before the closing poll are dropped, so that the result holds the logger's
      // id followed by those from its list.
      foundIds.Clear();
      foundIds.Add(answer.Left(kBusIdLength));
      scanState = searchProbeLoggerList;
      step = 0;
      Report("Sarn-DA found, retrieving device information");
      SendJob(port, std::make_unique<cBusPollComJob>(kLoggerAddress, "D", std::string(), -1));
    } else if (step == kBusScanClosing) {
      Finish();
    } else {
      step = 1;
      SendLookFor(kBroadcastAddress, true);
    }
    return;
  }
  if (ok) {
    foundIds.Add(answer.Left(kBusIdLength));
    // The address comes from the answer, not from the poll, because a poll of 255 can be answered
    // by a device with another address.
    const int answered = ParseHex(answer.Left(2), false);
    if (answered == kBroadcastAddress) {
      // An answer from 255 itself gives no position on the bus, so the mark is set just above its
      // starting value.
      step = 2;
    } else if (answered > kBusScanHighest) {
      SendLookFor(kLoggerAddress, true);
      step = kBusScanClosing;
      return;
    } else {
      step = answered + 2;
    }
  } else if (polled != kBroadcastAddress && polled > step + kBusScanGap) {
    // After a device at 5 the mark is 7, so the failed poll of 36 is the first above 35 and ends
    // the scan. With no device at all the mark is 1 and the failed poll of 30 does it.
    SendLookFor(kLoggerAddress, true);
    step = kBusScanClosing;
    return;
  }
  SendLookFor(polled == kBroadcastAddress ? 1 : polled + 1, true);
}

void cTovSearchAgent::OnClassicAnswer(bool ok, const wxString& answer) {
  if (ok && IsClassicVersionReply(answer)) {
    foundIds.Add(answer.Left(kFoundIdLength));
    Finish();
  } else if (step != 0) {
    // Both rates have failed by now; StartBusScan sets step back to 0 and chooses its own rate.
    StartBusScan();
  } else {
    // The rate has to change before the probe is sent again, or the second try would repeat the
    // first.
    GetComProc().SetBaudRate(port, kClassicSecondRate);
    SendVersionProbe();
    step = 1;
  }
}

void cTovSearchAgent::OnLoggerListAnswer(bool ok, const wxString& answer) {
  // A list that never comes still ends the agent, with the logger's own id, so that the search can end.
  if (ok) {
    for (const auto& id : LoggerListIds(answer)) foundIds.Add(id);
  }
  Finish();
}

void cTovSearchAgent::Report(const wxString& text) {
  // The receiver may be null. Despite its name, OnSearchFinished also gets the progress texts of a
  // scan that is still running.
  if (cTovSearchInfoReceiver* receiver = search->Receiver()) receiver->OnSearchFinished(text);
}

// The agent deletes itself here, so it must have been created with new, and a caller must return
// without touching a member afterwards. The ids are handed over as a copy that does not depend on
// the agent's own array.
void cTovSearchAgent::Finish() {
  const wxArrayString ids = foundIds;
  search->AgentFinished(this, ids, port);
  delete this;
}
