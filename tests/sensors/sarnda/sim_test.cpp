// The logger against the simulator's pty over the real scheduler: its start-up and poll rhythm, writes the
// simulated logger keeps, its clock set to UTC, a long upload beside the polls, and the GPRS password in no
// trace, polls answered with other letters, asked again with the logger kept, and damaged replies asked again,
// never decoded. Every frame the program wrote
// is checked against python3-crcmod.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/timestamps.h"
#include "support/testsupport.h"
#include "tests/devices/support/simline.h"
#include "tests/sensors/sarnda/sarndafixture.h"
#include "tests/sensors/support/crcframes.h"
#include "tests/sensors/support/otherreply.h"
#include "tests/sensors/support/damagedreplies.h"

namespace qvtest {
namespace sim_test {

std::string Logger(const std::string& extra = "") {
  return R"([{"name": "logger", "model": "sarnda", "address": 0, "scos": 1, "cw": 600,
    "gprs": ["user", "s3cr3t-Pw", "apn.example"])" + extra + "}]";
}

class SarnSim : public DeviceFixture {
 protected:
  SarnSim() { SetModelMakerOverride(kSarnDAModel, &MakeSarnDA); }
  cSarnDA* Make() {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, 0, kSarnDAModel, 0x10, false, "", 0); });
    return dynamic_cast<cSarnDA*>(device);
  }
  // Ticks the line, and the logger's slow tick every fifth tick, until done holds. Notes for each status poll
  // the slow ticks since the status reply before it.
  bool Run(SimLine& line, cSarnDA* logger, const std::function<bool()>& done, int maxTicks) {
    int tick = 0;
    return line.Run(
        [&] {
          if (++tick % 5 == 0 && logger->IsEnabled()) {
            const int countdown = logger->PollCountdown();
            if (countdown == kSarnStatusPollTicks) sinceReply = 0;
            recorder->Run([&] { logger->OnSlowTick(); });
            ++sinceReply;
            if (countdown == 1) pollGaps.push_back(sinceReply);
          }
          return done();
        },
        maxTicks);
  }
  static bool Noted(const SimLine& line, const std::string& state) {
    const auto states = line.States(0);
    return std::find(states.begin(), states.end(), state) != states.end();
  }

  int sinceReply = 0;
  std::vector<int> pollGaps;
};

TEST_F(SarnSim, StartUpThenStatusEverySecondAndFileEveryTenth) {
  SimLine line(Logger(), "sarnda.json");
  ASSERT_TRUE(line.Open());
  cSarnDA* logger = Make();
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(Run(line, logger, [&] { return line.Count("AR") >= 4; }, 30000));
  std::vector<std::string> texts = line.Texts();
  // The first reply of each kind that is read is asked once more, to learn its length; "X00" and "SY03" are
  // not read.
  const std::vector<std::string> startup = {"X00",  "T",    "T",    "SR",   "SR", "SY00", "SY00", "SY01",
                                            "SY01", "SY02", "SY02", "SY03", "O",  "O",    "AR",   "AR"};
  ASSERT_GE(texts.size(), startup.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + long(startup.size())), startup);
  // Between two file polls, ten status polls; the first file poll is the second of its two copies.
  std::vector<size_t> files;
  for (size_t i = startup.size() - 1; i < texts.size(); ++i)
    if (texts[i] == "AR") files.push_back(i);
  ASSERT_EQ(files.size(), 3u);
  for (size_t k = 1; k < files.size(); ++k)
    EXPECT_EQ(std::count(texts.begin() + long(files[k - 1]), texts.begin() + long(files[k]), std::string("O")), 10);
  ASSERT_GE(pollGaps.size(), 21u);
  EXPECT_EQ(pollGaps[0], 1) << "the first poll at the first tick";
  for (size_t k = 1; k < pollGaps.size(); ++k) EXPECT_EQ(pollGaps[k], kSarnStatusPollTicks) << k;
  EXPECT_EQ(logger->ModelDescription(), "Sarn logger");
  EXPECT_EQ(logger->SerialNumber(), "SN 4711");
  EXPECT_EQ(logger->Comment(), "meadow");
  EXPECT_EQ(logger->FileName(), "LOG00001.CSV");
  EXPECT_EQ(logger->GprsAccessPoint(), "apn.example");
  EXPECT_EQ(logger->VariableValue("CW"), 600);
  EXPECT_EQ(logger->VariableValue("TIMEOFF"), 60);
  EXPECT_EQ(logger->StatusValue("SCOS"), 1);
  ExpectCrcmodFrames(line.Requests());
}

