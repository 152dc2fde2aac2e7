// The data object's bus commands and the small data operations behind them: comments, sync texts, the
// temperature unit, the data amount, measure numbers and the carrying of Fo/Fm references.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <wx/filename.h>

#include "core/devicecollection.h"
#include "core/tools/decimaltext.h"
#include "core/tools/folders.h"
#include "core/tools/texttools.h"
#include "core/tools/utf8text.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "data/measurenumber.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace {

// Twenty letters plus the blank after them, so that Mid() with this count leaves the folder alone.
// It must change together with the command word.
constexpr int kSaveWithAutoFilenamePrefix = 21;  // "SaveWithAutoFilename "

// The folder as an absolute path with every link resolved; empty when it does not exist.
wxString CanonicalFolder(const wxString& folder) {
  if (folder.empty()) return wxString();
  // With a null second argument realpath allocates the result itself, so the buffer is freed
  // below, after the path has been copied out of it.
  char* resolved = realpath(folder.fn_str(), nullptr);
  if (!resolved) return wxString();
  // Back through the converter that made the bytes: a folder name that is not UTF-8 in a locale that is not.
  const wxString path(resolved, *wxConvFileName);
  std::free(resolved);
  return path;
}

}  // namespace

// The transfer branch alone passes the command object on, because its handler sets the handled
// flag; the selection and save branches leave that flag as it is. Any other text falls through
// without effect.
void cData::OnPlainCommand(cCommand* command) {
  const wxString& text = command->text;
  wxString rest;
  if (text.StartsWith("Selection=", &rest)) {
    // Tested before the entry count, so a selection can be cleared in an empty data set too, while
    // setting one there is ignored.
    if (rest == "0") {
      ClearSelectionFlags();
      return;
    }
    if (Entries().GetCount() == 0) return;
    selectionActive = true;
    // The numbers on both sides of the first comma are the bounds: "Selection=1000,5000" gives
    // start 1000 and end 5000.
    selectionStart = ParseUInt64(rest.BeforeFirst(','));
    selectionEnd = ParseUInt64(rest.AfterFirst(','));
    selectionStale = true;
    selectionByRows = false;
    PostPlain(ch_Unknown, "SelectionChanged");
  } else if (text == "StartInternetTransfer") {
    OnStartInternetTransfer(command);
  } else if (text == "SaveWithAutoFilename" || text.StartsWith("SaveWithAutoFilename ")) {
    OnSaveWithAutoFilename(text);
  }
}

// Any command line can send this command: the data object stays on the bus, and clears the data set only
// when a receiver confirms that the lines arrived.
void cData::OnStartInternetTransfer(cCommand* command) {
  auto lines = std::make_unique<wxArrayString>();
  for (const cRecord* record : Entries().Items()) {
    const int code = record->GetTypeCode();
    // Relies on the numeric order of the type codes. Records outside this range, such as comments,
    // are not sent, yet they belong to the snapshot below and go with the rest when the data set
    // is cleared.
    if (code >= kTypeSatMeasure && code <= kTypeSlowDynMeasure) lines->Add(record->ToFileLine(false));
  }
  auto delivery = std::make_unique<cStringDeliveryCommand>(std::move(lines));
  // The pointers are kept only to be compared later and are never followed: the records stay owned
  // by the data set and may be deleted before the confirmation comes.
  std::vector<const cRecord*> transferred(Entries().Items().begin(), Entries().Items().end());
  // The confirmation can come after this object has gone. The weak pointer to its life token then
  // fails to lock, and "this" is not touched.
  delivery->onDelivered = [this, alive = std::weak_ptr<char>(lifeToken), transferred = std::move(transferred)] {
    if (alive.lock()) ClearAfterTransfer(transferred);
  };
  PostCommand(std::move(delivery));
  AppendToFiles();
  command->handled = true;
}

// Compares the records by pointer and in order with those present at the transfer. If A and B were
// there and the set now holds A, B and C, the lengths differ and everything is kept, since
// ClearAll would also drop C, which was never sent.
void cData::ClearAfterTransfer(const std::vector<const cRecord*>& transferred) {
  const std::vector<cRecord*>& now = Entries().Items();
  if (!std::equal(now.begin(), now.end(), transferred.begin(), transferred.end())) {
    SendWarning("The data set changed during the transfer: it is kept", 0);
    return;
  }
  AppendToFiles();
  ClearAll();
}

