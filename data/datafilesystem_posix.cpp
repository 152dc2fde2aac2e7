/*
 * Carries out the file operations with POSIX calls and the helpers for replacing, appending and
 * creating files. The methods share one map from native path to the identity of the file last
 * written or created there. WriteReplacing and CreateNew fill it, Append and Remove pass the
 * identity on, and Rename drops it for both names.
 */
#include "data/datafilesystem.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "core/tools/appendfile.h"
#include "core/tools/newfile.h"

namespace {

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

}  // namespace

eFileWrite cDataFileSystem::WriteReplacing(const wxString& path, const cByteSource& source, eReplaceTarget whose) {
  cReplacingFile file(Native(path), whose);
  if (file.Status() != fw_Ok) return file.Status();
  if (!source([&file](const std::string& piece) { return file.Write(piece); })) return fw_CannotWrite;
  OnTemporaryWritten(path);
  cFileIdentity identity;
  if (!file.Commit(identity)) return fw_CannotWrite;
  // Reached only after a successful commit; a failure before it leaves the path's earlier identity
  // in the map.
  writtenFiles[Native(path)] = std::move(identity);
  return fw_Ok;
}

eAppend cDataFileSystem::Append(const wxString& path, const std::string& bytes) {
  // For a path not in the map, the subscript adds a default identity.
  return AppendToFile(Native(path), bytes, false, writtenFiles[Native(path)]);
}

bool cDataFileSystem::Rename(const wxString& from, const wxString& to) {
  writtenFiles.erase(Native(from));
  writtenFiles.erase(Native(to));
  return std::rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

bool cDataFileSystem::Remove(const wxString& path) {
  const auto written = writtenFiles.find(Native(path));
  if (written != writtenFiles.end()) {
    // Copied because erasing the entry destroys the one in the map.
    const cFileIdentity identity = written->second;
    writtenFiles.erase(written);
    if (identity.Known()) return RemoveIfSameFile(Native(path), identity);
  }
  return unlink(Native(path).c_str()) == 0;
}

bool cDataFileSystem::Exists(const wxString& path) {
  struct stat st {};
  return stat(Native(path).c_str(), &st) == 0;
}

wxString cDataFileSystem::CreateNew(const wxString& wished) {
  std::string chosen;
  const int fd = CreateNewFile(Native(wished), 0666, chosen);
  if (fd < 0) return wxString();
  // Taken while the descriptor is open, and stored under the chosen name, which can differ from
  // the wished one.
  writtenFiles[chosen] = cFileIdentity(fd);
  close(fd);
  return wxString(chosen.c_str(), *wxConvFileName);
}

bool cDataFileSystem::CanRead(const wxString& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Only directories are ruled out; a FIFO or device passes.
  const bool regular = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return regular;
}

bool cDataFileSystem::IsWritableDirectory(const wxString& path) {
  struct stat st {};
  // Creating an entry in a directory takes search permission as well as write permission.
  return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(Native(path).c_str(), W_OK | X_OK) == 0;
}

cDataFileSystem& DefaultDataFileSystem() {
  static cDataFileSystem fileSystem;
  return fileSystem;
}
