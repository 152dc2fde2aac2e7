// The scan and the run against the simulator: bus ports with a logger, with several devices and with a
// device at 255, the messages of identification, the ports closed after the scan, an interrupted write that
// the next run completes (as a device of no known old version), and the porometer sub-modules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/updater/engine/fwtestbed.h"
#include "updater/engine/device.h"

namespace scanrun_test {

using namespace fwupdate;

std::vector<std::string> Listed() {
  std::vector<std::string> out;
  for (int i = 0; i < GetDevices().Count(); ++i) out.push_back(GetDevices().GetDevice(i)->Describe().ToStdString());
  return out;
}

TEST(UpdaterScan, IdentificationMessages) {
  fwtestbed::InstallImages();
  fwtestbed::Recorder recorder;
  struct Row {
    const char* answer;
    bool appended;
    std::vector<std::string> lines;
  } rows[] = {
      {"05V41", false, {"E Could not identify device: VersionString not correct: 05V41"}},
      {"05V41\r46", false, {"E Could not identify device: VersionString not correct: 05V41\\r46"}},
      {"ffV0000", false, {"E Device on port COM1, address 255 has uncrypted bootloader"}},
      {"05V0000", false, {"E Could not detect device mode: VersionString not correct: 05V0000"}},
      {"05V9946",
       false,
       {"E Device found, but could not be identified, please update your Quorvantel software! (Description: "
        "05V9946)"}},
      {"05V4146", true, {"new 0"}},
      {"05V4147", false, {}},
  };
  fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}});
  ASSERT_TRUE(bench.Ready());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    bench.recorder.lines.clear();
    EXPECT_EQ(GetDevices().IdentifyDevice(0, row.answer), row.appended);
    EXPECT_EQ(bench.recorder.lines, row.lines);
  }
}

struct ScanRow {
  const char* name;
  std::vector<std::string> instruments;  // on COM1; COM2 stays empty
  std::vector<std::string> listed;
  std::vector<std::string> messages;  // messages, warnings and errors of the scan
  std::vector<int> portsLeft;
};

TEST(UpdaterScan, BusPorts) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  const std::string noneOnCom2 = "M No Devices found on port 1";
  const std::vector<ScanRow> rows{
      {"logger at 0",
       {fwtestbed::Device("l", 0, "88", 43, 2, "type05"), fwtestbed::Device("d", 5, "41", 70, 1, "type02")},
       {"SARN-DA (COM1, Adr: 0)"},
       {"M Scanning for COM devices", "M Sarn-DA found, retrieving device information", noneOnCom2,
        "M Scanning for USB devices", "M No open USB ports found!"},
       {0}},
      {"devices at 5, 17 and 31",
       {fwtestbed::Device("a", 5, "41", 70, 1, "type02"), fwtestbed::Device("b", 17, "0d", 80, 14, "type17"),
        fwtestbed::Device("c", 31, "05", 173, 12, "type15")},
       {"SARN-HEAD-II (COM1, Adr: 5)", "SARN-HEAD-III (COM1, Adr: 17)", "VELL-TOV-II (COM1, Adr: 31)"},
       {"M Scanning for COM devices", noneOnCom2, "M Scanning for USB devices", "M No open USB ports found!"},
       {0}},
      {"device at 255",
       {fwtestbed::Device("a", 255, "41", 70, 1, "type02")},
       {"SARN-HEAD-II (COM1, Adr: 255)"},
       {"M Scanning for COM devices",
        "E Found device on port COM1 that has address 255 - Cannot start firmware update process. Please change "
        "address of that device and start program again",
        noneOnCom2, "M Scanning for USB devices", "M No open USB ports found!"},
       {0}},
      {"uncrypted bootloader",
       {fwtestbed::Device("u", 5, "41", 0x30, 1, "type02", R"("uncrypted": true, "in_bootloader": true)")},
       {},
       {"M Scanning for COM devices", "E Device on port COM1, address 255 has uncrypted bootloader",
        "E Device on port COM1, address 255 has uncrypted bootloader", "M No Devices found on port 0", noneOnCom2,
        "M Scanning for USB devices", "M No open USB ports found!", "E No Devices found"},
       {}},
      {"nothing",
       {},
       {},
       {"M Scanning for COM devices", "M No Devices found on port 0", noneOnCom2, "M Scanning for USB devices",
        "M No open USB ports found!", "E No Devices found"},
       {}},
      // Asked again in both passes, its answers never pass their check: named once, never listed.
      {"a device never read",
       {fwtestbed::Device("d", 5, "41", 70, 1, "type02", R"("faults": [{"kind": "bad_crc", "match": "V"}])")},
       {},
       {"M Scanning for COM devices",
        "E Device on port COM1, address 5 answered, but its answers could not be read: its firmware was not updated",
        "M No Devices found on port 0", noneOnCom2, "M Scanning for USB devices", "M No open USB ports found!",
        "E No Devices found"},
       {}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::Bench bench({{"com1", row.instruments}, {"com2", std::vector<std::string>{}}},
                           "scan" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    GetDevices().ScanPorts();
    EXPECT_EQ(Listed(), row.listed);
    EXPECT_EQ(bench.recorder.Only("MWE"), row.messages);
    EXPECT_EQ(GetPortManager().ListPorts(), row.portsLeft);
  }
}

// Every probe goes out with its tries; a try waits its whole poll budget when nothing answers at all (the
// bench's early end of a wait is off for that).
TEST(UpdaterScan, EmptyPortsYieldAndPoll) {
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}}, "fwlines", false);
  ASSERT_TRUE(bench.Ready());
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  EXPECT_FALSE(GetDevices().ScanBusPort(0));
  EXPECT_EQ(yields, 10);  // before addresses 2, 8, 14, 20 and 26, in each of two passes
  // Two tries an address, three at 255, in each of two passes.
  const std::size_t busProbes = 2u * (32 * 2 + 3);
  EXPECT_EQ(bench.Log("RX ").size(), busProbes);
  yields = 0;
  EXPECT_FALSE(GetDevices().ScanSinglePort(0));
  EXPECT_EQ(yields, 14);  // before probes 2, 7, ..., 32, in each of two passes
  EXPECT_EQ(bench.Log("RX ").size(), busProbes + 2 * 33 * 3);
  SetYieldHook({});
  SetFarEndWatch(nullptr);
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick" : "normal");
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetPortManager().QueryVersion(0, 7, answer, quick), kTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, (quick ? 2 * 3 : 3 * 5) * fwtestbed::ShortWaits::poll);
  }
}

