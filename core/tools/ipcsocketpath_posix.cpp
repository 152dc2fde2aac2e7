#include "core/tools/ipcsocketpath.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <wx/filename.h>

#include "core/tools/traceline.h"

namespace {

// The folder under the temporary folder that stands in for a missing or unsafe runtime folder; made with
// mode 0700, and refused when it exists but is not private (somebody else may have placed it).
wxString OwnRuntimeFolder() {
  wxString folder = wxFileName::GetTempDir() + wxString::Format("/quorvantel-runtime-%lu",
                                                                static_cast<unsigned long>(geteuid()));
  if (mkdir(folder.fn_str(), 0700) != 0 && errno != EEXIST) {
    WriteTraceLine(std::string("Runtime folder: cannot create ") + folder.utf8_string());
    return {};
  }
  if (!IsPrivateFolder(folder)) {
    WriteTraceLine(std::string("Runtime folder: ") + folder.utf8_string() + " is not private to this user");
    return {};
  }
  return folder;
}

}  // namespace

bool IsPrivateFolder(const wxString& path) {
  struct stat info {};
  if (path.empty() || lstat(path.fn_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

wxString UserRuntimeFolder() {
  wxString folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(wxString::FromUTF8(runtime)))
    folder = wxString::FromUTF8(runtime);
  else
    folder = OwnRuntimeFolder();
  while (folder.length() > 1 && folder.Last() == '/') folder.RemoveLast();
  return folder;
}

bool FitsSocketAddress(const wxString& path) {
  return !path.empty() && std::string(path.fn_str()).size() < sizeof(sockaddr_un{}.sun_path);
}

wxString IpcSocketPath(const wxString& service) {
  const auto inFolder = [&service](wxString folder) {
    while (folder.length() > 1 && folder.Last() == '/') folder.RemoveLast();
    return folder + "/" + service + ".ipc";
  };
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(wxString::FromUTF8(runtime))) {
    const wxString path = inFolder(wxString::FromUTF8(runtime));
    if (FitsSocketAddress(path)) return path;
    WriteTraceLine("IPC: the socket path " + path.utf8_string() + " is too long for a socket");
  }
  const wxString folder = OwnRuntimeFolder();
  if (folder.empty()) return {};
  const wxString path = inFolder(folder);
  if (FitsSocketAddress(path)) return path;
  WriteTraceLine("IPC: the socket path " + path.utf8_string() + " is too long for a socket; no IPC service");
  return {};
}
