// Batch files: decoding in every form python3 writes, the plug-in header, trailing blank lines, saving
// through a temporary file with the header kept, and the export of the source with the logger listing.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/engine/run/enginefixture.h"
#include "tests/support/nodetargets.h"
#include "tests/support/testsupport.h"

namespace enginefiles_test {

using namespace enginetest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A closing line break adds no empty piece, while blank lines inside stay: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Utf8(const wxArrayString& lines) {
  std::vector<std::string> out;
  for (const wxString& line : lines) out.push_back(line.utf8_string());
  return out;
}

// The stream is a temporary that ends with the statement, so the bytes are written and the file is
// closed before the engine opens it. Binary mode keeps CR and LF as given.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// then too.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BatchFiles : public EngineTest {
 protected:
  // When the folder is already there, mkdir fails and the files in it stay, so the tests write
  // what they need afresh.
  BatchFiles() {
    folder = qvtest::TestHome() + "/batchfiles";
    mkdir(folder.c_str(), 0700);
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::string folder;
};

// The script writes the files and prints their names, one per line, for the loop to go through.
// The expected lines are UTF-8 bytes: the first holds the euro sign, umlauts and a sharp s, the
// third begins with a tab that has to survive loading.
TEST_F(BatchFiles, EveryEncodingLoadsToTheSameLines) {
  const qvtest::ProcessResult written = qvtest::RunPython("tests/engine/run/batchfiles.py", {"write", folder});
  ASSERT_EQ(written.status, 0);
  const std::vector<std::string> expected = {"print \"\xE2\x82\xAC \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F\"", "$x = 1",
                                             "\tprint \"\xC3\x84\""};
  for (const std::string& name : Split(written.out)) {
    SCOPED_TRACE(name);
    NewEngine("");
    engine->LoadFile(wxString(name), wxString(Path(name)));
    EXPECT_THAT(Utf8(engine->GetSourceLines()), ElementsAreArray(expected));
    EXPECT_EQ(engine->GetFileName(), name);
    EXPECT_EQ(engine->GetFilePath(), Path(name));
    EXPECT_THAT(recorder.Take(), ElementsAre("13:0", "8", "1"));
  }
}

TEST_F(BatchFiles, HeaderAndTrailingBlankLines) {
  struct Row {
    const char* name;
    const char* bytes;
    std::vector<std::string> lines;
  };
  // In "a\r\nb\nc\rd" the CR LF counts as one ending; taken as two, it would put a blank line
  // between "a" and "b". In the row before it, the lines " \t" and "" at the end go, while the two
  // blank ones behind "print 1" stay because program text follows.
  const Row rows[] = {
      {"a plug-in header ends at its blank line",
       "Quorvantel-3-Plugin\nPlugin.Name \"x\"\nPlugin.Alias \"y\"\nPlugin.Menu \"z\"\n\nprint 1\nprint 2\n",
       {"print 1", "print 2"}},
      {"a header without a blank line hides everything", "Quorvantel-3-Plugin\nPlugin.Name \"x\"\nprint 1\n", {}},
      {"a first line with more than the header line is a program line", "Quorvantel-3-Plugin \n\nprint 1\n",
       {"Quorvantel-3-Plugin ", "", "print 1"}},
      {"a header ends at a line of blanks and a tab", "Quorvantel-3-Plugin\nPlugin.Name \"x\"\n  \t\nprint 1\n",
       {"print 1"}},
      {"trailing blank lines go, a period stays, inner blank lines stay", "print 1\n\n\nprint 2\n.\n \t\n\n",
       {"print 1", "", "", "print 2", "."}},
      {"CR LF, LF and CR all end lines", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"an empty file has no lines", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(Path("case.qvp"), row.bytes);
    // A new engine for each row, so that no header kept from the row before can play a part.
    NewEngine("");
    engine->LoadFile("case.qvp", wxString(Path("case.qvp")));
    EXPECT_THAT(Utf8(engine->GetSourceLines()), ElementsAreArray(row.lines));
  }
}

TEST_F(BatchFiles, SourceTextAndSetSourceLines) {
  NewEngine("");
  EXPECT_EQ(engine->GetSourceText(), "");
  engine->SetSourceLines(Lines("a\nb"));
  EXPECT_EQ(engine->GetSourceText(), "a\nb\n");
  // SetSourceLines does not look for a header: the line that LoadFile would hide stays a program
  // line here.
  engine->SetSourceLines(Lines("Quorvantel-3-Plugin\nprint 1"));
  EXPECT_THAT(Utf8(engine->GetSourceLines()), ElementsAre("Quorvantel-3-Plugin", "print 1"));
  EXPECT_THAT(recorder.Take(), ElementsAre("1", "1"));
}

TEST_F(BatchFiles, SavedFileIsUtf8WithCrLfAndKeepsTheHeaderAndMode) {
  WriteBytes(Path("plugin.qvp"), "Quorvantel-3-Plugin\nPlugin.Name \"x\"\n\nprint 1\nprint 2\nprint 3\n");
  // Saving goes through a temporary file, whose own mode would otherwise take the place of this
  // one. It is set by hand because the mode of a file from WriteBytes depends on the umask.
  chmod(Path("plugin.qvp").c_str(), 0640);
  NewEngine("");
  engine->LoadFile("plugin.qvp", wxString(Path("plugin.qvp")));
  engine->SetSourceLines(Lines("print \"\xE2\x82\xAC\""));
  recorder.Take();
  EXPECT_TRUE(engine->SaveFile("plugin.qvp", wxString(Path("plugin.qvp"))));
  EXPECT_THAT(recorder.Take(), ElementsAre("7:plugin.qvp"));
  // The script prints its findings on the byte order mark and the line ends, then the lines. The
  // header with its closing blank line must stand before the new program line, although
  // SetSourceLines was given the program alone.
  const qvtest::ProcessResult read = qvtest::RunPython("tests/engine/run/batchfiles.py", {"read", Path("plugin.qvp")});
  ASSERT_EQ(read.status, 0);
  EXPECT_THAT(Split(read.out), ElementsAre("no bom", "crlf", "Quorvantel-3-Plugin", "Plugin.Name \"x\"", "",
                                           "print \"\xE2\x82\xAC\""));
  struct stat st {};
  ASSERT_EQ(stat(Path("plugin.qvp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Loaded again, the header is hidden as before.
  engine->LoadFile("plugin.qvp", wxString(Path("plugin.qvp")));
  EXPECT_THAT(Utf8(engine->GetSourceLines()), ElementsAre("print \"\xE2\x82\xAC\""));
}

TEST_F(BatchFiles, FailedSaveKeepsTheNameAndTellsWhy) {
  Make("warnings", {}, cc_Warning);
  WriteBytes(Path("plain"), "not a folder");
  NewEngine("print 1");
  // "plain" is a file, so nothing can be created below it, whatever rights the test runs with.
  const wxString bad = wxString(Path("plain")) + "/x.qvb";
  EXPECT_FALSE(engine->SaveFile("x.qvb", bad));
  EXPECT_EQ(engine->GetFileName(), "new.qvb");
  EXPECT_EQ(engine->GetFilePath(), "");
  EXPECT_TRUE(recorder.Take().empty());
  // The reason goes out over the bus to the "warnings" target, while the listener hears nothing of
  // the failed save.
  EXPECT_THAT(log, ::testing::Contains(::testing::HasSubstr(("AddError:The batch file " + bad).utf8_string())));
  EXPECT_EQ(ReadBytes(Path("plain")), "not a folder");
}

// The logger compiler's listing without a compiler: a fixed text per program.
class ListingCompiler : public cLoggerCompiler {
 public:
  int Compile() override { return 0; }
  int ErrorLine() const override { return -1; }
  wxString ErrorText() const override { return {}; }
  size_t InstructionCount() const override { return 1; }
  size_t StringCount() const override { return 1; }
  std::vector<cLineWarning> Warnings() const override { return {}; }
  std::vector<wxString> Listing() const override { return {":-----TEXT-----", "00AA", ":-----DATA-----", "41"}; }
  std::vector<wxString> UploadCommands() const override { return {}; }
};

struct Dialogs : cBatchFileDialogs {
  bool AskExportPath(wxString& path) override {
    ++asked;
    // An empty answer plays the cancelled dialog and leaves the path untouched.
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
  wxString answer;
  int asked = 0;
};

TEST_F(BatchFiles, ExportWritesTheSourceThenTheListing) {
  Dialogs dialogs;
  NewEngine("print 1\nprint \"\xC3\xA4\"");
  engine->SetLoggerCompilerFactory([](const wxString&) { return std::make_unique<ListingCompiler>(); });
  engine->SetFileDialogs(&dialogs);
  engine->ExportBatch();  // cancelled
  EXPECT_EQ(dialogs.asked, 1);
  dialogs.answer = wxString(Path("out.qvcb"));
  // Longer than the export on purpose: a file written over without being cut would keep a tail of
  // the old text, and the lines below would not match.
  WriteBytes(Path("out.qvcb"), "old content that is longer than the new one, all of it to go\n");
  engine->ExportBatch();
  const qvtest::ProcessResult read = qvtest::RunPython("tests/engine/run/batchfiles.py", {"read", Path("out.qvcb")});
  ASSERT_EQ(read.status, 0);
  EXPECT_THAT(Split(read.out), ElementsAre("no bom", "crlf", "print 1", "print \"\xC3\xA4\"", ":-----TEXT-----",
                                           "00AA", ":-----DATA-----", "41"));
  // An export is not a save: event 7, which SaveFile sends with the name, does not come.
  EXPECT_TRUE(recorder.Take().empty());
}

// The batch file's save over a device, a FIFO, a socket or a link to one: written into as it stands or
// refused, never replaced by a plain file.
TEST_F(BatchFiles, SavingOverFifosAndDevicesNeverReplacesThem) {
  Make("warnings", {}, cc_Warning);
  NewEngine("print 1");
  qvtest::cNodeSaver saver;
  // An empty string means saved; otherwise the result is the text behind "AddError:", whose nine
  // characters the + 9 skips. The log is cleared first, so that a warning from an earlier save
  // cannot stand for this one. A refusal without a warning gives "nothing told", which is not
  // among the texts of failures.
  saver.save = [&](const std::string& path) {
    log.clear();
    if (engine->SaveFile("x.qvb", wxString::FromUTF8(path))) return std::string();
    for (const std::string& line : log) {
      const size_t at = line.find("AddError:");
      if (at != std::string::npos) return line.substr(at + 9);
    }
    return std::string("nothing told");
  };
  saver.failures = [](const std::string& path) {
    return std::vector<std::string>{"The batch file " + path + " was not saved: the file could not be written"};
  };
  qvtest::SaveOverEveryNodeKind(folder, saver);
}

}  // namespace enginefiles_test
