#include "core/tools/ipcsocketpath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <wx/filename.h>

#include "core/tools/privategroup.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

namespace {

// The most links followed on the way to a folder, as the system's own lookup allows.
constexpr int kMaxLinks = 40;

bool OursOrRoots(const struct stat& info) { return info.st_uid == geteuid() || info.st_uid == 0; }

// A folder in which nobody but its owner may add, rename or remove entries (a sticky one only lets them go
// at entries of their own). A group that is the user's alone (umask 002 with a group per user) is no other
// user.
bool ClosedToOthers(const struct stat& info) {
  if (!S_ISDIR(info.st_mode) || !OursOrRoots(info)) return false;
  if (info.st_mode & S_ISVTX) return true;
  if (info.st_mode & S_IWOTH) return false;
  return (info.st_mode & S_IWGRP) == 0 || IsPrivateGroupOfUser(info.st_gid);
}

std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t end = std::min(path.find('/', at), path.size());
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// True when no other user can rename, remove or replace the folder at the absolute path, nor any folder or
// link that the lookup of the path passes: every folder in which a name of it is looked up, links followed,
// is closed to others, and every link on the way is the user's or root's.
bool NobodyElseCanReplace(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  struct stat info {};
  if (stat("/", &info) != 0 || !ClosedToOthers(info)) return false;
  std::vector<std::string> pending = NamesOf(path);
  std::reverse(pending.begin(), pending.end());
  std::string at = "/";  // the folder reached so far, free of links
  int links = 0;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      // Every folder above the one reached was checked on the way down.
      at = at.substr(0, std::max<size_t>(at.rfind('/'), 1));
      continue;
    }
    const std::string next = (at == "/" ? "" : at) + "/" + name;
    if (lstat(next.c_str(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks || !OursOrRoots(info)) return false;
      char target[PATH_MAX];
      const ssize_t length = readlink(next.c_str(), target, sizeof target);
      if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return false;
      const std::string linked(target, static_cast<size_t>(length));
      if (linked.front() == '/') at = "/";
      std::vector<std::string> names = NamesOf(linked);
      pending.insert(pending.end(), names.rbegin(), names.rend());
      continue;
    }
    at = next;
    // The last folder is looked up in, not looked into; the caller checks it as it needs.
    if (!pending.empty() && !ClosedToOthers(info)) return false;
  }
  return true;
}

wxString WithoutTrailingSeparators(wxString folder) {
  while (folder.length() > 1 && folder.Last() == '/') folder.RemoveLast();
  return folder;
}

// The folder name under the parent, made with mode 0700 when it is missing; empty, with the reason in the
// trace, when it cannot be made or is not private (somebody else may have placed it, or may replace it).
wxString OwnFolderIn(const wxString& parent, const wxString& name) {
  if (parent.empty()) return {};
  const wxString folder = WithoutTrailingSeparators(parent) + "/" + name;
  if (mkdir(folder.fn_str(), 0700) != 0 && errno != EEXIST) {
    WriteTraceLine("Runtime folder: cannot create " + BoundOutsideText(folder).utf8_string());
    return {};
  }
  if (!IsPrivateFolder(folder)) {
    WriteTraceLine("Runtime folder: " + BoundOutsideText(folder).utf8_string() + " is not private to this user");
    return {};
  }
  return folder;
}

wxString HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return wxString::FromUTF8(home);
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return wxString::FromUTF8(entry->pw_dir);
  return {};
}

// XDG_RUNTIME_DIR when it names a private folder; else empty, with the reason in the trace when it is set.
wxString PrivateSessionFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const wxString folder = WithoutTrailingSeparators(wxString::FromUTF8(runtime));
  if (IsPrivateFolder(folder)) return folder;
  WriteTraceLine("Runtime folder: XDG_RUNTIME_DIR " + BoundOutsideText(folder).utf8_string() +
                 " is not private to this user");
  return {};
}

