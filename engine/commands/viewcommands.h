// What the files of the view family share: the export-file and question commands that
// viewfilecommands.cpp carries out for the rows of viewcommands.cpp.
#pragma once
#include "engine/commands/commandtable.h"

namespace viewcommands {

// "quorvantel-batchexport.txt" in the documents folder until a program chooses another file.
wxString ExportFile(cBatchEngine& engine);

void OpenExportFile(cCommandCall& call);        // File.Open
void SetExportFile(cCommandCall& call);         // File.OpenAs
void TellExportFileExists(cCommandCall& call);  // File.Exists
void AppendToExportFile(cCommandCall& call);    // File.Export, File.ExportLine
void DeleteExportFile(cCommandCall& call);      // File.Clear
void AskToClearData(cCommandCall& call);        // Data.Clear, Data.ForceClear

}  // namespace viewcommands
