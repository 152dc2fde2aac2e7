// Saves killed before their rename leave their hidden copies behind; the next start removes them, and nothing
// that is not what their notes say.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "data/datafilesystem.h"
#include "data/unfinishedsaves.h"
#include "support/filecheck.h"
#include "support/testsupport.h"

using namespace datatest;
namespace fs = std::filesystem;

namespace unfinishedsaves_test {

constexpr uid_t kNobody = 65534;

// Saves target in a child that keeps its notes in notes and is killed while the bytes go into the copy; on
// another host's name when host is given (a machine of its own that shares the home folder).
void KilledSave(const std::string& notes, const std::string& target, const char* host = nullptr) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (host && (unshare(CLONE_NEWUTS) != 0 || sethostname(host, strlen(host)) != 0)) _exit(5);
    if (!KeepUnfinishedSaveNotes(notes)) _exit(3);
    cDataFileSystem files;
    files.WriteReplacing(
        wxString::FromUTF8(target),
        [](const cByteSink& write) {
          write("new bytes");
          kill(getpid(), SIGKILL);
          return true;
        },
        rt_UsersFile);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended with " << status;
}

// The hidden copies for the file name in folder: ".<name>.XXXXXX".
std::vector<std::string> CopiesOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string found = entry.path().filename().string();
    if (found.size() == name.size() + 8 && found.rfind("." + name + ".", 0) == 0) copies.push_back(entry.path());
  }
  return copies;
}

std::vector<std::string> Notes(const std::string& notes) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(notes)) found.push_back(entry.path().filename().string());
  return found;
}

TEST(UnfinishedSaves, TheNextStartRemovesOnlyTheCopiesOfKilledSaves) {
  const std::string folder = qvtest::TestHome() + "/unfinished";
  const std::string notes = folder + "/notes";
  fs::create_directories(folder);
  const bool root = geteuid() == 0;
  WriteBytes(folder + "/plain.tov", "old");
  WriteBytes(folder + "/victim.txt", "ours");
  // A FIFO's copy lies in the temporary folder; its name is this run's own there.
  const std::string fifoName = "qv-unfinished-" + std::to_string(getpid());
  const std::string fifo = folder + "/" + fifoName;
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string temporary = fs::temp_directory_path().string();

  struct Row {
    const char* name;
    const char* file;
    // What happens to the copy after the kill, before the next start.
    std::function<void(const std::string& copy)> meanwhile;
    bool removed;
    bool needsRoot = false;
    const char* host = nullptr;
  };
  const Row rows[] = {
      {"the copy beside a plain file", "plain.tov", nullptr, true},
      {"the copy of a FIFO in the temporary folder", fifoName.c_str(), nullptr, true},
      {"a copy that got a second name", "linked.tov",
       [&](const std::string& copy) { fs::create_hard_link(copy, folder + "/second-name"); }, false},
      {"a copy swapped for a link to the user's file", "swapped.tov",
       [&](const std::string& copy) {
         fs::remove(copy);
         fs::create_symlink(folder + "/victim.txt", copy);
       },
       false},
      {"a copy that another user's file replaced", "others.tov",
       [](const std::string& copy) { ASSERT_EQ(chown(copy.c_str(), kNobody, kNobody), 0); }, false, true},
      {"a copy of a run on another machine", "elsewhere.tov", nullptr, false, true, "another-machine"},
  };
  std::vector<std::string> copies;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    copies.emplace_back();
    if (row.needsRoot && !root) {
      std::printf("skipped \"%s\": needs root\n", row.name);
      continue;
    }
    const std::string file = folder + "/" + row.file;
    KilledSave(notes, file, row.host);
    const std::vector<std::string> found = CopiesOf(file == fifo ? temporary : folder, row.file);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(ReadBytes(found[0]), "new bytes");
    copies.back() = found[0];
    if (row.meanwhile) row.meanwhile(found[0]);
  }
  // A hidden name of the same form that no save noted is someone else's.
  WriteBytes(folder + "/.plain.tov.a1B2c3", "not noted");

  ASSERT_TRUE(KeepUnfinishedSaveNotes(notes));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    if (copies[i].empty()) continue;
    EXPECT_EQ(fs::exists(fs::symlink_status(copies[i])), !rows[i].removed);
  }
  EXPECT_EQ(ReadBytes(folder + "/.plain.tov.a1B2c3"), "not noted");
  EXPECT_EQ(ReadBytes(folder + "/victim.txt"), "ours");
  EXPECT_EQ(ReadBytes(folder + "/plain.tov"), "old");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // Only the other machine's note stays, for that machine's next start.
  EXPECT_EQ(Notes(notes).size(), root ? 1u : 0u);

  // A whole save leaves no note behind.
  cDataFileSystem files;
  ASSERT_EQ(files.WriteReplacing(
                wxString::FromUTF8(folder + "/plain.tov"), [](const cByteSink& write) { return write("saved"); },
                rt_UsersFile),
            fw_Ok);
  EXPECT_EQ(Notes(notes).size(), root ? 1u : 0u);
  EXPECT_EQ(ReadBytes(folder + "/plain.tov"), "saved");

  // A notes folder that others may write to holds no notes: another user could name any file in one.
  ASSERT_EQ(chmod(notes.c_str(), 0777), 0);
  EXPECT_FALSE(KeepUnfinishedSaveNotes(notes));
  // Nor does a private one in a folder that others may write to: another user could move it away and put a
  // folder of theirs in its place.
  ASSERT_EQ(chmod(notes.c_str(), 0700), 0);
  const fs::perms folderMode = fs::status(folder).permissions();
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  EXPECT_FALSE(KeepUnfinishedSaveNotes(notes));
  fs::permissions(folder, folderMode);
  EXPECT_TRUE(KeepUnfinishedSaveNotes(notes));
  if (root) EXPECT_TRUE(fs::exists(fs::symlink_status(copies[5])));
  for (const std::string& copy : copies)
    if (!copy.empty()) fs::remove(copy);
}

