// "Save Settings" as a batch file: the lines that python3 reads back, the safe forms of values, the warnings
// and the remembered folder and file.
#include "app/settingsfile.h"

#include <sys/stat.h>

#include <iterator>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "core/channels.h"
#include "core/commandprocessor.h"
#include "core/commandrouter.h"
#include "core/commands.h"
#include "support/nodetargets.h"
#include "support/filesizelimit.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace settingsfile_test {

// Hears the warnings that the code under test sends through sender. It subscribes when
// constructed, so the router override has to be in place before a probe is made.
class cWarningProbe : public cCommandProcessor {
 public:
  cWarningProbe() { Subscribe({ch_Info}, cc_None, false); }
  ~cWarningProbe() override { Unsubscribe(); }
  void OnWarningCommand(cWarningCommand* command) override { warnings.push_back(command->text); }
  std::vector<wxString> warnings;
};

class cFakePrompts : public cSettingsFilePrompts {
 public:
  bool AskSettingsPath(const wxString& folder, const wxString& file, wxString& path) override {
    askedFolder = folder;
    askedFile = file;
    // The answer is filled in even when confirm is false, so a cancelled case hands over a usable
    // path and shows that the return value alone decides.
    path = answer;
    return confirm;
  }
  void TellSettingsNotSaved() override { ++errorBoxes; }
  bool confirm = true;
  wxString answer;
  wxString askedFolder, askedFile;
  int errorBoxes = 0;
};

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    SetCommandRouterOverride(&router);
    folder = fs::path(qvtest::TestHome()) / "settings";
    fs::create_directories(folder);
    config = std::make_unique<wxFileConfig>("qvtest", "", (folder / "config.ini").string(), "",
                                            wxCONFIG_USE_LOCAL_FILE);
    probe = std::make_unique<cWarningProbe>();
  }
  // The order matters: the probe unsubscribes in its destructor and needs the test's router still
  // in place, and a wxFileConfig writes its unsaved changes when destroyed, so it goes before the
  // folder is removed.
  void TearDown() override {
    probe.reset();
    config.reset();
    SetCommandRouterOverride(nullptr);
    fs::remove_all(folder);
  }
  // The file's lines as python3 reads them, or the reason it refused.
  std::vector<std::string> ReadBack(const fs::path& path) {
    qvtest::ProcessResult read = qvtest::RunPython("tests/app/settingsfile_check.py", {path.string()});
    std::vector<std::string> lines;
    std::istringstream text(read.out);
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    EXPECT_EQ(read.status, 0) << read.out;
    EXPECT_FALSE(lines.empty());
    // Only a leading "ok" is dropped. Any other first line stays, so a refusal shows up in the
    // caller's comparison.
    if (!lines.empty() && lines[0] == "ok") lines.erase(lines.begin());
    return lines;
  }

  cCommandRouter router;
  fs::path folder;
  std::unique_ptr<wxFileConfig> config;
  std::unique_ptr<cWarningProbe> probe;
  cCommandProcessor sender;  // the main window, which the probe hears
};

TEST_F(SettingsFileTest, LinesInNameOrderWithSafeValues) {
  // Greek, Inject and Script must not reach the file: they hold a letter that is not accepted, a
  // line break that would put Beep on a line of its own, and a carriage return. The accented
  // letter and the euro sign in Note are accepted.
  const std::map<wxString, wxString> settings = {
      {"Gain(#1)", "3"},
      {"Gain(#2)", "4"},
      {"Gain(#10)", "5"},
      {"Intensity(#1)", "12.5"},
      {"Note", wxString::FromUTF8("say \"hi\" & pay $5, caf\xc3\xa9 \xe2\x82\xac")},
      {"Clock", "12:30"},
      {"Clock2", "1:30:15"},
      {"Offset", "-2"},
      {"Mixed", "12abc"},
      {"Late", "123:45"},
      {"Empty", ""},
      {"Inject", "1\nBeep"},
      {"Script", "x\r"},
      {"Greek", wxString::FromUTF8("\xce\xbb")},
  };
  const fs::path path = folder / "all.qvb";
  ASSERT_TRUE(WriteSettingsFile(wxString(path.string()), settings, sender));
  // Names without a (#n) suffix come first, then the suffixes in numeric order: (#10) follows
  // (#2), though as text it sorts before it. Plain numbers and clock times stay bare; 12abc and
  // 123:45 fit neither form and are quoted. Inside the quotes, each quote mark, & and $ is
  // doubled.
  const std::vector<std::string> expected = {
      "$Clock = 12:30",
      "$Clock2 = 1:30:15",
      "$Empty = \"\"",
      "$Late = \"123:45\"",
      "$Mixed = \"12abc\"",
      "$Note = \"say \"\"hi\"\" && pay $$5, caf\xc3\xa9 \xe2\x82\xac\"",
      "$Offset = -2",
      "$Gain(#1) = 3",
      "$Intensity(#1) = 12.5",
      "$Gain(#2) = 4",
      "$Gain(#10) = 5",
  };
  EXPECT_EQ(ReadBack(path), expected);
  // Every left-out value is named, and nothing else warns.
  ASSERT_EQ(probe->warnings.size(), 3u);
  for (const char* name : {"Greek", "Inject", "Script"}) {
    bool named = false;
    for (const wxString& warning : probe->warnings) named = named || warning.Contains(wxString(name) + " is left out");
    EXPECT_TRUE(named) << name;
  }
}