// The folder comes from any command line: only an existing, writable folder takes the file.
void cData::OnSaveWithAutoFilename(const wxString& text) {
  // Three cases: text after the blank is the folder, the bare word means the documents folder, and
  // the word with a blank but nothing behind it gives an empty folder, which is refused below with
  // a warning.
  const wxString given = text.length() > size_t(kSaveWithAutoFilenamePrefix) ? text.Mid(kSaveWithAutoFilenamePrefix)
                         : text == "SaveWithAutoFilename"                    ? GetDocumentsFolder()
                                                                             : wxString();
  const wxString folder = CanonicalFolder(given);
  if (folder.empty() || !files->IsWritableDirectory(folder)) {
    SendWarning("SaveWithAutoFilename: no writable folder " + BoundOutsideText(given), 0);
    return;
  }
  // The name is the program's: in a folder that others may write to, a link, FIFO or file put at it is
  // another user's, never written through or over; the next free name takes the data.
  const wxString wished =
      wxFileName(folder, "QuorvantelDataFile-" + UInt64ToText(uint64_t(clock())) + ".tov").GetFullPath();
  const wxString path = files->CreateNew(wished);
  // An empty path means that no file was created, so nothing is written or removed. When the
  // writing itself fails, the file just created is removed again, so that no partial file is left
  // behind.
  if (path.empty() || WriteDataFile(path, rt_OwnFile) != wr_Ok) {
    if (!path.empty()) files->Remove(path);
    const wxString shown = path.empty() ? wished : path;
    std::printf("Unable to open file%s\n", static_cast<const char*>(shown.utf8_str()));
    std::fflush(stdout);
    SendWarning("Could not save the data to " + shown, 0);
    return;
  }
  // WriteDataFile leaves the modified flag alone; it is cleared here, after every failure has
  // already returned.
  index.Records().ClearModified();
}

void cData::OnVariableCommand(cVarCommand* command) {
  const wxString& name = command->name;
  if (name == "DownloadFinished") {
    OnDownloadFinished();
  } else if (name == "DeviceComment") {
    OnDeviceComment(command);
  } else if (name == "DeviceSerialNr") {
    OnDeviceSerialNumber(command);
  } else if (name == "NewValueTypes") {
    // The value types are only passed on to the files here: with neither an autosave nor a record
    // file the command stays unhandled.
    if (autosavePath.empty() && recordPath.empty()) return;
    command->handled = true;
    QueueFileLine(ToStrictUtf8(command->text));
  }
}

// After a merge the numbers, the indexes and both files are made anew, as appending would not do
// for records merged into the existing ones. Without a merge the files are only appended to and
// the number already reached is announced.
void cData::OnDownloadFinished() {
  if (mode == kModeMerging) {
    mode = kModeNormal;
    // The order matters: renumbering walks the records as merging and sync removal left them, the
    // indexes are then rebuilt over the result, and only after that does "Update" send receivers
    // to read it. The files come last, so they hold the new numbers.
    MergeHeldRecords();
    RemoveLightCurveSyncs();
    RenumberMeasures(mergeDistance);
    RebuildIndexes(false);
    PostPlain(ch_Unknown, "Update");
    RewriteAutosaveFile();
    RewriteRecordFile();
  } else {
    mode = kModeNormal;
    SendMaxMeasNrCommand();
    AppendToFiles();
    PostPlain(ch_Unknown, "Update");
  }
  chartStartNeeded = true;
}

// The device number in a device line's description: after the first "#", up to the first "," within four
// characters, so that device 3 never matches the line of device 13.
int cData::DeviceOfDeviceLine(const cRecord* record) const {
  const auto* sync = dynamic_cast<const cSync*>(record);
  // INT_MIN stands for "not a device line" and cannot equal a real device number.
  if (!sync || record->GetTypeCode() != kSyncDeviceLine) return INT_MIN;
  const wxString description = sync->GetDescription();
  const size_t hash = description.find('#');
  if (hash == wxString::npos) return INT_MIN;
  // For "Device Nr: #13, ..." the four characters are "13, " and the part before the comma is
  // "13". Four are enough for three digits and the comma.
  return ParseDecimal(description.Mid(hash + 1, 4).BeforeFirst(','));
}