// A second run (an offline run holds no instance lock, so any start may clean) leaves alone the copy of a
// save that a live run is still making; once that run is killed, the next start removes the copy.
TEST(UnfinishedSaves, ALiveRunsCopyIsLeftToIt) {
  const std::string folder = qvtest::TestHome() + "/live";
  const std::string notes = folder + "/notes";
  fs::create_directories(folder);
  WriteBytes(folder + "/held.tov", "old");
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!KeepUnfinishedSaveNotes(notes)) _exit(3);
    cDataFileSystem files;
    files.WriteReplacing(
        wxString::FromUTF8(folder + "/held.tov"),
        [&ready](const cByteSink& write) {
          write("new bytes");
          (void)!::write(ready[1], "x", 1);
          for (;;) pause();
          return true;
        },
        rt_UsersFile);
    _exit(4);
  }
  close(ready[1]);
  const qvtest::Deadline giveUp(30'000);
  pollfd wait{ready[0], POLLIN, 0};
  while (poll(&wait, 1, 100) == 0 && !giveUp.Passed()) {
  }
  char byte = 0;
  const bool holding = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  std::vector<std::string> copies = CopiesOf(folder, "held.tov");
  if (holding) {
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_TRUE(KeepUnfinishedSaveNotes(notes));
    EXPECT_EQ(CopiesOf(folder, "held.tov"), copies);
    EXPECT_EQ(Notes(notes).size(), 1u);
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(holding) << "the save did not get to its copy";
  EXPECT_TRUE(KeepUnfinishedSaveNotes(notes));
  EXPECT_TRUE(CopiesOf(folder, "held.tov").empty());
  EXPECT_TRUE(Notes(notes).empty());
  EXPECT_EQ(ReadBytes(folder + "/held.tov"), "old");
}

}  // namespace unfinishedsaves_test