TEST_F(SarnSim, WritesReachTheLoggerAndItsClockRunsInUtc) {
  SimLine line(Logger(), "sarnda.json");
  ASSERT_TRUE(line.Open());
  cSarnDA* logger = Make();
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(Run(line, logger, [&] { return line.Count("O") >= 1 && logger->HasDeviceTime(); }, 6000));
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CW", 14400, 0));
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "TIMEOFF", -720, 0));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "SCOS", 0, 0));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "C", 1, -1));
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "GPRSLogin", wxString("ab"), 0));
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString("plot7"), 0));
  recorder->Post(std::make_unique<cCommand>(ch_Unknown, "SyncTime"));
  const int64_t synced = NowMs();
  ASSERT_TRUE(Run(line, logger, [&] { return Noted(line, "comment=706c6f7437" + std::string(30, '0')); }, 6000));
  for (const char* state : {"CW=14400", "TIMEOFF=-48", "SCOS=0", "clock=on", "SX00=ab"})
    EXPECT_TRUE(Noted(line, state)) << state;
  const size_t polls = pollGaps.size();
  ASSERT_TRUE(Run(line, logger, [&] { return pollGaps.size() >= polls + 2 && logger->ClockOn(); }, 6000));
  EXPECT_NEAR(double(logger->DeviceTime()), double(synced), 5000.0) << "the logger's clock holds UTC";
  ExpectCrcmodFrames(line.Requests());
}

TEST_F(SarnSim, ALongUploadKeepsTheStatusPollGoing) {
  const ProcessResult made = RunPython("tests/sensors/sarnda/upload_lists.py", {"2400", "99", "3"});
  ASSERT_EQ(made.status, 0);
  std::string text = "SarnDABatchUpload:\n" + made.out;
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1301);
  SimLine line(Logger(), "sarnda.json");
  ASSERT_TRUE(line.Open());
  cSarnDA* logger = Make();
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(Run(line, logger, [&] { return line.Count("O") >= 1; }, 6000));
  recorder->Post(std::make_unique<cSourcedCommand>(ch_Unknown, text, eCommandLineSource::Batch));
  const size_t before = pollGaps.size();
  ASSERT_TRUE(Run(line, logger, [&] { return !logger->Uploading(); }, 400000));
  EXPECT_TRUE(Noted(line, "upload=1300"));
  EXPECT_TRUE(Noted(line, "program=2400/99"));
  EXPECT_TRUE(Run(line, logger, [&] { return Noted(line, "SCOS=0"); }, 2000)) << "batch autostart after the program";
  ASSERT_GT(pollGaps.size(), before + 2) << "the upload lasted long enough to see polls";
  for (size_t k = before; k < pollGaps.size(); ++k) EXPECT_EQ(pollGaps[k], kSarnStatusPollTicks) << k;
  const auto progress = recorder->Lines({ch_Progress});
  EXPECT_EQ(std::count(progress.begin(), progress.end(), "22 ProgressWindowProgress=1"), 1299);
  EXPECT_EQ(progress.back(), "22 ProgressWindowClose");
  ExpectCrcmodFrames(line.Requests());
}

TEST_F(SarnSim, ThePasswordIsInNoTrace) {
  const std::string password = "s3cr3t-Pw";
  const std::string hex = BytesToHexRaw(password);
  testing::internal::CaptureStdout();
  std::vector<std::string> requests;
  {
    SimLine line(Logger(), "sarnda.json");
    ASSERT_TRUE(line.Open());
    cSarnDA* logger = Make();
    ASSERT_NE(logger, nullptr);
    ASSERT_TRUE(Run(line, logger, [&] { return line.Count("AR") >= 1; }, 6000));
    recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "GPRSPassword", wxString(password), 0));
    ASSERT_TRUE(Run(line, logger, [&] { return Noted(line, "SX01=9 characters"); }, 6000));
    requests = line.Requests();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::find(requests.begin(), requests.end(), BusFrame(0, "SX01" + hex)), requests.end())
      << "the password does reach the logger";
  EXPECT_EQ(out.find(password), std::string::npos);
  EXPECT_EQ(out.find(hex), std::string::npos);
  for (const RecordedCommand& c : recorder->log) {
    EXPECT_EQ(c.name.utf8_string().find(hex), std::string::npos);
    EXPECT_EQ(c.text.utf8_string().find(hex), std::string::npos);
  }
}

