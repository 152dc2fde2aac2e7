/*
 * Carries out loading, saving and clearing on behalf of the user and tells the rest of the program
 * by posted commands. A load reads the whole file into memory, judges its format by the suffix or
 * the first line and hands it to the matching reader. A scope object holds the timer, load mode,
 * progress bar and freeze count for that time, so an early return needs no clean-up of its own.
 * Paths that can discard data first go through one shared question, which may itself save.
 */
#include "data/windata.h"

#include <wx/config.h>
#include <wx/filename.h>

#include "core/channels.h"
#include "core/commands.h"
#include "core/devicetypes.h"
#include "core/globaltimer.h"
#include "core/tools/codepage.h"
#include "core/tools/regularfile.h"
#include "core/tools/texttools.h"
#include "data/loaddevices.h"
#include "data/olderimport.h"

namespace {

constexpr int kWarningLevel = 3;
const char* const kOpenWildcard =
    "TOV Data File (*.tov)|*.tov;*.TOV|"
    "Quorvantel-2 File (*.csv;*.txt)|*.csv;*.txt;*.CSV;*.TXT|"
    "Quorvantel-2 Chart File (*.tcf)|*.tcf;*.TCF|"
    "Quorvantel-2 Karsel-TOV File (*.csv;*.txt)|*.csv;*.txt;*.CSV;*.TXT";
const char* const kSaveWildcard = "TOV Data File (*.tov)|*.tov;*.TOV";
// Index from 0 into the entries of kOpenWildcard, so it has to follow when that list is reordered.
// The entry has the same patterns as the second one: only the user's choice tells the two apart,
// not the file name.
constexpr int kKarselFilter = 3;
const char* const kNotDetermined = "The file type can not be determined, load operation will be aborted.";

// A path that is no regular file (a directory, a FIFO, a dangling link) reads nothing, as one that does not
// open.
bool ReadBytes(const wxString& path, std::string& bytes) { return ReadRegularFile(path.utf8_string(), bytes); }

// Whatever path a load takes, it leaves with the timer running at 10 ms, load mode 0, the bar closed and the
// main window thawed as often as it was frozen.
class cLoadScope {
 public:
  // The timer stops here and starts again in the destructor, whether or not it ran before.
  cLoadScope(cData& data, cDataTimer& timer) : data(data), timer(timer) { timer.Stop(); }
  ~cLoadScope() {
    while (frozen > 0) Thaw();
    progress.reset();
    data.SetMode(cData::kModeNormal);
    timer.Start();
  }
  // Counted so that a read left by an exception, between Freeze and Thaw, still gets its Thaw from
  // the destructor.
  void Freeze() {
    data.PostCommand(std::make_unique<cCommand>(ch_Unknown, "MainWin.Freeze"));
    ++frozen;
  }
  void Thaw() {
    data.PostCommand(std::make_unique<cCommand>(ch_Unknown, "MainWin.Thaw"));
    --frozen;
  }
  std::unique_ptr<cLoadProgress> progress;

 private:
  cData& data;
  cDataTimer& timer;
  int frozen = 0;
};

// The file's bytes shared with the data object's queue for the time of a read: given back when it ends, or
// when the read is left by an exception, before the bytes go.
class cSharedFileBytes {
 public:
  cSharedFileBytes(cData& data, std::string_view bytes) : data(data) { data.ShareFileBytes(bytes); }
  ~cSharedFileBytes() { data.EndSharedFileBytes(); }
  cSharedFileBytes(const cSharedFileBytes&) = delete;
  cSharedFileBytes& operator=(const cSharedFileBytes&) = delete;
  // The destructor calls EndSharedFileBytes once more after this, so the data object must accept
  // an end with nothing shared.
  void End(std::string&& bytes) { data.EndSharedFileBytes(std::move(bytes)); }

 private:
  cData& data;
};

}  // namespace

void cDataTimer::Stop() {
  // Without a timer helper instance there is nothing to stop, and the call does nothing; Start
  // behaves alike.
  if (cGlobalTimerHelper* helper = cGlobalTimerHelper::Instance()) helper->Stop();
}

void cDataTimer::Start() {
  if (cGlobalTimerHelper* helper = cGlobalTimerHelper::Instance()) helper->Start(cGlobalTimerHelper::periodMs);
}

wxArrayString DataFileLines(const std::string& bytes) { return cFieldTable::FromFileBytes(bytes).Lines(); }

