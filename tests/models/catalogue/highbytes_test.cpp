// Replies that carry bytes of 0x80-0xff, from line noise or a damaged field, as every family's decoder gets them
// from the port: no assertion of the window library fires (it would put up its modal box in the program), and
// every text that a decoder makes of them holds the code page's characters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/busframe.h"
#include "comm/comproc.h"
#include "comm/comeventreceiver.h"
#include "comm/ports/comport.h"
#include "comm/ports/serialnodes.h"
#include "core/tools/codepage.h"
#include "models/classictov/classictov.h"
#include "sensors/dov/dov.h"
#include "sensors/meteo/meteo.h"
#include "sensors/pex485/pex485.h"
#include "sensors/pex500/pex500.h"
#include "sensors/sensormodels.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/models/catalogue/catalogueclasses.h"
#include "tests/support/failedasserts.h"

namespace qvtest {
namespace highbytes_test {

constexpr int kNumber = 20;
constexpr int kPort = 4;

// Every reply code that a family's dispatcher knows, and one that none knows.
const char* const kCodes[] = {"O",  "R",  "S",  "G",  "L",  "T",  "Q",  "D",  "C",  "Z",  "H",  "I",  "E",
                              "AR", "ML", "MR", "SR", "TR", "KX", "KC", "KP", "KT", "XR", "XS", "XC", "XP",
                              "YS", "SE", "MI", "LR", "LP", "SW", "PM", "KZ", "XW", "CC", "AK", "SC", "MS",
                              "MC", "SY", "SX", "LC", "KF", "IC", "MD", "AW", "SY00", "SY01", "SY02", "??"};
// The request ids that the families decode under: polls, pulses, clocks, references, downloads, uploads.
const int kRequestIds[] = {1, 2, 5, 6, 30, 100};

// The classic's replies as its jobs let them through: binary ones at their fixed length, texts up to their end.
struct ClassicReply {
  int id;
  std::size_t length;  // 0 for a text
  const char* end;     // of a text
};
const ClassicReply kClassicReplies[] = {
    {clIdStatus,     22, ""},     {clIdSatRecord,   32, ""},     {clIdFoFmRecord, 32, ""},
    {clIdSatGraph,   256, ""},    {clIdStartup,     184, ""},    {clIdSettings,   35, ""},
    {clIdLightList,  0, "\r\n"}, {clIdOnlineCurve, 0, "@@"},    {clIdTime,       0, "\r\n"},
    {clIdDate,       0, "\r\n"}, {clIdFirstBlock,  33, ""},     {clIdNextBlock,  33, ""},
    {clIdMemorySize, 0, "\r\n"}, {clIdRingCheck,   33, ""},     {clIdPulseWatch, 22, ""},
};

// Every byte of 0x80-0xff once, the same bytes spread over a reply of digits long enough for every field, and
// replies cut short to one to three such bytes, where a decoder that indexes past the end would assert.
std::vector<std::string> HighPayloads() {
  std::string high, spread;
  for (int b = 0x80; b <= 0xff; ++b) high += char(b);
  for (int i = 0; i < 400; ++i) spread += i % 3 == 2 ? char(0x80 + (i / 3) % 0x80) : '0';
  return {high, spread, "\x80", "\xe4\xff", "\x9f\x80\xe4"};
}

// Whether each character of the text is one of the code page's.
bool CodePageText(const wxString& text) {
  for (const wchar_t c : text) {
    uint8_t byte;
    if (!CodePageByte(c, byte)) return false;
  }
  return true;
}

class HighBytes : public testing::Test {
 protected:
  void SetUp() override {
    RegisterEveryModel();
    RegisterSensorModels();
    RegisterClassicModels();
    RegisterModelMaker(kPex500Model, &MakePex500);
    RegisterModelMaker(kPex485pHModel, &MakePex485pH);
    RegisterModelMaker(kMeteoModel, &MakeMeteo);
    RegisterModelMaker(kDovModel, &MakeDov);
    // No port of the machine is opened: what a decoder sends goes to no line.
    SetSerialDeviceNodes({});
    cComPort::SetTransportFactory([](int) { return std::unique_ptr<cPhysicalComPort>(); });
  }
  // The devices' requests made a scheduler of their own; it goes with the test, or the next suite's fake port
  // would find it in its place.
  void TearDown() override {
    DestroyComProc();
    cComPort::SetTransportFactory(nullptr);
  }

