// Identification of a device from its version answer, the model table, the image checks of a device
// object and its detail texts.
#include <gtest/gtest.h>

#include "tests/support/failedasserts.h"
#include "tests/updater/engine/fwtestbed.h"
#include "updater/engine/device.h"

namespace identify_test {

using namespace fwupdate;

// Ids are matched as whole, case-sensitive text: "0a" gives 16 while "0A" falls to 21, the value
// for an unknown id, and so do ids of one, three or no characters. "10" and "50" share type 3.
TEST(UpdaterIdentify, TypeFromDeviceId) {
  const std::vector<std::pair<const char*, int>> rows{
      // clang-format off
      {"00", 0},  {"01", 1},  {"41", 2},  {"10", 3},  {"50", 3},  {"70", 4},  {"88", 5},  {"85", 7},
      {"86", 8},  {"81", 9},  {"82", 10}, {"84", 12}, {"40", 13}, {"51", 14}, {"05", 15}, {"0a", 16},
      {"0d", 17}, {"06", 18}, {"11", 19}, {"13", 20}, {"80", 21}, {"0A", 21}, {"99", 21}, {"5", 21},
      {"050", 21}, {"", 21},
      // clang-format on
  };
  for (const auto& [id, type] : rows) EXPECT_EQ(DeviceTypeFromId(id), type) << id;
}

TEST(UpdaterIdentify, NamesAndListedTypes) {
  EXPECT_EQ(GetTypeName(2), "SARN-HEAD-II");
  EXPECT_EQ(GetTypeName(10), "Meteorol. Station");
  // 6 and 11 are gaps that no id of the table above yields, and -1 and 99 lie outside the
  // numbering; the lookup has to cover both cases.
  for (int type : {6, 11, 21, -1, 99}) EXPECT_EQ(GetTypeName(type), "unknown device") << type;
  std::vector<int> listed;
  // Starts one below and ends one above the types 0 to 21, so that values past both ends are tried
  // too.
  for (int type = -1; type <= 22; ++type)
    if (IsVersionListed(type)) listed.push_back(type);
  EXPECT_EQ(listed, (std::vector<int>{1, 2, 5, 9, 13, 15, 16, 17, 18, 19, 20}));
}

// An answer is two hex digits of address, "V", two of id and two of version, and the mode depends
// on all three: id 41 with version 01 is a bootloader at ff but invalid at 05, whereas id 05 with
// version 02 is a bootloader at address 5.
TEST(UpdaterIdentify, ModeFromVersionAnswer) {
  const std::vector<std::pair<const char*, int>> rows{
      // clang-format off
      {"ffV0000", UncryptedBootloader}, {"05V0000", Invalid},   {"ffV4101", Bootloader},
      {"05V4101", Invalid},             {"05V0502", Bootloader}, {"ffV0503", Bootloader},
      {"05V0546", Normal},              {"ffV4146", NormalAt255}, {"00V882b", Normal},
      // clang-format on
  };
  for (const auto& [answer, mode] : rows) EXPECT_EQ(DetectMode(answer), mode) << answer;
}

// What CreateDevice makes of an answer: type, address, version, mode, kind, boot address, "P" or "PP",
// whether the address may change; or no object.
TEST(UpdaterIdentify, ObjectOfEachAnswer) {
  // "1fV0546" reads as address 31, id 05 for type 15 and version 0x46, which is 70. Its kind 12
  // boots at its own address with "PP", as kind 14 does, while kinds 0, 1 and 2 use 255 and "P".
  // Id 88 gets address 0 even from an answer at ff. Where made is false the later values are not
  // compared.
  struct Row {
    const char* answer;
    bool made;
    int type, address, version, mode, kind, boot;
    const char* bootCommand;
    bool canChange;
  } rows[] = {
      {"05V4146", true, 2, 5, 70, Normal, 1, 255, "P", true},
      {"1fV0546", true, 15, 31, 70, Normal, 12, 31, "PP", true},
      {"11V0d10", true, 17, 17, 16, Normal, 14, 17, "PP", true},
      {"03V4050", true, 13, 3, 80, Normal, 1, 255, "P", false},
      {"04V0010", true, 0, 4, 16, Normal, 0, 255, "P", false},
      {"00V882b", true, 5, 0, 43, Normal, 2, 255, "P", false},
      {"ffV882b", true, 5, 0, 43, Normal, 2, 255, "P", false},
      {"ffV4146", true, 2, 255, 70, NormalAt255, 1, 255, "P", true},
      {"07V8614", true, 8, 7, 20, Normal, 0, 255, "P", true},
      {"08V8114", true, 9, 8, 20, Normal, 1, 255, "P", true},
      {"09V8214", true, 10, 9, 20, Normal, 0, 255, "P", false},
      {"02V8814", false, 0, 0, 0, 0, 0, 0, "", false},
      {"02V8014", false, 0, 0, 0, 0, 0, 0, "", false},
      {"02V0A14", false, 0, 0, 0, 0, 0, 0, "", false},
  };
  fwtestbed::InstallImages();
  fwtestbed::Recorder recorder;
  GetDevices().Reset();
  GetDevices().AddObserver(recorder);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    const auto device = CreateDevice(0, row.answer);
    // ASSERT, because an object missing where one is due would be dereferenced below; a null that
    // the row expects is skipped by the next line.
    ASSERT_EQ(device != nullptr, row.made);
    if (!device) continue;
    EXPECT_EQ(device->Type(), row.type);
    EXPECT_EQ(device->Address(), row.address);
    EXPECT_EQ(device->Version(), row.version);
    EXPECT_EQ(device->Mode(), row.mode);
    EXPECT_EQ(device->McuKind(), row.kind);
    EXPECT_EQ(device->BootAddress(), row.boot);
    EXPECT_EQ(device->GetBootloaderCommand(), row.bootCommand);
    EXPECT_EQ(device->CanChangeAddress(), row.canChange);
  }
  // Compared once for all rows: id 88 makes an object at 00 and ff but not at 02, and the unknown
  // ids 80 and 0A are refused without a line.
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"E Found SarnDA, but device does not have Address 0"});
  GetDevices().Reset();
}

