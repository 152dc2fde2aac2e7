// The replies of the second generation as one table (reply in; variables, status and switch values, polls
// and posts out), the calibration windows that the status reply drives, the sensor values that a pulse
// result appends, the text messages against python3's code page, and the clock under three time zones.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/tools/hexformat.h"
#include "data/sync.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/models/bus2/vell2fixture.h"

namespace qvtest {
namespace answers_test {

using Fields = std::vector<std::pair<size_t, std::string>>;

struct ReplyCase {
  const char* what;
  int firmware;
  std::vector<std::string> before;  // replies that set the stage
  std::string reply;
  std::vector<std::string> polls;                  // jobs of this family's polls and commands
  std::map<std::string, int> variables;            // NO_VALUE: no value
  std::map<std::string, int> status;
  std::map<std::string, int> switches;
  std::vector<std::string> progress;               // plain posts on channel 22
  std::map<std::string, int> preset = {};          // status values before the replies
};

// A status reply of 60 characters with the change byte, "LP" and the message and calibration bytes given.
std::string Status(const Fields& fields, size_t length = 60) { return Body("O", length, fields); }

// The jobs of the family's own decoding, without the polls of the base's status decoding.
std::vector<std::string> FamilyJobs(const std::vector<std::string>& jobs) {
  std::vector<std::string> out;
  for (const std::string& job : jobs) {
    std::string text = job.substr(0, job.find(' '));
    if (text == "S" || text == "SE" || text == "KT" || text == "L" || text == "Fdf00ff00") out.push_back(text);
  }
  return out;
}

const std::string kNoMessage = "00";
const int kNone = NO_VALUE;

// A settings dump of 180 characters with the fields given.
std::string Dump(const Fields& fields, size_t length = 180) { return Body("S", length, fields); }

// clang-format off
const ReplyCase kReplies[] = {
  {"first O of new firmware reads both blocks", 0x90, {}, Status({{55, "21"}}), {"S", "SE", "Fdf00ff00"}, {}, {}, {}, {}},
  {"same change byte again reads neither",     0x90, {Status({{55, "21"}})}, Status({{55, "21"}}), {}, {}, {}, {}, {}},
  {"a new low nibble reads S only",            0x90, {Status({{55, "21"}})}, Status({{55, "22"}}), {"S"}, {}, {}, {}, {}},
  {"a new high nibble reads SE only",          0x90, {Status({{55, "21"}})}, Status({{55, "31"}}), {"SE"}, {}, {}, {}, {}},
  {"firmware 99 ignores the change byte",      99,   {}, Status({{55, "21"}}), {"Fdf00ff00"}, {}, {}, {}, {}},
  {"O of 56 characters reads both blocks",     0x90, {}, Status({{55, "2"}}, 56), {"S", "SE", "Fdf00ff00"}, {}, {{"LP", -1}}, {}, {}},
  {"O of 55 characters reads both blocks",     0x90, {}, Status({}, 55), {"S", "SE", "Fdf00ff00"}, {}, {{"LP", -1}}, {}, {}},
  {"O of 58 characters leaves LP",             0x90, {}, Status({{55, "00"}, {57, "1"}}, 58), {"S", "SE", "Fdf00ff00"}, {}, {{"LP", -1}}, {}, {}},
  {"O of 59 characters stores LP",             0x90, {}, Status({{55, "00"}, {57, "01"}}, 59), {"S", "SE", "Fdf00ff00"}, {}, {{"LP", 1}}, {}, {}},
  {"LP bit 0 only",                            99,   {}, Status({{57, "fe"}}), {"Fdf00ff00"}, {}, {{"LP", 0}}, {}, {}},
  // The start-up's clear of the message flag waits for the first status reply, so that a message that waits
  // already is read first (its own clear follows it); a later reply clears nothing.
  {"KT flag polls the message",                99,   {}, Status({{15, "20"}}), {"KT"}, {}, {}, {}, {}},
  {"a later O without a message clears nothing", 99, {Status({})}, Status({}), {}, {}, {}, {}, {}},
  {"a message after the first O is read",      99,   {Status({})}, Status({{15, "20"}}), {"KT"}, {}, {}, {}, {}},
  {"an O cut before byte 15 reads no message", 99,   {}, Status({}, 16), {"Fdf00ff00"}, {}, {}, {}, {}},
  {"other bits of byte 15 poll no message",    99,   {}, Status({{15, "df"}}), {"Fdf00ff00"}, {}, {}, {}, {}},
  // Calibrations: running is bit 3 of byte 17, the program at 23, the count at 25.
  {"PAR-list calibration reported opens",      99,   {}, Status({{17, "08"}, {23, "40"}, {25, "02"}}), {"Fdf00ff00"}, {}, {{"LLCALIB", 1}}, {},
   {"ProgressWindowOpen=12;Abort;Calibrate PAR list"}},
  {"running calibration advances by the step", 99,   {Status({{17, "08"}, {23, "40"}, {25, "02"}})},
   Status({{17, "08"}, {23, "40"}, {25, "05"}}), {}, {}, {{"LLCALIB", 1}}, {}, {"ProgressWindowProgress=5"}},
  {"a count that does not grow posts nothing", 99,   {Status({{17, "08"}, {23, "40"}, {25, "05"}}), Status({{17, "08"}, {23, "40"}, {25, "05"}})},
   Status({{17, "08"}, {23, "40"}, {25, "04"}}), {}, {}, {{"LLCALIB", 1}}, {}, {}},
  {"the end closes and reads the light list",  99,   {Status({{17, "08"}, {23, "40"}, {25, "05"}})},
   Status({{17, "00"}, {23, "40"}}), {"L"}, {}, {{"LLCALIB", 0}}, {}, {"ProgressWindowClose"}},
  {"another program closes despite bit 3",     99,   {Status({{17, "08"}, {23, "43"}})},
   Status({{17, "08"}, {23, "46"}}), {}, {}, {{"FOCALIB", 0}, {"IPARCALIB", 1}}, {},
   {"ProgressWindowClose", "ProgressWindowOpen=3;Abort;Calibrate Internal PAR"}},
  {"F-offset window",                          99,   {}, Status({{17, "08"}, {23, "43"}}), {"Fdf00ff00"}, {}, {{"FOCALIB", 1}}, {},
   {"ProgressWindowOpen=8;Abort;Calibrate F-Offset"}},
  // The settings dump.
  {"dump: flag bytes as masked values",        99,   {}, Dump({{63, "c8"}, {73, "3e"}, {111, "81"}}), {}, {},
   {{"CTPUREV", 64}, {"EPARONLY", 128}, {"STIR", 2}, {"CTPU", 4}, {"STIC", 8}, {"LPAL", 16}, {"CTRL1", 1}, {"CTRL2", 0}, {"CTRL8", 1}},
   {{"BEEP", 1}}, {}},
  {"dump: cleared bits",                       99,   {}, Dump({{63, "00"}, {73, "00"}}), {}, {},
   {{"CTPUREV", 0}, {"EPARONLY", 0}, {"STIR", 0}}, {{"BEEP", 0}}, {}},
  {"dump: words, bytes and tenths",            99,   {},
   Dump({{59, "03"}, {77, "0fa0"}, {81, "fed4"}, {107, "0064"}, {113, "0c"}, {115, "05"}, {117, "0258"}, {135, "8000"},
         {131, "03e8"}, {123, "0a"}, {129, "64"}, {145, "01"}, {121, "32"}, {57, "fe"}, {139, "ff"}, {141, "14"},
         {143, "02"}, {151, "06"}, {153, "1388"}, {169, "0001"}}),
   {}, {{"OXYMI", kNone}, {"ILG", 4000}, {"ILO", -300}, {"AF", 100}, {"LCL", 12}, {"DL", 5}, {"STOT", 60}, {"STRT", kNone},
        {"LPI", 1000}, {"LPR", 10}, {"LPW", 100}, {"LPMODE", 1}, {"STSP", 50}, {"TRSA", 254}, {"TRFR", kNone},
        {"MLC2", 20}, {"EPARSEL", kNone}, {"PARGAINPROFILE", 6}, {"PARGAIN_RED", 5000}, {"PARGAIN_CUSTOM", 1}},
   {}, {}, {}},
  {"dump: LG2 and LO2 dropped without the extended hardware", 99, {}, Dump({{91, "0010"}, {103, "0020"}}), {},
   {{"LG2", kNone}, {"LO2", kNone}}, {}, {}, {}},
  {"dump cut short leaves what it does not hold", 99, {Dump({{113, "0a"}, {111, "ff"}, {73, "3e"}})}, Dump({{73, "00"}}, 100), {},
   {{"LCL", 10}}, {{"STIR", 0}, {"CTRL1", 1}, {"CTRL8", 1}}, {}, {}},
  // Extended switches.
  {"SE: bank bits, intensities and FoFm switches", 99, {},
   Body("SE", 46, {{6, "81"}, {8, "0a"}, {22, "0b"}, {24, "0c"}, {38, "0d"}, {40, "0e"}, {42, "0d"}}), {},
   {{"CTRL1INT", 10}, {"CTRL8INT", 11}, {"CTRLB1INT", 12}, {"CTRLB8INT", 13}, {"CTPUINT", 14}},
   {{"CTRLB1", 1}, {"CTRLB2", 0}, {"CTRLB8", 1}}, {{"SPEC_SATHOOK", 1}, {"LC_FOFM", 1}, {"IC_FOFM", 1}}, {}},
};
// clang-format on

class Vell2AnswerTest : public Vell2Fixture {};

TEST_F(Vell2AnswerTest, Replies) {
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.what);
    Make({c.firmware});
    for (const auto& [name, value] : c.preset) tov->SetStatusValue(name, value, true, false, -1);
    for (const std::string& reply : c.before) Answer(reply);
    Clear();
    Answer(c.reply);
    EXPECT_EQ(FamilyJobs(Jobs()), c.polls);
    for (const auto& [name, value] : c.variables) EXPECT_EQ(tov->VariableValue(name), value) << name;
    for (const auto& [name, value] : c.status) EXPECT_EQ(tov->StatusValue(name), value) << name;
    for (const auto& [name, value] : c.switches) EXPECT_EQ(tov->SettingValue(name), value) << name;
    std::vector<std::string> progress;
    for (const std::string& line : recorder->Lines({ch_Progress})) progress.push_back(line.substr(3));
    EXPECT_EQ(progress, c.progress);
    tov.reset();
  }
}

