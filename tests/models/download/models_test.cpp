// The stored-file models as the factory makes them: class, model number, extended hardware, clock and the
// memory poll, live and virtual; cTeskorTov's online ids; cVell2Tov's firmware gate; the network settings of
// cGorveTovS ("KZ") and the logger upload of the models that take programs.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sourcedcommand.h"
#include "core/varcommand.h"
#include "tests/models/download/downloadfixture.h"

namespace qvtest {
namespace models_test {

// Compares every definition by exact name and gives false for an empty table, so a virtual device,
// which has no definitions, defines nothing.
bool Defines(const cDevice& device, const char* name) {
  for (int i = 0; i < device.Definitions().GetCount(); ++i)
    if (device.Definitions()[i].name == name) return true;
  return false;
}

// One factory row: the type asked for and what the device must then report. The two numbers can
// differ: types 29, 30, 33 and 34 all report model number 29, and type 39 reports 36.
struct ModelCase {
  int type;
  const char* name;
  int modelNumber;
  bool extended;  // "EPARSEL", "LG2" and "LO2" in the settings list
  bool localClock;
  bool wifi;  // claims "Pseudo_Wifi"
};

// clang-format off
const ModelCase kModels[] = {
  {26, "VELL-TOV-II", 26, true,  true,  false},
  {27, "KARSEL-TOV-II", 27, true, true, false},
  {29, "LUN-TOV",     29, false, false, false},
  {30, "LUN-TOV",     29, false, false, false},
  {31, "SORV-TOV",    31, true,  true,  false},
  {33, "LUN-TOV",     29, false, false, false},
  {34, "LUN-TOV",     29, false, false, false},
  {39, "WOLDE-TOV",   36, true,  false, true },
  {40, "TARVIK-TOV",  40, false, true,  false},
};
// clang-format on

class StoreModels : public DownloadFixture {};

// Builds each row twice, because a virtual device must have the same name, number, clock and
// variables as a live one but send no "MI", hold no settings list and start no countdown.
TEST_F(StoreModels, FactoryRowsLiveAndVirtual) {
  for (const ModelCase& row : kModels) {
    for (bool isVirtual : {false, true}) {
      SCOPED_TRACE(std::to_string(row.type) + (isVirtual ? " virtual" : " live"));
      // The last argument false leaves the start-up requests in the port; without them the count
      // of "MI" below would have nothing to find.
      cDownloadVell2Tov* device = Build(row.type, isVirtual, kStoreAddress, false);
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->ModelName(), row.name);
      EXPECT_EQ(device->ModelNumber(), row.modelNumber);
      EXPECT_EQ(device->MemoryKind(), 2);
      EXPECT_TRUE(device->HasMemory());
      EXPECT_EQ(device->ClockUsesLocalTime(), row.localClock);
      EXPECT_EQ(device->HasDeviceVariable("Pseudo_Wifi"), row.wifi);
      EXPECT_FALSE(device->HasDeviceVariable("Pseudo_Other"));
      const std::vector<std::string> sent = Sent();
      EXPECT_EQ(std::count(sent.begin(), sent.end(), "MI"), isVirtual ? 0 : 1) << "the memory poll, once";
      if (isVirtual) {
        EXPECT_EQ(device->Definitions().GetCount(), 0);
        EXPECT_EQ(device->PollCountdown(), 0) << "no delayed start-up requests";
      } else {
        for (const char* name : {"EPARSEL", "LG2", "LO2"}) EXPECT_EQ(Defines(*device, name), row.extended) << name;
        EXPECT_TRUE(Defines(*device, "SPEC_AVG"));
      }
      // The next device is built at the same address, so it needs an empty collection, and the
      // recorded traffic must go or the next "MI" count would include this one.
      collection = std::make_unique<TestCollection>();
      Clear();
    }
  }
}

// The ids are added as OD2, pH, depth but expected as pH, OD2: the device sets the order, not the
// order of adding, and leaves the depth out even when it is carried.
TEST_F(StoreModels, TeskorOffersOnlyItsOwnOnlineIds) {
  cDownloadVell2Tov* device = Build(31);
  ASSERT_NE(device, nullptr);
  const std::vector<int> base = {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat, vt_cOxyg, vt_cAirHum, vt_cX1, vt_cX2};
  EXPECT_EQ(device->GetValueIds(), base);
  for (int id : {vt_cOD2, vt_cpH, vt_cDepth}) device->AddValueType(id);
  std::vector<int> expected = base;
  expected.insert(expected.end(), {vt_cpH, vt_cOD2});
  EXPECT_EQ(device->GetValueIds(), expected) << "66 and 72 only when carried, in their order; never 4";
}

// The rows sit on both sides of the gate: firmware 168 is refused and 169 is the first accepted.
// The measure number does not depend on the firmware, but the LUN-TOV, built through the same base
// class, does not report one.
TEST_F(StoreModels, Vell2FirmwareGateAndMeasureNumber) {
  struct Row {
    int firmware;
    bool eightAndNine;
  };
  for (const Row& row : {Row{168, false}, Row{169, true}}) {
    cDevice* device = nullptr;
    // Created directly on the collection because the firmware number has to vary.
    recorder->Run([&] { device = collection->CreateDevice(kStorePort, 3, 26, row.firmware, false, "", 0); });
    // Gives null when the factory made another class, which the assertion then stops on before the
    // pointer is used.
    auto* vell2 = dynamic_cast<cVell2Tov*>(device);
    ASSERT_NE(vell2, nullptr);
    EXPECT_EQ(vell2->SupportsCIEightAndNine(), row.eightAndNine) << row.firmware;
    EXPECT_TRUE(vell2->ReportsMeasureNumber());
    collection = std::make_unique<TestCollection>();
  }
  cDownloadVell2Tov* lun = Build(29);
  EXPECT_FALSE(lun->ReportsMeasureNumber());
}

// The "KZ" command the instrument gets for the four settings as given.
std::string Kz(const std::string& ssid, const std::string& wifiPw, const std::string& account,
               const std::string& uploadPw) {
  // Pads with zero bytes to the fixed length and then writes two hex digits per byte: "Lab" in a
  // field of 32 becomes 6 digits and 58 zeros. A longer text would be cut here, so pass only texts
  // that fit.
  auto field = [](std::string bytes, size_t length) {
    bytes.resize(length, '\0');
    return BytesToHexRaw(bytes);
  };
  // The length is fixed whatever the texts: 8 characters of start, 64 for each 32-byte field, 32
  // for each 16-byte field and 2 for each of the three separators, 206 in all.
  return "KZ008000" + field(ssid, 32) + "01" + field(wifiPw, 32) + "02" + field(account, 16) + "03" +
         field(uploadPw, 16);
}

TEST_F(StoreModels, NetworkSettingsGoOutTogetherPaddedAndSecret) {
  auto* device = dynamic_cast<cGorveTovS*>(Build(39));
  ASSERT_NE(device, nullptr);
  struct Row {
    const char* name;
    const char* text;
    int device;
    std::string sent;  // empty: nothing goes out
  };
  // The order of the rows matters, because the device keeps each accepted setting and sends all
  // four every time: the last row still carries "Lab", "pw" and the upload password. The accented
  // letter goes out as the single byte e9. An account of 17 characters is refused whole, not cut,
  // while 16 just fit. Address 5 is another device; -1 reaches the current one.
  const Row rows[] = {
      {"WIFI_SSID", "Lab", kStoreAddress, Kz("Lab", "", "", "")},
      {"UPLOAD_PASSWORD", "s\u00e9cret", kStoreAddress, Kz("Lab", "", "", "s\xe9" "cret")},
      {"WIFI_PW", "pw", 5, ""},
      {"WIFI_PW", "pw", -1, Kz("Lab", "pw", "", "s\xe9" "cret")},
      {"UPLOAD_ACCOUNT", "0123456789abcdefg", kStoreAddress, ""},
      {"UPLOAD_ACCOUNT", "0123456789abcdef", kStoreAddress, Kz("Lab", "pw", "0123456789abcdef", "s\xe9" "cret")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " for " + std::to_string(row.device) + ": " + row.text);
    // Drops only the recorded jobs, so that one job per row can be checked; the device and its
    // settings stay.
    Clear();
    Post(std::make_unique<cVarCommand>(ch_Setting, row.name, wxString::FromUTF8(row.text), row.device));
    if (row.sent.empty()) {
      EXPECT_TRUE(Sent().empty());
      continue;
    }
    ASSERT_EQ(port.Jobs().size(), 1u);
    EXPECT_EQ(port.Jobs()[0].text, row.sent);
    EXPECT_EQ(port.Jobs()[0].expected, "KZ");
    EXPECT_TRUE(port.Jobs()[0].secret);
    // Measures the expected text, so a slip in Kz() is caught as well.
    EXPECT_EQ(row.sent.size(), 206u);
  }
}

TEST_F(StoreModels, PasswordsReachOnlyTheCurrentDeviceAndNoTrace) {
  auto* first = dynamic_cast<cGorveTovS*>(Build(39, false, 2));
  auto* second = dynamic_cast<cGorveTovS*>(Build(39, false, 3));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The device built first is the current one, and the single job expected below rests on that.
  ASSERT_TRUE(first->IsCurrent());
  ASSERT_FALSE(second->IsCurrent());
  const std::string password = "hunter2pass";
  Post(std::make_unique<cVarCommand>(ch_Setting, "WIFI_PW", wxString(password), -1));
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].address, 2) << "only the current device sends";
  EXPECT_TRUE(port.Jobs()[0].secret);
  // The command carries the password as hex digits, so a trace of the command would show this form
  // and not the plain one.
  const std::string hex = BytesToHexRaw(password);
  for (const std::string& line : Lines({}))
    EXPECT_TRUE(line.find(password) == std::string::npos && line.find(hex) == std::string::npos) << line;
}