// Bytes of 0x80-0xff in any field of a version answer (line noise) make no object of a known type and raise no
// assertion of the window library.
TEST(UpdaterIdentify, VersionAnswersWithHighBytes) {
  const qvtest::AssertsFailTheTest asserts;
  fwtestbed::InstallImages();
  GetDevices().Reset();
  for (int b = 0x80; b <= 0xff; ++b) {
    const std::string high(2, char(b));
    // The noise goes into the address, the id, the version and then all three. Each answer keeps
    // seven characters with "V" in third place, so a check of length and layout alone would let it
    // through.
    for (const std::string& answer : {high + "V4146", "05V" + high + "46", "05V41" + high, high + "V" + high + high}) {
      const auto device = CreateDevice(0, answer);
      // Whether an object is made is left open, but its address must not be negative, as a value
      // computed from a signed char could be.
      if (device) EXPECT_GE(device->Address(), 0) << int(b);
    }
  }
  GetDevices().Reset();
}

TEST(UpdaterIdentify, ImageFactsOfADevice) {
  // Changes two entries of the standard set: type 13 is left without an image and type 14 gets
  // another one, while types 2 and 20 keep theirs.
  fwtestbed::InstallImages({{13, ""}, {14, "short_12_1"}});
  // Supported means not newer than the image: 0x47 is 71, above 70, and 0xa0 is 160, above 152.
  // Without an image the kind is 0, the type 21 and the version -1, and even version 255 counts as
  // supported. "05V5110" is type 14 but reports image type 15, so the image's type need not be the
  // device's.
  struct Row {
    const char* answer;
    bool hasImage;
    int imageKind, imageType, imageVersion;
    bool supported;
  } rows[] = {
      // clang-format off
      {"05V4146", true, 1, 2, 70, true},     {"05V4147", true, 1, 2, 70, false},
      {"05V4045", false, 0, 21, -1, true},   {"05V01ff", false, 0, 21, -1, true},
      {"05V5110", true, 12, 15, 173, true},  {"1fV1390", true, 12, 20, 152, true}, {"1fV13a0", true, 12, 20, 152, false},
      // clang-format on
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    const auto device = CreateDevice(0, row.answer);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->HasImage(), row.hasImage);
    EXPECT_EQ(device->ImageMcuKind(), row.imageKind);
    EXPECT_EQ(device->ImageDeviceType(), row.imageType);
    EXPECT_EQ(device->ImageVersion(), row.imageVersion);
    EXPECT_EQ(device->IsVersionSupported(), row.supported);
  }
}

