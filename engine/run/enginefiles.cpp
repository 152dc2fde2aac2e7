/*
 * Reads batch files into source lines and writes them back. Loading passes the bytes through
 * DecodeBatchFile and SplitBatchLines and parts a leading plug-in header from the program;
 * SaveFile puts that header in front again, so a plug-in file keeps it. A load drops the compiled
 * program before it replaces the lines, and SourceChanged then tells the listeners and outdates a
 * running logger check. Written files are UTF-8 with CR LF after each line.
 */
#include <wx/convauto.h>
#include <wx/regex.h>

#include "batch/batchparser.h"
#include "core/tools/codepage.h"
#include "core/tools/regularfile.h"
#include "data/datafilesystem.h"
#include "engine/run/batchengine.h"
#include "engine/run/batchfiletext.h"

namespace {

bool IsBlank(const wxString& line) { return line.find_first_not_of(" \t") == wxString::npos; }

std::string CrLfBytes(const wxArrayString& first, const std::vector<wxString>& second = {}) {
  std::string bytes;
  for (const wxString& line : first) bytes += line.utf8_string() + "\r\n";
  for (const wxString& line : second) bytes += line.utf8_string() + "\r\n";
  return bytes;
}

wxString WriteFailure(eFileWrite result) {
  return result == fw_CannotCreate ? "the file could not be created" : "the file could not be written";
}

eFileWrite WriteWhole(const wxString& path, const std::string& bytes) {
  cDataFileSystem files;
  return files.WriteReplacing(path, [&bytes](const cByteSink& write) { return write(bytes); }, rt_UsersFile);
}

}  // namespace

wxString DecodeBatchFile(const std::string& bytes) {
  // Left early, since below an empty text stands for a failed conversion.
  if (bytes.empty()) return wxString();
  // wxFONTENCODING_MAX switches off the converter's own fallback encoding: bytes without a mark
  // that are not valid UTF-8 then fail to convert, and BytesToText gets them.
  wxConvAuto conv(wxFONTENCODING_MAX);
  wxString text(bytes.data(), conv, bytes.size());
  if (text.empty()) text = BytesToText(bytes);
  return text;
}

wxArrayString SplitBatchLines(const wxString& text) {
  wxArrayString lines;
  wxString line;
  for (size_t i = 0; i < text.size(); ++i) {
    const wxUniChar c = text[i];
    if (c == '\r' || c == '\n') {
      lines.Add(line);
      line.clear();
      // Takes CR LF as one line end. "a\r\n\r\nb" thus gives "a", "" and "b"; without the skip
      // each pair would add an extra empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Only a last line without a line end is still pending here, so "a\n" gives one line, not two.
  if (!line.empty()) lines.Add(line);
  return lines;
}

void cBatchEngine::LoadFile(const wxString& name, const wxString& path) {
  std::string bytes;
  if (!ReadRegularFile(path.utf8_string(), bytes)) {
    Broadcast(cEngineEvent::loadStarted, "0");
    HideDelay();
    DeleteProgram();
    sourceLines.clear();
    // Set before SourceChanged, so that listeners already see the failed state when they are told.
    // The file name and path stay those of the file before.
    state = eEngineState::LoadFailed;
    SourceChanged();
    Broadcast(cEngineEvent::lineMessage, "Failed to open file " + name);
    return;
  }
  LoadFileBytes(name, path, bytes);
}

void cBatchEngine::LoadFileBytes(const wxString& name, const wxString& path, const std::string& bytes) {
  Broadcast(cEngineEvent::loadStarted, "0");
  HideDelay();
  DeleteProgram();
  sourceLines.clear();
  headerLines.clear();
  const wxArrayString lines = SplitBatchLines(DecodeBatchFile(bytes));
  bool inHeader = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && lines[i] == kPluginMarkerLine) inHeader = true;
    // The header takes the marker line, the lines after it and the blank line that ends it. With a
    // marker, two declarations and a blank line, the program starts at the file's fifth line;
    // without any blank line the whole file is header and the source stays empty.
    if (inHeader) {
      headerLines.Add(lines[i]);
      if (i > 0 && lines[i].Strip(wxString::both).empty()) inHeader = false;
      continue;
    }
    sourceLines.Add(lines[i]);
  }
  while (!sourceLines.empty() && IsBlank(sourceLines.back())) sourceLines.pop_back();
  // Name and path change before SourceChanged, so listeners that read them get those of the new
  // file. Blank lines at the end have been dropped by now and are not written back by a later
  // save.
  fileName = name;
  filePath = path;
  SourceChanged();
}

bool cBatchEngine::SaveFile(const wxString& name, const wxString& path) {
  wxArrayString lines = headerLines;
  for (const wxString& line : sourceLines) lines.Add(line);
  const eFileWrite result = WriteWhole(path, CrLfBytes(lines));
  if (result != fw_Ok) {
    SendError("The batch file " + path + " was not saved: " + WriteFailure(result));
    return false;
  }
  // Reached only after a successful write, so a failed save leaves the engine tied to its earlier
  // file.
  fileName = name;
  filePath = path;
  Broadcast(cEngineEvent::saved, name);
  return true;
}

void cBatchEngine::SourceChanged() {
  ++loggerCheckGeneration;
  Broadcast(cEngineEvent::sourceChanged);
}

void cBatchEngine::SetSourceLines(const wxArrayString& lines) {
  sourceLines = lines;
  SourceChanged();
}

wxString cBatchEngine::GetSourceText() const {
  wxString text;
  for (const wxString& line : sourceLines) text << line << '\n';
  return text;
}

void cBatchEngine::ExportBatch() {
  wxString path;
  if (fileDialogs == nullptr || !fileDialogs->AskExportPath(path)) return;
  std::unique_ptr<cLoggerCompiler> compiler = makeLoggerCompiler(GetSourceText());
  // The outcome is not looked at: the export holds the source followed by whatever listing the
  // compiler gives.
  compiler->Compile();
  const eFileWrite result = WriteWhole(path, CrLfBytes(sourceLines, compiler->Listing()));
  if (result != fw_Ok) SendError("The batch export " + path + " was not written: " + WriteFailure(result));
}