bool IsNativeDataLine(const wxString& line) {
  wxArrayString fields = SplitText(line, ";");
  for (wxString& field : fields) field.Trim(true).Trim(false);
  // Fields are compared after trimming: "1;2; D ;4;5" passes, while "1;2;D;4" fails for having
  // just four fields.
  return fields.size() > 4 && !fields[0].empty() && !fields[1].empty() && (fields[2] == "D" || fields[2] == "V");
}

bool IsTextExportHeader(const wxString& line) {
  // The two forms differ by one space before H:M:S, hence the lengths 18 and 19. Whatever follows
  // on the line is ignored.
  return line.Left(18) == "No. ,Mark,   H:M:S" || line.Left(19) == "No. ,Mark,    H:M:S";
}

cWinData::cWinData(cDataPrompts& prompts, cLoadDevices& devices, cDataTimer& timer, wxConfigBase* config)
    : prompts(prompts), loadDevices(devices), timer(timer), config(config) {}

// Looked up at each call rather than kept, so a null config follows the process's object even when
// that is replaced later.
wxConfigBase& cWinData::Config() const { return config ? *config : *wxConfigBase::Get(); }

bool cWinData::AskUnsavedData(wxWindow* parent, const wxString& caption, const wxString& text) {
  // Data without changes brings up no question. Answering No leaves the modified flag as it was,
  // so a caller that drops the data has to clear the flag itself.
  while (Entries().IsModified()) {
    switch (prompts.AskYesNoCancel(parent, caption, text)) {
      case cDataPrompts::a_Cancel: return false;
      case cDataPrompts::a_No: return true;
      case cDataPrompts::a_Yes:
        if (SaveAs(parent)) return true;
        break;
    }
  }
  return true;
}

void cWinData::PostLoaded(const wxString& path) {
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ProgramNameAffix=" + wxFileName(path).GetFullName()));
  PostCommand(std::make_unique<cStringVarCommand>("CurrentFilename", path));
  const size_t dot = path.rfind('.');
  PostCommand(std::make_unique<cStringVarCommand>("CurrentFilenameWithoutExtension",
                                                  dot == wxString::npos ? wxString() : path.Left(dot)));
}

bool cWinData::ReadNative(const wxString&, const cFieldTable& table, cLoadProgress* progress) {
  return LoadFromCsvFile(*this, loadDevices, table, progress) == eLoadResult::lr_Loaded;
}

bool cWinData::LoadWithDialog(wxWindow* parent) {
  if (!AskUnsavedData(parent, "Load",
                      "The current data has not been saved.\nDo you want to save before loading another file?"))
    return false;
  // Begins only after the question: a save made from there ends with SaveAs starting the timer,
  // which would undo a Stop made earlier.
  cLoadScope scope(*this, timer);
  wxString path;
  int filter = 0;
  if (!prompts.ChooseOpenFile(parent, "Open Data File", kOpenWildcard, Config().Read("LastOpenedDataFileDir", ""),
                              Config().Read("LastOpenedDataFile", ""), path, filter))
    return false;
  const wxFileName chosen(path);
  // Remembered before the file is read, so the next dialog opens at this place even if the load
  // fails.
  Config().Write("LastOpenedDataFileDir", chosen.GetPath());
  Config().Write("LastOpenedDataFile", chosen.GetFullName());
  std::string bytes;
  if (!ReadBytes(path, bytes)) {
    SendWarning("Error opening the file.", kWarningLevel);
    return false;
  }
  // The suffix alone selects the chart import, in upper or lower case. Other files are told apart
  // by their first line, whatever filter was chosen.
  if (path.Upper().EndsWith(".TCF")) {
    scope.progress = prompts.OpenProgress(parent, "Loading TCF data");
    SetMode(kModeLoading);
    ImportChartFile(*this, loadDevices, bytes);
  } else {
    // The table takes over the buffer; bytes must not be read after this.
    const cFieldTable table = cFieldTable::TakeFileBytes(std::move(bytes));
    if (table.LineCount() == 0) {
      SendWarning("Data file does not contain any data.", kWarningLevel);
      return false;
    }
    scope.progress = prompts.OpenProgress(parent, "Loading TOV data");
    SetMode(kModeLoading);
    const wxString first = table.LineText(0);
    if (IsTextExportHeader(first)) {
      ImportTextExport(*this, loadDevices, table.Lines(), 1, scope.progress.get(), filter == kKarselFilter);
    } else if (IsNativeDataLine(first)) {
      scope.Freeze();
      const bool read = ReadNative(path, table, scope.progress.get());
      scope.Thaw();
      // The mode, the bar and the timer are put right by the scope on this path as well.
      if (!read) return false;
    } else {
      SendWarning(kNotDetermined, kWarningLevel);
      return false;
    }
  }
  // Set here and not left to the scope, which acts only on return, after the commands below have
  // been posted.
  SetMode(kModeNormal);
  PostLoaded(path);
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "Update"));
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
  return true;
}