TEST_F(StoreModels, LoggerUploadFromTheBatchEngineOnly) {
  struct Row {
    int type;
    eCommandLineSource source;
    const char* text;
    std::vector<std::string> sent;
  };
  // Spaces, tabs and line ends all separate programs, and empty pieces send nothing, so the first
  // text gives exactly three. Batch and User may upload, Http may not, and type 40 sends nothing
  // even for Batch.
  const Row rows[] = {
      {29, eCommandLineSource::Batch, "SarnDABatchUpload:\nKL01 \tKL02\r\n\nKL03", {"KL01", "KL02", "KL03"}},
      {39, eCommandLineSource::User, "SarnDABatchUpload:\nKLff", {"KLff"}},
      {29, eCommandLineSource::Batch, "SarnDABatchUpload:", {}},
      {29, eCommandLineSource::Http, "SarnDABatchUpload:\nKL01", {}},
      {40, eCommandLineSource::Batch, "SarnDABatchUpload:\nKL01", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + row.text);
    cDownloadVell2Tov* device = Build(row.type);
    ASSERT_NE(device, nullptr);
    auto command = std::make_unique<cSourcedCommand>(ch_Unknown, row.text, row.source);
    // The handler gets a bare pointer; the command stays owned here and outlives the call.
    cCommand* raw = command.get();
    recorder->Run([&] { device->OnPlainCommand(raw); });
    std::vector<std::string> sent;
    for (const QueuedJob& job : port.Jobs())
      if (job.text.starts_with("KL")) sent.push_back(job.text);
    EXPECT_EQ(sent, row.sent);
    collection = std::make_unique<TestCollection>();
    Clear();
  }
}

}  // namespace models_test
}  // namespace qvtest
