/*
 * Turns an instrument's replies into a file list and then into typed datasets for the device
 * class. ParseMemoryInfo must succeed first, since the list, the queue and the data parser do
 * nothing without a memory size. Files are then queued and StartNextFileDownload requests the
 * first block; ParseFileData decodes each reply, follows the dataset address round the circular
 * memory and requests the next block until the queue is empty. The end of a download passes
 * through EndDownload, which clears the shared state, warns about missing data and calls the
 * finishing hook.
 */
#include "devices/filedownloadhelper.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "data/sync.h"
#include "devices/devicetime.h"

namespace {

constexpr uint32_t kNoDeviceTime = 0xffffffffu;
// One below the largest signed 32-bit number: 2147483647 already counts as no time.
constexpr int64_t kLastRecordSecond = 2147483646;

int Hex(const wxString& text, size_t from, size_t count) { return ParseHexUnsigned(text.Mid(from, count)); }

wxString LocalDateTime(int64_t ms) {
  time_t seconds = static_cast<time_t>(ms / 1000);
  std::tm t{};
  if (!localtime_r(&seconds, &t)) return "-";
  return wxString::Format("%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                          t.tm_min, t.tm_sec);
}

// Hex pairs as characters through the code page; 0x00 and 0xff are dropped, a last single digit is ignored.
wxString HexPairsToText(const wxString& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.length(); i += 2) {
    const int byte = ParseHexUnsigned(hex.Mid(i, 2));
    if (byte != 0x00 && byte != 0xff) bytes += char(byte);
  }
  return BytesToText(bytes);
}

}  // namespace

int64_t DeviceClockToRecordTime(uint32_t deviceSeconds) {
  if (deviceSeconds == kNoDeviceTime) return 0;
  return LocalClockToUtc(int64_t(deviceSeconds) * 1000);
}

// The range is checked after the conversion, because taking off the zone's offset can move a
// reading out of it: 1800 s on a clock one hour ahead of UTC becomes -1800 s and so 0.
int64_t StoredClockToRecordTime(uint32_t deviceSeconds, bool localClock) {
  if (deviceSeconds == kNoDeviceTime) return 0;
  const int64_t time = localClock ? DeviceClockToRecordTime(deviceSeconds) : int64_t(deviceSeconds) * 1000;
  return time < 0 || time / 1000 > kLastRecordSecond ? 0 : time;
}

// The cast turns a parse result of -1 into 0xffffffff, which counts as no time.
int64_t cFileDownloadHelper::StoredTimeField(const wxString& text, size_t from) const {
  return StoredClockToRecordTime(uint32_t(ParseHexUnsigned(text.Mid(from, 8))), StoredClockIsLocal());
}

// The file list and the queue keep their entries, but with memoryInfoValid false they can be
// neither published nor downloaded until ParseMemoryInfo succeeds again.
void cFileDownloadHelper::ResetFileList() {
  memoryInfoValid = false;
  memorySize = memorySecond = readAddress = 0;
  headerField1 = headerField2 = page = 0;
  parser.count1 = parser.count2 = 0;
  parser.flag = 1;
}

bool cFileDownloadHelper::ParseMemoryInfo(const wxString& text) {
  if (text.length() <= 12) return false;
  const int size = Hex(text, 0, 8);
  // The size must be positive because Advance divides by it. A refused reply leaves an earlier
  // description in force.
  if (size <= 0) {
    WriteTraceLine("MI: memory size 0 refused");
    return false;
  }
  memorySize = size;
  memorySecond = Hex(text, 8, 4);
  memoryInfoValid = true;
  return true;
}

