// The stored-file download that the second-generation fluorometers with a file store add beside their bus
// base: the memory description and file list that the instrument reports, the queue of files to download and
// the read position. It decodes the replies "MI", "ML" and "MR" (each without address and command letters),
// splits the data into typed datasets and hands each to a hook of the device class, which builds the records.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "devices/downloadend.h"
#include "devices/downloadparser.h"

class cSync;

// The file list reply holds a count (2 digits), 8 digits of header and the entries; each dataset of a data
// reply begins with its length, the header included, and its type.
inline constexpr int kFileListHeadLength = 10;
inline constexpr int kFileEntryLength = 36;
inline constexpr int kDatasetHeaderLength = 6;
inline constexpr int kFileDataHeadLength = 4;  // two digits, then the number of datasets

struct cFileListEntry {
  int fileNumber = 0;
  int firstAddress = 0;
  int64_t startTime = 0;  // ms since 1970, 0 without a time
  int lastAddress = 0;
  int64_t endTime = 0;
  int datasetCount = 0;  // last - first + 1, around the end of the dataset memory when last < first
};

// A device clock reading (seconds since 1970 of the instrument's local wall clock, 0xffffffff for none) as a
// record time: the reading shows unchanged in local time; 0, the system's "no time", without a reading.
int64_t DeviceClockToRecordTime(uint32_t deviceSeconds);
// A stored file's time by a clock that keeps local time or, localClock false, UTC; a time before 1970 or
// from 2147483647 s on is 0 too.
int64_t StoredClockToRecordTime(uint32_t deviceSeconds, bool localClock);

class cFileDownloadHelper {
 public:
  cFileDownloadHelper() = default;
  virtual ~cFileDownloadHelper() = default;

  void ResetFileList();
  // True when the reply gave a usable memory description; a memory size of 0 is refused.
  bool ParseMemoryInfo(const wxString& text);
  void ParseFileList(const wxString& text);
  void ParseFileData(const wxString& text);
  void PublishFileList();
  // Indices outside the file list are skipped.
  void QueueFilesForDownload(const std::vector<int>& indices);
  int SelectedDownloadSize() const;
  void StartNextFileDownload();
  // Complete: the normal end. Aborted: ends with the reply of a pending transfer. Lost: ends at once, since
  // a pending reply never comes.
  void FinishFileDownload(eDownloadEnd why = eDownloadEnd::Aborted);

  bool IsMemoryInfoValid() const { return memoryInfoValid; }
  bool IsDownloading() const { return downloading; }
  bool IsTransferInProgress() const { return transferInProgress; }
  int ReadAddress() const { return readAddress; }
  int MemorySize() const { return memorySize; }
  int FileListPage() const { return page; }
  int ActFileNumber() const { return headerField1; }
  int FileCount() const { return headerField2; }
  const std::vector<cFileListEntry>& FileList() const { return fileList; }
  const std::vector<cFileListEntry>& DownloadQueue() const { return downloadQueue; }
  int DatasetsReceived() const { return datasetsReceived; }

 protected:
  virtual void AnnounceFileCount() = 0;
  virtual void ShowFileList(const wxArrayString& lines) = 0;
  virtual void RequestFileList(int page) = 0;
  virtual wxString GetModelName() const = 0;
  virtual void RequestFileData(int address) = 0;
  virtual void OnFluorescenceDataset(const wxString& payload) = 0;
  virtual void OnSpectrumDataset(const wxString& payload) = 0;
  virtual void OnAlgaeDataset(const wxString& payload) = 0;
  virtual void OnPorometerDataset(const wxString& payload) = 0;
  virtual void StepProgress() = 0;
  virtual void OnFileStarted(std::unique_ptr<cSync> header) = 0;
  virtual void OnTextRecord(int64_t time, const wxString& text) = 0;
  virtual void OnFileFinished() = 0;
  virtual void OnDownloadFinished() = 0;
  // A download ended before its last dataset; the text says so, the device class posts it as its warning.
  virtual void WarnIncompleteDownload(const wxString& text) = 0;

  void SetFileListPage(int shown) { page = shown; }
  // The instrument's clock keeps local time (false: UTC), as the device sets it; its stored times follow.
  virtual bool StoredClockIsLocal() const { return true; }
  // A stored time field of 8 hex digits at from, by that clock.
  int64_t StoredTimeField(const wxString& text, size_t from) const;

  // For the device class's record parsers; reset when a download starts.
  cDownloadParserContext parser;

 private:
  // An address inside the dataset memory: from 0 to below its size.
  bool InMemory(int address) const;
  void DecodeDataset(const wxString& type, const wxString& payload);
  void DecodeFileHeader(const wxString& payload);
  void DecodeTextRecord(const wxString& payload);
  bool DropFilesEndingIn(int address, int count);
  void EndDownload(eDownloadEnd why);
  int Advance(int address, int by) const;

  bool memoryInfoValid = false;
  bool downloading = false;
  bool transferInProgress = false;
  bool finishPending = false;
  eDownloadEnd pendingEnd = eDownloadEnd::Aborted;
  int readAddress = 0;
  int memorySize = 0;
  int memorySecond = 0;
  int headerField1 = 0;
  int headerField2 = 0;
  int page = 0;
  std::vector<cFileListEntry> fileList;
  std::vector<cFileListEntry> downloadQueue;
  int datasetsReceived = 0;
  int datasetsExpected = 0;
  bool datasetsLost = false;  // a reply of this download broke off before its last dataset
};
