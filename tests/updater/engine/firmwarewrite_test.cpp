// Firmware writes against the simulated bootloader: every page format with short and full-length images
// reaching the flash intact, the progress lines, the checks before a write, the settings step, the info
// page's clock and an interrupted write that the next run completes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/updater/engine/fwtestbed.h"
#include "core/tools/hexformat.h"
#include "updater/engine/device.h"

namespace firmwarewrite_test {

using namespace fwupdate;

using fwtestbed::Format;

// Each row runs a whole update on a fresh bench and checks it from three sides: the simulator's
// flash report, the state of the device object, and a version question sent over the bus
// afterwards.
TEST(UpdaterWrite, EveryPageFormatReachesTheFlash) {
  fwtestbed::ShortWaits waits;
  const Format rows[] = {
      // clang-format off
      {"kind 1, one page",      2,  "41", 5,  1,  "short_1_1",  1},
      {"kind 1, three pages",   2,  "41", 5,  1,  "short_1_3",  3},
      {"kind 1, full",          13, "40", 6,  1,  "type13",     95},
      {"kind 2, one page",      5,  "88", 0,  2,  "short_2_1",  1},
      {"kind 2, three pages",   5,  "88", 0,  2,  "short_2_3",  3},
      {"kind 2, full",          5,  "88", 0,  2,  "type05",     396},
      {"kind 12, one page",     15, "05", 17, 12, "short_12_1", 1},
      {"kind 12, three pages",  15, "05", 31, 12, "short_12_3", 3},
      {"kind 12, full",         16, "0a", 31, 12, "type16",     460},
      {"kind 14, one page",     17, "0d", 9,  14, "short_14_1", 1},
      {"kind 14, full",         17, "0d", 9,  14, "type17",     136},
      // clang-format on
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The row's image takes the place of the standard one of its type, and the simulated device is
    // given the same image, so both sides agree on what should reach the flash.
    fwtestbed::InstallImages({{row.type, row.image}});
    fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", row.address, row.code, 0x20, row.mcu, row.image)}}},
                           "format" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    // Two hex digits of address, the V, two of code and two of version are seven characters, which
    // fill the buffer with the closing zero. Address 17 with code 05 gives 11V0520.
    char answer[8];
    std::snprintf(answer, sizeof answer, "%02xV%s20", row.address, row.code);
    auto device = CreateDevice(0, answer);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->UpdateFirmware());
    // Comparing the whole list also rules out a second flash report in the same run.
    EXPECT_EQ(bench.Log("FLASH"), std::vector<std::string>{"FLASH ok " + std::to_string(row.pages) + " pages"});
    // Byte 5 of an image is its version; the object started with 0x20 from the answer and must
    // have taken over the new one.
    EXPECT_EQ(device->Version(), fwtestbed::ImageBytes(row.image)[5]);
    EXPECT_TRUE(bench.recorder.Has("M " + device->Describe().ToStdString() + ": Firmwareupdate succeeded"));
    std::string version;
    // This asks the simulated device itself, so a version that was only set in the object would
    // not pass.
    GetPortManager().QueryVersion(0, row.address, version, false);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02xV%s%02x", row.address, row.code, fwtestbed::ImageBytes(row.image)[5]);
    EXPECT_EQ(version, expected);
  }
}

