/*
 * Wraps the save chooser so that its filter index is read from the configuration before the dialog
 * and written back after a choice.
 */
#include <wx/config.h>

#include "core/tools/decimaltext.h"
#include "data/dataprompts.h"

namespace {

constexpr const char* kExportFormatKey = "DataExportFormat";

}  // namespace

bool ChooseExportFile(cDataPrompts& prompts, wxConfigBase& config, wxWindow* parent, const wxString& title,
                      const wxString& wildcard, wxString& path) {
  const int32_t stored = ParseIntOrNone(config.Read(kExportFormatKey, "0"), false);
  // A stored text that gives no number falls back to filter 0.
  int filterIndex = stored == NO_VALUE ? 0 : int(stored);
  if (!prompts.ChooseSaveFile(parent, title, wildcard, wxString(), path, filterIndex)) return false;
  config.Write(kExportFormatKey, wxString::Format("%d", filterIndex));
  return true;
}
