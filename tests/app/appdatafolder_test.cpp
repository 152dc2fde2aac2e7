// The application-data folder holds the autosave file, which records every measurement and which start-up
// offers to load. The user's own folder is used whatever its mode, its group and other access taken away,
// when no other user made it, owns it or can replace it; folders above it that only the user's private group
// may write are the user's, and so is the user's own link to a folder of theirs. Anything else is refused with
// the reason.
#include <fcntl.h>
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

enum class eGroup { asMade, shared, userPrivate };
enum class eMade { missing, ours, nobodys, linkToOurs, linkToNobodys };

// Gives the folder the group of the row; false when the row cannot run here (a shared group needs root, a
// private group a user that has one).
bool GiveGroup(const fs::path& folder, eGroup group) {
  unsigned gid = 0;
  if (group == eGroup::asMade) return true;
  if (group == eGroup::shared) {
    if (geteuid() != 0) return false;
    gid = 65534;
  } else if (!qvtest::UserHasPrivateGroup(gid)) {
    return false;
  }
  return chown(folder.c_str(), static_cast<uid_t>(-1), gid) == 0;
}

TEST(AppDataFolder, TheUsersOwnFolderIsUsedAndOnlyAnotherUsersRefused) {
  // A home in a folder that others cannot change, its configuration folder ~/.config.
  char made[] = "/tmp/qv-config-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  ASSERT_EQ(chmod(made, 0755), 0);
  const fs::path home = fs::path(made) / "home";
  const fs::path config = home / ".config";
  const std::string folder = (config / "Quorvantel-3").string();
  qvtest::KeptEnvironment kept{"XDG_CONFIG_HOME"};
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  struct Row {
    const char* name;
    mode_t homeMode;
    eGroup homeGroup;
    mode_t configMode;
    eGroup configGroup;
    eMade made;
    mode_t mode;             // of the folder (or the link's target) made beforehand
    bool nobodysFileInside;  // the user nobody left a file in it
    const char* refusal;     // a part of the reason; null when the folder is used
  };
  const Row rows[] = {
      {"missing: made private", 0755, eGroup::asMade, 0700, eGroup::asMade, eMade::missing, 0, false, nullptr},
      {"ours, private", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::ours, 0700, false, nullptr},
      {"ours, 0755 as a copy leaves it", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::ours, 0755, false,
       nullptr},
      {"ours, 0750", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::ours, 0750, false, nullptr},
      {"ours, 0777 with nothing of others inside", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::ours, 0777,
       false, nullptr},
      {"ours, 0777 holding a file of nobody's", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::ours, 0777, true,
       "in it is not this user's"},
      {"~/.config 0775 of the user's private group", 0755, eGroup::asMade, 0775, eGroup::userPrivate, eMade::ours,
       0700, false, nullptr},
      {"the home 0775 of the user's private group", 0775, eGroup::userPrivate, 0755, eGroup::asMade, eMade::ours,
       0755, false, nullptr},
      {"~/.config 0775 of a shared group", 0755, eGroup::asMade, 0775, eGroup::shared, eMade::ours, 0700, false,
       "another user may rename or replace it"},
      {"the home 0770 of a shared group", 0770, eGroup::shared, 0755, eGroup::asMade, eMade::ours, 0700, false,
       "another user may rename or replace it"},
      {"ours, in a sticky configuration folder", 0755, eGroup::asMade, 01777, eGroup::asMade, eMade::ours, 0700,
       false, nullptr},
      {"our link to our folder 0700", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::linkToOurs, 0700, false,
       nullptr},
      {"our link to our folder 0755", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::linkToOurs, 0755, false,
       nullptr},
      {"our link to nobody's folder", 0755, eGroup::asMade, 0755, eGroup::asMade, eMade::linkToNobodys, 0700, false,
       "it belongs to another user"},
      {"made by nobody beforehand, open to all", 0755, eGroup::asMade, 01777, eGroup::asMade, eMade::nobodys, 0777,
       false, "it belongs to another user"},
      {"made by nobody beforehand, private to nobody", 0755, eGroup::asMade, 01777, eGroup::asMade, eMade::nobodys,
       0700, false, "it belongs to another user"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool needsAnotherUser =
        row.made == eMade::nobodys || row.made == eMade::linkToNobodys || row.nobodysFileInside;
    if (needsAnotherUser && geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << row.name << ": a file of another user needs root\n";
      continue;
    }
    fs::remove_all(home);
    fs::create_directories(config);
    chmod(home.c_str(), row.homeMode);
    chmod(config.c_str(), row.configMode);
    if (!GiveGroup(home, row.homeGroup) || !GiveGroup(config, row.configGroup)) {
      std::cout << "[  SKIPPED ] " << row.name << ": no such group here\n";
      continue;
    }
    const fs::path target = row.made == eMade::linkToOurs || row.made == eMade::linkToNobodys
                                ? home / "dotfiles" / "Quorvantel-3"
                                : fs::path(folder);
    if (row.made == eMade::linkToOurs || row.made == eMade::linkToNobodys)
      fs::create_directory_symlink(target, folder);
    if (row.made == eMade::nobodys || row.made == eMade::linkToNobodys) {
      if (row.made == eMade::linkToNobodys) {
        fs::create_directories(target.parent_path());
        ASSERT_EQ(chown(target.parent_path().c_str(), 65534, 65534), 0);
      }
      const std::string at = target.string();
      qvtest::AsAnotherUser([&] {
        if (mkdir(at.c_str(), row.mode) != 0 || chmod(at.c_str(), row.mode) != 0) _exit(4);
      });
      // Given back to root's folder only now, so that nobody could make it there.
      if (row.made == eMade::linkToNobodys) ASSERT_EQ(chown(target.parent_path().c_str(), 0, 0), 0);
    } else if (row.made != eMade::missing) {
      fs::create_directories(target);
      chmod(target.c_str(), row.mode);
    }
    const std::string left = target.string() + "/tovautosave.tov";
    if (row.nobodysFileInside)
      qvtest::AsAnotherUser([&] {
        const int fd = open(left.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) _exit(4);
        close(fd);
      });
    testing::internal::CaptureStdout();
    const std::string refusal = AppDataFolderRefusal().utf8_string();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(AppDataFolder().utf8_string(), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    if (row.refusal == nullptr) {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(info.st_mode & 07777, 0700u);
      EXPECT_EQ(info.st_uid, geteuid());
      const bool repaired = row.made != eMade::missing && (row.mode & 077) != 0;
      EXPECT_EQ(said.find("made 0700, the user's alone") != std::string::npos, repaired) << said;
    } else {
      EXPECT_EQ(refusal.rfind("The application-data folder " + folder + " is not this user's own: ", 0), 0u)
          << refusal;
      EXPECT_NE(refusal.find(row.refusal), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("Autosave is disabled!"), std::string::npos) << refusal;
      // Nothing of the folder is changed for a run that does not use it.
      if (row.made != eMade::missing) EXPECT_EQ(info.st_mode & 07777, row.mode);
    }
  }
  fs::remove_all(made);
}

}  // namespace appdatafolder_test
