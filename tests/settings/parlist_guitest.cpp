// The PAR list editor behind the fluorometer panel's "Edit": its fields start from the light list, an
// accepted change goes to the current device as "LightListChange", and ".tvl" files are saved and loaded
// with the file dialogs and messages scripted and the last folder and file kept in a file configuration.
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "core/varcommand.h"
#include "settings/lightlistedit.h"
#include "settings/tovsettingspanel.h"
#include "tests/settings/support/settingstest.h"
#include "tests/ui/support/modaltest.h"
#include "ui/lightlist.h"

namespace parlist_guitest {

// The answers of the file dialogs in turn, an empty one cancelling; what was asked and told.
class cScriptedFilePrompts : public cLightListFilePrompts {
 public:
  // Installs itself for its own lifetime and the destructor takes it out again. There is one
  // override at a time, so two of these must not overlap.
  cScriptedFilePrompts() { SetLightListFilePromptsOverride(this); }
  ~cScriptedFilePrompts() override {
    SetLightListFilePromptsOverride(nullptr);
    // A path left over means that the test expected a file dialog which was not opened.
    EXPECT_TRUE(paths.empty()) << "scripted paths left over";
  }
  bool AskLoadPath(wxWindow*, const wxString& folder, const wxString& file, wxString& path) override {
    // Noted before the answer is looked up, so a question without a scripted answer is on record
    // too. The bar separates folder and file, as in "load old folder|old.tvl".
    asked.push_back(("load " + folder + "|" + file).utf8_string());
    return Answer(path);
  }
  bool AskSavePath(wxWindow*, const wxString& folder, wxString& path) override {
    asked.push_back(("save " + folder).utf8_string());
    return Answer(path);
  }
  void ShowError(wxWindow*, const wxString& text) override { errors.push_back(text.utf8_string()); }

  std::deque<wxString> paths;
  std::vector<std::string> asked;
  std::vector<std::string> errors;

 private:
  bool Answer(wxString& path) {
    if (paths.empty()) {
      // A dialog nobody scripted fails the test but is answered like a cancelled one, so the code
      // under test goes on instead of waiting for a user.
      ADD_FAILURE() << "unscripted file dialog";
      return false;
    }
    path = paths.front();
    paths.pop_front();
    return !path.empty();
  }
};

// Keeps the values of every "LightListChange" it hears.
class cListChangeRecorder : public cCommandProcessor {
 public:
  // Subscribes on construction, so as a fixture member it hears the changes from the start of the
  // test.
  cListChangeRecorder() { Subscribe({ch_OtherVars}, cc_None, false); }
  void OnVariableCommand(cVarCommand* command) override {
    if (command->name != "LightListChange") return;
    const auto* list = dynamic_cast<cVarListCommand*>(command);
    // The name alone does not prove that the command carries a list; the assertion leaves the
    // method before a null pointer is used.
    ASSERT_NE(list, nullptr);
    devices.push_back(list->device);
    lists.push_back(list->values);
  }
  wxString GetProcessorName() const override { return "cListChangeRecorder"; }
  std::vector<int> devices;
  std::vector<std::vector<int>> lists;
};

// One entry for each of the thirteen fields, all different, so a value that lands in the wrong
// position is noticed.
const std::vector<wxString> kStartEntries = {"0",  "10",  "20",  "50",  "100", "200", "300",
                                             "400", "600", "800", "1000", "1500", "2000"};

class ParListTest : public qvtest::SettingsWindowTest {
 protected:
  ParListTest() {
    folder = wxFileName::CreateTempFileName("parlist");
    // CreateTempFileName leaves an empty file behind to reserve the name; it has to go before a
    // folder can be made under that name.
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    config = new wxFileConfig("test", "", folder + "/config.ini", "", wxCONFIG_USE_LOCAL_FILE);
    // Set makes this the global configuration and returns the one before it, which the destructor
    // puts back. The fixture still owns its own object and must delete it.
    previousConfig = wxConfigBase::Set(config);
    panel = new cTovSettingsPanel(frame);
    for (size_t i = 0; i < kStartEntries.size(); ++i) panel->LightList().SetEntryText(int(i), kStartEntries[i]);
  }
  ~ParListTest() override {
    // The order matters: first the global pointer leaves the object, then the object is deleted,
    // which writes pending changes to its file, and only then does the folder with that file go.
    wxConfigBase::Set(previousConfig);
    delete config;
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
  }