// A device found again builds its settings list again and reads both blocks as at its first start-up, though
// its change byte is the one it showed before the loss: otherwise every setting, the ETR factor among them,
// would stay without value.
TEST_F(Vell2AnswerTest, ADeviceFoundAgainReadsBothBlocksAgain) {
  Make({0x90});
  Answer(Status({{55, "21"}}));
  Answer(Dump({}));
  ASSERT_NE(tov->VariableValue("EF"), NO_VALUE);
  tov->Virtualize();
  EXPECT_EQ(tov->VariableValue("EF"), NO_VALUE) << "the settings went with the device";
  tov->BuildSettingsList();
  Clear();
  Answer(Status({{55, "21"}}));
  EXPECT_EQ(FamilyJobs(Jobs()), (std::vector<std::string>{"S", "SE", "Fdf00ff00"}));
  Answer(Dump({}));
  EXPECT_NE(tov->VariableValue("EF"), NO_VALUE);
}

TEST_F(Vell2AnswerTest, StatusReplyPostsTheOffsetValue) {
  Make({99, false, true});
  Answer(Status({{51, "0102"}}));
  EXPECT_EQ(tov->FofsValue(), 258);
  std::vector<std::string> posts;
  for (const std::string& line : recorder->Lines({ch_ValueVar}))
    if (line.find("cFOFS") != std::string::npos) posts.push_back(line);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[0].find("@-1"), std::string::npos) << "the current device's copy comes first";
  EXPECT_NE(posts[1].find("@2"), std::string::npos);
}