// A reply of other letters (a late reply to an earlier request) leaves its poll unanswered: the status poll
// comes at its usual time, another poll goes out again (the password's secret as before), and a logger that
// answers so is never lost over it.
TEST_F(SarnSim, PollsAnsweredWithOtherLettersGoOnAndTheLoggerIsKept) {
  const OtherLettersRow<cSarnDA> rows[] = {
      {"O", 3, 5, [](cSarnDA&) { return true; }},
      {"SY01", 3, 4, [](cSarnDA&) { return true; }},
      {"SY02", 3, 4, [](cSarnDA& logger) { return logger.GprsAccessPoint() == "apn.example"; }},
      {"AR", 3, 4, [](cSarnDA& logger) { return logger.FileName() == "LOG00001.CSV"; }},
      {"SR", 20, 16, [](cSarnDA&) { return true; }},
  };
  for (const OtherLettersRow<cSarnDA>& row : rows) {
    SCOPED_TRACE(row.request);
    SimLine line(Logger(R"(, "faults": [)" + OtherReplyFault(row.request, "T", row.count) + "]"), "sarnda.json");
    ASSERT_TRUE(line.Open());
    testing::internal::CaptureStdout();
    cSarnDA* logger = Make();
    pollGaps.clear();
    EXPECT_TRUE(Run(line, logger, [&] {
      return logger->IsVirtual() ||
             (line.Count(row.request) >= row.asked && line.Count("O") >= 5 && row.answered(*logger));
    }, 60000)) << "the poll cycle goes on";
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(BytesToHexRaw("s3cr3t-Pw")), std::string::npos) << "the password asked again is secret too";
    EXPECT_FALSE(logger->IsVirtual());
    const auto lost = recorder->Lines({ch_ChannelList});
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #0"), 0);
    for (size_t k = 1; k < pollGaps.size(); ++k) EXPECT_EQ(pollGaps[k], kSarnStatusPollTicks) << k;
    collection = std::make_unique<TestCollection>();  // the next row's logger is a new one
  }
}

// The logger's faults' runs: every decoded reply of it, the start-up reads, the status and the file poll.
struct Letter {
  const char* command;
  int at;  // inside a field the logger decodes, or its letters
  bool between;
};
const Letter kLetters[] = {{"T", 30, false},    {"SR", 10, false}, {"SY00", 8, false}, {"SY01", 8, false},
                           {"SY02", 10, false}, {"O", 9, true},    {"AR", 14, false}, {"O", 2, true}};

class SarnFaultSim : public SarnSim {
 protected:
  struct Outcome {
    std::set<std::string> posted;
    bool kept = false;
    std::vector<std::string> sent;
    std::string out;
  };
  Outcome RunWith(const std::string& faults, const char* file, int statusPolls) {
    Outcome outcome;
    collection = std::make_unique<TestCollection>();  // no logger of an earlier run talks to the new line
    recorder->Clear();
    SimLine line(Logger(R"(, "faults": [)" + faults + "]"), file);
    EXPECT_TRUE(line.Open());
    if (!line.Open()) return outcome;
    testing::internal::CaptureStdout();
    cSarnDA* logger = Make();
    EXPECT_TRUE(Run(line, logger, [&] {
      return logger->IsVirtual() || (line.Count("O") >= statusPolls && logger->FileName() == "LOG00001.CSV");
    }, 200000));
    outcome.out = testing::internal::GetCapturedStdout();
    // The clock reading moves on from run to run.
    for (const std::string& posted : recorder->Lines())
      if (posted.find("DeviceTime=") == std::string::npos) outcome.posted.insert(posted);
    outcome.kept = !logger->IsVirtual() && collection->FindDevice(0) == logger;
    outcome.sent = line.Texts();
    EXPECT_EQ(logger->GprsAccessPoint(), "apn.example");
    EXPECT_EQ(logger->GprsLogin(), "user");
    EXPECT_EQ(logger->SerialNumber(), "SN 4711");
    EXPECT_EQ(logger->VariableValue("CW"), 600);
    EXPECT_EQ(logger->VariableValue("TIMEOFF"), 60);
    return outcome;
  }
};