  // Clicks "Edit"; the dialog's step may check and fill it and answers it.
  void Edit(std::function<int(cLightListEditDialog&)> step) {
    qvtest::cModalScript script;
    // Capturing step by reference is sound because the click below runs the dialog to its end
    // before Edit returns. For the same reason the script must be in place before the click.
    script.Then([&](wxDialog& dialog) { return step(dynamic_cast<cLightListEditDialog&>(dialog)); });
    qvtest::ClickButton(dynamic_cast<wxButton&>(*panel->Item(52)));
  }
  static wxBitmapButton& FileButton(cLightListEditDialog& dialog, const wxString& tooltip) {
    for (wxWindow* child : dialog.GetChildren())
      if (auto* button = dynamic_cast<wxBitmapButton*>(child); button && button->GetToolTipText() == tooltip)
        return *button;
    // A reference has to be returned, so a missing button ends the test with an exception that
    // names the tooltip.
    throw std::runtime_error("no file button " + tooltip.utf8_string());
  }
  static void Load(cLightListEditDialog& dialog) {
    qvtest::ClickButton(FileButton(dialog, "Read from previously saved file"));
  }
  static void Save(cLightListEditDialog& dialog) { qvtest::ClickButton(FileButton(dialog, "Write list to file")); }
  static std::vector<wxString> Fields(const cLightListEditDialog& dialog) {
    std::vector<wxString> texts;
    for (int i = 0; i < kLightListLength; ++i) texts.push_back(dialog.Field(i).GetValue());
    return texts;
  }
  // Reads the panel's light list, not the dialog, and so tells whether an edit was taken over
  // after the dialog closed.
  std::vector<wxString> Entries() const {
    std::vector<wxString> texts;
    for (int i = 0; i < kLightListLength; ++i) texts.push_back(panel->LightList().GetEntryText(i));
    return texts;
  }
  wxString Path(const char* name) const { return folder + "/" + name; }
  void WriteBytes(const char* name, const std::string& bytes) const {
    // Binary mode keeps the line ends exactly as the test gives them on all platforms. The stream
    // is a temporary, so the file is closed when the statement ends and a dialog can read it.
    std::ofstream(Path(name).utf8_string(), std::ios::binary) << bytes;
  }

