#include "data/unfinishedsaves.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/appendfile.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/regularfile.h"

namespace {

std::mutex gNotesLock;
std::string gNotesFolder;  // empty: no notes kept

constexpr char kNotePrefix[] = "save-";

// A home folder shared by several machines gives their runs one notes folder: each removes only its own.
std::string HostName() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// A note: the host, then "<device> <inode>" of the copy, then its path to the end (a path may hold a line
// break).
std::string NoteText(const struct stat& st, const std::string& path) {
  return HostName() + "\n" + std::to_string((unsigned long long)st.st_dev) + " " +
         std::to_string((unsigned long long)st.st_ino) + "\n" + path;
}

// The copy's name as cReplacingFile makes it: ".<name>.XXXXXX".
bool LooksLikeACopy(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.size() >= 9 && name[0] == '.' && name[name.size() - 7] == '.';
}

// The copy that note names, when it is still what the note says and one of this user's plain files with no
// other name: a link, a second name of someone's file or a file put there since is left alone.
void RemoveCopyOfNote(const std::string& note) {
  const std::string::size_type hostEnd = note.find('\n');
  const std::string::size_type idsEnd = hostEnd == std::string::npos ? hostEnd : note.find('\n', hostEnd + 1);
  if (idsEnd == std::string::npos) return;
  const std::string path = note.substr(idsEnd + 1);
  struct stat st {};
  if (path.empty() || !LooksLikeACopy(path) || lstat(path.c_str(), &st) != 0) return;
  const std::string ids =
      std::to_string((unsigned long long)st.st_dev) + " " + std::to_string((unsigned long long)st.st_ino);
  if (note.compare(hostEnd + 1, idsEnd - hostEnd - 1, ids) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      st.st_nlink != 1)
    return;
  unlink(path.c_str());
}

}  // namespace

bool KeepUnfinishedSaveNotes(const std::string& folder) {
  const std::lock_guard<std::mutex> hold(gNotesLock);
  gNotesFolder.clear();
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // This user's alone, as the application-data folder around it: no one else can put notes there.
  if (!IsPrivateFolder(wxString(folder.c_str(), *wxConvFileName))) return false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  const std::string host = HostName();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(kNotePrefix, 0) != 0) continue;
    const std::string notePath = folder + "/" + name;
    std::string note;
    struct stat st {};
    if (lstat(notePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        !ReadRegularFile(notePath, note))
      continue;
    if (note.compare(0, host.size() + 1, host + "\n") != 0) continue;
    RemoveCopyOfNote(note);
    unlink(notePath.c_str());
  }
  closedir(dir);
  gNotesFolder = folder;
  return true;
}

void cUnfinishedSaveNote::Open(int fd, const std::string& path) {
  Close();
  std::string folder;
  {
    const std::lock_guard<std::mutex> hold(gNotesLock);
    folder = gNotesFolder;
  }
  struct stat st {};
  if (folder.empty() || fstat(fd, &st) != 0) return;
  std::string name = folder + "/" + kNotePrefix + "XXXXXX";
  const int note = mkostemp(name.data(), O_CLOEXEC);
  if (note < 0) return;
  // Not flushed to the disk: a kill leaves it in the cache. A crash of the machine may lose it; the copy beside
  // a file then goes at that file's next save.
  const bool written = WriteWhole(note, NoteText(st, path));
  close(note);
  if (written) {
    notePath = name;
  } else {
    unlink(name.c_str());
  }
}

void cUnfinishedSaveNote::Close() {
  if (notePath.empty()) return;
  unlink(notePath.c_str());
  notePath.clear();
}