  std::unique_ptr<cDevice> Make(const cModelRow& row) {
    cModelMaker maker = ModelMaker(row);
    if (!maker) return nullptr;
    return std::unique_ptr<cDevice>(maker({row.modelNumber, 0x90, false, kPort, kNumber, wxString(), 0, false}));
  }
  void Answer(cDevice& device, int requestId, const std::string& bytes) {
    recorder.Run([&] { DeliverComResult(&device, comStatusAccepted, requestId, std::string(), bytes, 1'000'000, kPort); });
  }
  // The texts that the decoders posted which are not the code page's, as "name=text" lines.
  std::vector<std::string> ForeignTexts() const {
    std::vector<std::string> foreign;
    for (const RecordedCommand& c : recorder.log)
      if (!CodePageText(c.name) || !CodePageText(c.text)) foreign.push_back(c.Line());
    return foreign;
  }

  BusRecorder recorder;
  AssertsFailTheTest asserts;
};

TEST_F(HighBytes, EveryDecoderOfEveryFamilyTakesThemWithoutAnAssertion) {
  int count = 0;
  const cModelRow* rows = ModelRows(count);
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const cModelRow& row = rows[i];
    std::unique_ptr<cDevice> device = Make(row);
    if (!device) continue;
    ++made;
    SCOPED_TRACE(std::string(row.className) + " of type " + std::to_string(row.type));
    recorder.Clear();
    for (const std::string& payload : HighPayloads()) {
      if (row.args == ma_Classic) {
        for (const ClassicReply& reply : kClassicReplies) {
          if (reply.length == 0) {
            Answer(*device, reply.id, payload + reply.end);
            Answer(*device, reply.id, "12:3\xe4:56" + std::string(reply.end));
          } else {
            std::string bytes;
            while (bytes.size() < reply.length) bytes += payload;
            Answer(*device, reply.id, bytes.substr(0, reply.length));
          }
        }
        continue;
      }
      for (const char* code : kCodes)
        for (int id : kRequestIds) Answer(*device, id, BusFrame(kNumber, code + payload));
    }
    EXPECT_EQ(ForeignTexts(), std::vector<std::string>());
  }
  EXPECT_GT(made, 30);
}

// The texts the decoders make of such bytes are the code page's characters: 0x80 is the euro sign.
TEST_F(HighBytes, TextsOfRepliesAreTheCodePagesCharacters) {
  const struct {
    const char* name;
    int type;
    int requestId;
    std::string reply;
    std::string line;  // the posted variable, as the recorder writes it
  } rows[] = {
      {"classic clock", 19, clIdTime, "12:3\xe4:56\r\n", "17 DeviceTime=12:3\u00e4:56 @20"},
      {"classic clock, the euro byte", 19, clIdTime, "12:3\x80:56\r\n", "17 DeviceTime=12:3\u20ac:56 @20"},
      {"classic date", 19, clIdDate, "24.1\x9f.25\r\n", "17 DeviceDate=2025-1\u0178-24 @20"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::unique_ptr<cDevice> device = Make(*FindModelRow(r.type));
    ASSERT_NE(device, nullptr);
    recorder.Clear();
    Answer(*device, r.requestId, r.reply);
    const std::vector<std::string> lines = recorder.Lines({ch_MemDev});
    EXPECT_NE(std::find(lines.begin(), lines.end(), r.line), lines.end()) << testing::PrintToString(lines);
  }
}

}  // namespace highbytes_test
}  // namespace qvtest