void cData::OnDeviceComment(cVarCommand* command) {
  const cDataEntryList& entries = index.Records();
  const std::vector<int>& reportLines = ReportLines();
  const auto& reportRows = ReportRows();
  // Keeps INT_MIN, the answer for records that are no device line, from ever matching. The
  // static_cast below depends on that: a match is then certain to be a cSync.
  if (command->device < 0) return;
  for (size_t row = 0; row < reportRows.size(); ++row) {
    // Two steps lead from a row to its record: the row holds an index into the report lines, and
    // the report line holds the position in the entry list.
    cRecord* record = entries.Item(reportLines[size_t(reportRows[row]->reportLine)]);
    if (DeviceOfDeviceLine(record) != command->device) continue;
    command->handled = true;
    static_cast<cSync*>(record)->SetText(command->text);
    // Receivers get the report row, not the position in the entry list. The loop goes on after a
    // match, so further lines of the same device are changed and announced as well.
    PostPlain(ch_Comment, wxString::Format("CommentChanged 12 %d", int(row)));
  }
}

void cData::OnDeviceSerialNumber(cVarCommand* command) {
  const cDataEntryList& entries = index.Records();
  const std::vector<int>& reportLines = ReportLines();
  const auto& reportRows = ReportRows();
  const wxString& serial = command->text;
  for (size_t row = 0; row < reportRows.size(); ++row) {
    cRecord* record = entries.Item(reportLines[size_t(reportRows[row]->reportLine)]);
    if (DeviceOfDeviceLine(record) != command->device) continue;
    command->handled = true;
    auto* sync = static_cast<cSync*>(record);
    wxString description = sync->GetDescription();
    const size_t hash = description.find('#');
    // The search starts at the "#", so a parenthesis earlier in the description is not taken for
    // the one around the serial number.
    const size_t open = description.find('(', hash);
    if (open == wxString::npos) {
      description += " (" + serial + ")";
    } else {
      // Only the text inside the parentheses is the serial number; the label around it stays.
      const size_t close = description.find(')', open);
      // With no closing parenthesis the old number runs to the end of the text. With one, "#3, M
      // (12)" and the serial number 45 give "#3, M (45)".
      const size_t end = close == wxString::npos ? description.length() : close;
      const wxString old = description.substr(open + 1, end - open - 1);
      if ((old.empty() && !serial.empty()) || (!old.empty() && old != serial))
        description = description.substr(0, open + 1) + serial + description.substr(end);
    }
    sync->SetDescription(description);
    PostPlain(ch_Comment, wxString::Format("CommentChanged 12 %d", int(row)));
  }
}

// A negative row means that the record has no report row to point at, so receivers get a general
// "Update" instead of the row.
int cData::InsertAndAnnounceComment(cRecord* record) {
  const int row = InsertEntry(record, false);
  if (row >= 0)
    PostRowCommand(ch_Comment, L"NewComment", row);
  else
    PostPlain(ch_Unknown, "Update");
  return row;
}

void cData::OnDeviceCommand(cDeviceCommand* command) {
  if (command->action != "AddChannel" || command->IsVirtual()) return;
  // The line has the same form as the device lines in the file's head. It is queued only while a
  // file is kept, and the queue is written out once it holds more than 100 lines.
  if (!autosavePath.empty() || !recordPath.empty()) {
    QueueFileLine(ToStrictUtf8(FormatDeviceRecord(*command->device, clock())));
    if (pendingLineCount > 100) AppendToFiles();
  }
  // Time 0 marks a line without a time; the file reader gives the same 0 to a line whose date and
  // clock are both empty.
  InsertAndAnnounceComment(
      new cSync(0, kSyncDeviceLine, "Device Nr: " + command->GetLongLabel(), command->GetDeviceComment()));
  bool anyMeasure = false;
  // One measured value is enough: a second, dated comment then shows at which point of the running
  // data the device joined. Without measured values the device line stands alone.
  for (const cRecord* record : Entries().Items())
    if (record->GetTypeCode() >= kTypeSatMeasure) {
      anyMeasure = true;
      break;
    }
  if (anyMeasure)
    InsertAndAnnounceComment(
        new cSync(clock(), kSyncComment, "New Device: " + command->GetShortLabel(), command->GetDeviceComment()));
  command->handled = true;
}

