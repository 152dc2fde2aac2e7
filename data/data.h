// The data object: every record of the open data set in one time-ordered list and the indexes that the
// report and the charts read (both kept by cDataIndex), the selection, the lines still to be appended to the
// autosave and record files, and the light-curve fit jobs. It takes records from the bus, announces every
// change, writes the data file and answers the data commands. Window-free: the window side fills the
// notifier and the two dialog operations.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "data/dataentrylist.h"
#include "data/datafilesystem.h"
#include "data/dataindex.h"
#include "data/regressionjob.h"

class cDeviceBase;
class cDeviceCollection;
class wxWindow;

// Shows a message that the user must confirm (caption, text); the window side puts up a message box.
using cDataNotifier = std::function<void(const wxString& caption, const wxString& text)>;

inline constexpr int kDataFileRevision = 1255;

class cData : public cCommandProcessor, public cGlobalTimer {
 public:
  // Modes.
  static constexpr int kModeNormal = 0;
  static constexpr int kModeLoading = 1;
  static constexpr int kModeMerging = 2;
  static constexpr int kModeLoadingNamed = 4;

  cData();
  ~cData() override;

  // The first data object made in the process; the batch engine builds the upload text through it.
  static cData* First();

  // --- Bus --------------------------------------------------------------------------------------------------
  void OnPlainCommand(cCommand* command) override;
  void OnDataDeliveryCommand(cDataDeliveryCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  void OnDeviceCommand(cDeviceCommand* command) override;
  void OnWarningCommand(cWarningCommand* command) override;
  void OnSlowTick() override;

  // --- Dialog seams of the window side ----------------------------------------------------------------------
  // Clears the data set, asking about unsaved data unless told not to; false when nothing was cleared.
  virtual bool AskClearData(wxWindow* window, bool withoutQuestion);
  virtual void WarnDeviceTypeConflict(int deviceNumber, int fileType, int connectedType);

  // --- Set-up -------------------------------------------------------------------------------------------------
  void SetDevices(cDeviceCollection* collection) { devices = collection; }
  void SetAutosavePath(const wxString& path) { autosavePath = path; }
  void SetNotifier(cDataNotifier notifier) { this->notifier = std::move(notifier); }
  // For tests: the clock (ms since 1970) and the file operations.
  void SetClock(std::function<int64_t()> clock) { this->clock = std::move(clock); }
  void SetFileSystem(cDataFileSystem* fileSystem) { files = fileSystem ? fileSystem : &DefaultDataFileSystem(); }
  // Leaving the merge mode any other way than through "DownloadFinished" still places and indexes the records.
  void SetMode(int newMode);
  void SetMergeDistance(int ms) { mergeDistance = ms; }
  // The loaders decide whether the next measure gets an automatic chart start.
  void SetChartStartNeeded(bool needed) { chartStartNeeded = needed; }

  // --- Insertion and indexes ----------------------------------------------------------------------------------
  int FindInsertIndex(uint64_t time) const;
  int FindFirstIndexAtTime(uint64_t time) const;
  // which: a cDataIndex::eIndex, the report rows by their report line.
  int LowerBoundInIndex(int value, int which) const;
  int InsertIntoIndex(int position, bool reportLines);
  void ShiftIndexesFrom(int position);
  // Takes ownership. The report row that shows the record, -1 for none, -2 when several rows moved. A caller
  // that has the record's file line as the record writes it gives it as writtenLine, to be queued as it is.
  int InsertEntry(cRecord* record, bool noFileLine, std::string_view writtenLine = {});
  int UpdateReportIndex(int line);
  void RebuildIndexes(bool announce);
  int FindLineOfType(int n, int type) const;
  int FindSync(int n, int type) const;
  int CountSyncs(int type) const;
  int GetSyncNumber(const cRecord* sync) const;
  int FindReportRowOfSync(int n, int type) const;
  // n >= 0 starts on the n-th light curve and returns its start; n < 0 the curve's next pulse by PAR.
  cRecord* NextLightCurveMeasure(int n);

  // --- Selection and removal ----------------------------------------------------------------------------------
  void SetSelection(int a, int b);
  void SelectChartRecord(int n, int syncType);
  void UpdateSelection();
  bool GetSelectionRows(int& first, int& last);
  // Forgets the selection without announcing anything.
  void ClearSelectionFlags();
  void RemoveEntry(int position, bool announce);
  void RemoveSelectedData();
  void RemoveSelectedMeasures();
  void RemoveLightCurveSyncs();
  void ClearAll();
  // Before a load of about this many records: see cDataIndex::Reserve.
  void ReserveRecords(int records) { index.Reserve(records); }

  // --- Data operations --------------------------------------------------------------------------------------
  void AddComment(int row, const wxString& text, const wxString& description);
  void SetSyncText(int n, const wxString& text, int type);
  wxString GetSyncText(int n, int type) const;
  void SetTemperatureUnit(bool celsius);
  // Posts the data amount where it changed: each of the first thousand records, then once a 1024 of them.
  // Inline: a load asks it for every record.
  void UpdateKiloDataAmount() {
    if (const int n = index.Count(); n < 1024 || n / 1024 != lastDataAmount) PostKiloDataAmount(n);
  }
  void SendMaxMeasNrCommand();
  void RenumberMeasures(int distance);
  void ApplyFoFmReferences(bool keepModified);

  // --- Data file --------------------------------------------------------------------------------------------
  // The header, the device lines and the record lines, each without line end; changes no flag.
  wxArrayString BuildFileLines() const;
  // BuildFileLines into lines, then clears the modified flag.
  void FillFileLines(wxArrayString& lines);
  // Writes the whole data file; true when it replaced the file at path. The modified flag is cleared only
  // then; a failure warns, tells the notifier and leaves the file as it was. The record file is the program's
  // own (rt_OwnFile).
  bool SaveDataFile(const wxString& path, eReplaceTarget whose = rt_UsersFile);
  // The upload text: LF line ends, the last two hours, no online measures.
  wxString BuildFileText(bool utc) const;

  // --- Autosave and record files ------------------------------------------------------------------------------
  void EnableAutosave(const wxString& path);
  void CreateAutosaveFile();
  void AppendToFiles();
  void RewriteAutosaveFile();
  // Starts the record file "Quorvantel-Record-<time>.tov" in folder; false when it could not be written.
  bool StartRecordFile(const wxString& folder);
  void StopRecordFile();
  // Before a line from outside that would discard the records or end the program: the queued lines go to the
  // autosave and record files, and unsaved records that no record file holds are written to a record file of
  // their own in the autosave file's folder (else HOME), which clears the modified flag. The trace line names
  // what asked (the line and its source) and where the records are.
  void KeepUnsavedRecords(const wxString& asker);
  // The exit's step: deletes the autosave file and switches autosave off.
  void DeleteAutosaveFile();
  // A crash autosave file that could not be loaded is renamed out of the way instead of being replaced;
  // returns the new name (empty when even that failed) and posts the error that names it.
  wxString KeepUnreadAutosaveFile(const wxString& path);

  // --- Read access --------------------------------------------------------------------------------------------
  const cDataEntryList& Entries() const;
  cDataEntryList& Entries();
  const std::vector<int>& SyncIndex() const { return index.Syncs(); }
  const std::vector<int>& ReportLines() const { return index.ReportLines(); }
  const std::vector<int>& MeasureNumbers() const { return index.MeasureNumbers(); }
  const std::vector<std::unique_ptr<cReportRow>>& ReportRows() const { return index.ReportRows(); }
  int ReportRowCount() const { return index.ReportRowCount(); }
  const std::vector<std::unique_ptr<cRegressionJob>>& RegressionJobs() const { return regressionJobs; }
  // For the fit side: queues a job behind the others.
  void AddRegressionJob(std::unique_ptr<cRegressionJob> job) { regressionJobs.push_back(std::move(job)); }
  int Mode() const { return mode; }
  int MergeDistance() const { return mergeDistance; }
  bool IsCelsius() const { return celsius; }
  bool ChartStartNeeded() const { return chartStartNeeded; }
  // The lines queued for the autosave and record files since the last flush.
  int PendingLineCount() const { return pendingLineCount; }
  // Their bytes, each line ended by CR LF; a shared run (below) is among them once the sharing ends.
  std::string_view PendingBytes() const { return std::string_view(pendingBytes).substr(pendingFrom); }
  // A named load queues the lines of its whole file, nearly all of them as the file holds them: lines queued
  // from inside bytes that follow one another there, one CR LF between each two, are kept as one run of bytes
  // instead of being copied line by line. The bytes must stay until EndSharedFileBytes.
  void ShareFileBytes(std::string_view bytes);
  // The run joins the pending bytes. When the lines pending before it fit in the bytes before the run, file,
  // the owner of the shared bytes, holds the pending bytes from then on, those lines put in front of the run and
  // what follows it cut off: the file's memory is reused rather than copied into fresh pages, and what stands
  // before is passed over until the bytes are taken. Without the owner (or with another string) the run is
  // copied.
  void EndSharedFileBytes(std::string&& file = std::string());
  const wxString& AutosavePath() const { return autosavePath; }
  const wxString& RecordPath() const { return recordPath; }
  uint32_t LastFlushTime() const { return lastFlushTime; }
  bool SelectionActive() const { return selectionActive; }
  bool SelectionRowsValid() const { return selectionRowsValid; }
  bool SelectionStale() const { return selectionStale; }
  bool SelectionByRows() const { return selectionByRows; }
  uint64_t SelectionStart() const { return selectionStart; }
  uint64_t SelectionEnd() const { return selectionEnd; }
  bool IsSubscribed() const { return subscribed; }

  // The time of a report row: the time of the record at its report line.
  uint64_t RowTime(int row) const;
  int64_t Now() const { return clock(); }

 protected:
  void Notify(const wxString& caption, const wxString& text);
  // Called right after a light-curve end sync was indexed at row: queues the fits of its curve, or inserts
  // error results for them; the number of results it inserted in front of that row.
  virtual int CreateRegressionJobs(int row);

 private:
  void StepRegressionJobs();
  // Insertion.
  // A line's UTF-8 bytes without line end.
  void QueueFileLine(std::string_view line);
  // QueueFileLine of the record's line, built in the pending bytes.
  void QueueRecordLine(const cRecord& record);
  // Empties the pending lines; their bytes.
  std::string TakePendingBytes();
  // The shared run onto the end of the pending bytes.
  void FlushSharedRun();
  // Queues line (not empty), when it comes next in the shared bytes after the run, one CR LF behind it, by
  // taking it into the run; false otherwise. Inline: a named load asks it for nearly every line.
  bool ContinuesRun(std::string_view line) {
    const size_t at = size_t(uintptr_t(line.data()) - uintptr_t(sharedBytes.data()));
    if (runTo == runFrom || at != runTo + 2 || at > sharedBytes.size() || line.size() > sharedBytes.size() - at ||
        sharedBytes[runTo] != '\r' || sharedBytes[runTo + 1] != '\n')
      return false;
    runTo = at + line.size();
    ++pendingLineCount;
    return true;
  }
  // Places the held records and settles the waiting ones.
  void MergeHeldRecords() const { index.MergeHeldRecords(); }
  // Places the waiting records; the indexes are whole again.
  void SettleRun() const { index.Settle(); }
  void PostPlain(int channel, const wxString& text);
  // UpdateKiloDataAmount's post for n records.
  void PostKiloDataAmount(int n);
  // Posts "<name> <row>", as a record's delivery does once per record.
  void PostRowCommand(int channel, const wchar_t* name, int row);
  void PostRowAnnouncement(int code, int row);
  void DropAllRecords();
  // Selection.
  void SetSelectionRows(int a, int b);
  int RowForTime(uint64_t time, bool start) const;
  void ComputeSelectionRows();
  void PostSelection();
  void RefillKeeping(std::vector<cRecord*> kept);
  // Files.
  wxString HeaderLine(bool autosave, bool upload) const;
  void AddDeviceLines(wxArrayString& lines) const;
  std::string JoinCrLf(const wxArrayString& lines) const;
  // The header and device lines as file bytes with CR LF.
  std::string HeadBytes(bool autosave) const;
  // The head, then every record's line (withRecords) or the given lines, in pieces with CR LF.
  cByteSource FileBytes(bool autosave, bool withRecords, std::string lines = std::string()) const;
  bool WriteRecordLines(const cByteSink& write) const;
  bool WriteAutosaveFromScratch(const cByteSource& source);
  void AppendBacklog(wxString& path, std::string& backlog, bool& warned, const wxString& warning);
  void RewriteRecordFile();
  // A free record-file name in folder, created empty to hold it; empty when none could be made.
  wxString ReserveRecordFileName(const wxString& folder);
  enum eWriteResult { wr_Ok, wr_CannotOpen, wr_CannotCreate, wr_CannotWrite };
  eWriteResult WriteDataFile(const wxString& path, eReplaceTarget whose);
  // Commands.
  void OnStartInternetTransfer(cCommand* command);
  // The confirmation of a transfer: clears the data set only while it still holds exactly the records it had
  // when the transfer started, so that nothing that came or changed since is lost.
  void ClearAfterTransfer(const std::vector<const cRecord*>& transferred);
  void OnSaveWithAutoFilename(const wxString& text);
  void OnDownloadFinished();
  void OnDeviceComment(cVarCommand* command);
  void OnDeviceSerialNumber(cVarCommand* command);
  int DeviceOfDeviceLine(const cRecord* record) const;
  int InsertAndAnnounceComment(cRecord* record);
  const cDeviceBase* DeviceAtIndex(int index) const;
  int DeviceCount() const;

  std::vector<std::unique_ptr<cRegressionJob>> regressionJobs;
  cDataIndex index;
  int mode = kModeNormal;
  int mergeDistance = 0;
  bool selectionActive = false;
  bool selectionRowsValid = false;
  bool selectionStale = false;
  bool selectionByRows = false;
  uint64_t selectionStart = 0;
  uint64_t selectionEnd = 0;
  int firstSelectedRow = 0;
  int lastSelectedRow = 0;
  bool celsius = true;
  bool chartStartNeeded = true;
  cDeviceCollection* devices = nullptr;
  // The pending lines as the files take them: UTF-8, each ended by CR LF, from pendingFrom on (what stands
  // before is the head of a file whose bytes became them).
  std::string pendingBytes;
  size_t pendingFrom = 0;
  int pendingLineCount = 0;
  int64_t firstPendingMs = 0;  // when the oldest pending line was queued
  // ShareFileBytes's bytes, and the run of lines in them that follows the pending bytes: offsets, equal when
  // there is none. The run ends with its last line, before that line's end.
  std::string_view sharedBytes;
  size_t runFrom = 0, runTo = 0;
  std::string lineScratch;  // a record's line while a run is open
  wxString autosavePath;
  uint32_t lastFlushTime = 0;
  wxString recordPath;
  std::array<bool, 3> regressionEnabled{true, true, true};
  int lastDataAmount = 0;
  // Lines that a file has not taken yet, retried at every flush; a failing run is warned about once.
  std::string autosaveBacklog;
  std::string recordBacklog;
  bool autosaveWarned = false;
  bool recordWarned = false;
  bool subscribed = false;
  int flushTicks = 0;
  cDataNotifier notifier;
  std::function<int64_t()> clock;
  cDataFileSystem* files;
  // Last-PAR iteration state of NextLightCurveMeasure.
  int curveFirstLine = 0;
  int curveEndLine = 0;
  int curveLastPar = 0;
  int curveReturnedWithLastPar = 0;
  // Outlives nothing: a transfer confirmed after the data object is gone finds it expired.
  std::shared_ptr<char> lifeToken = std::make_shared<char>();
};

// The device's line of the data file: date and time of writing (local), "D", number, model code with
// firmware, "Device: " and model name, the quoted comment and the serial number.
wxString FormatDeviceRecord(const cDeviceBase& device, int64_t nowMs);
