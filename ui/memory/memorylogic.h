// The rules of the memory page and its download panels that need no window: where a device goes in the
// device choice and which item stays selected, the page arithmetic of the file list, file-list rows as
// memory positions, the range a ring download reads, and the order of the steps of a download.
#pragma once
#include <optional>
#include <vector>
#include <wx/string.h>

#include "data/dataprompts.h"

// What a device reports about its memory (cDeviceBase::MemoryKind).
enum eDeviceDownloadType { ddt_None = 0, ddt_RingBuffer = 1, ddt_Files = 2, ddt_End = 3 };

// --- The device choice: numbers unique and ascending, item i for numbers[i] --------------------------------
struct cChoiceInsertion {
  bool added = false;  // false: the number was listed already and nothing changed
  int position = -1;   // where it went in; -1 when appended
  int selection = 0;   // the item to select afterwards: the one selected before, or 0
};
// Puts number into numbers in ascending order. selection is the choice's selection before (-1 for none).
cChoiceInsertion InsertDeviceNumber(std::vector<int>& numbers, int number, int selection);
// The position of number in numbers, -1 when not listed.
int FindDeviceNumber(const std::vector<int>& numbers, int number);

// --- The file list, ten files a page; page 1 is the device's last page ----------------------------------
inline constexpr int kFilesPerPage = 10;
struct cFilePage {
  int page = 0;   // as the user counts it, from 1
  int count = 0;  // pages in all
  bool previousEnabled = false;  // toward newer files
  bool nextEnabled = false;      // toward older files
};
// The page shown for the device's page index (from 0) and file count. A page index the count does not
// allow shows page 1.
cFilePage FilePageOf(int pageIndex, int fileCount);
// The device page index that the arrows ask for; none when the left arrow has nowhere to go.
std::optional<int> PreviousPageIndex(const cFilePage& shown);
int NextPageIndex(const cFilePage& shown);
// The list shows the device's lines last first: rows (ascending) of a list of rowCount rows as the device's
// positions, ascending.
std::vector<int> RowsToPositions(const std::vector<int>& rows, int rowCount);

// --- The ring panel's range ---------------------------------------------------------------------------------
// The "MemDownload" list for the positions that the start and end fields show (counted from 1): both minus
// one. None while either field shows no number or a number below 1.
std::optional<std::vector<int>> RingDownloadRange(const wxString& startText, const wxString& endText);

// --- The download steps -------------------------------------------------------------------------------------
// What a download start asks of the data object, the user, the clock and the bus.
class cDownloadSteps {
 public:
  virtual ~cDownloadSteps() = default;
  virtual bool DataEmpty() = 0;
  virtual cDataPrompts::eDownloadTarget AskTarget() = 0;
  virtual bool MeasureRunning() = 0;
  virtual void TellMeasureRunning() = 0;
  virtual bool ClockRunning() = 0;
  // Posts "C" with the value.
  virtual void SwitchClock(bool on) = 0;
  // The data object's questions; false when the user refused.
  virtual bool ClearData() = 0;
  virtual bool ArmMerge() = 0;
  virtual void SetLoadingMode() = 0;
  virtual void StartDownload() = 0;
};

// The file panel's start: the dialog only when the data set holds records, then the measurement test, the
// clock stopped, the data cleared (download mode 1) or the merge armed, and the download. restartClock is
// the panel's flag: set when this start stopped the clock. A refused question runs the clock again. True
// when the download was started.
bool RunFileDownloadStart(cDownloadSteps& steps, bool& restartClock);
// The ring panel's start: the dialog every time, the data cleared on that choice, then the download; no
// measurement test, no clock, no download mode, no merge question.
bool RunRingDownloadStart(cDownloadSteps& steps);
