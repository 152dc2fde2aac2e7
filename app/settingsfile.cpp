/*
 * A save runs from SaveSettings: it asks for a path, passes the map to WriteSettingsFile and
 * stores the path in the config only after a successful write. WriteSettingsFile gathers the whole
 * text in memory, one SettingsFileLine call per name, before it touches the disk. A rejected
 * setting therefore costs only its own line and a warning, while a failed write makes the whole
 * save fail.
 */
#include "app/settingsfile.h"

#include <string>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>

#include "batch/iso885915.h"
#include "core/commandprocessor.h"
#include "core/tools/texttools.h"
#include "core/tools/varnames.h"
#include "data/datafilesystem.h"

namespace {

const char* const kFolderKey = "LastOpenedSettingsFileDir";
const char* const kFileKey = "LastOpenedSettingsFile";

// A number literal of the batch language ("12", "1.5", "1."), also behind a minus sign, or a time literal
// ("9:30", "12:30:15"): such a value reads back as the number it shows.
bool IsBatchLiteral(const wxString& value) {
  // "-3" and "1." match, while ".5", "+3" and "-9:30" do not and end up quoted.
  static const wxRegEx literal("^(-?[0-9]+(\\.[0-9]*)?|[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)$", wxRE_ADVANCED);
  return literal.Matches(value);
}

// Doubles each quote, $ and & so that they stay plain characters inside the quotes: a$b"c becomes
// "a$$b""c".
wxString QuotedBatchText(const wxString& value) {
  wxString quoted = "\"";
  for (wxUniChar c : value) {
    if (c == '"' || c == '$' || c == '&') quoted += c;
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

bool SettingsFileLine(const wxString& name, const wxString& value, wxString& line) {
  // A line break would end the assignment early and leave the rest of the value as batch code on a
  // line of its own.
  if (value.find_first_of("\r\n") != wxString::npos) return false;
  std::string bytes;
  size_t bad = 0;
  // The encoding is only a test here: bytes is dropped, and the file itself is written as UTF-8.
  if (!EncodeIso885915(value, bytes, bad)) return false;
  line = "$" + name + " = " + (IsBatchLiteral(value) ? value : QuotedBatchText(value));
  return true;
}

bool WriteSettingsFile(const wxString& path, const std::map<wxString, wxString>& settings, cCommandProcessor& sender) {
  std::string text;
  for (const wxString& name : SortedVariableNames(settings)) {
    wxString line;
    if (!SettingsFileLine(name, settings.at(name), line)) {
      sender.SendWarning(
          "Save Settings: " + BoundOutsideText(name) + " is left out, its value cannot be read back as batch text", 0);
      continue;
    }
    text += line.utf8_string() + "\n";
  }
  // Through a temporary file beside it: a full disk or a kill in the middle leaves the old file whole.
  const bool existed = wxFileName::Exists(path);
  cDataFileSystem files;
  switch (files.WriteReplacing(path, [&text](const cByteSink& write) { return write(text); }, rt_UsersFile)) {
    case fw_Ok:
      return true;
    case fw_CannotCreate:
      // existed was read before the write, so the wording can tell an old file from a new one.
      sender.SendWarning((existed ? "Could not open file " : "Could not create file ") + BoundOutsideText(path), 0);
      return false;
    case fw_CannotWrite:
      break;
  }
  sender.SendWarning("Could not write file " + BoundOutsideText(path), 0);
  return false;
}

bool cSettingsFileDialogs::AskSettingsPath(const wxString& folder, const wxString& file, wxString& path) {
  wxFileDialog dialog(parent, "Save Settings to Batch File", folder, file, "Quorvantel-3 Batch File (*.qvb)|*.qvb",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  return true;
}

void cSettingsFileDialogs::TellSettingsNotSaved() {
  wxMessageBox("The settings could not be saved.\nFor details please see the Warnings page", "Error", wxOK, parent);
}

void SaveSettings(cSettingsFilePrompts& prompts, wxConfigBase& config, const std::map<wxString, wxString>& settings,
                  cCommandProcessor& sender) {
  wxString path;
  // On cancel nothing is written, no error box appears and the remembered path stays.
  if (!prompts.AskSettingsPath(config.Read(kFolderKey, wxString()), config.Read(kFileKey, wxString()), path)) return;
  if (!WriteSettingsFile(path, settings, sender)) {
    prompts.TellSettingsNotSaved();
    return;
  }
  const wxFileName chosen(path);
  // Folder and name are kept apart because the dialog takes them as two defaults.
  config.Write(kFolderKey, chosen.GetPath());
  config.Write(kFileKey, chosen.GetFullName());
}
