// The data object's life: construction, destruction, the slow tick and the small helpers.
#include "data/data.h"

#include <cwchar>

#include "core/devicecollection.h"
#include "core/tools/timestamps.h"

namespace {

cData* firstDataObject = nullptr;

// Pending lines wait at most this long for the slow tick to flush them.
constexpr int64_t kPendingLineMaxAgeMs = 500;
// A file that failed is tried again this often.
constexpr int kRetryTicks = 20;

}  // namespace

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

// Written into the command's own text, without wxString::Format: that converts the narrow format through
// the locale and takes a buffer of kilobytes per call, which was most of a record's delivery.
void cData::PostRowCommand(int channel, const wchar_t* name, int row) {
  auto command = std::make_unique<cCommand>(channel, wxString());
  wchar_t digits[12];
  int count = 0;
  for (unsigned rest = row < 0 ? 0u - unsigned(row) : unsigned(row); count == 0 || rest != 0; rest /= 10)
    digits[count++] = wchar_t(L'0' + rest % 10);
  if (row < 0) digits[count++] = L'-';
  wxString& text = command->text;
  text.reserve(std::wcslen(name) + 1 + size_t(count));
  text += name;
  text += L' ';
  while (count > 0) text += digits[--count];
  PostCommand(std::move(command));
}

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
