#include "app/appdatafolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <wx/filename.h>

#include "core/tools/folders.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/privategroup.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

namespace {

wxString Refusal(const wxString& folder, const wxString& why) {
  return "The application-data folder " + BoundOutsideText(folder) + " is not this user's own: " + why +
         ". Autosave is disabled! Make it a folder of yours that no one else may change (or set XDG_CONFIG_HOME "
         "to one).";
}

// Why what others could have left in the folder bars it, empty when every entry is the user's. Asked only of a
// folder that others could write until now: a file of theirs must not pass for the user's autosave file.
wxString LeftByAnotherUser(int folder) {
  const int listed = ::dup(folder);
  DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!entries) {
    if (listed >= 0) ::close(listed);
    return "others could write to it, and its entries cannot be listed";
  }
  wxString why;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid()) {
      why = "others could write to it, and " + BoundOutsideText(wxString::FromUTF8(name)) + " in it is not this user's";
      break;
    }
  }
  ::closedir(entries);
  return why;
}

// The check of the folder opened (links followed), which nobody else can replace: empty when it is used.
wxString RefusalOfOpened(const wxString& folder, int opened) {
  struct stat info {};
  if (::fstat(opened, &info) != 0) return Refusal(folder, "it cannot be opened as a folder");
  if (info.st_uid != ::geteuid()) return Refusal(folder, "it belongs to another user");
  const mode_t mode = info.st_mode & 07777;
  if ((mode & 077) == 0) return {};
  // A copy, a restore or an older setup leaves the user's folder open to the group or to all: the access is
  // taken back, unless another user could have written there meanwhile and left something behind.
  const bool othersCouldWrite = (mode & S_IWOTH) || ((mode & S_IWGRP) && !IsPrivateGroupOfUser(info.st_gid));
  if (othersCouldWrite) {
    if (const wxString why = LeftByAnotherUser(opened); !why.empty()) return Refusal(folder, why);
  }
  if (::fchmod(opened, 0700) != 0)
    return Refusal(folder, wxString::Format("its mode %04o cannot be made 0700", static_cast<unsigned>(mode)));
  WriteTraceLine(wxString::Format("Application-data folder: %s was mode %04o; made 0700, the user's alone",
                                  BoundOutsideText(folder), static_cast<unsigned>(mode))
                     .utf8_string());
  return {};
}

}  // namespace

wxString AppDataFolder() { return GetAppDataFolder() + wxFileName::GetPathSeparator() + "Quorvantel-3"; }

wxString AppDataFolderRefusal() {
  const wxString folder = AppDataFolder();
  // Made here and not through the toolkit, which would take a folder of that name that is already there.
  if (mkdir(folder.fn_str(), 0700) != 0 && errno != EEXIST)
    return "The application-data folder " + BoundOutsideText(folder) + " cannot be created. Autosave is disabled!";
  // The user's own link to a folder of the user's is followed: nobody else can have placed or changed it.
  if (!NoOtherUserCanReplace(folder))
    return Refusal(folder, "another user may rename or replace it, or a folder above it, or a link on its way");
  const int opened = ::open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return Refusal(folder, "it cannot be opened as a folder");
  const wxString refusal = RefusalOfOpened(folder, opened);
  ::close(opened);
  return refusal;
}