  wxString folder;
  wxFileConfig* config;
  wxConfigBase* previousConfig;
  cTovSettingsPanel* panel;
  cListChangeRecorder changes;
};

TEST_F(ParListTest, FieldsStartFromTheLightListAndAcceptDigitsOnly) {
  Edit([&](cLightListEditDialog& dialog) -> int {
    EXPECT_EQ(dialog.GetTitle(), "Int. PAR-List Edit");
    EXPECT_EQ(Fields(dialog), kStartEntries);
    for (int i = 0; i < kLightListLength; ++i) {
      auto* validator = dynamic_cast<wxTextValidator*>(dialog.Field(i).GetValidator());
      EXPECT_NE(validator, nullptr) << i;
      // Checked by hand because a fatal assertion contains a plain return, which does not compile
      // in a lambda that returns an int.
      if (!validator) continue;
      // IsValid returns an error text, so an empty result means accepted. Signs and both decimal
      // separators must be refused, while leading zeros as in "0125" pass.
      for (const char* refused : {"12.5", "1,5", "-3", "abc"})
        EXPECT_FALSE(validator->IsValid(refused).empty()) << refused;
      EXPECT_TRUE(validator->IsValid("0125").empty());
    }
    return wxID_CANCEL;
  });
  EXPECT_TRUE(changes.lists.empty());
}

// Runs the same dialog with different answers and typed texts; a command may go out only if OK is
// pressed and at least one number really differs.
TEST_F(ParListTest, AnAcceptedChangeGoesToTheCurrentDeviceWithAllThirteenValues) {
  const struct {
    const char* name;
    int answer;
    std::vector<std::pair<int, const char*>> typed;  // position, text
    bool posted;
  } cases[] = {
      {"cancel", wxID_CANCEL, {{3, "55"}}, false},
      {"close box", wxID_CLOSE, {{3, "55"}}, false},
      {"no change", wxID_OK, {}, false},
      {"only the form differs", wxID_OK, {{4, "0100"}, {0, "00"}}, false},
      {"two values", wxID_OK, {{3, "55"}, {12, "2100"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    changes.lists.clear();
    // Puts the start values back for each case, so that an accepted change cannot alter the
    // starting point of a case that follows.
    for (size_t i = 0; i < kStartEntries.size(); ++i) panel->LightList().SetEntryText(int(i), kStartEntries[i]);
    Edit([&](cLightListEditDialog& dialog) -> int {
      for (const auto& [position, text] : c.typed) dialog.Field(position).ChangeValue(text);
      return c.answer;
    });
    std::vector<wxString> expected = kStartEntries;
    if (c.posted) {
      expected[3] = "55";
      expected[12] = "2100";
      ASSERT_EQ(changes.lists.size(), 1u);
      // The command carries the whole list, not just the changes: positions 3 and 12 hold 55 and
      // 2100, the others their start values.
      EXPECT_EQ(changes.lists[0], (std::vector<int>{0, 10, 20, 55, 100, 200, 300, 400, 600, 800, 1000, 1500, 2100}));
      EXPECT_EQ(changes.devices[0], -1);
    } else {
      EXPECT_TRUE(changes.lists.empty());
    }
    // After "0100" over "100" the list must still read "100": texts that are equal as numbers do
    // not replace the entry.
    EXPECT_EQ(Entries(), expected);
  }
}

TEST_F(ParListTest, ASavedFileIsThirteenDosLinesWithoutByteOrderMark) {
  cScriptedFilePrompts prompts;
  prompts.paths = {Path("list.tvl")};
  Edit([&](cLightListEditDialog& dialog) -> int {
    // The leading zero must reach the file, since the fields are saved as typed and not as
    // numbers.
    dialog.Field(5).ChangeValue("0250");
    Save(dialog);
    // The dialog is cancelled after saving: the file is written from the fields and does not
    // depend on OK.
    return wxID_CANCEL;
  });
  // Checks the raw bytes outside the program, so no text conversion can hide a wrong line end. The
  // data ends in a line break, so split leaves an empty last piece, which [:-1] removes. A failed
  // assert makes the exit status nonzero.
  const std::string script =
      "import sys\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "assert not data.startswith(b'\\xef\\xbb\\xbf'), 'BOM'\n"
      "assert data.endswith(b'\\r\\n'), data\n"
      "lines = data.split(b'\\r\\n')[:-1]\n"
      "assert b'\\n' not in b''.join(lines), data\n"
      "assert lines == [b'0', b'10', b'20', b'50', b'100', b'0250', b'300', b'400', b'600', b'800', b'1000', "
      "b'1500', b'2000'], lines\n";
  WriteBytes("check.py", script);
  const std::string command = "/usr/bin/python3 " + Path("check.py").utf8_string() + " " + Path("list.tvl").utf8_string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(ParListTest, LoadingTakesAnyEncodingAndLineEndAndRefusesWhatIsNoWholeNumber) {
  const std::string lf = "1\n2\n3\n4\n5\n";
  std::string utf16 = "\xff\xfe";  // little-endian BOM
  // Each ASCII character becomes its byte followed by a zero byte, which is its little-endian
  // UTF-16 form. The braces build a string of two characters; a literal would stop at the zero.
  for (char c : std::string("7\r\n\r\n0042\r\nabc\r\n12.5\r\n9\r\n"))
    utf16 += std::string{c, '\0'};
  WriteBytes("short.tvl", lf);
  WriteBytes("wide.tvl", utf16);
  WriteBytes("long.tvl", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n");
  const struct {
    const char* file;
    std::vector<wxString> fields;
    std::vector<std::string> errors;
  } cases[] = {
      {"short.tvl", {"1", "2", "3", "4", "5", "200", "300", "400", "600", "800", "1000", "1500", "2000"}, {}},
      {"wide.tvl",
       {"7", "0", "42", "50", "100", "9", "300", "400", "600", "800", "1000", "1500", "2000"},
       {"These lines of the light list file are no whole numbers:\nLine 4: \"abc\"\nLine 5: \"12.5\""}},
      {"long.tvl", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}, {}},
      {"missing.tvl", kStartEntries, {"Loading of light list file failed."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    cScriptedFilePrompts prompts;
    prompts.paths = {Path(c.file)};
    Edit([&](cLightListEditDialog& dialog) -> int {
      Load(dialog);
      EXPECT_EQ(Fields(dialog), c.fields);
      // Cancelling leaves the panel's list at its start values, on which the next file's expected
      // fields are based.
      return wxID_CANCEL;
    });
    EXPECT_EQ(prompts.errors, c.errors);
  }
}

TEST_F(ParListTest, AFailedSaveSaysSo) {
  WriteBytes("plain", "a file, not a folder");
  cScriptedFilePrompts prompts;
  // The path runs through a regular file as if it were a folder, so opening it fails whatever
  // rights the user has.
  prompts.paths = {Path("plain") + "/list.tvl"};
  Edit([&](cLightListEditDialog& dialog) -> int {
    Save(dialog);
    return wxID_CANCEL;
  });
  EXPECT_EQ(prompts.errors, std::vector<std::string>{"Saving of light list file failed."});
}

TEST_F(ParListTest, TheLastFolderAndFileChangeOnlyWhenTheDialogIsConfirmed) {
  config->Write("LastOpenedLightListDir", "old folder");
  config->Write("LastOpenedLightListFile", "old.tvl");
  WriteBytes("kept.tvl", "5\r\n");
  cScriptedFilePrompts prompts;
  // The answers match the four calls below in order: load and save cancelled, then load and save
  // confirmed.
  prompts.paths = {"", "", Path("kept.tvl"), Path("saved.tvl")};
  auto keys = [&] {
    return (config->Read("LastOpenedLightListDir", "") + "|" + config->Read("LastOpenedLightListFile", "")).utf8_string();
  };
  Edit([&](cLightListEditDialog& dialog) -> int {
    Load(dialog);
    EXPECT_EQ(keys(), "old folder|old.tvl") << "load cancelled";
    Save(dialog);
    EXPECT_EQ(keys(), "old folder|old.tvl") << "save cancelled";
    Load(dialog);
    EXPECT_EQ(keys(), folder.utf8_string() + "|kept.tvl");
    Save(dialog);
    EXPECT_EQ(keys(), folder.utf8_string() + "|saved.tvl");
    return wxID_CANCEL;
  });
  config->Flush();
  // A second object reads the file from disk, so the value cannot come from the memory of the
  // first; the Flush before it is what puts it there.
  wxFileConfig reread("test", "", folder + "/config.ini", "", wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(reread.Read("LastOpenedLightListFile", ""), "saved.tvl") << "kept in the file";
  // Load starts from both keys, save from the folder only.
  EXPECT_EQ(prompts.asked, (std::vector<std::string>{"load old folder|old.tvl", "save old folder",
                                                     "load old folder|old.tvl",
                                                     "save " + folder.utf8_string()}));
}

}  // namespace parlist_guitest
