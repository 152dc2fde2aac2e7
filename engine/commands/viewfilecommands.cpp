// The export text file of the File commands, and the two commands that wait for the user: the file dialog of
// File.Open and the clear question of Data.Clear, asked of the engine's first listener.
#include <wx/filefn.h>
#include <wx/filename.h>

#include "core/tools/appendfile.h"
#include "core/tools/folders.h"
#include "engine/commands/viewcommands.h"
#include "engine/run/batchengine.h"

namespace viewcommands {
namespace {

const char kDefaultExportName[] = "quorvantel-batchexport.txt";
// The file dialog's save style with its question before an existing file is overwritten.
constexpr long kSaveWithOverwritePrompt = 6;

}  // namespace

wxString ExportFile(cBatchEngine& engine) {
  if (engine.GetExportFileName().empty())
    engine.SetExportFileName(GetDocumentsFolder() + wxFileName::GetPathSeparator() + kDefaultExportName);
  return engine.GetExportFileName();
}

void OpenExportFile(cCommandCall& call) {
  wxString path;
  wxString name = call.Text(0);
  const bool chosen = call.engine.AskFirstListener([&](cBatchEventListener& listener) {
    listener.OnFileDialogRequest("Open Batch Export File", path, name, "*.*", kSaveWithOverwritePrompt);
    return !path.empty();
  });
  if (chosen) call.engine.SetExportFileName(path);
}

void SetExportFile(cCommandCall& call) {
  const wxString name = call.Text(0);
  if (!name.empty()) call.engine.SetExportFileName(name);
}

void TellExportFileExists(cCommandCall& call) {
  const wxString path = ExportFile(call.engine);
  // Only a plain variable takes the answer: a device's variable is no place for it.
  if (call.values.empty() || call.values[0]->Kind() != eValueKind::Var) return;
  const bool exists = wxFileName::FileExists(path);
  AsNumericVariable(call.values[0].Get())->SetValue(cValuePointer(new cVTNumber(cNumber(exists ? 1 : 0, 0))));
}

void AppendToExportFile(cCommandCall& call) {
  std::string bytes = call.Text(0).utf8_string();
  if (call.command == "ExportLine") bytes += "\r\n";
  // A file that cannot be written is skipped: the program has no way to hear of it.
  cFileIdentity anyFile;
  AppendToFile(ExportFile(call.engine).utf8_string(), bytes, false, anyFile);
}

void DeleteExportFile(cCommandCall& call) {
  const wxString path = ExportFile(call.engine);
  if (wxFileName::FileExists(path)) wxRemoveFile(path);
}

void AskToClearData(cCommandCall& call) {
  const bool force = call.command == "ForceClear";
  call.engine.AskFirstListener([force](cBatchEventListener& listener) { return listener.OnClearDataRequest(force); });
}

}  // namespace viewcommands