TEST(UpdaterScan, DeviceAt255UpdatesNothing) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_1"}});
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("a", 255, "41", 0x30, 1, "short_1_1"),
                            fwtestbed::Device("b", 5, "41", 0x30, 1, "short_1_1")}}});
  ASSERT_TRUE(bench.Ready());
  GetDevices().ScanAndUpdate();
  EXPECT_EQ(GetDevices().Count(), 1);  // the probe at 255 finds one, so the numbered ones are not probed
  EXPECT_FALSE(bench.recorder.Has("M Start updating firmware"));
  EXPECT_TRUE(bench.Log("FLASH").empty());
  GetDevices().ScanAndUpdate();  // a second call does nothing
  EXPECT_EQ(GetDevices().Count(), 1);
}

// What answers at 255 in the scan is asked again until it is read: a bootloader read there is written, one whose
// answers are never read keeps every device of the bus from being switched, and the run says so of each.
TEST(UpdaterScan, AnswersAt255AskedAgain) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_20"}});
  const std::string a = "SARN-HEAD-II (COM1, Adr: 1)";
  const std::string unread =
      "E Found device on port COM1 at address 255 whose answers could not be read - Cannot start firmware update "
      "process. Please start program again";
  struct Row {
    const char* name;
    std::string fault;  // on B's answers to the scan at 255
    bool written;
  } rows[] = {
      {"two answers lost", R"({"kind": "silence", "match": "V", "count": 2})", true},
      {"two answers damaged", R"({"kind": "bad_crc", "match": "V", "count": 2})", true},
      {"a damaged answer, then a lost one",
       R"({"kind": "bad_crc", "match": "V", "count": 1}, )"
       R"({"kind": "silence", "match": "V", "count": 1})",
       true},
      {"every answer damaged", R"({"kind": "bad_crc", "match": "V", "count": 6})", false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::Bench bench({{"com1",
                             {fwtestbed::Device("a", 1, "41", 70, 1, "short_1_20"),
                              fwtestbed::Device("b", 2, "41", 48, 1, "short_1_20",
                                                R"("in_bootloader": true, "faults": [)" + row.fault + "]")}}},
                           "at255" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    GetDevices().ScanAndUpdate();
    EXPECT_EQ(bench.Log("FLASH").size(), row.written ? 1u : 0u);
    EXPECT_EQ(bench.recorder.Has("M SARN-HEAD-II (COM1, Adr: 2): Firmwareupdate succeeded"), row.written);
    EXPECT_EQ(bench.recorder.Has("M Firmware of all devices updated"), row.written);
    EXPECT_EQ(bench.recorder.Has(unread), !row.written);
    if (!row.written) EXPECT_EQ(bench.recorder.Only("M").back(), "M Firmwareupdate of device " + a + " not started\n");
  }
}

TEST(UpdaterRun, InterruptedWriteIsCompletedByTheNextRun) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  fwtestbed::Bench bench(
      {{"com1", {fwtestbed::Device("d", 5, "41", 0x30, 1, "type02", R"("silent_page": 3, "silent_attempts": 3)")}}});
  ASSERT_TRUE(bench.Ready());
  GetDevices().ScanAndUpdate();
  EXPECT_EQ(bench.recorder.CountOf("E writing of page 3 failed!"), 3);
  EXPECT_TRUE(
      bench.recorder.Has("M Firmwareupdate of device SARN-HEAD-II (COM1, Adr: 5) failed\n"
                         "SARN-HEAD-II (COM1, Adr: 5) was left in its bootloader at address 255\n"));
  std::string answer;
  EXPECT_EQ(GetPortManager().QueryVersion(0, 255, answer, false), kOk);
  EXPECT_EQ(answer, "ffV4101");  // still in its bootloader

  GetDevices().Reset();
  fwtestbed::Recorder second;
  GetDevices().AddProgressObserver(second);
  GetDevices().ScanAndUpdate();
  EXPECT_TRUE(second.Has("M Found device in firmwareupdate mode. Update firmware for that device"));
  EXPECT_FALSE(second.Has("E Firmware update failed"));
  EXPECT_EQ(bench.Log("FLASH"), std::vector<std::string>{"FLASH ok 109 pages"});
  EXPECT_EQ(GetPortManager().QueryVersion(0, 5, answer, false), kOk);
  EXPECT_EQ(answer, "05V4146");
}