// The values fit a step of 100 / (pages + 15), cut to whole numbers. With three pages the step is
// 100 / 18, so 5, 10, 12 and 13 steps give 27, 55, 66 and 72; with one page it is 6.25, and 5, 10
// and 11 steps give 31, 62 and 68.
TEST(UpdaterWrite, ProgressLinesOfEachFormat) {
  fwtestbed::ShortWaits waits;
  struct Row {
    Format format;
    std::vector<std::string> progress;
  } rows[] = {
      {{"kind 1, three pages", 2, "41", 5, 1, "short_1_3", 3},
       {"range 100", "P 27 erasing flash memory", "P 55 Start writing firmware", "P 66 write reset vectors",
        "P 72 leave firmwareupdate mode", "P 100 firmwareupdate mode left"}},
      {{"kind 2, one page", 5, "88", 0, 2, "short_2_1", 1},
       {"range 100", "P 31 erasing flash memory", "P 62 write reset vectors", "P 68 leave firmwareupdate mode",
        "P 100 firmwareupdate mode left"}},
      {{"kind 12, three pages", 15, "05", 31, 12, "short_12_3", 3},
       {"range 100", "P 27 initializing flash memory update", "P 55 Start writing firmware",
        "P 100 leave firmwareupdate mode", "P 100 firmwareupdate mode left"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format.name);
    fwtestbed::InstallImages({{row.format.type, row.format.image}});
    fwtestbed::Bench bench(
        {{"com1",
          {fwtestbed::Device("d", row.format.address, row.format.code, 0x20, row.format.mcu, row.format.image)}}},
        "progress" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    char answer[8];
    std::snprintf(answer, sizeof answer, "%02xV%s20", row.format.address, row.format.code);
    EXPECT_TRUE(CreateDevice(0, answer)->UpdateFirmware());
    // Only the range and the progress lines are compared; messages, status texts and the start and
    // end marks are left to other tests.
    std::vector<std::string> progress;
    for (const auto& line : bench.recorder.lines)
      if (line.rfind("P ", 0) == 0 || line.rfind("range", 0) == 0) progress.push_back(line);
    EXPECT_EQ(progress, row.progress);
  }
}

TEST(UpdaterWrite, WroteLinesOfNinetyFivePages) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 6, "40", 0x20, 1, "type13")}}});
  ASSERT_TRUE(bench.Ready());
  EXPECT_TRUE(CreateDevice(0, "06V4020")->UpdateFirmware());
  // step = 100 / 110; page 5 goes out at 15 steps, page 10 at 20.
  EXPECT_TRUE(bench.recorder.Has("P 13 wrote 5%"));
  EXPECT_TRUE(bench.recorder.Has("P 18 wrote 10%"));
  // The two numbers count different things: the first is the bar, the second the share of pages.
  // Page 90 goes out at 100 steps, which is 90.9 and shows as 90, while 90 of 95 pages are 94.7
  // percent and show as 94.
  EXPECT_TRUE(bench.recorder.Has("P 90 wrote 94%"));
}

