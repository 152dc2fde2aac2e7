// The real file operations with failures on demand, and a count of what was asked.
#pragma once
#include <functional>

#include "data/datafilesystem.h"

namespace datatest {

class FailingFiles : public cDataFileSystem {
 public:
  eFileWrite WriteReplacing(const wxString& path, const cByteSource& source, eReplaceTarget whose) override {
    ++replaces;
    if (replaceResult != fw_Ok) return replaceResult;
    if (refusePiece <= 0) return cDataFileSystem::WriteReplacing(path, source, whose);
    return cDataFileSystem::WriteReplacing(
        path,
        [&](const cByteSink& write) {
          int piece = 0;
          return source([&](const std::string& bytes) { return ++piece != refusePiece && write(bytes); });
        },
        whose);
  }
  eAppend Append(const wxString& path, const std::string& bytes) override {
    ++appends;
    return failAppend ? ap_Failed : cDataFileSystem::Append(path, bytes);
  }
  bool CanRead(const wxString& path) override { return !failRead && cDataFileSystem::CanRead(path); }
  wxString CreateNew(const wxString& wished) override {
    const wxString created = cDataFileSystem::CreateNew(wished);
    if (!created.empty() && afterCreate) afterCreate(created);
    return created;
  }

  eFileWrite replaceResult = fw_Ok;
  bool failAppend = false;
  bool failRead = false;
  int refusePiece = 0;  // the number (from 1) of the piece of a replacing write that the disk refuses
  int replaces = 0;
  int appends = 0;
  // Runs once the temporary file is complete, before it replaces the old one.
  std::function<void(const wxString&)> beforeReplace;
  // Runs once a file was created to reserve its name, before anything is written to it.
  std::function<void(const wxString&)> afterCreate;

 protected:
  void OnTemporaryWritten(const wxString& path) override {
    if (beforeReplace) beforeReplace(path);
  }
};

}  // namespace datatest
