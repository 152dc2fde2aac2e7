// The save dialog in which an engine's export asks for its file.
#pragma once
#include "engine/run/runresources.h"

class cBatchExportDialog : public cBatchFileDialogs {
 public:
  bool AskExportPath(wxString& path) override;
};

// One serves every page: it keeps nothing.
cBatchExportDialog& BatchExportDialog();