TEST(UpdaterWrite, InfoPageCarriesTheClockSeconds) {
  fwtestbed::ShortWaits waits;
  const char* oldZone = std::getenv("TZ");
  // The text is copied before setenv, which may make the pointer from getenv invalid. Afterwards
  // oldZone only tells whether a zone was set at all.
  const std::string keep = oldZone ? oldZone : "";
  // A fixed zone other than UTC makes a mix-up of local time and UTC show as a difference of at
  // least an hour. The C library takes the new zone over with tzset.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  fwtestbed::InstallImages({{15, "short_12_1"}});
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 17, "05", 0x20, 12, "short_12_1")}}});
  ASSERT_TRUE(bench.Ready());
  // Naming the class switches off virtual dispatch, so the base class's update runs whatever class
  // CreateDevice chose.
  EXPECT_TRUE(CreateDevice(0, "11V0520")->cDevice::UpdateFirmware());
  const auto info = bench.Log("INFO ");
  ASSERT_EQ(info.size(), 1u);
  const std::string hex = info[0].substr(5);
  const auto& image = fwtestbed::ImageBytes("short_12_1");
  // In hex digits, the page begins with image bytes 8 to 11 (digits 0 to 7), then the seconds (8
  // to 15), then image bytes 6 and 7 (16 to 19), then a fixed rest. Each byte takes two digits, so
  // offsets in the text are twice those in the page.
  EXPECT_EQ(hex.substr(0, 8), BytesToHexRaw(std::string(reinterpret_cast<const char*>(image.data()) + 8, 4)));
  EXPECT_EQ(hex.substr(16, 4), BytesToHexRaw(std::string(reinterpret_cast<const char*>(image.data()) + 6, 2)));
  EXPECT_EQ(hex.substr(20), "01000000000000000000000000000000000000000000");
  const auto python = qvtest::RunPython("tests/updater/engine/now.py");
  const long seconds = std::stol(hex.substr(8, 8), nullptr, 16);
  // The script reads its clock only after the update has run, so the two times may differ a
  // little; two seconds are allowed.
  EXPECT_LE(std::labs(seconds - std::stol(python.out)), 2);
  // A zone that was not set is removed again and not set to an empty text, which the C library
  // would take as UTC.
  if (oldZone)
    setenv("TZ", keep.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// One device of type 2 at address 5 with its image; the lines that UpdateFirmware posts.
struct Check {
  const char* name;
  // Overrides for the standard set: an empty name leaves the type without an image.
  std::map<int, std::string> images;
  // The answer the device object is created from. Its version need not be that of the simulated
  // device, which has 0x30 in all rows: 05V410a makes the object believe in version 10.
  std::string answer;
  std::string extra;  // simulator fields of the device
  bool result;
  std::vector<std::string> lines;  // messages, warnings and errors
};

// The rows follow the order of an update. Image faults end in one warning before any start
// message, and an equal version (0x46 is 70) counts as success. Later failures come after the
// start message; a refused page or a failed erase is tried three times and leaves its errors each
// time. Twelve quiet questions outlast even the last look that nine still let through.
TEST(UpdaterWrite, ChecksAndFailuresOfOneDevice) {
  fwtestbed::ShortWaits waits;
  const std::string d = "SARN-HEAD-II (COM1, Adr: 5)";
  const std::vector<Check> rows{
      {"no image",
       {{2, ""}},
       "05V4130",
       "",
       false,
       {"W Can not update firmware for SARN-HEAD-II - Firmware not included in firmware update software"}},
      {"image of another kind",
       {{2, "short_12_1"}},
       "05V4130",
       "",
       false,
       {"W Can not update firmware for SARN-HEAD-II - MCU-data not correct"}},
      {"image of another model",
       {{2, "type13"}},
       "05V4130",
       "",
       false,
       {"W Can not update firmware for SARN-HEAD-II - DevType not correct"}},
      {"same version", {{2, "short_1_1"}}, "05V4146", "", true, {"M " + d + ": Firmware update not necessary"}},
      {"version 10",
       {{2, "short_1_1"}},
       "05V410a",
       "",
       false,
       {"M " + d + ": Start updating firmware", "E " + d + " has wrong Software version:10",
        "E " + d + ": Could not enter bootloader mode"}},
      {"refused page",
       {{2, "short_1_3"}},
       "05V4130",
       R"("refuse_page": 1)",
       false,
       {"M " + d + ": Start updating firmware", "E writing of page 1 failed!", "E writing of page 1 failed!",
        "E writing of page 1 failed!"}},
      {"erase answered wrongly",
       {{2, "short_1_3"}},
       "05V4130",
       R"("faults": [{"kind": "bad_crc", "match": "P7fff"}])",
       false,
       {"M " + d + ": Start updating firmware", "E " + d + ": BadAnswer", "E " + d + ": erasing of flash menory failed",
        "E " + d + ": BadAnswer", "E " + d + ": erasing of flash menory failed", "E " + d + ": BadAnswer",
        "E " + d + ": erasing of flash menory failed"}},
      // Three checks of three tries each after "E" see nothing: a last look that finds the new version says so.
      {"slow start after the write",
       {{2, "short_1_3"}},
       "05V4130",
       R"("quiet_after_leave": 9)",
       false,
       {"M " + d + ": Start updating firmware",
        "E " + d + ": could not leave bootloader, but it answers at address 5 with the new version 70"}},
      {"no answer after the write",
       {{2, "short_1_3"}},
       "05V4130",
       R"("quiet_after_leave": 12)",
       false,
       {"M " + d + ": Start updating firmware", "E " + d + ": could not leave bootloader"}},
      {"uncrypted bootloader",
       {{2, "short_1_1"}},
       "05V4130",
       R"("uncrypted": true)",
       false,
       {"M " + d + ": Start updating firmware", "E " + d + " has uncrypted bootloader, chamge back to normal mode",
        "E " + d + ": Could not enter bootloader mode"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::InstallImages(row.images);
    fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 5, "41", 0x30, 1, "short_1_3", row.extra)}}},
                           "check" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    EXPECT_EQ(CreateDevice(0, row.answer)->UpdateFirmware(), row.result);
    // The full list in order is compared, so an extra, missing or repeated message fails the row
    // too; progress and status lines are left out.
    EXPECT_EQ(bench.recorder.Only("MWE"), row.lines);
  }
}

