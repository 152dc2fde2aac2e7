// For failed saves: a process-wide limit on the size of the files written, and the names a folder holds
// afterwards.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <wx/dir.h>

namespace qvtest {

// The process may write files up to bytes only, as under "ulimit -f". The signal of the limit is left as the
// process has it: the test programs start with its default, which ends the process, and the program's own
// writers set it aside, so a writer that lets it through ends the test program and fails the run.
class cFileSizeLimit {
 public:
  explicit cFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~cFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before);
  }
  cFileSizeLimit(const cFileSizeLimit&) = delete;
  cFileSizeLimit& operator=(const cFileSizeLimit&) = delete;

 private:
  rlimit before{};
};

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  wxDir dir(wxString::FromUTF8(folder));
  wxString name;
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
       more = dir.GetNext(&name))
    names.push_back(name.utf8_string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvtest
