/*
 * Works out, without a window, what the memory page and its panels show and ask for. The first
 * part is plain arithmetic on values passed in: list places, page numbers and memory positions,
 * with nothing kept between calls. The two start functions at the end run a download through a
 * cDownloadSteps object and stop at the first refusal, so the order of their calls matters.
 */
#include "ui/memory/memorylogic.h"

#include <algorithm>

#include "core/tools/decimaltext.h"

// The selected item moves up by one when the new number goes in at or before it. With {2, 5, 9}
// and item 1 selected, adding 4 gives position 1 and selection 2, while adding 7 gives position 2
// and leaves selection 1.
cChoiceInsertion InsertDeviceNumber(std::vector<int>& numbers, int number, int selection) {
  cChoiceInsertion insertion;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] == number) {
      insertion.selection = selection;
      return insertion;
    }
    if (numbers[i] > number) {
      insertion.position = int(i);
      break;
    }
  }
  insertion.added = true;
  if (insertion.position < 0)
    numbers.push_back(number);
  else
    numbers.insert(numbers.begin() + insertion.position, number);
  if (selection < 0)
    insertion.selection = 0;
  else
    insertion.selection = selection + (insertion.position >= 0 && insertion.position <= selection ? 1 : 0);
  return insertion;
}

int FindDeviceNumber(const std::vector<int>& numbers, int number) {
  const auto it = std::find(numbers.begin(), numbers.end(), number);
  return it == numbers.end() ? -1 : int(it - numbers.begin());
}

cFilePage FilePageOf(int pageIndex, int fileCount) {
  cFilePage shown;
  // Signed throughout: a device with no files that names a page above 0 would otherwise wrap to a huge page.
  shown.count = fileCount <= 0 ? 0 : (fileCount - 1) / kFilesPerPage + 1;
  // 25 files make 24 / 10 + 1 = 3 pages; device index 0 then shows as page 3 and index 2 as page
  // 1.
  shown.page = fileCount <= 0 ? 1 - pageIndex : shown.count - pageIndex;
  if (shown.page < 1) shown.page = 1;
  shown.previousEnabled = shown.page > 1;
  shown.nextEnabled = shown.page < shown.count;
  return shown;
}

std::optional<int> PreviousPageIndex(const cFilePage& shown) {
  // An empty memory has count 0 and page 1, so the left arrow asks for nothing.
  if (shown.count < shown.page) return std::nullopt;
  return shown.count - shown.page + 1;
}

// Page 1 of 3 asks for index 3 - 1 - 1 = 1, which FilePageOf shows as page 2.
int NextPageIndex(const cFilePage& shown) {
  return shown.page < shown.count ? shown.count - shown.page - 1 : 0;
}

// Reading the rows from the back keeps the result ascending: rows {0, 2} of 10 become {7, 9}.
std::vector<int> RowsToPositions(const std::vector<int>& rows, int rowCount) {
  std::vector<int> positions;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) positions.push_back(rowCount - 1 - *it);
  return positions;
}

namespace {

// The position a field shows, counted from 1; none for a text without a digit or a number below 1.
std::optional<int> ShownPosition(const wxString& text) {
  if (text.find_first_of("0123456789") == wxString::npos) return std::nullopt;
  const int position = ParseDecimal(text);
  if (position < 1) return std::nullopt;
  return position;
}

}  // namespace

std::optional<std::vector<int>> RingDownloadRange(const wxString& startText, const wxString& endText) {
  const std::optional<int> start = ShownPosition(startText);
  const std::optional<int> end = ShownPosition(endText);
  if (!start || !end) return std::nullopt;
  return std::vector<int>{*start - 1, *end - 1};
}

bool RunFileDownloadStart(cDownloadSteps& steps, bool& restartClock) {
  bool clear = true;
  if (!steps.DataEmpty()) {
    const cDataPrompts::eDownloadTarget target = steps.AskTarget();
    if (target == cDataPrompts::dt_Cancel) return false;
    clear = target == cDataPrompts::dt_Clear;
  }
  if (steps.MeasureRunning()) {
    steps.TellMeasureRunning();
    return false;
  }
  // Written only after both early returns, so a cancel leaves the flag of an earlier start as it
  // was.
  restartClock = steps.ClockRunning();
  if (restartClock) steps.SwitchClock(false);
  const bool accepted = clear ? steps.ClearData() : steps.ArmMerge();
  if (!accepted) {
    // No download follows, so no "DownloadFinished" would restart the clock that was just stopped.
    if (restartClock) steps.SwitchClock(true);
    restartClock = false;
    return false;
  }
  if (clear) steps.SetLoadingMode();
  steps.StartDownload();
  return true;
}

bool RunRingDownloadStart(cDownloadSteps& steps) {
  const cDataPrompts::eDownloadTarget target = steps.AskTarget();
  if (target == cDataPrompts::dt_Cancel) return false;
  if (target == cDataPrompts::dt_Clear && !steps.ClearData()) return false;
  steps.StartDownload();
  return true;
}
