// The data object's life: construction, destruction, the report rows, the slow tick and the small helpers.
#include "data/data.h"

#include "core/devicecollection.h"
#include "core/tools/timestamps.h"

namespace {

cData* firstDataObject = nullptr;

// The known tags of measure rows, best first.
const wxString kKnownTags[] = {"FO", "F", "P", "AFO", "AF", "PEX", "LM", "LM5", "PH", "US", "AA", "*"};

int TagRank(const wxString& tag) {
  for (size_t i = 0; i < std::size(kKnownTags); ++i)
    if (kKnownTags[i] == tag) return int(i);
  return -1;
}

// Pending lines wait at most this long for the slow tick to flush them.
constexpr int64_t kPendingLineMaxAgeMs = 500;
// A file that failed is tried again this often.
constexpr int kRetryTicks = 20;

}  // namespace

cReportRow::cReportRow(int line, int measureNumber, int deviceNumber, bool pulseTrace, const wxString& tag)
    : reportLine(line),
      measureNumber(measureNumber),
      measureRow(true),
      hasPulseTrace(pulseTrace),
      deviceNumbers{deviceNumber},
      tag(tag) {}

void cReportRow::AddTag(const wxString& newTag) {
  if (newTag == tag) return;
  if ((tag == "F" && newTag == "FO") || (tag == "FO" && newTag == "F")) {
    tag = "F/FO";
    return;
  }
  const int rankNew = TagRank(newTag), rankOld = TagRank(tag);
  if (rankNew >= 0 && (rankOld < 0 || rankNew < rankOld)) tag = newTag;
}

void cReportRow::AddDeviceNumber(int device) {
  for (int known : deviceNumbers)
    if (known == device) return;
  deviceNumbers.push_back(device);
}

cData::cData() : clock(&NowMs), files(&DefaultDataFileSystem()) {
  index.SetFaultReporter([this](const wxString& text) { SendError(text); });
  lastFlushTime = uint32_t(clock() / 1000);
  if (!firstDataObject) firstDataObject = this;
  Subscribe({ch_ChannelList, ch_DataDelivery, ch_OtherVars, ch_Selection, ch_Internet, ch_Info}, cc_None, true);
  subscribed = true;
  Start(0);
  UpdateKiloDataAmount();
}

cData::~cData() {
  DropAllRecords();
  if (firstDataObject == this) firstDataObject = nullptr;
}

// Jobs first: a running fit never sees its records go.
void cData::DropAllRecords() {
  regressionJobs.clear();
  index.Clear();
}

cData* cData::First() { return firstDataObject; }

bool cData::AskClearData(wxWindow*, bool) { return false; }

void cData::WarnDeviceTypeConflict(int, int, int) {}

void cData::Notify(const wxString& caption, const wxString& text) {
  if (notifier) notifier(caption, text);
}

void cData::PostPlain(int channel, const wxString& text) { PostCommand(std::make_unique<cCommand>(channel, text)); }

const cDataEntryList& cData::Entries() const { return index.Entries(); }

cDataEntryList& cData::Entries() { return index.Entries(); }

uint64_t cData::RowTime(int row) const { return index.RowTime(row); }

int cData::DeviceCount() const { return devices ? devices->DeviceCount() : 0; }

const cDeviceBase* cData::DeviceAtIndex(int index) const { return devices ? devices->DeviceAt(index) : nullptr; }

void cData::OnSlowTick() {
  SettleRun();
  const bool pendingOld = pendingLineCount > 0 && clock() - firstPendingMs >= kPendingLineMaxAgeMs;
  const bool retry = ++flushTicks >= kRetryTicks && (!autosaveBacklog.empty() || !recordBacklog.empty());
  if (flushTicks >= kRetryTicks) flushTicks = 0;
  if (pendingOld || retry) AppendToFiles();
  StepRegressionJobs();
}