TEST_F(SettingsFileTest, SaveRemembersTheFileOnlyWhenWritten) {
  const std::map<wxString, wxString> settings = {{"Gain", "1"}};
  // Tests run as root, whom a read-only folder would not stop: a path below a regular file cannot be made.
  std::ofstream(folder / "plain") << "x";
  // A null folderKey stands for the folder of the good path, which is known only at run time; the
  // rows that write nothing expect the old values to stay.
  struct Case {
    const char* name;
    bool confirm;
    std::string path;
    const char* warning;  // null: none
    int errorBoxes;
    const char* folderKey;
    const char* fileKey;
  };
  const std::string good = (folder / "sub" / "mine.qvb").string();
  fs::create_directories(folder / "sub");
  const std::string bad = (folder / "plain" / "mine.qvb").string();
  const Case cases[] = {
      {"cancelled", false, good, nullptr, 0, "old folder", "old.qvb"},
      {"below a regular file", true, bad, "Could not create file ", 1, "old folder", "old.qvb"},
      {"written", true, good, nullptr, 0, nullptr, "mine.qvb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The remembered values and the target file are reset for every case, so what is found
    // afterwards comes from this case alone.
    config->Write("LastOpenedSettingsFileDir", "old folder");
    config->Write("LastOpenedSettingsFile", "old.qvb");
    fs::remove(good);
    probe->warnings.clear();
    cFakePrompts prompts;
    prompts.confirm = c.confirm;
    prompts.answer = wxString::FromUTF8(c.path);
    SaveSettings(prompts, *config, settings, sender);
    EXPECT_EQ(prompts.askedFolder, "old folder");
    EXPECT_EQ(prompts.askedFile, "old.qvb");
    EXPECT_EQ(prompts.errorBoxes, c.errorBoxes);
    if (c.warning) {
      ASSERT_EQ(probe->warnings.size(), 1u);
      EXPECT_EQ(probe->warnings[0], wxString(c.warning) + wxString::FromUTF8(c.path));
    } else {
      EXPECT_TRUE(probe->warnings.empty());
    }
    EXPECT_EQ(config->Read("LastOpenedSettingsFileDir", ""),
              c.folderKey ? wxString(c.folderKey) : wxString((folder / "sub").string()));
    EXPECT_EQ(config->Read("LastOpenedSettingsFile", ""), c.fileKey);
    // The cancelled case names the good path too, so the path alone does not tell whether a file
    // should exist; the save must also have been confirmed.
    EXPECT_EQ(fs::exists(good), c.path == good && c.confirm);
  }
  // This relies on the written case being the last row, since each pass begins by removing the
  // file.
  EXPECT_EQ(ReadBack(good), std::vector<std::string>{"$Gain = 1"});
}

// A disk that fills up during the save (here a file-size limit) must not leave a torn file: the old file stays
// as it was, and no temporary copy is left beside it.
// Save Settings over a device, a FIFO, a socket or a link to one: written into as it stands or refused, never
// replaced by a plain file.
TEST_F(SettingsFileTest, SavingOverFifosAndDevicesNeverReplacesThem) {
  const std::map<wxString, wxString> settings = {{"Gain(#1)", "3"}, {"Note", "left leaf"}};
  qvtest::cNodeSaver saver;
  // An empty string reports success; a refusal reports its first warning. The text "nothing told"
  // differs from the one given in failures, so a silent refusal cannot be taken for the expected
  // one.
  saver.save = [&](const std::string& path) {
    probe->warnings.clear();
    if (WriteSettingsFile(wxString::FromUTF8(path), settings, sender)) return std::string();
    return probe->warnings.empty() ? std::string("nothing told") : probe->warnings.front().utf8_string();
  };
  saver.failures = [](const std::string& path) { return std::vector<std::string>{"Could not write file " + path}; };
  qvtest::SaveOverEveryNodeKind(folder.string(), saver);
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const fs::path path = folder / "kept.qvb";
  const std::string old = "$Gain = 1\n$Width = 2\n";
  std::ofstream(path) << old;
  std::map<wxString, wxString> settings;
  // Lines such as $Setting0000 = 1 take 17 bytes each with the line feed, so 400 of them make
  // 6800, well over the limit of 4096, and the write has to fail partway.
  for (int i = 0; i < 400; ++i) settings[wxString::Format("Setting%04d", i)] = "1";
  bool written = true;
  {
    // The block ends the limit's lifetime before the checks run, so only the save is subject to
    // it.
    const qvtest::cFileSizeLimit small(4096);
    written = WriteSettingsFile(wxString::FromUTF8(path.string()), settings, sender);
  }
  EXPECT_FALSE(written);
  ASSERT_EQ(probe->warnings.size(), 1u);
  EXPECT_EQ(probe->warnings[0], "Could not write file " + wxString::FromUTF8(path.string()));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  size_t files = 0;
  // config.ini is not counted because the fixture's config lives in the same folder; what remains
  // must be kept.qvb alone.
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.path().filename() != "config.ini";
  EXPECT_EQ(files, 1u) << "a temporary copy was left";
}

}  // namespace settingsfile_test