// Kinds 12 and 14 answer in their bootloader at their own address, never at 255: the next run's write alone
// says whether the device was updated.
TEST(UpdaterRun, InterruptedWriteAtTheOwnAddress) {
  fwtestbed::ShortWaits waits;
  struct Row {
    fwtestbed::Format format;
    int silentAttempts;  // -1: every attempt
    bool completed;
  } rows[] = {
      // clang-format off
      {{"kind 12, completed",   15, "05", 17, 12, "short_12_3", 3}, 3,  true},
      {{"kind 14, completed",   17, "0d", 9,  14, "short_14_3", 3}, 3,  true},
      {{"kind 14, fails again", 17, "0d", 9,  14, "short_14_3", 3}, -1, false},
      // clang-format on
  };
  int n = 0;
  for (const auto& row : rows) {
    const auto& f = row.format;
    SCOPED_TRACE(f.name);
    fwtestbed::InstallImages({{f.type, f.image}});
    fwtestbed::Bench bench(
        {{"com1",
          {fwtestbed::Device("d", f.address, f.code, 0x30, f.mcu, f.image,
                             R"("silent_page": 3, "silent_attempts": )" + std::to_string(row.silentAttempts))}}},
        "ownaddress" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    GetDevices().ScanAndUpdate();
    EXPECT_EQ(bench.recorder.CountOf("E writing of page 3 failed!"), 3);
    char answer[8];
    std::snprintf(answer, sizeof answer, "%02xV%s02", f.address, f.code);
    std::string version;
    EXPECT_EQ(GetPortManager().QueryVersion(0, f.address, version, false), kOk);
    EXPECT_EQ(version, answer);  // still in its bootloader

    GetDevices().Reset();
    fwtestbed::Recorder second;
    GetDevices().AddProgressObserver(second);
    GetDevices().ScanAndUpdate();
    EXPECT_TRUE(second.Has("M Found device in firmwareupdate mode. Update firmware for that device"));
    EXPECT_EQ(second.Has("E Firmware update failed"), !row.completed);
    EXPECT_EQ(bench.Log("FLASH"), row.completed
                                      ? std::vector<std::string>{"FLASH ok " + std::to_string(f.pages) + " pages"}
                                      : std::vector<std::string>{});
    std::snprintf(answer, sizeof answer, "%02xV%s%02x", f.address, f.code,
                  row.completed ? fwtestbed::ImageBytes(f.image)[5] : 2);
    if (!row.completed) GetPortManager().Rescan();  // the scan listed nothing and closed the port
    EXPECT_EQ(GetPortManager().QueryVersion(0, f.address, version, false), kOk);
    EXPECT_EQ(version, answer);
  }
}

// A device found in its bootloader has no known old version: the settings step after the write runs only
// when the image is exactly version 70, never because the bootloader's own "01" reads as an old version.
TEST(UpdaterRun, ARecoveredDeviceHasNoOldVersion) {
  fwtestbed::ShortWaits waits;
  struct Row {
    const char* name;
    int type, address;
    const char* code;
    const char* image;
    bool settingsStep;
  } rows[] = {
      {"image version 70", 2, 5, "41", "type02", true},
      {"image version 80", 13, 6, "40", "type13", false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::InstallImages({{row.type, row.image}});
    fwtestbed::Bench bench(
        {{"com1", {fwtestbed::Device("d", row.address, row.code, 0x30, 1, row.image, R"("in_bootloader": true)")}}},
        "recovered" + std::to_string(n++), false);
    ASSERT_TRUE(bench.Ready());
    GetDevices().ScanAndUpdate();
    EXPECT_TRUE(bench.recorder.Has("M Found device in firmwareupdate mode. Update firmware for that device"));
    EXPECT_EQ(bench.Log("FLASH").size(), 1u);
    std::vector<std::string> settings;
    for (const auto& line : bench.Log("RX "))
      for (const char* command : {"B0a", "C6b32", "I310000", "TS"})
        if (line.substr(5, line.size() - 7) == command) settings.push_back(command);
    const std::vector<std::string> step{"B0a", "C6b32", "I310000", "TS"};
    EXPECT_EQ(settings, row.settingsStep ? step : std::vector<std::string>{});
  }
}

TEST(UpdaterRun, AllUpdatedAndFailuresListed) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_3"}, {17, "short_14_1"}});
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("a", 5, "41", 0x30, 1, "short_1_3"),
                            fwtestbed::Device("b", 9, "0d", 0x30, 14, "short_14_1")}}});
  ASSERT_TRUE(bench.Ready());
  GetDevices().ScanAndUpdate();
  EXPECT_TRUE(bench.recorder.Has("M Start updating firmware"));
  EXPECT_TRUE(bench.recorder.Has("M Firmware of all devices updated"));
  EXPECT_TRUE(bench.recorder.Only("E").empty());
}

// A device whose answers are never read is named in the closing message: the run is not "all updated".
TEST(UpdaterRun, ADeviceNeverReadIsNamed) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_3"}});
  fwtestbed::Bench bench(
      {{"com1",
        {fwtestbed::Device("a", 1, "41", 0x30, 1, "short_1_3"),
         fwtestbed::Device("d", 5, "41", 0x30, 1, "short_1_3", R"("faults": [{"kind": "bad_crc", "match": "V"}])")}}});
  ASSERT_TRUE(bench.Ready());
  GetDevices().ScanAndUpdate();
  EXPECT_TRUE(bench.recorder.Has("M SARN-HEAD-II (COM1, Adr: 1): Firmwareupdate succeeded"));
  EXPECT_EQ(bench.recorder.Only("M").back(),
            "M Device on port COM1, address 5 answered, but its answers could not be read: its firmware was not "
            "updated\n");
  EXPECT_FALSE(bench.recorder.Has("M Firmware of all devices updated"));
}