void cFileDownloadHelper::ParseFileList(const wxString& text) {
  if (!memoryInfoValid) return;
  fileList.clear();
  headerField1 = headerField2 = 0;
  int count = 0;
  if (text.length() > 9) {
    count = Hex(text, 0, 2);
    headerField1 = Hex(text, 2, 4);
    headerField2 = Hex(text, 6, 4);
  }
  // Only whole entries count: a reply of 82 digits holds (82 - 10) / 36 = 2 files, even when it
  // announces 3.
  const int present =
      text.length() > kFileListHeadLength ? int((text.length() - kFileListHeadLength) / kFileEntryLength) : 0;
  if (count > present) {
    WriteTraceLine("ML: " + std::to_string(count) + " files announced, " + std::to_string(present) + " in the reply");
    count = present;
  }
  for (int k = 0; k < count; ++k) {
    const size_t at = kFileListHeadLength + size_t(k) * kFileEntryLength;
    cFileListEntry entry;
    entry.fileNumber = Hex(text, at, 4);
    entry.firstAddress = Hex(text, at + 4, 8);
    entry.startTime = StoredTimeField(text, at + 12);
    entry.lastAddress = Hex(text, at + 20, 8);
    entry.endTime = StoredTimeField(text, at + 28);
    // Addresses beyond the dataset memory (or read below 0) would overflow every count and gap made of them.
    if (!InMemory(entry.firstAddress) || !InMemory(entry.lastAddress)) {
      WriteTraceLine("ML: file " + std::to_string(entry.fileNumber) + " lies outside the memory of " +
                     std::to_string(memorySize) + " datasets: left out");
      continue;
    }
    // A file may run round the end of the memory: with 1000 datasets, first 990 and last 9 give
    // -980, and adding 1000 makes 20.
    entry.datasetCount = entry.lastAddress - entry.firstAddress + 1;
    if (entry.lastAddress < entry.firstAddress) entry.datasetCount += memorySize;
    fileList.push_back(entry);
  }
  // An empty page is not shown while headerField2 is not 0. Page 0 is requested instead, and its
  // reply comes through here again.
  if (count == 0 && headerField2 != 0) {
    page = 0;
    RequestFileList(0);
    return;
  }
  AnnounceFileCount();
  PublishFileList();
}

void cFileDownloadHelper::PublishFileList() {
  if (!memoryInfoValid) return;
  wxArrayString lines;
  for (const cFileListEntry& e : fileList)
    lines.Add(wxString::Format("%03d: ", e.fileNumber) + LocalDateTime(e.startTime) + " - " + LocalDateTime(e.endTime) +
              wxString::Format(" | data entries: %d", e.datasetCount));
  ShowFileList(lines);
}

// The indices are positions in fileList, not file numbers. They are taken from the back, so 0, 1,
// 2 are downloaded as 2, 1, 0.
void cFileDownloadHelper::QueueFilesForDownload(const std::vector<int>& indices) {
  if (!memoryInfoValid) return;
  downloadQueue.clear();
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    if (*it < 0 || size_t(*it) >= fileList.size()) {
      WriteTraceLine("MemDownload: no file at index " + std::to_string(*it));
      continue;
    }
    downloadQueue.push_back(fileList[size_t(*it)]);
  }
}

int cFileDownloadHelper::SelectedDownloadSize() const {
  // Summed in 64 bits and capped, as many files together could exceed an int.
  int64_t sum = 0;
  for (const cFileListEntry& e : downloadQueue) sum += e.datasetCount;
  return int(std::min<int64_t>(sum, INT32_MAX));
}

bool cFileDownloadHelper::InMemory(int address) const { return address >= 0 && address < memorySize; }

void cFileDownloadHelper::StartNextFileDownload() {
  if (!memoryInfoValid) return;
  // The counters start afresh only with a new download; a call during a running one keeps them.
  if (!downloading) {
    datasetsReceived = 0;
    datasetsExpected = SelectedDownloadSize();
    datasetsLost = false;
  }
  // Set before the queue is tested, because FinishFileDownload returns at once when no download is
  // running.
  downloading = true;
  parser.Reset();
  if (downloadQueue.empty()) {
    FinishFileDownload(eDownloadEnd::Complete);
    return;
  }
  readAddress = downloadQueue.front().firstAddress;
  transferInProgress = true;
  RequestFileData(readAddress);
}