void cData::OnWarningCommand(cWarningCommand* command) {
  if (!command->record) return;
  command->handled = true;
  // The comment is posted as a data delivery rather than inserted here, stamped with the time at
  // which the warning is handled.
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(clock(), kSyncComment, command->text, "")),
              false, true);
}

void cData::AddComment(int row, const wxString& text, const wxString& description) {
  const cDataEntryList& entries = Entries();
  const int p = ReportLines()[size_t(ReportRows()[size_t(row)]->reportLine)];
  int64_t t = entries.Item(p)->GetTime();
  // A row without a time lends none to the comment, so it goes 1 ms before the next row: with that
  // at 5000 it gets 4999. After the last row the present time is used.
  if (t == 0) t = row + 1 < ReportRowCount() ? int64_t(RowTime(row + 1)) - 1 : clock();
  // The constructor takes the description first, this method the text first; the two arguments
  // change places here.
  auto* comment = new cSync(t, kSyncUserComment, description, text);
  if (!autosavePath.empty() || !recordPath.empty()) QueueFileLine(comment->ToFileBytes(false));
  index.InsertAfterRow(row, comment);
  UpdateKiloDataAmount();
  PostRowCommand(ch_Comment, L"NewComment", row);
}

void cData::SetSyncText(int n, const wxString& text, int type) {
  const int i = FindSync(n, type);
  if (i < 0) return;
  cDataEntryList& entries = index.Records();
  entries.SetModified();
  if (auto* sync = dynamic_cast<cSync*>(entries.Item(i))) sync->SetText(text);
}

// A sync that is not found and one with an empty text both give an empty string; callers cannot
// tell them apart.
wxString cData::GetSyncText(int n, int type) const {
  const int i = FindSync(n, type);
  const auto* sync = i < 0 ? nullptr : dynamic_cast<const cSync*>(index.Records().Item(i));
  return sync ? sync->GetText() : wxString();
}

void cData::SetTemperatureUnit(bool newCelsius) {
  SettleRun();
  if (newCelsius == celsius) return;
  // The value types and the member are switched before the command is posted, so that receivers
  // already find the new unit when they react.
  GetValueTypes().SetCelsius(newCelsius);
  celsius = newCelsius;
  PostPlain(ch_Unknown, "UnitsChanged");
}

// Below 1000 the amount is posted as thousandths, so 57 records give "0.057"; from 1024 on it is
// whole units of 1024, posted only when the unit changes: 2047 still counts as 1, 2048 gives 2.
void cData::PostKiloDataAmount(int n) {
  if (n < 1000) {
    // "%03d" by hand, in wide characters that the text takes as they are: a load posts this for each of its
    // first thousand records.
    wchar_t text[] = L"DataMemoryAmount=0.000";
    constexpr size_t kLength = std::size(text) - 1;
    wchar_t* digits = text + kLength - 3;
    digits[0] = wchar_t(L'0' + n / 100);
    digits[1] = wchar_t(L'0' + n / 10 % 10);
    digits[2] = wchar_t(L'0' + n % 10);
    PostPlain(ch_FastMeasure, wxString(text, kLength));
  } else if (n < 1024) {
    // Between 1000 and 1023 the division by 1024 would give 0, so 1 is posted by hand, and only
    // once. Remembering it also keeps 1024 from posting the same 1 again.
    if (lastDataAmount != 0) return;
    lastDataAmount = 1;
    PostPlain(ch_FastMeasure, "DataMemoryAmount=1");
  } else if (n / 1024 != lastDataAmount) {
    lastDataAmount = n / 1024;
    PostPlain(ch_FastMeasure, wxString::Format("DataMemoryAmount=%d", lastDataAmount));
  }
}

