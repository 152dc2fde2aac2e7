// The autosave file and the record file: created, appended in batches, rewritten after a merge, deleted at
// exit. A file that fails to take its lines keeps them and gets them again at the next flush.
#include <wx/filename.h>
#include <wx/utils.h>

#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "data/data.h"

void cData::EnableAutosave(const wxString& path) {
  if (!autosavePath.empty()) return;
  autosavePath = path;
  CreateAutosaveFile();
}

bool cData::WriteAutosaveFromScratch(const cByteSource& source) {
  const eFileWrite result = files->WriteReplacing(autosavePath, source, rt_OwnFile);
  if (result == fw_Ok) {
    autosaveBacklog.clear();
    autosaveWarned = false;
    return true;
  }
  SendWarning(result == fw_CannotCreate ? "Error creating the autosave-file - autosave disabled"
                                        : "Error writing to autosave-file - autosave disabled",
              3);
  autosavePath.clear();
  autosaveBacklog.clear();
  return false;
}

void cData::CreateAutosaveFile() {
  std::string lines = TakePendingBytes();
  if (autosavePath.empty()) return;
  WriteAutosaveFromScratch(FileBytes(true, false, std::move(lines)));
}

void cData::AppendBacklog(wxString& path, std::string& backlog, bool& warned, const wxString& warning) {
  const eAppend result = files->Append(path, backlog);
  if (result == ap_Ok) {
    backlog.clear();
    warned = false;
  } else if (result == ap_Replaced) {
    // Another file stands at the path (a link to someone's file, say): the lines go to no file but ours.
    SendWarning(warning + " - " + path + " was replaced by another file; writing stopped", 0);
    path.clear();
    backlog.clear();
  } else if (!warned) {
    SendWarning(warning, 0);
    warned = true;
  }
}

void cData::AppendToFiles() {
  const std::string text = TakePendingBytes();
  if (!autosavePath.empty()) {
    autosaveBacklog += text;
    AppendBacklog(autosavePath, autosaveBacklog, autosaveWarned, "Error writing to autosave-file");
  }
  if (!recordPath.empty()) {
    recordBacklog += text;
    AppendBacklog(recordPath, recordBacklog, recordWarned, "Error writing to record file");
  }
  lastFlushTime = uint32_t(clock() / 1000);
}

void cData::RewriteAutosaveFile() {
  AppendToFiles();
  if (autosavePath.empty()) return;
  WriteAutosaveFromScratch(FileBytes(true, true));
}

// Merged records were not queued as lines: the record file is written anew as a data file.
void cData::RewriteRecordFile() {
  if (recordPath.empty()) return;
  if (files->WriteReplacing(recordPath, FileBytes(false, true), rt_OwnFile) == fw_Ok) {
    recordBacklog.clear();
    recordWarned = false;
  } else {
    SendWarning("Error writing to record file", 0);
  }
}

// Two starts within one second would get one name: the later one takes the first free "-2", "-3" ... name,
// reserved by creating it, so that no earlier record file, nor anything another user put at a coming name, is
// ever written over.
wxString cData::ReserveRecordFileName(const wxString& folder) {
  return files->CreateNew(
      wxFileName(folder, "Quorvantel-Record-" + FormatTimestampForFileName(clock()) + ".tov").GetFullPath());
}

bool cData::StartRecordFile(const wxString& folder) {
  AppendToFiles();
  const wxString path = ReserveRecordFileName(folder);
  if (path.empty()) {
    recordPath.clear();
    SendWarning("Could not create file " + wxFileName(folder, "Quorvantel-Record-*.tov").GetFullPath(), 0);
    return false;
  }
  // Written only into the file that the reservation made: in a folder that others may write to, a link
  // put in its place since then must not take the data file's bytes.
  if (!SaveDataFile(path, rt_OwnFile)) {
    files->Remove(path);
    recordPath.clear();
    return false;
  }
  recordPath = path;
  recordBacklog.clear();
  recordWarned = false;
  return true;
}

void cData::StopRecordFile() {
  AppendToFiles();
  recordPath.clear();
  recordBacklog.clear();
}

void cData::KeepUnsavedRecords(const wxString& asker) {
  AppendToFiles();
  wxString where;
  if (!recordPath.empty()) {
    where = "the running record file " + recordPath;
  } else if (Entries().IsModified()) {
    const wxString folder = autosavePath.empty() ? wxGetHomeDir() : wxFileName(autosavePath).GetPath();
    if (StartRecordFile(folder)) {
      where = "the record file " + recordPath;
      StopRecordFile();
    } else {
      where = "no file: they could not be written";
    }
  } else {
    where = autosavePath.empty() ? wxString("no file: none are unsaved") : "the autosave file " + autosavePath;
  }
  WriteTraceLine((asker + ": the records are in " + where).utf8_string());
}

void cData::DeleteAutosaveFile() {
  if (autosavePath.empty()) return;
  files->Remove(autosavePath);
  autosavePath.clear();
  autosaveBacklog.clear();
}

// Two unread files kept within one second must not share a name: the later one takes the next free one.
wxString cData::KeepUnreadAutosaveFile(const wxString& path) {
  const wxFileName name(path);
  const wxString kept =
      files->CreateNew(wxFileName(name.GetPath(), name.GetName() + "-unread-" + FormatTimestampForFileName(clock()) +
                                                      "." + name.GetExt())
                           .GetFullPath());
  if (kept.empty() || !files->Rename(path, kept)) {
    if (!kept.empty()) files->Remove(kept);
    SendError("MainFrame: Fehler beim Laden von Autosave");
    return wxString();
  }
  SendError("MainFrame: Fehler beim Laden von Autosave; the file was kept as " + kept);
  return kept;
}