TEST(UpdaterRun, NewerDeviceStopsTheRun) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  fwtestbed::Bench bench(
      {{"com1",
        {fwtestbed::Device("a", 5, "41", 0x30, 1, "type02"), fwtestbed::Device("b", 6, "41", 0x50, 1, "type02")}}});
  ASSERT_TRUE(bench.Ready());
  GetDevices().ScanAndUpdate();
  EXPECT_EQ(bench.recorder.Only("MWE").back(),
            "E SARN-HEAD-II (COM1, Adr: 6): Softwareversion in device newer than the one supported by this "
            "program. Please get an updated version of the firmware-updater.");
  EXPECT_TRUE(bench.Log("FLASH").empty());
}

std::string Porometer(const std::string& slots, const std::string& more = "") {
  return fwtestbed::Device("v", 5, "05", 173, 12, "type15", R"("slots": )" + slots + more);
}

TEST(UpdaterPorometer, Slots) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  struct Row {
    const char* name;
    std::string device;
    bool result;
    std::vector<std::string> messages;
    std::vector<std::string> simulator;
  } rows[] = {
      {"no slots", Porometer("[]"), true, {"M VELL-TOV-II (COM1, Adr: 5): Firmware update not necessary"}, {}},
      {"other module",
       Porometer(R"([{"state": "01", "version": 1, "type": "07"}])"),
       true,
       {"M VELL-TOV-II (COM1, Adr: 5): Firmware update not necessary"},
       {}},
      {"same version",
       Porometer(R"([{"state": "01", "version": 18, "type": "09"}])"),
       true,
       {"M VELL-TOV-II (COM1, Adr: 5): Firmware update not necessary", "M Porometer firmware update not necessary"},
       {}},
      {"older module",
       Porometer(R"([{"state": "01", "version": 16, "type": "09"}])"),
       true,
       {"M VELL-TOV-II (COM1, Adr: 5): Firmware update not necessary",
        "M Updating porometer firmware from version 16 to 18", "M Porometer firmware update complete"},
       {"POROMETER ok 1264 blocks"}},
      {"newer module in its bootloader",
       Porometer(R"([{"state": "02", "version": 40, "type": "09"}])"),
       true,
       {"M VELL-TOV-II (COM1, Adr: 5): Firmware update not necessary", "M Updating porometer firmware to version 18",
        "M Porometer firmware update complete"},
       {"POROMETER ok 1264 blocks"}},
      {"memory error",
       Porometer(R"([{"state": "01", "version": 16, "type": "09"}])", R"(, "block_answer": "01")"),
       false,
       {"M VELL-TOV-II (COM1, Adr: 5): Firmware update not necessary",
        "M Updating porometer firmware from version 16 to 18",
        "E Error while updating porometer firmware: Memory error"},
       {}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::Bench bench({{"com1", {row.device}}}, "poro" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    EXPECT_EQ(CreateDevice(0, "05V05ad")->UpdateFirmware(), row.result);
    EXPECT_EQ(bench.recorder.Only("MWE"), row.messages);
    EXPECT_EQ(bench.Log("POROMETER"), row.simulator);
  }
}

// The porometer's image is checked before any module is switched: of the wrong kind, cut inside its header,
// without a block or with a block cut short, nothing goes to the module.
TEST(UpdaterPorometer, BadImageIsNeverSent) {
  fwtestbed::ShortWaits waits;
  const std::vector<std::uint8_t>& good = fwtestbed::ImageBytes("porometer");
  const auto changed = [&](std::size_t length, int kind) {
    std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(std::min(length, good.size())));
    if (bytes.size() > 2) bytes[2] = static_cast<std::uint8_t>(kind);
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } rows[] = {
      {"kind 0x11", changed(good.size(), 0x11)},
      {"kind 0x10, 512-byte blocks", changed(32 + 512 * 4, 0x10)},
      {"20 bytes", changed(20, 0x82)},
      {"a header without blocks", changed(32, 0x82)},
      {"a block cut short", changed(32 + 64 + 63, 0x82)},
      {"FW", changed(2, 0x82)},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<cImageEntry> set{{porometerImageKey, {row.bytes.data(), static_cast<std::uint32_t>(row.bytes.size())}}};
    set.push_back({15, fwtestbed::ImageOf("type15")});
    InstallImages(set);
    fwtestbed::Bench bench({{"com1", {Porometer(R"([{"state": "01", "version": 16, "type": "09"}])")}}},
                           "badporo" + std::to_string(n++), false);
    ASSERT_TRUE(bench.Ready());
    auto device = CreateDevice(0, "05V05ad");
    EXPECT_FALSE(static_cast<cVell2Tov&>(*device).UpdatePorometerFirmware());
    EXPECT_EQ(bench.recorder.Only("MWE"),
              std::vector<std::string>{"E Error while updating porometer firmware: Firmware problems"});
    std::vector<std::string> sent;
    for (const auto& line : bench.Log("RX ")) sent.push_back(line.substr(5, line.size() - 7));
    EXPECT_EQ(sent, std::vector<std::string>{"QQ"});
  }
}

