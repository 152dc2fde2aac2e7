#include "data/unfinishedsaves.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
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

// The copy that a dead run's note names, when it is still what the note says and one of this user's plain files
// with no other name: a link, a second name of someone's file or a file put there since is left alone. False
// for a note whose text is not whole: its run was killed between making and writing it, or it was never a
// note.
bool RemoveCopyOfNote(const std::string& note) {
  const std::string::size_type hostEnd = note.find('\n');
  const std::string::size_type idsEnd = hostEnd == std::string::npos ? hostEnd : note.find('\n', hostEnd + 1);
  if (idsEnd == std::string::npos || idsEnd + 1 >= note.size()) return false;
  const std::string path = note.substr(idsEnd + 1);
  struct stat st {};
  if (!LooksLikeACopy(path) || lstat(path.c_str(), &st) != 0) return true;
  const std::string ids =
      std::to_string((unsigned long long)st.st_dev) + " " + std::to_string((unsigned long long)st.st_ino);
  if (note.compare(hostEnd + 1, idsEnd - hostEnd - 1, ids) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      st.st_nlink == 1)
    unlink(path.c_str());
  return true;
}

// The note at notePath when no live run holds it: a run holds its note locked from before its text is written
// until its copy is gone, so a note that can be locked now is a dead run's. One that cannot (a live run's, or
// on a file system without locks) is left: -1. Else the descriptor that holds the lock meanwhile, and the text.
int TakeDeadNote(const std::string& notePath, std::string& note) {
  const int fd = open(notePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat held {};
  struct stat named {};
  // Still the note at that name, not one its run has removed meanwhile (and the name given to a new one).
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
      held.st_uid != geteuid() || held.st_nlink != 1 || lstat(notePath.c_str(), &named) != 0 ||
      named.st_dev != held.st_dev || named.st_ino != held.st_ino || !ReadOpenFile(fd, note)) {
    close(fd);
    return -1;
  }
  return fd;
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
    const int held = TakeDeadNote(notePath, note);
    if (held < 0) continue;
    // A note whose text is not whole was cut short before its run locked it; another machine's runs hold
    // theirs on that machine.
    if (note.compare(0, host.size() + 1, host + "\n") == 0 && RemoveCopyOfNote(note)) unlink(notePath.c_str());
    close(held);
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
  // Held while the copy lives, so that no other run takes the copy for a dead one's; a note is locked before
  // its text is written, so a note with its text whole and unlocked is a dead run's. Not flushed to the disk:
  // a kill leaves it in the cache. A crash of the machine may lose it, and the copy stays.
  struct stat written {};
  if (flock(note, LOCK_EX) != 0 || !WriteWhole(note, NoteText(st, path)) || fstat(note, &written) != 0 ||
      written.st_nlink != 1) {
    close(note);
    unlink(name.c_str());
    return;
  }
  notePath = name;
  noteFd = note;
}

void cUnfinishedSaveNote::Close() {
  if (notePath.empty()) return;
  // Removed before the lock goes, so that no one takes it for a dead run's note.
  unlink(notePath.c_str());
  close(noteFd);
  noteFd = -1;
  notePath.clear();
}