// The sensor values of "R" are in the extra values before the base builds the pulse record.
TEST_F(Vell2AnswerTest, ResultSetsTheExtraValues) {
  Make();
  Answer(Body("R", 64, {{45, "00d2"}, {49, "ffff"}, {53, "8000"}, {57, "0007"}, {35, "7b"}}));
  EXPECT_EQ(tov->ExtraSatValues(), (std::vector<int>{210, -1, NO_VALUE, 7, 123}));
}

// A firmware's shorter result reply, or one cut anywhere: a field its data do not hold in full is no value
// (the battery's raw bits read what digits there are), never read from the check digits or the CR.
TEST_F(Vell2AnswerTest, ResultOfEveryLengthReadsItsDataOnly) {
  const Fields fields = {{45, "00d2"}, {49, "0010"}, {53, "0020"}, {57, "0007"}, {35, "7b"}};
  const std::vector<std::pair<size_t, int>> words = {{45, 210}, {49, 16}, {53, 32}, {57, 7}};
  for (size_t length = 3; length <= 64; ++length) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    Make();
    Answer(Body("R", length, fields).substr(0, length - 2));
    std::vector<int> expected;
    for (auto [at, value] : words) expected.push_back(at + 4 <= length ? value : NO_VALUE);
    expected.push_back(length >= 37 ? 123 : length == 36 ? 7 : 0);
    EXPECT_EQ(tov->ExtraSatValues(), expected);
    tov.reset();
  }
}