// Each read reply, one, two characters lost, doubled or cut off with a right checksum: every one is asked again
// and none is decoded, so the run posts nothing an undamaged run does not, the logger stays and polls on. The
// status poll meets its damages once its length is known (also to its letter: a reply of digits alone comes
// asked again, and the status poll goes on), the start-up reads and the file poll at once.
TEST_F(SarnFaultSim, DamagedRepliesAreAskedAgainAndNeverDecoded) {
  const Outcome whole = RunWith("", "whole.json", 4);
  ASSERT_TRUE(whole.kept);
  std::string faults;
  for (const Letter& letter : kLetters)
    faults += (faults.empty() ? "" : ", ") + DamagedReplyFaults(letter.command, letter.at, letter.between);
  const Outcome damaged = RunWith(faults, "damaged.json", 28);
  EXPECT_TRUE(damaged.kept) << "the logger stays";
  std::vector<std::string> extra;
  std::set_difference(damaged.posted.begin(), damaged.posted.end(), whole.posted.begin(), whole.posted.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(extra.empty()) << "decoded from a damaged reply: " << testing::PrintToString(extra);
  for (const Letter& letter : kLetters)
    EXPECT_GE(std::count(damaged.sent.begin(), damaged.sent.end(), letter.command), 7)
        << letter.command << ": asked again after each damage";
  EXPECT_EQ(damaged.out.find(BytesToHexRaw("s3cr3t-Pw")), std::string::npos) << "the password asked again is secret";
  const auto lost = recorder->Lines({ch_ChannelList});
  EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #0"), 0);
}

// A busy logger answers a request late, when the next one has gone out: each decoded reply so once. The
// late reply answers its own request (the retry of it) alone, never the next one, which is asked again: the
// logger posts nothing an undamaged run does not, reads its texts and settings right and stays.
TEST_F(SarnFaultSim, ALateReplyIsNeverTakenForTheNextRequestsAnswer) {
  const Outcome whole = RunWith("", "whole.json", 4);
  ASSERT_TRUE(whole.kept);
  for (const char* letter : {"T", "SR", "SY00", "SY01", "SY02", "O", "AR"}) {
    SCOPED_TRACE(letter);
    const Outcome late = RunWith(LateReplyFault(letter), "late.json", 6);
    EXPECT_TRUE(late.kept) << "the logger stays";
    std::vector<std::string> extra;
    std::set_difference(late.posted.begin(), late.posted.end(), whole.posted.begin(), whole.posted.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(extra.empty()) << "decoded from another request's reply: " << testing::PrintToString(extra);
  }
}

// Replies of other firmwares' lengths, each the same every time: a status without the humidity, an identity
// without the comment, settings and a file reply with digits past their fields. Each is asked once more to
// learn its length, then decoded as it comes, and the logger polls on.
TEST_F(SarnSim, RepliesOfOtherLengthsAreDecoded) {
  const std::string identity = "T" + SarnTextField("SARN-DA") + SarnTextField("SN 4712") + SarnTextField("Old logger");
  const std::string status = SarnStatusBody({});
  const std::string answers = R"(, "answers": {"O": ")" + status.substr(0, status.size() - 2) + R"(", "T": ")" + identity +
                              R"(", "SR": "SR000001000000000258040000", "AR": "AR00001000)" +
                              BytesToHexRaw("LOG00002.CSV") + R"(ff"})";
  SimLine line(Logger(answers), "lengths.json");
  ASSERT_TRUE(line.Open());
  cSarnDA* logger = Make();
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(Run(line, logger, [&] { return logger->IsVirtual() || line.Count("O") >= 6; }, 60000));
  EXPECT_FALSE(logger->IsVirtual());
  for (const char* read : {"T", "SR"}) EXPECT_EQ(line.Count(read), 2) << read << ": asked once more, then taken";
  EXPECT_EQ(logger->SerialNumber(), "SN 4712");
  EXPECT_EQ(logger->ModelDescription(), "Old logger");
  EXPECT_EQ(logger->VariableValue("CW"), 600);
  EXPECT_EQ(logger->VariableValue("TIMEOFF"), 60);
  EXPECT_EQ(logger->FileName(), "LOG00002.CSV");
  EXPECT_EQ(logger->FileSize(), 4096);
  const auto values = recorder->Lines({ch_ValueVar});
  for (const char* value : {"12 cUbat=12.3 @0", "12 intT=21.5 @0", "12 intRelHum=0 @0"})
    EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << value;
  for (size_t k = 1; k < pollGaps.size(); ++k) EXPECT_EQ(pollGaps[k], kSarnStatusPollTicks) << k;
}

}  // namespace sim_test
}  // namespace qvtest