void cFileDownloadHelper::FinishFileDownload(eDownloadEnd why) {
  if (!downloading) return;
  // While a reply is due, the end is only noted, and ParseFileData carries it out once that reply
  // has been read.
  if (transferInProgress && why != eDownloadEnd::Lost) {
    finishPending = true;
    pendingEnd = why;
    return;
  }
  EndDownload(why);
}

// The queue is checked before it is cleared, since files left in it show that the download was cut
// short. The state is cleared before the hook runs, so OnDownloadFinished sees no download in
// progress.
void cFileDownloadHelper::EndDownload(eDownloadEnd why) {
  downloading = false;
  transferInProgress = false;
  finishPending = false;
  const bool filesLeft = !downloadQueue.empty();
  downloadQueue.clear();
  if (why == eDownloadEnd::Complete && datasetsLost) why = eDownloadEnd::Damaged;
  if (why == eDownloadEnd::Damaged || (why != eDownloadEnd::Complete && filesLeft))
    WarnIncompleteDownload(
        IncompleteDownloadText("file download", why, datasetsReceived, datasetsExpected, "datasets"));
  OnDownloadFinished();
}

// The sum is made in 64 bits so that it cannot overflow. With 1000 datasets, 998 advanced by 5
// gives 3.
int cFileDownloadHelper::Advance(int address, int by) const { return int((int64_t(address) + by) % memorySize); }

void cFileDownloadHelper::ParseFileData(const wxString& text) {
  if (!memoryInfoValid || !downloading) return;
  WriteTraceLine("**************** Received MR command ****************");
  WriteTraceLine(text.utf8_string());
  WriteTraceLine("-----------------------------------------------------");
  const int n = Hex(text, 2, 2);
  WriteTraceLine("Number of datasets: " + std::to_string(n));
  // Without a usable count the next read address is unknown, so the download ends here.
  if (n < 0) {
    transferInProgress = false;
    EndDownload(eDownloadEnd::Damaged);
    return;
  }
  // address follows the dataset being decoded, while readAddress already moves past the whole
  // reply. A jump to another file or a loss may still change readAddress below.
  int address = readAddress;
  readAddress = Advance(readAddress, n);
  size_t position = kFileDataHeadLength;
  int skip = 0;
  int lost = 0;  // datasets of the reply from the broken one on
  for (int i = 0; i < n; ++i) {
    if (position + kDatasetHeaderLength > text.length()) {
      WriteTraceLine("Reply ends before dataset #" + std::to_string(i));
      lost = n - i;
      break;
    }
    const int length = Hex(text, position, 4);
    WriteTraceLine("******** Parse dataset #" + std::to_string(i));
    WriteTraceLine("We're at position " + std::to_string(position) + " now, and the length is " +
                   std::to_string(length));
    // The length includes the 6 digits of the header. A smaller one, such as 0, would leave the
    // position standing still, and after a wrong length the following datasets cannot be found.
    if (length < kDatasetHeaderLength || position + size_t(length) > text.length()) {
      WriteTraceLine("Dataset #" + std::to_string(i) + " of length " + std::to_string(length) +
                     " does not fit the reply: rest dropped");
      lost = n - i;
      break;
    }
    const wxString dataset = text.Mid(position, size_t(length));
    const wxString typeDigits = dataset.Mid(4, 2);
    const wxString type = HexToText(typeDigits);
    WriteTraceLine("This dataset only: " + dataset.utf8_string());
    WriteTraceLine("DSDL: TYPE = " + typeDigits.utf8_string());
    WriteTraceLine("DSDL: type " + type.utf8_string() + "(" + typeDigits.utf8_string() + ") - " +
                   dataset.utf8_string());
    position += size_t(length);
    // Datasets lying between two queued files are passed over undecoded and uncounted.
    if (skip > 0) {
      --skip;
    } else {
      ++datasetsReceived;
      DecodeDataset(type, dataset.Mid(kDatasetHeaderLength));
      if (!downloadQueue.empty() && address == downloadQueue.front().lastAddress) {
        downloadQueue.erase(downloadQueue.begin());
        if (downloadQueue.empty()) {
          transferInProgress = false;
          EndDownload(finishPending ? pendingEnd : eDownloadEnd::Complete);
          return;
        }
        OnFileFinished();
        const int next = downloadQueue.front().firstAddress;
        // Distance from the finished file's last dataset to the next file's first, round the end
        // of the memory if needed. From 20 to 23 it is 3: with at least 3 datasets left in the
        // reply, 21 and 22 are skipped and 23 is decoded; with fewer, a new request starts at 23.
        // With 1000 datasets, 998 to 1 is also 3.
        const int64_t gap = int64_t(next) - address + (next <= address ? memorySize : 0);
        if (gap > n - 1 - i) {
          readAddress = next;
          RequestFileData(readAddress);
          return;
        }
        if (gap > 0) skip = int(gap - 1);
      }
    }
    address = Advance(address, 1);
  }
  if (lost > 0 && DropFilesEndingIn(address, lost)) return;
  transferInProgress = false;
  if (finishPending) {
    EndDownload(pendingEnd);
  } else if (!downloadQueue.empty()) {
    transferInProgress = true;
    RequestFileData(readAddress);
  }
}