// A status reply of every length up to the full one: the change byte as far as it goes (0 past the data)
// still reads both blocks, the message flag, "LP" and value 207 only from the data.
TEST_F(Vell2AnswerTest, StatusOfEveryLengthReadsItsDataOnly) {
  const Fields fields = {{15, "20"}, {51, "0102"}, {55, "21"}, {57, "01"}};
  for (size_t length = 3; length <= 60; ++length) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    Make();
    Answer(Status(fields, length).substr(0, length - 2));
    std::vector<std::string> polls = {"S", "SE", length >= 17 ? "KT" : "Fdf00ff00"};
    EXPECT_EQ(FamilyJobs(Jobs()), polls);
    EXPECT_EQ(tov->StatusValue("LP"), length >= 59 ? 1 : -1);
    EXPECT_EQ(tov->FofsValue(), length >= 55 ? 258 : 0);
    tov.reset();
  }
}

// Python's code page for the bytes 1 to 254, "?" for what it leaves undefined.
std::string PythonText(const std::string& hex) {
  std::string command = "/usr/bin/python3 -c \"import sys; sys.stdout.buffer.write(bytes.fromhex('" + hex +
                        "').decode('cp1252', errors='replace').replace('\\ufffd', '?').encode('utf-8'))\"";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pipe) pclose(pipe);
  return out;
}

struct MessageCase {
  const char* what;
  int kind;
  std::string bytes;  // hex
  std::string prefix;
};

TEST_F(Vell2AnswerTest, TextMessages) {
  std::string every;
  for (int b = 1; b <= 254; ++b) every += ByteToHexRaw(b);
  // clang-format off
  const MessageCase cases[] = {
    {"error",                   1, "4f4b",       "#2: unknown Vell-TOV | ERROR: "},
    {"barcode",                 2, "3132",       "#2: unknown Vell-TOV | BARCODE: "},
    {"kind 3 has no word",      3, "41",         "#2: unknown Vell-TOV | "},
    {"bytes 0 and 255 skipped", 3, "4100ff42",   "#2: unknown Vell-TOV | "},
    {"every byte 1 to 254",     0, every,        "#2: unknown Vell-TOV | "},
  };
  // clang-format on
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    data.records.clear();
    Answer("KT" + ByteToHexRaw(c.kind) + c.bytes);
    ASSERT_EQ(data.records.size(), 1u);
    auto* sync = dynamic_cast<cSync*>(data.records[0].get());
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->GetTypeCode(), 10);
    EXPECT_EQ(sync->GetText(), wxString());
    std::string shown;
    for (size_t i = 0; i + 1 < c.bytes.size(); i += 2)
      if (c.bytes.substr(i, 2) != "00" && c.bytes.substr(i, 2) != "ff") shown += c.bytes.substr(i, 2);
    EXPECT_EQ(sync->GetDescription().utf8_string(), c.prefix + PythonText(shown));
    EXPECT_EQ(FamilyJobs(Jobs()), (std::vector<std::string>{"Fdf00ff00"}));
    tov.reset();
  }
}

class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    const char* old = getenv("TZ");
    had = old != nullptr;
    if (had) previous = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedZone() {
    if (had)
      setenv("TZ", previous.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had = false;
  std::string previous;
};

TEST_F(Vell2AnswerTest, ClockInEveryZone) {
  for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(zone);
    ScopedZone scoped(zone);
    Make({0x90, false, true});
    Answer("AR78563412", 5);
    EXPECT_EQ(tov->ClockPollCounter(), 0);
    EXPECT_EQ(tov->DeviceClockMs(), 0x12345678LL * 1000);
    EXPECT_EQ(recorder->Lines({ch_MemDev}),
              (std::vector<std::string>{"17 DeviceDate=1979-09-05 @2", "17 DeviceTime=22:51:36 @2",
                                        "17 DeviceTime=22:51:36 @-1", "17 DeviceDate=1979-09-05 @-1"}));
    tov.reset();
  }
  Make();
  Answer("AR78563412", 1);
  EXPECT_FALSE(tov->HasDeviceClock()) << "only the clock poll's id decodes the clock";
}

TEST_F(Vell2AnswerTest, FailureVirtualizesAndVirtualIgnores) {
  Make();
  recorder->Run([&] { tov->OnComAnswer(comStatusTimedOut, 1, wxString(), wxString(), 0, kVell2Port); });
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), (std::vector<std::string>{"1 VirtualizeChannel #2"}));
  tov->Virtualize();
  Clear();
  Answer(Dump({{113, "0a"}}));
  EXPECT_EQ(tov->VariableValue("LCL"), NO_VALUE);
}

}  // namespace answers_test
}  // namespace qvtest