// An image that does not fill whole pages is refused before the device is switched; the writer, called on its
// own, still checks the length itself.
TEST(UpdaterWrite, LengthErrorStopsBeforeTheSwitch) {
  fwtestbed::ShortWaits waits;
  std::vector<std::uint8_t> shortened = fwtestbed::ImageBytes("short_12_1");
  // Sixteen bytes of head and 128 of data are kept, which is less than a whole page.
  shortened.resize(16 + 128);
  // This is the engine's own function and not the test bed's helper, so type 15 is the only image
  // installed. The entry is made from a pointer and a length; shortened stays in scope until the
  // test ends.
  InstallImages({{15, {shortened.data(), static_cast<std::uint32_t>(shortened.size())}}});
  // The last argument keeps the RX lines in the simulator's log. With a quiet bench the checks for
  // an empty list below would pass whatever was sent.
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 17, "05", 0x20, 12, "short_12_1")}}}, "fwlines", false);
  ASSERT_TRUE(bench.Ready());
  auto device = CreateDevice(0, "11V0520");
  EXPECT_FALSE(device->cDevice::UpdateFirmware());
  EXPECT_EQ(bench.recorder.Only("MWE"),
            std::vector<std::string>{"W Can not update firmware for VELL-TOV-II - firmwarelength not correct"});
  EXPECT_TRUE(bench.Log("RX ").empty());
  EXPECT_FALSE(device->WriteFirmwarePagesKind12());
  EXPECT_TRUE(bench.recorder.Has("E VELL-TOV-II (COM1, Adr: 17): cannot update firmware, firmwarelength not correct"));
  // The log is kept from the start of the bench, so this covers the refused update and the direct
  // call together.
  EXPECT_TRUE(bench.Log("RX ").empty());
}

TEST(UpdaterWrite, SettingsStepAfterCrossingSeventy) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  // The commands go out when the update passes from below 70 to 70 or above. With an old version
  // of -1 they go out for the new version 70 but not for 71. In the last row C6b32 gets no answer
  // in three tries, and the commands after it are not sent.
  struct Row {
    int oldVersion, newVersion;
    const char* fault;
    std::vector<std::string> sent;
    bool result;
  } rows[] = {
      {69, 70, "", {"B0a", "C6b32", "I310000", "TS"}, true},
      {70, 71, "", {}, true},
      {-1, 71, "", {}, true},
      {-1, 70, "", {"B0a", "C6b32", "I310000", "TS"}, true},
      {50, 90, R"({"kind": "silence", "match": "C6b32"})", {"B0a", "C6b32", "C6b32", "C6b32"}, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.oldVersion) + " to " + std::to_string(row.newVersion));
    fwtestbed::Bench bench(
        {{"com1",
          {fwtestbed::Device("d", 5, "41", 0x30, 1, "type02", std::string(R"("faults": [)") + row.fault + "]")}}},
        "settings" + std::to_string(n++), false);
    ASSERT_TRUE(bench.Ready());
    auto device = CreateDevice(0, "05V4146");
    // The object comes from the answer with version 0x46, that is 70, so the row's new version has
    // to be set before the step, which is only told the old one.
    device->SetVersion(row.newVersion);
    EXPECT_EQ(device->AfterUpdate(row.oldVersion), row.result);
    std::vector<std::string> sent;
    // The first five characters and the last two are cut off, leaving the bare command: a line of
    // ten characters leaves three, as for B0a.
    for (const auto& line : bench.Log("RX ")) sent.push_back(line.substr(5, line.size() - 7));
    EXPECT_EQ(sent, row.sent);
    const int errors = bench.recorder.CountOf(
        "E Adjusting of internal tempterature settings failed. You might have to adjust it manually");
    // One error is expected for the whole step, not one for each unanswered try.
    EXPECT_EQ(errors, row.result ? 0 : 1);
  }
}