// A device whose bootloader kept the old firmware (its flash check failed) comes back with its old version:
// that is a failure, not an update.
TEST(UpdaterRun, OldVersionAfterTheWriteIsAFailure) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_1"}});
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 5, "41", 48, 1, "type02")}}});
  ASSERT_TRUE(bench.Ready());
  GetDevices().ScanAndUpdate();
  EXPECT_EQ(bench.Log("FLASH"), std::vector<std::string>{"FLASH mismatch"});
  const std::string d = "SARN-HEAD-II (COM1, Adr: 5)";
  EXPECT_TRUE(bench.recorder.Has("E " + d + ": Firmwareupdate failed, the device runs version 48 instead of 70"));
  EXPECT_FALSE(bench.recorder.Has("M " + d + ": Firmwareupdate succeeded"));
  EXPECT_TRUE(bench.recorder.Has("M Firmwareupdate of device " + d + " failed\n"));
  EXPECT_FALSE(bench.recorder.Has("M Firmware of all devices updated"));
}

// A device left in its bootloader at 255 keeps the next device of its bus from being switched, and a
// bootloader of another device never takes an image.
TEST(UpdaterRun, ImageGoesOnlyIntoItsOwnDevice) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_3"}, {13, "type13"}});
  {
    fwtestbed::Bench bench({{"com1",
                             {fwtestbed::Device("a", 1, "41", 0x30, 1, "short_1_3", R"("refuse_page": 1)"),
                              fwtestbed::Device("b", 2, "40", 0x30, 1, "type13")}}},
                           "two0");
    ASSERT_TRUE(bench.Ready());
    GetDevices().ScanAndUpdate();
    const std::string a = "SARN-HEAD-II (COM1, Adr: 1)", b = "BRAMEL-TOV-II (COM1, Adr: 2)";
    EXPECT_TRUE(bench.recorder.Has("E " + b + ": not updated while " + a + " waits in its bootloader at address 255"));
    EXPECT_EQ(bench.recorder.Only("M").back(), "M Firmwareupdate of device " + a + " failed\n" + a +
                                                   " was left in its bootloader at address 255\n"
                                                   "Firmwareupdate of device " +
                                                   b + " failed\n");
    EXPECT_TRUE(bench.Log("FLASH").empty());
    std::string answer;
    EXPECT_EQ(GetPortManager().QueryVersion(0, 2, answer, false), kOk);
    EXPECT_EQ(answer, "02V4030");  // never switched
  }
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("a", 1, "41", 0x30, 1, "short_1_3", R"("in_bootloader": true)"),
                            fwtestbed::Device("b", 2, "40", 0x30, 1, "type13")}}},
                         "two1", false);
  ASSERT_TRUE(bench.Ready());
  auto b = CreateDevice(0, "02V4030");
  EXPECT_FALSE(b->EnterBootloader());
  EXPECT_EQ(bench.recorder.Only("E"),
            std::vector<std::string>{"E BRAMEL-TOV-II (COM1, Adr: 2): the bootloader at address 255 belongs to "
                                     "another device (SARN-HEAD-II), nothing written"});
  for (const auto& line : bench.Log("RX ")) EXPECT_EQ(line.find("RX ffP"), std::string::npos) << line;
}

// A device found in its bootloader is updated only when it is found again at its own address, and the settings
// of a bus fluorometer go there, not to 255.
TEST(UpdaterRun, RecoveryEndsAtTheOwnAddress) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  {
    fwtestbed::Bench bench({{"com1", {fwtestbed::Device("d", 1, "41", 0x30, 1, "type02", R"("in_bootloader": true)")}}},
                           "recover0", false);
    ASSERT_TRUE(bench.Ready());
    EXPECT_TRUE(GetDevices().UpdateBootloaderDevice(0, "ffV4101"));
    EXPECT_TRUE(bench.recorder.Has("M SARN-HEAD-II (COM1, Adr: 1): Firmwareupdate succeeded"));
    std::vector<std::string> settings;
    for (const auto& line : bench.Log("RX ")) {
      const std::string command = line.substr(5, line.size() - 7);
      if (command == "B0a" || command == "C6b32" || command == "I310000" || command == "TS")
        settings.push_back(line.substr(3, line.size() - 5));
    }
    EXPECT_EQ(settings, (std::vector<std::string>{"01B0a", "01C6b32", "01I310000", "01TS"}));
  }
  // The line cut as "E" goes out: nothing answers at 255, nor anywhere else.
  fwtestbed::Bench bench(
      {{"com1",
        {fwtestbed::Device("l", 0, "88", 40, 2, "short_2_1",
                           R"("in_bootloader": true, "faults": [{"kind": "drop", "match": "E"}])")}}},
      "recover1");
  ASSERT_TRUE(bench.Ready());
  fwtestbed::InstallImages({{5, "short_2_1"}});
  EXPECT_FALSE(GetDevices().UpdateBootloaderDevice(0, "ffV8801"));
  EXPECT_TRUE(bench.recorder.Has(
      "E SARN-DA (COM1, Adr: 255): Firmwareupdate not confirmed, nothing on the bus answered after the bootloader was "
      "told to leave (the line may be down): the device may still wait in its bootloader or run the new version"));
  EXPECT_TRUE(bench.recorder.Only("M").back().find("succeeded") == std::string::npos);
}