// The runtime folders that the program makes itself when the session has none, in the order they are tried:
// one under the temporary folder, then one under the home folder. The last is the one that no other user can
// have placed or take away, but unlike the first it outlives the session.
wxString TempRuntimeFolder() {
  return OwnFolderIn(wxFileName::GetTempDir(),
                     wxString::Format("quorvantel-runtime-%lu", static_cast<unsigned long>(geteuid())));
}
wxString HomeRuntimeFolder() { return OwnFolderIn(HomeFolder(), ".quorvantel-runtime"); }
constexpr wxString (*kMadeRuntimeFolders[])() = {TempRuntimeFolder, HomeRuntimeFolder};

// The first runtime folder of the user's that suits: XDG_RUNTIME_DIR when it is private, else one of
// kMadeRuntimeFolders. Every program of the user that asks the same question comes to the same folder.
wxString FirstRuntimeFolder(const std::function<bool(const wxString& folder)>& suits) {
  if (const wxString session = PrivateSessionFolder(); !session.empty() && suits(session)) return session;
  for (const auto made : kMadeRuntimeFolders) {
    const wxString folder = made();
    if (!folder.empty() && suits(folder)) return folder;
  }
  return {};
}

// The last place of a lock: a file of the user's own right in the temporary
// folder, which others may write but, being sticky, not take the file from. Empty, with the reason in the
// trace, when others may change the temporary folder or a folder above it, or another user has placed
// something at the name (that can never be a lock of this user's, so passing it over is safe).
wxString SharedTempLockPath(const wxString& name) {
  const wxString folder = WithoutTrailingSeparators(wxFileName::GetTempDir());
  const wxString path = folder + wxString::Format("/quorvantel-%lu-", static_cast<unsigned long>(geteuid())) + name;
  struct stat info {};
  if (!NobodyElseCanReplace(std::string(folder.fn_str())) || stat(folder.fn_str(), &info) != 0 ||
      !ClosedToOthers(info)) {
    WriteTraceLine("Instance lock: other users may change the temporary folder " +
                   BoundOutsideText(folder).utf8_string());
    return {};
  }
  if (lstat(path.fn_str(), &info) == 0 && info.st_uid != geteuid()) {
    WriteTraceLine("Instance lock: " + BoundOutsideText(path).utf8_string() + " belongs to another user");
    return {};
  }
  return path;
}

}  // namespace

bool IsPrivateFolder(const wxString& path) {
  struct stat info {};
  if (path.empty() || lstat(path.fn_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0 &&
         NobodyElseCanReplace(std::string(path.fn_str()));
}

bool NoOtherUserCanReplace(const wxString& path) { return NobodyElseCanReplace(std::string(path.fn_str())); }

wxString UserRuntimeFolder() {
  return FirstRuntimeFolder([](const wxString&) { return true; });
}

bool FitsSocketAddress(const wxString& path) {
  return !path.empty() && std::string(path.fn_str()).size() < sizeof(sockaddr_un{}.sun_path);
}

wxString IpcSocketPath(const wxString& service) {
  const wxString folder = FirstRuntimeFolder([&service](const wxString& candidate) {
    const wxString path = candidate + "/" + service + ".ipc";
    if (FitsSocketAddress(path)) return true;
    WriteTraceLine("IPC: the socket path " + BoundOutsideText(path).utf8_string() + " is too long for a socket");
    return false;
  });
  if (folder.empty()) {
    WriteTraceLine("IPC: no runtime folder fits a socket of " + BoundOutsideText(service).utf8_string() +
                   "; no IPC service");
    return {};
  }
  return folder + "/" + service + ".ipc";
}

std::vector<wxString> InstanceLockPaths(const wxString& name) {
  // Not XDG_RUNTIME_DIR: a run of a login that has one and a run of a terminal that has none must meet.
  std::vector<wxString> paths;
  for (const auto made : kMadeRuntimeFolders)
    if (const wxString folder = made(); !folder.empty()) paths.push_back(folder + "/" + name);
  if (const wxString shared = SharedTempLockPath(name); !shared.empty()) paths.push_back(shared);
  return paths;
}
