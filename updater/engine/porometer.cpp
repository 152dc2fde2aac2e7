// The porometer sub-modules of the VELL-TOV-II: after the device itself, every porometer that runs an older
// firmware or sits in its own bootloader gets the block image, relayed by the device.
#include "updater/engine/porometer.h"

#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "updater/cbifile/cbifile.h"
#include "updater/engine/device.h"
#include "updater/engine/devicelist.h"
#include "updater/engine/firmwareimages.h"
#include "updater/engine/portmanager.h"
#include "updater/engine/waits.h"

#include <algorithm>
#include <cstdint>

namespace fwupdate {
namespace {

constexpr int commandPolls = 40;
constexpr int blockPolls = 120;
const char* const moduleRuns = "01";
const char* const moduleInBootloader = "02";
const char* const porometerModule = "09";

// One relayed command; false with the error text when the exchange failed.
bool Relay(const cDevice& device, const std::string& command, int polls, std::string& answer, wxString& error) {
  // Three tries per command; timeout, bad answer and closed port all end in this one text. Each
  // call replaces answer, so the caller must read its fields before the next Relay.
  if (GetPortManager().SendWithRetries(device.Port(), device.Address(), command, answer, polls, 3) == kOk) return true;
  error = "Communication error";
  return false;
}

// Offsets count from the start of the answer, whose first two characters are the address digits. A
// field beyond the end comes back empty, so a short answer matches no state or status instead of
// making substr throw.
std::string Field(const std::string& answer, std::size_t at) {
  return answer.size() >= at + 2 ? answer.substr(at, 2) : "";
}

int HexValue(const std::string& digits) { return ParseHexUnsigned(BytesToText(digits)); }

}  // namespace

bool IsPorometerImage(const cImage& image) {
  // The length is capped before the cast, as an unsigned value above INT32_MAX would turn
  // negative.
  const FirmwareImage reader(image.data, static_cast<int>(std::min<std::uint32_t>(image.length, INT32_MAX)));
  return reader.IsComplete(FirmwareImage::kind64);
}

// "ffff" stands where a block command carries its number: slot 2 gives "QPP02ffff" and then the 16
// init bytes as 32 digits.
std::string PorometerInitCommand(const FirmwareImage& image, int slot) {
  const std::string init(reinterpret_cast<const char*>(image.GetInitBlock()), 16);
  return "QPP" + ByteToHexRaw(slot) + "ffff" + BytesToHexRaw(init);
}

// Slot and block both count from 0; block 10 of slot 1 goes out as "QPP01000a" followed by the
// block's bytes in hex.
std::string PorometerBlockCommand(const FirmwareImage& image, int slot, int block) {
  return "QPP" + ByteToHexRaw(slot) + WordToHexRaw(block) + BytesToHexRaw(image.GetBlock(block));
}

// The modules are reached only through the device, so a failed update of the device leaves them
// untouched.
bool cVell2Tov::UpdateFirmware() {
  if (!cBusTovPP::UpdateFirmware()) return false;
  return UpdatePorometerFirmware();
}

bool cVell2Tov::UpdatePorometerFirmware() {
  cDevices& list = GetDevices();
  const cImage stored = PorometerImage();
  Wait(1000);
  wxString error;
  std::string answer;
  // Every failure inside sets error and returns false; the one OnError call after the lambda
  // reports it.
  const auto run = [&]() -> bool {
    if (!Relay(*this, "QQ", commandPolls, answer, error)) return false;
    // The slot count is hexadecimal: "0a" means slots 0 to 9. With no slots both image checks are
    // passed over and the run succeeds, so a device without modules needs no image.
    const int slots = HexValue(Field(answer, 10));
    if (slots > 0 && stored.length == 0) {
      error = "Firmware not included in firmware update software";
      return false;
    }
    // Checked before any module is switched: a module left in its bootloader by a bad image stays there.
    if (slots > 0 && !IsPorometerImage(stored)) {
      error = "Firmware problems";
      return false;
    }
    for (int slot = 0; slot < slots; ++slot) {
      const std::string number = ByteToHexRaw(slot);
      if (!Relay(*this, "QI" + number, commandPolls, answer, error)) return false;
      const std::string state = Field(answer, 6);
      // A slot is skipped silently unless it holds a porometer that is either running or in its
      // bootloader.
      if ((state != moduleRuns && state != moduleInBootloader) || Field(answer, 10) != porometerModule) continue;
      const FirmwareImage image(stored.data, static_cast<int>(stored.length));
      const bool inBootloader = state == moduleInBootloader;
      const int moduleVersion = HexValue(Field(answer, 8));
      const int imageVersion = image.GetVersion();
      // A running module is written only when the image is newer: at version 5 an image of 5 or 4
      // is skipped and 6 is sent. A module in its bootloader gets the image whatever version it
      // reports.
      if (imageVersion <= moduleVersion && !inBootloader) {
        list.OnMessage("Porometer firmware update not necessary");
        continue;
      }
      list.OnMessage(inBootloader ? wxString::Format("Updating porometer firmware to version %d", imageVersion)
                                  : wxString::Format("Updating porometer firmware from version %d to %d", moduleVersion,
                                                     imageVersion));
      list.OnStart();
      if (!Relay(*this, "QX00", commandPolls, answer, error)) return false;
      // A running module must first be switched by "QB"; one already in its bootloader goes
      // straight on to the init block.
      if (!inBootloader && !Relay(*this, "QB" + number, commandPolls, answer, error)) return false;
      Wait(500);
      if (!Relay(*this, PorometerInitCommand(image, slot), commandPolls, answer, error)) return false;
      const int blocks = image.GetBlockCount();
      for (int block = 0; block < blocks; ++block) {
        // Whole percent of the blocks already sent: before block 3 of 40 it is 7, before the last
        // one 97. With no blocks the loop body, and so the division, is never reached.
        const int percent = block * 100 / blocks;
        list.OnProgress(percent, wxString::Format("Porometer Update (%d%%)", percent));
        if (!Relay(*this, PorometerBlockCommand(image, slot, block), blockPolls, answer, error)) return false;
        // Relay only proves that a valid frame came back; these two digits tell whether the block
        // was accepted. Anything but "00", a short answer included, ends the run without sending
        // the block again.
        if (Field(answer, 3) != "00") {
          error = "Memory error";
          return false;
        }
      }
      if (!Relay(*this, "QE" + number, commandPolls, answer, error)) return false;
      Wait(500);
      if (!Relay(*this, "QX01", commandPolls, answer, error)) return false;
      list.OnMessage("Porometer firmware update complete");
      list.OnEnd();
    }
    return true;
  };
  if (run()) return true;
  // A module left in its bootloader must show among the failures, not pass as updated.
  list.OnError("Error while updating porometer firmware: " + error);
  return false;
}

}  // namespace fwupdate
