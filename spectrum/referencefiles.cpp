/*
 * Saves one algae group's reference to a file the user picks, and loads one back. Saving formats
 * the comment, spectrum, gain and chlorophyll the panel holds at that moment. Loading reads and
 * parses the whole file first, then passes its contents on as commands and through the comment
 * control, without writing to m_references itself.
 */
#include <wx/file.h>
#include <wx/log.h>

#include "core/channels.h"
#include "core/tools/regularfile.h"
#include "core/varcommand.h"
#include "spectrum/algaesettingspanel.h"
#include "ui/commandtext.h"
#include "ui/dataprompts_gui.h"

namespace {

constexpr char kSaveTitle[] = "Save Spectrum to Disk";
constexpr char kLoadTitle[] = "Load Spectrum from Disk";
constexpr char kReferenceWildcard[] = "*.prs";

}  // namespace

// The group indexes the panel's arrays directly, so it must be a valid one.
void cAlgaeAnalysisSettingsPanel::SaveReference(int group) {
  cDataPrompts& prompts = GetControlPrompts();
  wxString path;
  int filter = 0;
  if (!prompts.ChooseSaveFile(this, kSaveTitle, kReferenceWildcard, "", path, filter)) return;
  // The values as they are once the dialog closed: the bus may have changed them meanwhile.
  const std::string bytes = FormatReferenceFile(m_commentCtrl[group]->GetValue(), m_references.f[group],
                                                m_references.gain[group], m_references.chlorophyll[group]);
  bool written = false;
  {
    // The failure is told once, in the page's own words, not again by the library's log.
    wxLogNull quiet;
    wxFile file;
    // The order matters: a short write or a failed close also counts as not written, since
    // buffered data may only reach the disk on closing.
    written = file.Create(path, true) && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
  }
  if (!written) prompts.ShowMessage(this, kSaveTitle, "The reference could not be saved to\n" + path);
}

void cAlgaeAnalysisSettingsPanel::LoadReference(int group) {
  cDataPrompts& prompts = GetControlPrompts();
  wxString path;
  int filter = 0;
  if (!prompts.ChooseOpenFile(this, kLoadTitle, kReferenceWildcard, "", "", path, filter)) return;
  std::string bytes;
  if (!ReadRegularFile(path.utf8_string(), bytes)) {
    prompts.ShowMessage(this, kLoadTitle, "The reference could not be read from\n" + path);
    return;
  }
  const wxString groupName = kAlgaeGroupNames[group];
  const cReferenceFileContent content = ParseReferenceFile(bytes);
  // Checked before anything is sent, so a file with a fault changes neither the comment nor any
  // variable.
  if (!content.fault.empty()) {
    prompts.ShowMessage(this, kLoadTitle, "The reference was not loaded from\n" + path + "\n" + content.fault);
    return;
  }
  // Lines are handled in the order the parser lists them; any kind other than chlorophyll goes to
  // the comment control.
  for (const cReferenceFileLine& line : content.lines) {
    if (line.kind == cReferenceFileLine::k_Chlorophyll) {
      PostCommand(std::make_unique<cVarCommand>(ch_Setting, "ALGAE_REF_" + groupName + "_CHLOROPHYLL", line.value, -1),
                  false, true);
    } else {
      m_commentCtrl[group]->SetAndSend(line.value);
    }
  }
  // The spectrum goes out last, as one list command, so its numbers travel together.
  PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "ALGAE_REF_SPECTRUM_" + groupName,
                                                std::vector<int>(content.numbers.begin(), content.numbers.end()), -1));
}
