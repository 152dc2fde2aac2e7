// The application-data folder holds the autosave file, which records every measurement and which start-up
// offers to load: it is used only when it is the user's alone, made 0700 when missing; a folder that another
// user made beforehand, or one that others may read, write or replace, is refused with the reason.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <gtest/gtest.h>

#include "app/appdatafolder.h"
#include "support/testsupport.h"

namespace appdatafolder_test {

namespace fs = std::filesystem;

TEST(AppDataFolder, TakenOnlyWhenItIsTheUsersAlone) {
  // A configuration home in a folder open to all, as a shared lab folder or /tmp is.
  char made[] = "/tmp/qv-config-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  ASSERT_EQ(chmod(made, 01777), 0);
  const fs::path config = fs::path(made) / "config";
  const std::string folder = (config / "Quorvantel-3").string();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  struct Row {
    const char* name;
    mode_t configMode;
    mode_t mode;   // of the folder made beforehand; 0 for none
    bool nobodys;  // the folder made beforehand by the user nobody
    bool link;     // the folder's name is a link to a private folder of ours
    bool taken;
  };
  const Row rows[] = {
      {"missing: made private", 0700, 0, false, false, true},
      {"ours, private", 0755, 0700, false, false, true},
      {"ours, open to all", 0700, 0777, false, false, false},
      {"ours, readable by others", 0700, 0755, false, false, false},
      {"ours, in a configuration folder its group may write", 0770, 0700, false, false, false},
      {"a link to a private folder of ours", 0700, 0700, false, true, false},
      {"made by nobody beforehand, open to all", 01777, 0777, true, false, false},
      {"made by nobody beforehand, private to nobody", 01777, 0700, true, false, false},
      {"ours, private, in a sticky configuration folder", 01777, 0700, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.nobodys && geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << row.name << ": a folder of another user needs root\n";
      continue;
    }
    fs::remove_all(config);
    fs::create_directories(config);
    chmod(config.c_str(), row.configMode);
    if (row.link) {
      fs::create_directories(config / "elsewhere");
      chmod((config / "elsewhere").c_str(), row.mode);
      fs::create_directory_symlink(config / "elsewhere", folder);
    } else if (row.nobodys) {
      qvtest::AsAnotherUser([&] {
        if (mkdir(folder.c_str(), row.mode) != 0 || chmod(folder.c_str(), row.mode) != 0) _exit(4);
      });
    } else if (row.mode != 0) {
      fs::create_directory(folder);
      chmod(folder.c_str(), row.mode);
    }
    testing::internal::CaptureStdout();
    const std::string refusal = AppDataFolderRefusal().utf8_string();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(AppDataFolder().utf8_string(), folder);
    if (row.taken) {
      EXPECT_EQ(refusal, "");
      struct stat info {};
      ASSERT_EQ(lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
      EXPECT_EQ(info.st_uid, geteuid());
    } else {
      EXPECT_EQ(refusal, "The application-data folder " + folder +
                             " is not a folder of this user's alone (mode 0700, and no other user may change a "
                             "folder above it). Autosave is disabled!");
    }
  }
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(made);
}

}  // namespace appdatafolder_test
