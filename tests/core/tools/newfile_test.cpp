// Names the program makes up are made new: whatever stands at a name, another user's link or FIFO among it,
// is passed over and left as it is.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "core/tools/newfile.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace newfile_test {

TEST(NewFile, TheNumberGoesBeforeTheExtensionOfTheLastPart) {
  const struct {
    const char* wished;
    int counter;
    const char* name;
  } rows[] = {
      {"/a/b.tov", 1, "/a/b.tov"},
      {"/a/b.tov", 2, "/a/b-2.tov"},
      {"/a/b.c/QuorvantelDataFile-1700000000000.tov", 1000, "/a/b.c/QuorvantelDataFile-1700000000000-1000.tov"},
      {"/a.d/noextension", 3, "/a.d/noextension-3"},
      {"/a/.hidden", 2, "/a/.hidden-2"},
      {"QuorvantelExportFile 2024-05-17 10_00_00.xlsx", 2, "QuorvantelExportFile 2024-05-17 10_00_00-2.xlsx"},
  };
  for (const auto& row : rows) EXPECT_EQ(NumberedName(row.wished, row.counter), row.name) << row.wished;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NewFile, WhateverStandsAtANameMakesItTaken) {
  const std::string folder = qvtest::TestHome() + "/newfile";
  fs::create_directories(folder);
  const std::string victim = folder + "/victim.txt";
  std::ofstream(victim) << "ours";
  const std::string wished = folder + "/Made.tov";
  std::ofstream(wished) << "an earlier file";
  fs::create_symlink(victim, NumberedName(wished, 2));
  fs::create_symlink(folder + "/nowhere", NumberedName(wished, 3));
  ASSERT_EQ(mkfifo(NumberedName(wished, 4).c_str(), 0666), 0);
  const int reader = open(NumberedName(wished, 4).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fs::create_directory(NumberedName(wished, 5));

  std::string chosen;
  const int fd = CreateNewFile(wished, 0600, chosen);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(chosen, NumberedName(wished, 6));
  EXPECT_EQ(write(fd, "new", 3), 3);
  close(fd);
  EXPECT_EQ(Read(chosen), "new");
  EXPECT_EQ(Read(wished), "an earlier file");
  EXPECT_EQ(Read(victim), "ours");
  EXPECT_FALSE(fs::exists(folder + "/nowhere"));
  EXPECT_TRUE(fs::is_fifo(NumberedName(wished, 4)));
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);

  // A folder that takes no file gives no name, and so does one whose every name is taken.
  EXPECT_EQ(CreateNewFile(folder + "/missing/Made.tov", 0600, chosen), -1);
  EXPECT_EQ(chosen, "");
  for (int n = 7; n <= kNewFileNames; ++n) fs::create_symlink(victim, NumberedName(wished, n));
  EXPECT_EQ(CreateNewFile(wished, 0600, chosen), -1);
  EXPECT_FALSE(fs::exists(NumberedName(wished, kNewFileNames + 1)));

  // A made file whose name is still its own is given back; one replaced since is left.
  const std::string other = folder + "/Other.tov";
  const int made = CreateNewFile(other, 0600, chosen);
  ASSERT_GE(made, 0);
  const cFileIdentity identity(made);
  close(made);
  fs::remove(other);
  fs::create_symlink(victim, other);
  EXPECT_FALSE(RemoveIfSameFile(other, identity));
  EXPECT_TRUE(fs::is_symlink(other));
  fs::remove(other);
  const int again = CreateNewFile(other, 0600, chosen);
  const cFileIdentity second(again);
  close(again);
  EXPECT_TRUE(RemoveIfSameFile(other, second));
  EXPECT_FALSE(fs::exists(fs::symlink_status(other)));
  fs::remove_all(folder);
}

}  // namespace newfile_test