void cData::SendMaxMeasNrCommand() {
  const cDataEntryList& entries = index.Records();
  const std::vector<int>& reportLines = ReportLines();
  int value = 0;
  // Walks back from the end and stops at the first measure, so the number announced is that of the
  // last one in the report, or 0 when there is none.
  for (auto it = reportLines.rbegin(); it != reportLines.rend(); ++it) {
    const cRecord* record = entries.Item(*it);
    if (record->GetTypeCode() < kTypeSatMeasure) continue;
    const auto* measure = dynamic_cast<const cMeasure*>(record);
    if (!measure) {
      SendError("Data SendMaxMeasNrCommand: dynamic_cast failed");
      continue;
    }
    value = measure->GetMeasureNumber();
    break;
  }
  PostCommand(MeasureNumberAnnouncement(value));
}

// A new number starts when a device repeats a type or the time passes the group's start by more
// than distance. With distance 1000, device 1 at 0 and device 2 at 500 share number 1; device 1
// again at 700 starts number 2, which device 2 still joins at 1700 but not at 1701.
void cData::RenumberMeasures(int distance) {
  cDataEntryList& entries = Entries();
  int counter = 1;
  bool first = true;
  uint64_t groupStart = 0;
  std::set<std::pair<int, int>> kinds;  // (device number, type code) in the current number
  for (cRecord* record : entries.Items()) {
    auto* measure = record->GetTypeCode() >= kTypeSatMeasure ? dynamic_cast<cMeasure*>(record) : nullptr;
    if (!measure) continue;
    // Fast measures take the number current at their place, but neither open a group nor move its
    // start.
    if (!measure->IsFast()) {
      const uint64_t t = uint64_t(record->GetTime());
      const std::pair<int, int> kind{measure->GetDeviceNumber(), record->GetTypeCode()};
      if (first) {
        first = false;
        groupStart = t;
      } else if (kinds.count(kind) || t > groupStart + uint64_t(distance)) {
        ++counter;
        kinds.clear();
        groupStart = t;
      }
      kinds.insert(kind);
    }
    if (measure->GetMeasureNumber() != counter) {
      measure->SetMeasureNumber(counter);
      entries.SetModified();
    }
  }
  PostCommand(MeasureNumberAnnouncement(counter));
}

// One pass in list order: each reference pulse sets Fo and Fm for the later pulses of its own
// device, until that device's next reference. With keepModified, as at the end of a load, changed
// values do not mark the data set as modified.
void cData::ApplyFoFmReferences(bool keepModified) {
  cDataEntryList& entries = Entries();
  std::map<int, std::pair<int32_t, int32_t>> references;  // device number -> (Fo, Fm)
  for (cRecord* record : entries.Items()) {
    auto* pulse = record->GetTypeCode() == kTypeSatMeasure ? dynamic_cast<cSatMeasure*>(record) : nullptr;
    if (!pulse) continue;
    const int device = pulse->GetDeviceNumber();
    bool changed = false;
    // A reference pulse measures its own F and Fm', and these become its Fo and Fm. They are
    // remembered even when the pulse already held them, since later pulses still need them.
    if (pulse->IsFoFm()) {
      const int32_t f = pulse->GetValue(vt_F), fmPrime = pulse->GetValue(vt_FmPrime);
      if (f != pulse->GetValue(vt_Fo) || fmPrime != pulse->GetValue(vt_Fm)) {
        pulse->SetFoFm(f, fmPrime);
        changed = true;
      }
      references[device] = {f, fmPrime};
    } else if (auto found = references.find(device); found != references.end()) {
      const auto [fo, fm] = found->second;
      if (pulse->GetValue(vt_Fo) != fo || pulse->GetValue(vt_Fm) != fm) {
        pulse->SetFoFm(fo, fm);
        changed = true;
      }
    }
    // A loaded pulse without a reference keeps the Fo, Fm and quenching values it was stored with.
    if (changed && !keepModified) entries.SetModified();
  }
}