// Two devices of one type on a bus: A (on the image's version unless a row says otherwise), B (own address 2, on
// 48) waiting in its bootloader at 255. Only B may be taken for the device that left the bootloader, the settings
// go to B alone, a report of success means that the simulator shows B running the image at its own address, and
// the failure lines name B. The scan asks each address once before B is written and the look asks the silent
// ones again after; faults on B "after E" hit the search for it at its own address, and an outage makes the
// whole line deaf for its time. Rows marked as two faults may end unconfirmed, never in a false success.
TEST(UpdaterRun, TwoDevicesOfOneTypeOneInItsBootloader) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_20"}});
  const std::vector<std::string> settings{"SETTING b B0a", "SETTING b C6b32", "SETTING b I310000", "SETTING b TS"};
  const std::string b2 = "SARN-HEAD-II (COM1, Adr: 2)", b255 = "SARN-HEAD-II (COM1, Adr: 255)";
  const std::string success = "M " + b2 + ": Firmwareupdate succeeded";
  const std::string notRestored = b255 +
                                  ": the settings after the update were not restored (B0a, C6b32, I310000, TS): send "
                                  "them to the device once it is found running the new version";
  const std::string stillThere = "E " + b255 + ": could not leave bootloader";
  const auto notToldApart = [&](const std::string& addresses) {
    return "E " + b255 +
           ": Firmwareupdate not confirmed, the device that left the bootloader cannot be told apart from the other "
           "new devices of its type at the addresses " +
           addresses + ", all of which run the new version 70";
  };
  const std::string unreadableAt2 = "E " + b255 +
                                    ": Firmwareupdate not confirmed, a device answered at address 2 after the "
                                    "bootloader was left, but its answers could not be read";
  const std::string nothingHeard = "E " + b255 +
                                   ": Firmwareupdate not confirmed, nothing on the bus answered after the bootloader "
                                   "was told to leave (the line may be down): the device may still wait in its "
                                   "bootloader or run the new version";
  const std::string oneLost = R"({"kind": "silence", "match": "E", "count": 1})";
  const std::string everyLost = R"({"kind": "silence", "match": "E"})";
  const auto lineDownAtE = [](int ms) {
    return R"({"kind": "outage", "match": "E", "count": 1, "ms": )" + std::to_string(ms) + "}";
  };
  // B's answers at its own address, after it left the bootloader.
  const auto afterE = [](const std::string& kind, int count) {
    return R"({"kind": ")" + kind + R"(", "match": "V", "after": "E", "count": )" + std::to_string(count) + "}";
  };
  // The look's first question to the bootloader at 255 (B's version probes after the scan's).
  const auto inLook = [](const std::string& kind, int count, int ms = 0) {
    return R"({"kind": ")" + kind + R"(", "match": "V", "after": "V", "count": )" + std::to_string(count) +
           R"(, "ms": )" + std::to_string(ms) + "}";
  };
  // A's version answers from the first (the scan's) on, or after it.
  const auto aLost = [](int count) {
    return R"({"kind": "silence", "match": "V", "count": )" + std::to_string(count) + "}";
  };
  const auto aAfterScan = [](const std::string& kind, int count) {
    return R"({"kind": ")" + kind + R"(", "match": "V", "after": "V", "count": )" + std::to_string(count) + "}";
  };
  // A device at address 1 that answers nothing: the scan's first request to 1 takes the line down.
  const auto lineDownFrom1 = [](int ms) {
    return fwtestbed::Scripted(1, "",
                               R"({"kind": "outage", "match": "V", "count": 1, "ms": )" + std::to_string(ms) + "}");
  };
  struct Row {
    const char* name;
    int a;               // A's address
    std::string bFault;  // on B
    const char* bImage;  // what B's bootloader checks the flash against
    bool watch;          // the bench ends the waits that no answer will end (off where the line is down a while)
    std::string bEnd;    // B's version answer at the end, at 2 or at 255; empty where the line's timing decides
    std::vector<std::string> bSettings;
    std::string report;  // the line that tells how B's update ended
    std::string aFault = {};
    int aVersion = 70;
    std::string c = {};        // a third device on the bus, or none
    std::string closing = {};  // a line of the run's closing message, where the row shows one
  } rows[] = {
      // clang-format off
      {"no fault", 1, "", "short_1_20", true, "02V4146", settings, success},
      {"no fault, A at 9", 9, "", "short_1_20", true, "02V4146", settings, success},
      {"one E lost", 1, oneLost, "short_1_20", true, "02V4146", settings, success},
      {"every E lost", 1, everyLost, "short_1_20", true, "ffV4101", {}, stillThere},
      {"every E lost, A at 9", 9, everyLost, "short_1_20", true, "ffV4101", {}, stillThere},
      {"line down at E", 1, lineDownAtE(650), "short_1_20", false, "02V4146", settings, success},
      {"line down at E, A at 9", 9, lineDownAtE(650), "short_1_20", false, "02V4146", settings, success},
      // 3.8 s at the tests' polls stand for 8 s at the program's: "E" is lost and sent again once 255 answers.
      {"line down 8 s from E", 20, lineDownAtE(3800), "short_1_20", false, "02V4146", settings, success},
      // Longer than the line's wait: what is known is said, and the settings are named.
      {"line down from E beyond the line's wait", 20, lineDownAtE(8000), "short_1_20", false, "", {}, nothingHeard},
      {"old firmware kept", 1, "", "short_1_3", true, "02V4130", {},
       "E " + b2 + ": Firmwareupdate failed, the device runs version 48 instead of 70"},
      {"old firmware kept, A at 9", 9, "", "short_1_3", true, "02V4130", {},
       "E " + b2 + ": Firmwareupdate failed, the device runs version 48 instead of 70"},
      // C at 3 keeps quiet through the scan and the look, so B and C both seem new afterwards.
      {"a third one quiet at first", 1, "", "short_1_20", true, "02V4146", {}, notToldApart("2, 3"), "", 70,
       fwtestbed::Device("c", 3, "41", 70, 1, "short_1_20",
                         R"("faults": [{"kind": "silence", "match": "V", "count": 2}])")},
      // C at 3 answers the scan with frames that fail their check: asked again, it is read and listed.
      {"a third one corrupted at first", 1, "", "short_1_20", true, "02V4146", settings, success, "", 70,
       fwtestbed::Device("c", 3, "41", 70, 1, "short_1_20",
                         R"("faults": [{"kind": "bad_crc", "match": "V", "count": 2}])")},
      // C keeps quiet through the scan and the look, then answers the search with frames that fail their check.
      {"a third one quiet at first, then corrupted", 1, "", "short_1_20", true, "02V4146", {}, notToldApart("2, 3"),
       "", 70,
       fwtestbed::Device("c", 3, "41", 70, 1, "short_1_20",
                         R"("faults": [{"kind": "silence", "match": "V", "count": 2}, )"
                         R"({"kind": "bad_crc", "match": "V", "count": 2}])")},
      // The line down from the look's first question to 255: the look waits until the bootloader answers again.
      {"line down from the look, A at 20", 20, inLook("outage", 1, 1500), "short_1_20", false, "02V4146", settings,
       success},
      {"line down from the look, A at 1", 1, inLook("outage", 1, 2500), "short_1_20", false, "02V4146", settings,
       success},
      {"line down from the look and a lost E", 20, inLook("outage", 1, 1500) + ", " + oneLost, "short_1_20", false,
       "02V4146", settings, success},
      {"the bootloader's answers in the look lost, E lost", 20, inLook("silence", 2) + ", " + oneLost, "short_1_20",
       true, "02V4146", settings, success},
      {"the bootloader's answers in the look corrupted, E lost", 20, inLook("bad_crc", 2) + ", " + oneLost,
       "short_1_20", true, "02V4146", settings, success},
      {"the bootloader's answers in the look corrupted, every E lost", 20, inLook("bad_crc", 2) + ", " + everyLost,
       "short_1_20", true, "ffV4101", {}, stillThere},
      {"busy A on 48, E lost", 20, oneLost, "short_1_20", true, "02V4146", settings, success,
       aAfterScan("silence", 2), 48},
      {"busy A on 48, every E lost", 20, everyLost, "short_1_20", true, "ffV4101", {}, stillThere,
       aAfterScan("silence", 2), 48},
      // A powered off after the scan: B is still the one device new at an address silent before.
      {"A powered off after the scan", 20, "", "short_1_20", true, "02V4146", settings, success,
       aAfterScan("silence", -1)},
      {"A powered off after the scan, E lost", 1, oneLost, "short_1_20", true, "02V4146", settings, success,
       aAfterScan("silence", -1)},
      // A not heard in the scan: the look hears it, so that B alone is new.
      {"A busy in the scan", 20, "", "short_1_20", true, "02V4146", settings, success, aLost(1)},
      {"A busy in the scan, at 1", 1, "", "short_1_20", true, "02V4146", settings, success, aLost(1)},
      // A answers the look after its wait for a first byte: its answer comes while the next address is asked.
      {"A busy in the scan, then slow", 20, "", "short_1_20", true, "02V4146", settings, success,
       aLost(1) + R"(, {"kind": "delay", "match": "V", "ms": 40})"},
      {"B slow after E", 20, R"({"kind": "delay", "match": "V", "after": "E", "ms": 40})", "short_1_20", true,
       "02V4146", settings, success},
      {"two faults: A busy in the scan, B's first answer after E lost", 20, afterE("silence", 1), "short_1_20", true,
       "02V4146", settings, success, aLost(1)},
      // 1.0 s and 1.7 s at the tests' polls: the scan's sweep, and into the write.
      {"line down from the scan's request to 1", 20, "", "short_1_20", false, "02V4146", settings, success, "", 70,
       lineDownFrom1(1000)},
      {"two faults: line down from the scan's request to 1, B's first answer after E lost", 20, afterE("silence", 1),
       "short_1_20", false, "02V4146", settings, success, "", 70, lineDownFrom1(1700)},
      // A's answers to the scan and to the look both lost: A and B are both new after "E".
      {"two faults: A's two answers lost", 20, "", "short_1_20", true, "02V4146", {}, notToldApart("2, 20"), aLost(2)},
      {"three faults: A's two answers lost, B's first answer after E lost", 20, afterE("silence", 1), "short_1_20",
       true, "02V4146", {}, notToldApart("2, 20"), aLost(2)},
      // B's answers at its own address damaged: asked again; damaged every time, it is named as unreadable.
      {"one damaged answer of B after E", 20, afterE("bad_crc", 1), "short_1_20", true, "02V4146", settings, success},
      {"one lost answer of B after E", 20, afterE("silence", 1), "short_1_20", true, "02V4146", settings, success},
      {"B quiet a while after E", 20, R"({"kind": "silence", "match": "V", "after": "E", "count": 3})", "short_1_20",
       true, "02V4146", settings, success},
      {"B's answers after E damaged every time, C on 48 on the bus", 20, afterE("bad_crc", 3), "short_1_20", true,
       "02V4146", {}, unreadableAt2, "", 70, fwtestbed::Device("c", 3, "41", 48, 1, "short_1_20"),
       "Firmwareupdate of device SARN-HEAD-II (COM1, Adr: 3) not started\n"},
      // clang-format on
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string b =
        fwtestbed::Device("b", 2, "41", 48, 1, row.bImage, R"("in_bootloader": true, "faults": [)" + row.bFault + "]");
    std::vector<std::string> bus{
        fwtestbed::Device("a", row.a, "41", row.aVersion, 1, "short_1_20", R"("faults": [)" + row.aFault + "]"), b};
    if (!row.c.empty()) bus.push_back(row.c);
    fwtestbed::Bench bench({{"com1", bus}}, "twoofatype" + std::to_string(n++), true, row.watch);
    ASSERT_TRUE(bench.Ready());
    GetDevices().ScanAndUpdate();
    const bool updated = row.report.rfind("M ", 0) == 0;
    EXPECT_TRUE(bench.recorder.Has(row.report));
    // Nothing about B names A: no success and no failure at A's address, unless A was updated itself.
    const std::string a = "SARN-HEAD-II (COM1, Adr: " + std::to_string(row.a) + ")";
    for (const auto& line : bench.recorder.Only("ME")) {
      if (row.aVersion == 70 && line.find(a) != std::string::npos && line.find(" not started\n") == std::string::npos)
        EXPECT_EQ(line, "M " + a + ": Firmware update not necessary");
      EXPECT_EQ(line.find(a + ": Firmwareupdate failed"), std::string::npos) << line;
    }
    EXPECT_EQ(bench.recorder.Has("M Firmware of all devices updated"), updated);
    EXPECT_EQ(bench.recorder.Has("E Firmware update failed"), !updated);
    // Where B may run the image unconfirmed, its settings are named in the run's closing message.
    const bool unconfirmed = row.report.find("not confirmed") != std::string::npos;
    EXPECT_EQ(bench.recorder.Has("E " + notRestored), unconfirmed);
    const std::string closing = bench.recorder.Only("M").back();
    EXPECT_EQ(closing.find(notRestored + "\n") != std::string::npos, unconfirmed) << closing;
    if (!row.closing.empty()) EXPECT_NE(closing.find(row.closing), std::string::npos) << closing;
    // Every device of the run is updated or named: with B not updated, the others are not started.
    if (!updated && GetDevices().HasDevice(0, row.a))
      EXPECT_NE(closing.find("Firmwareupdate of device " + a + " not started\n"), std::string::npos) << closing;
    const std::vector<std::string> aSettings{"SETTING a B0a", "SETTING a C6b32", "SETTING a I310000", "SETTING a TS"};
    std::vector<std::string> expected = row.bSettings;
    // A on 48 is updated after B, and takes the settings of its own update.
    if (row.aVersion < 70 && updated) expected.insert(expected.end(), aSettings.begin(), aSettings.end());
    EXPECT_EQ(bench.Log("SETTING"), expected);
    std::string answer;
    char version[8];
    std::snprintf(version, sizeof version, "%02xV41%02x", row.a, updated ? 70 : row.aVersion);
    const bool aAnswers = row.aFault.find("-1") == std::string::npos;
    // Once a line that is still down is back.
    int aResult = kTimeout;
    for (qvtest::Deadline lineBack(row.watch || !aAnswers ? 0 : 4000);;) {
      aResult = GetPortManager().QueryVersion(0, row.a, answer, false);
      if (aResult == kOk || lineBack.Passed()) break;
    }
    EXPECT_EQ(aResult, aAnswers ? kOk : kTimeout);
    if (aAnswers) EXPECT_EQ(answer, version);
    if (row.bEnd.empty()) continue;
    const bool at255 = row.bEnd.rfind("ff", 0) == 0;
    answer.clear();
    EXPECT_EQ(GetPortManager().QueryVersion(0, at255 ? 255 : 2, answer, false), kOk);
    EXPECT_EQ(answer, row.bEnd);
    EXPECT_EQ(GetPortManager().QueryVersion(0, at255 ? 2 : 255, answer, true), kTimeout);
  }
}

// Kinds 12 and 14 answer at their own address before and after the switch: a lost "PP" is sent again.
TEST(UpdaterRun, LostSwitchIsSentAgain) {
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{17, "short_14_1"}});
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("d", 9, "0d", 0x30, 14, "short_14_1",
                                              R"("faults": [{"kind": "silence", "match": "PP", "count": 1}])")}}},
                         "pp", false);
  ASSERT_TRUE(bench.Ready());
  EXPECT_TRUE(CreateDevice(0, "09V0d30")->UpdateFirmware());
  int switches = 0;
  for (const auto& line : bench.Log("RX ")) switches += line.substr(5, line.size() - 7) == "PP";
  EXPECT_EQ(switches, 2);
  EXPECT_EQ(bench.Log("FLASH"), std::vector<std::string>{"FLASH ok 1 pages"});
  EXPECT_FALSE(bench.recorder.Has("E SARN-HEAD-III (COM1, Adr: 9) error entering bootloader mode"));
}

}  // namespace scanrun_test