TEST(UpdaterImages, VersionsOfTheSet) {
  fwtestbed::InstallImages();
  for (int type : {0, 1, 6, 7, 11, 21}) EXPECT_EQ(GetEmbeddedImageVersion(type), -1) << type;
  EXPECT_EQ(GetEmbeddedImageVersion(15), 173);
  std::vector<std::string> names;
  for (const auto& [name, version] : GetDevices().ListFirmwareVersions())
    names.push_back(name.ToStdString() + " " + std::to_string(version));
  // Ten entries against eleven types in NamesAndListedTypes: type 1 has no image, as the -1 above
  // shows.
  EXPECT_EQ(names, (std::vector<std::string>{"SARN-HEAD-II 70", "SARN-DA 43", "PEX-500 20", "BRAMEL-TOV-II 80",
                                             "VELL-TOV-II 173", "BRAMEL-TOV-III 150", "SARN-HEAD-III 80",
                                             "KARSEL-TOV-II 177", "GORVE-TOV 130", "FENRO-TOV-II 152"}));
  InstallImages({});
  EXPECT_TRUE(GetDevices().ListFirmwareVersions().empty());
}

TEST(UpdaterImages, ShippedProgramWithoutImagesRefusesEveryModel) {
  InstallImages({});
  fwtestbed::Recorder recorder;
  GetDevices().Reset();
  GetDevices().AddObserver(recorder);
  // Objects are made even without images and only the update is refused. No bench is set up here,
  // so the refusal needs no instrument.
  for (const char* answer : {"05V4146", "05V0546", "00V882b"}) EXPECT_FALSE(CreateDevice(0, answer)->UpdateFirmware());
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{
                "W Can not update firmware for SARN-HEAD-II - Firmware not included in firmware update software",
                "W Can not update firmware for VELL-TOV-II - Firmware not included in firmware update software",
                "W Can not update firmware for SARN-DA - Firmware not included in firmware update software"}));
  GetDevices().Reset();
}

TEST(UpdaterIdentify, DetailTextsOverPty) {
  fwtestbed::ShortWaits waits;
  // The second field needs its length because the zero byte would end the string early; it reads
  // as empty text. Trailing blanks are dropped, and the bytes e9 80 become é and the euro sign, as
  // in Windows-1252.
  const std::vector<std::string> fields{"Nr 12  ", std::string("\xff\x00\xff", 3), "Bus \xe9\x80", "note"};
  // "T" carries model number, serial number, model and comment in this order, "TR" model, model
  // number, serial number and comment. At 162 characters a "T" leaves all texts empty without an
  // error line. An unanswered "T" is asked again by each getter, hence four timeouts.
  struct Row {
    const char* name;
    std::string instrument;
    const char* answer;              // version answer of the object
    std::vector<std::string> texts;  // model, model number, serial number, comment
    std::vector<std::string> lines;
  } rows[] = {
      {"T of 163 characters",
       fwtestbed::Scripted(5, "\"T\": \"" + fwtestbed::DetailAnswer("T", fields, 163) + "\""),
       "05V4146",
       {"Bus \xc3\xa9\xe2\x82\xac", "Nr 12", "", "note"},
       {}},
      {"T of 162 characters",
       fwtestbed::Scripted(5, "\"T\": \"" + fwtestbed::DetailAnswer("T", fields, 162) + "\""),
       "05V4146",
       {"", "", "", ""},
       {}},
      {"TR of 164 characters",
       fwtestbed::Scripted(5, "\"TR\": \"" + fwtestbed::DetailAnswer("TR", fields, 164) + "\""),
       "05V8114",
       {"Nr 12", "", "Bus \xc3\xa9\xe2\x82\xac", "note"},
       {}},
      {"T unanswered",
       fwtestbed::Scripted(5, ""),
       "05V4146",
       {"", "", "", ""},
       std::vector<std::string>(4, "E SARN-HEAD-II (COM1, Adr: 5): Timeout")},
      {"no details",
       fwtestbed::Scripted(5, ""),
       "00V882b",
       {"", "", "", ""},
       {"W SARN-DA: Device details not readable for this device"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::Bench bench({{"com1", {row.instrument}}}, "details" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    auto device = CreateDevice(0, row.answer);
    const std::vector<std::string> texts{device->GetModel().utf8_string(), device->GetModelNumber().utf8_string(),
                                         device->GetSerialNumber().utf8_string(), device->GetComment().utf8_string()};
    EXPECT_EQ(texts, row.texts);
    EXPECT_EQ(bench.recorder.lines, row.lines);
  }
}

}  // namespace identify_test
