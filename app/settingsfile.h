// "Save Settings": the device collection's saved settings written as a batch file of assignments, so that
// running the file sets them again. A value becomes batch code there, so it is written as it stands only
// when it is a number or time literal; any other value is a quoted text, and a value that the batch scanner
// could not read back safely (a line break, a character outside ISO-8859-15) is left out with a warning.
#pragma once
#include <wx/string.h>

#include <map>

class cCommandProcessor;
class wxConfigBase;

// The assignment "$Name = value" of one setting; false (line untouched) when the value must be left out.
bool SettingsFileLine(const wxString& name, const wxString& value, wxString& line);

// Writes the settings in variable-name order as UTF-8 lines ended by a line feed, through a temporary file
// beside it that then replaces the old one. Failures and left-out values go out as warnings of sender; false
// (the old file as it was) when the file could not be created, opened or written.
bool WriteSettingsFile(const wxString& path, const std::map<wxString, wxString>& settings, cCommandProcessor& sender);

// What the save asks of the user.
class cSettingsFilePrompts {
 public:
  virtual ~cSettingsFilePrompts() = default;
  // The save dialog with the last folder and file as defaults; false when it was not confirmed.
  virtual bool AskSettingsPath(const wxString& folder, const wxString& file, wxString& path) = 0;
  // The "Error" box after a failed save.
  virtual void TellSettingsNotSaved() = 0;
};

// The file dialog and the "Error" box on a parent window.
class cSettingsFileDialogs : public cSettingsFilePrompts {
 public:
  explicit cSettingsFileDialogs(class wxWindow* parent) : parent(parent) {}
  bool AskSettingsPath(const wxString& folder, const wxString& file, wxString& path) override;
  void TellSettingsNotSaved() override;

 private:
  wxWindow* parent;
};

// File > "Save Settings": asks for the file, writes it and, once written, remembers its folder and name.
void SaveSettings(cSettingsFilePrompts& prompts, wxConfigBase& config, const std::map<wxString, wxString>& settings,
                  cCommandProcessor& sender);