// A bootloader at 255 that went silent is left only when the device answers again at an address where nothing
// answered before "E"; the version it reports there is its version. Without a scan of the bus, the bus is looked
// at whole before "E". The device d waits in its bootloader with its own address 7 (9 where something else is at
// 7) and keeps its firmware's version, as no page reaches its flash here.
TEST(UpdaterWrite, LeavingAt255FindsTheDeviceAtItsOwnAddress) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  // The extra text is put directly behind the bootloader member, so it has to begin with its own
  // comma, unlike the extra of the test bed's Device.
  const auto waiting = [](int address, const char* code, int firmware, const std::string& extra = "") {
    return fwtestbed::Device("d", address, code, firmware, 1, "type02", R"("in_bootloader": true)" + extra);
  };
  // A device counts as found only if exactly one new answer of the right type comes up. In the
  // third row the one at 7 answers before the switch and is ruled out, while the real one at 9
  // stays quiet for 100 questions. In the fifth the scripted one at 8 misses two questions and
  // then looks as new as the one at 7.
  struct Row {
    const char* name;
    std::vector<std::string> instruments;
    bool left;
    int address, version;
  } rows[] = {
      {"back at 7 with the image's version", {waiting(7, "41", 70)}, true, 7, 70},
      {"back at 7 with the old version", {waiting(7, "41", 48)}, true, 7, 48},
      {"one of its type that was there before is not it",
       {fwtestbed::Scripted(7, R"("V": "V4146")"), waiting(9, "41", 70, R"(, "quiet_after_leave": 100)")},
       false,
       255,
       -1},
      {"another type at 7 is not it", {waiting(7, "40", 70)}, false, 255, -1},
      // The one at 8 keeps quiet while the bus is looked at.
      {"two new ones cannot be told apart",
       {waiting(7, "41", 70),
        fwtestbed::Scripted(8, R"("V": "V4146")", R"({"kind": "silence", "match": "V", "count": 2})")},
       false,
       255,
       -1},
      {"silent everywhere, as a cut line", {}, false, 255, -1},
      {"255 still answers", {fwtestbed::Scripted(255, R"("V": "V4101")")}, false, 255, -1},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::Bench bench({{"com1", row.instruments}}, "leave" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    auto device = CreateDevice(0, "ffV4101");
    // The answer ffV4101 alone would leave the object with version 1. Mode and version are set by
    // hand to stand for a device already in its bootloader whose firmware version is unknown.
    device->SetMode(Bootloader);
    device->SetVersion(-1);
    EXPECT_EQ(device->LeaveBootloader(), row.left);
    // When leaving fails, the object must keep 255 and -1, so that nothing found on the way is
    // taken over by halves.
    EXPECT_EQ(device->Address(), row.address);
    EXPECT_EQ(device->Version(), row.version);
  }
}

// Each command answered, and unanswered through its three tries.
TEST(UpdaterWrite, FactorySettings) {
  fwtestbed::ShortWaits waits;
  const std::string d = "SARN-HEAD-II (COM1, Adr: 5)";
  // The member pointers let one loop run both commands through the same checks, with the texts
  // each should post.
  const struct {
    std::string command;
    bool (cDevice::*call)();
    std::string done, failed;
  } commands[] = {
      {"TS", &cDevice::WriteFactorySettings, ": New factory settings written", ": Writing of factory settings failed"},
      {"TC", &cDevice::ClearFactorySettings, ": Factory settings cleared", ": Clearing of factory settings failed"},
  };
  int n = 0;
  for (const auto& c : commands) {
    for (const bool answered : {true, false}) {
      SCOPED_TRACE(c.command + (answered ? " answered" : " unanswered"));
      // Without a count the silence holds for every try. An empty text leaves the device's fault
      // list empty.
      const std::string fault = answered ? "" : R"({"kind": "silence", "match": ")" + c.command + "\"}";
      fwtestbed::Bench bench(
          {{"com1", {fwtestbed::Device("d", 5, "41", 0x30, 1, "type02", R"("faults": [)" + fault + "]")}}},
          "factory" + std::to_string(n++), false);
      ASSERT_TRUE(bench.Ready());
      auto device = CreateDevice(0, "05V4130");
      // The inner parentheses are needed, as a call binds tighter than the member pointer
      // operator.
      EXPECT_EQ(((*device).*c.call)(), answered);
      std::vector<std::string> sent;
      for (const auto& line : bench.Log("RX ")) sent.push_back(line.substr(5, line.size() - 7));
      // Round brackets choose the constructor of count and value: one copy of the command when
      // answered, three when not.
      EXPECT_EQ(sent, std::vector<std::string>(answered ? 1 : 3, c.command));
      EXPECT_EQ(bench.recorder.Only("MWE"),
                std::vector<std::string>{answered ? "M " + d + c.done : "E " + d + c.failed});
    }
  }
}

TEST(UpdaterWrite, AddressChange) {
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 5, "41", 0x30, 1, "type02")}}});
  ASSERT_TRUE(bench.Ready());
  // The bench has registered the recorder for progress only; address changes reach it as the
  // list's second kind of observer.
  GetDevices().AddObserver(bench.recorder);
  auto bramel = CreateDevice(0, "05V4050");
  // This object has code 40 while the simulated device has 41. The refusal must leave the device
  // at 5, where the second object then finds it.
  EXPECT_FALSE(bramel->ChangeAddress(9));
  auto sarn = CreateDevice(0, "05V4130");
  EXPECT_TRUE(sarn->ChangeAddress(9));
  EXPECT_EQ(sarn->Address(), 9);
  // Both calls would post the same text, so a count of exactly two also shows that the refused
  // change posted nothing.
  EXPECT_EQ(bench.recorder.CountOf("address 5->9"), 2);  // the list passes it to both of its kinds
}

}  // namespace firmwarewrite_test