// Loads a named file without the unsaved-data question and without touching the remembered
// directory; a caller that needs the question has to ask first. Only the native format is accepted
// here. The scope begins once the file has proved to have lines, so an unreadable or empty file
// leaves the timer alone.
bool cWinData::LoadFile(const wxString& path) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) {
    SendWarning("Unable to open the data file.", kWarningLevel);
    return false;
  }
  cFieldTable table = cFieldTable::TakeFileBytes(std::move(bytes));
  if (table.LineCount() == 0) {
    SendWarning("Data file does not contain any data.", kWarningLevel);
    return false;
  }
  cLoadScope scope(*this, timer);
  scope.progress = prompts.OpenProgress(nullptr, "Loading TOV Data");
  SetMode(kModeLoadingNamed);
  if (!IsNativeDataLine(table.LineText(0))) {
    SendWarning(kNotDetermined, kWarningLevel);
    return false;
  }
  // The lines that the records would write as the file holds them are queued as the file's own bytes.
  cSharedFileBytes shared(*this, table.Bytes());
  scope.Freeze();
  const bool read = ReadNative(path, table, scope.progress.get());
  scope.Thaw();
  // Hands the buffer itself to the data object, also after a failed read. The table has given up
  // its bytes and must not be used below.
  shared.End(std::move(table).TakeBytes());
  if (!read) return false;
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "Update"));
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
  SetMode(kModeNormal);
  PostLoaded(path);
  return true;
}

bool cWinData::SaveAs(wxWindow* parent) {
  timer.Stop();
  wxString path;
  int filterIndex = 0;
  bool saved = false;
  if (prompts.ChooseSaveFile(parent, "Save Data File", kSaveWildcard, Config().Read("LastOpenedDataFileDir", ""), path,
                             filterIndex))
    saved = SaveDataFile(path);
  // A cancelled dialog or a failed save leaves the remembered directory and name unchanged.
  if (saved) {
    const wxFileName chosen(path);
    Config().Write("LastOpenedDataFileDir", chosen.GetPath());
    Config().Write("LastOpenedDataFile", chosen.GetFullName());
  }
  timer.Start();
  return saved;
}

bool cWinData::ClearWithQuestion(wxWindow* parent, bool force) {
  // With force set the question is skipped altogether, and the data goes even when modified.
  if (!force && !AskUnsavedData(parent, "Clear",
                                "The current data has not been saved.\nDo you want to save before clearing all data?"))
    return false;
  ClearAll();
  PostCommand(std::make_unique<cStringVarCommand>("CurrentFilename", wxString()));
  PostCommand(std::make_unique<cStringVarCommand>("CurrentFilenameWithoutExtension", wxString()));
  // After a No the flag may still be set. Cleared last, it makes the empty data set count as
  // unmodified, and the next load asks nothing.
  Entries().ClearModified();
  return true;
}

void cWinData::WarnDeviceTypeConflict(int deviceNumber, int fileType, int connectedType) {
  const wxString number = wxString::Format("%d", deviceNumber);
  prompts.ShowMessage(nullptr, "Device Type Conflict",
                      "This data file contains data of\ndevice #" + number + " (" + DeviceTypeName(fileType) +
                          ") which is not\ncompatible with currently connected\ndevice " +
                          DeviceTypeName(connectedType) + "(#" + number + ").");
}

bool cWinData::StartRecordFile(wxWindow* parent, const wxString& folder) {
  // The qualifier is required: this two-argument method hides the base's one of the same name.
  if (cData::StartRecordFile(folder)) return true;
  StopRecordFile();
  prompts.ShowMessage(parent, "Error", "Error creating record file.\nSaving to record file not enabled");
  return false;
}

bool cWinData::SelectRecordFileDirectory(wxWindow* parent) {
  timer.Stop();
  wxString folder;
  // Cancelling the folder choice ends the expression before StartRecordFile, so it brings no error
  // message and leaves a running record file alone.
  const bool running =
      prompts.ChooseFolder(parent, "Select Record File Directory", folder) && StartRecordFile(parent, folder);
  timer.Start();
  return running;
}
