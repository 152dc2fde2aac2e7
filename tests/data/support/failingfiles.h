// The real file operations with failures on demand, and a count of what was asked.
#pragma once
#include <functional>

#include "data/datafilesystem.h"

namespace datatest {

class FailingFiles : public cDataFileSystem {
 public:
  eFileWrite WriteReplacing(const wxString& path, const std::string& bytes) override {
    ++replaces;
    if (replaceResult != fw_Ok) return replaceResult;
    return cDataFileSystem::WriteReplacing(path, bytes);
  }
  bool Append(const wxString& path, const std::string& bytes) override {
    ++appends;
    return !failAppend && cDataFileSystem::Append(path, bytes);
  }
  bool CanRead(const wxString& path) override { return !failRead && cDataFileSystem::CanRead(path); }

  eFileWrite replaceResult = fw_Ok;
  bool failAppend = false;
  bool failRead = false;
  int replaces = 0;
  int appends = 0;
  // Runs once the temporary file is complete, before it replaces the old one.
  std::function<void(const wxString&)> beforeReplace;

 protected:
  void OnTemporaryWritten(const wxString& path) override {
    if (beforeReplace) beforeReplace(path);
  }
};

}  // namespace datatest