// The datasets from address on, count of them, are lost. A queued file that ends among them can never be
// seen to end, so it is over here, or its download would run round the memory for ever; the next file is
// read from its first address unless that is lost too. True when the download ended.
bool cFileDownloadHelper::DropFilesEndingIn(int address, int count) {
  // Set first, so that EndDownload turns a Complete end into Damaged.
  datasetsLost = true;
  auto lostHere = [&](int at) {
    // Distance forward from address round the memory. With 1000 datasets and 5 lost from 998 on,
    // address 1 is at distance 3 and lost, address 4 at distance 6 is not.
    return (int64_t(at) - address + memorySize) % memorySize < count;
  };
  bool dropped = false;
  while (!downloadQueue.empty() && lostHere(downloadQueue.front().lastAddress)) {
    WriteTraceLine("File " + std::to_string(downloadQueue.front().fileNumber) + " ends among the lost datasets");
    downloadQueue.erase(downloadQueue.begin());
    dropped = true;
    if (downloadQueue.empty()) {
      transferInProgress = false;
      EndDownload(finishPending ? pendingEnd : eDownloadEnd::Complete);
      return true;
    }
    OnFileFinished();
  }
  const int next = downloadQueue.front().firstAddress;
  // Otherwise readAddress stays just behind the reply, and the file at the front goes on from
  // there without its lost datasets.
  if (dropped && !lostHere(next)) readAddress = next;
  return false;
}

void cFileDownloadHelper::DecodeDataset(const wxString& type, const wxString& payload) {
  if (type == "N") return DecodeFileHeader(payload);
  if (type == "F") return OnFluorescenceDataset(payload);
  if (type == "T") return DecodeTextRecord(payload);
  if (type == "S") return OnSpectrumDataset(payload);
  if (type == "C") return OnAlgaeDataset(payload);
  if (type == "P") return OnPorometerDataset(payload);
  // An unknown type is not an error: it only moves the progress on, and the download continues.
  WriteTraceLine("Unknown type " + type.utf8_string());
  StepProgress();
}

// Time in digits 0 to 7, file number from 12, device number from 16, then 40 digits holding up to
// 20 characters of comment.
void cFileDownloadHelper::DecodeFileHeader(const wxString& payload) {
  const int64_t time = StoredTimeField(payload, 0);
  const int fileNumber = Hex(payload, 12, 4);
  const int deviceId = Hex(payload, 16, 2);
  wxString comment = HexPairsToText(payload.Mid(18, 40));
  comment.Trim(true);
  const wxString text =
      wxString::Format("File Nr. %d | File Dev. ID #%d, ", fileNumber, deviceId) + GetModelName() + ": " + comment;
  OnFileStarted(std::make_unique<cSync>(time, 10, wxString(), text));
}

void cFileDownloadHelper::DecodeTextRecord(const wxString& payload) {
  const int64_t time = StoredTimeField(payload, 0);
  const wxString text = MessageKindPrefix(Hex(payload, 8, 2)) + HexPairsToText(payload.Mid(10));
  OnTextRecord(time, text);
}
