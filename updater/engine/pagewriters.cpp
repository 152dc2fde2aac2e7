// The three flash page writers. The payload goes to the device as stored; it is never deciphered here.
#include "updater/engine/device.h"

#include "core/tools/hexformat.h"
#include "updater/engine/devicelist.h"
#include "updater/engine/portmanager.h"

#include <ctime>

namespace fwupdate {
namespace {

constexpr int pagePolls = 200;

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  return BytesToHexRaw(std::string(reinterpret_cast<const char*>(bytes), count));
}

// Pages, the erase and the init share one form: "P", the number in four digits, the bytes. Built by appending:
// gcc 12 takes the inlined insert of "P" + string for an overflow (-Wstringop-overflow) in optimised builds.
std::string PageCommand(int number, const std::uint8_t* bytes, std::size_t size) {
  std::string command("P");
  command += WordToHexRaw(number);
  command += Hex(bytes, size);
  return command;
}

constexpr int eraseNumber = 0x7fff;
constexpr int initNumber = 0xffff;

// Progress of a write of N pages: 100 spread over N + 15 steps.
class cWriteProgress {
 public:
  explicit cWriteProgress(int pages) : pages(pages), step(100.0 / (pages + 15)) {}
  double Step() const { return step; }
  void Show(double value, const wxString& text) const { GetDevices().OnProgress(static_cast<int>(value), text); }
  // Every fifth page moves the bar and names the share written so far.
  void Page(int i, double& progress) const {
    if (i % 5 != 0) return;
    Show(progress, i == 0 ? wxString("Start writing firmware") : wxString::Format("wrote %d%%", i * 100 / pages));
    progress += 5 * step;
  }
  void PageFailed(int i) const {
    GetDevices().OnError(wxString::Format("writing of page %d failed!", i + 1));
    Show((i + 10) * step, "leave firmwareupdate mode");
  }

 private:
  int pages;
  double step;
};

// Where the pages begin in the image and how long they are, by kind; 0 for a kind without a writer.
struct cPageFormat {
  int first;
  int size;
};
cPageFormat PageFormat(int kind) {
  switch (kind) {
    case 1: return {16, 128};
    case 2: return {16, 256};
    case 12:
    case 14: return {32, 128};
    default: return {0, 0};
  }
}

}  // namespace

bool cDevice::ImageFillsPages() const {
  const cPageFormat format = PageFormat(mcuKind);
  const auto length = static_cast<long>(ImageLength());
  return format.size > 0 && ImageBytes() != nullptr && length > format.first &&
         (length - format.first) % format.size == 0;
}

// What every write begins with: the length check, the first step of the bar and the erase or init command with
// its retries. The page count, or -1 when the write cannot go on.
int cDevice::BeginPageWrite(int first, int pageSize, const wxString& step, int address, const std::string& command,
                            const wxString& failed) const {
  cDevices& list = GetDevices();
  const int length = static_cast<int>(ImageLength());
  if ((length - first) % pageSize != 0) {
    list.OnError(Describe() + ": cannot update firmware, firmwarelength not correct");
    return -1;
  }
  const int pages = (length - first) / pageSize;
  const cWriteProgress bar(pages);
  list.OnRange(100);
  bar.Show(5 * bar.Step(), step);
  const int result = GetPortManager().SendWithRetriesAndExpect(Port(), address, command, "P", pagePolls, 3);
  if (result != kOk) {
    ReportResult(result);
    list.OnError(Describe() + failed);
    return -1;
  }
  return pages;
}

bool cDevice::WriteFirmwarePages128() { return WriteErasedPages(128, 0, 0x017f); }

bool cDevice::WriteFirmwarePagesKind2() { return WriteErasedPages(256, 1, 0); }

bool cDevice::WriteErasedPages(int pageSize, int numberOffset, int lastNumber) {
  constexpr int first = 16;
  const int pages = BeginPageWrite(first, pageSize, "erasing flash memory", 255,
                                   PageCommand(eraseNumber, ImageBytes() + 5, 1), ": erasing of flash menory failed");
  if (pages < 0) return false;
  cDevices& list = GetDevices();
  PortManager& ports = GetPortManager();
  const cWriteProgress bar(pages);
  double progress = 10 * bar.Step();
  for (int i = 0; i + 1 < pages; ++i) {
    bar.Page(i, progress);
    const std::uint8_t* page = ImageBytes() + first + pageSize * i;
    if (ports.SendAndExpect(Port(), 255, PageCommand(i + numberOffset, page, static_cast<std::size_t>(pageSize)), "P",
                            pagePolls) != kOk) {
      bar.PageFailed(i);
      return false;
    }
  }
  bar.Show((pages + 9) * bar.Step(), "write reset vectors");
  const std::uint8_t* last = ImageBytes() + first + pageSize * (pages - 1);
  const int reset = ports.SendAndExpect(Port(), 255, PageCommand(lastNumber, last, static_cast<std::size_t>(pageSize)),
                                        "P", pagePolls);
  if (reset != kOk) {
    ReportResult(reset);
    list.OnError("writing of reset vectors failed!");
    bar.Show((pages + 10) * bar.Step(), "leave firmwareupdate mode");
    return false;
  }
  bar.Show((pages + 10) * bar.Step(), "leave firmwareupdate mode");
  return true;
}

// Seconds since 1970 come from the clock itself: converting the local time would shift them by the zone.
std::string cDevice::InfoPage() const {
  const std::uint8_t* image = ImageBytes();
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  const std::uint8_t seconds[] = {static_cast<std::uint8_t>(now >> 24), static_cast<std::uint8_t>(now >> 16),
                                  static_cast<std::uint8_t>(now >> 8), static_cast<std::uint8_t>(now)};
  return "WW" + Hex(image + 8, 4) + Hex(seconds, 4) + Hex(image + 6, 2) +
         "01000000000000000000000000000000000000000000";
}

bool cDevice::WriteFirmwarePagesKind12() {
  constexpr int first = 32;
  constexpr int pageSize = 128;
  const int pages =
      BeginPageWrite(first, pageSize, "initializing flash memory update", Address(),
                     PageCommand(initNumber, ImageBytes() + 16, 16), ": initialization of flash memory update failed");
  if (pages < 0) return false;
  cDevices& list = GetDevices();
  PortManager& ports = GetPortManager();
  const cWriteProgress bar(pages);
  double progress = 10 * bar.Step();
  for (int i = 0; i < pages; ++i) {
    bar.Page(i, progress);
    const std::uint8_t* page = ImageBytes() + first + pageSize * i;
    if (ports.SendAndExpect(Port(), BootAddress(), PageCommand(i, page, pageSize), "P", pagePolls) != kOk) {
      bar.PageFailed(i);
      return false;
    }
  }
  if (ports.SendWithRetriesAndExpect(Port(), BootAddress(), InfoPage(), "", 25, 3) != kOk) {
    list.OnError("writing firmware info page failed!");
    bar.Show(100, "leave firmwareupdate mode");
    return false;
  }
  bar.Show(100, "leave firmwareupdate mode");
  return true;
}

}  // namespace fwupdate
