// Which batch file starts after the search: the command line's, else the working folder's, else the per-user
// folder's autostart.qvb, each found file only when it and its folder are the user's own and private.
#include "app/autostartbatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/testsupport.h"

namespace autostartbatch_test {

namespace fs = std::filesystem;

struct Folder {
  bool file;        // autostart.qvb is there
  bool fileOpen;    // others may write the file
  bool folderOpen;  // others may write the folder
};

std::string Prepare(const std::string& name, const Folder& f) {
  const std::string folder = qvtest::TestHome() + "/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  chmod(folder.c_str(), f.folderOpen ? 0777 : 0700);
  if (f.file) {
    const std::string file = folder + "/autostart.qvb";
    std::ofstream(file) << "delay 1\n";
    chmod(file.c_str(), f.fileOpen ? 0666 : 0600);
  }
  return folder;
}

TEST(AutostartBatch, FirstTrustedCandidateWins) {
  struct Row {
    const char* name;
    const char* commandLine;
    Folder work;
    Folder user;
    const char* expect;  // "work", "user", a command-line file, or "" for none
    int warnings;
  };
  const Row rows[] = {
      {"command line wins", "mine.qvb", {true, false, false}, {true, false, false}, "mine.qvb", 0},
      {"working folder before the user folder", "", {true, false, false}, {true, false, false}, "work", 0},
      {"user folder", "", {false, false, false}, {true, false, false}, "user", 0},
      {"none", "", {false, false, false}, {false, false, false}, "", 0},
      {"a file others may write is passed over", "", {true, true, false}, {true, false, false}, "user", 1},
      {"a folder others may write is passed over", "", {true, false, true}, {true, false, true}, "", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string work = Prepare("work", r.work);
    const std::string user = Prepare("user", r.user);
    std::vector<wxString> warnings;
    const wxString command =
        AutostartCommand(r.commandLine, work, user, [&](const wxString& w) { warnings.push_back(w); });
    const std::string expect = r.expect;
    if (expect.empty()) {
      EXPECT_EQ(command, "");
    } else if (expect == "work") {
      EXPECT_EQ(command, "BatchAutoStart autostart.qvb");
    } else if (expect == "user") {
      EXPECT_EQ(command, "BatchAutoStart " + user + "/autostart.qvb");
    } else {
      EXPECT_EQ(command, "BatchAutoStart " + expect);
    }
    ASSERT_EQ(int(warnings.size()), r.warnings);
    for (const wxString& w : warnings) {
      EXPECT_TRUE(w.Contains("autostart.qvb")) << w;
      EXPECT_TRUE(w.Contains("is writable by others")) << w;
    }
  }
}

}  // namespace autostartbatch_test
