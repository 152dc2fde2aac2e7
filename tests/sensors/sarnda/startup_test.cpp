// The logger's start-up reads, its poll cycle on the slow tick, the delayed comment write, and the logger
// read from a data file: virtual, silent, and live again once found.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/devices.h"
#include "tests/sensors/sarnda/sarndafixture.h"

namespace qvtest {
namespace startup_test {

// Drives one logger by hand on the fake port, where nothing answers or moves on by itself. A test
// advances time with Ticks or OnSlowTick, feeds replies through Answer or OnComAnswer, and then
// compares the queued jobs. Clearing the port between steps leaves just the jobs of the latest
// step to compare. The list below is what a logger queues when it is created live, and again when
// a virtual one is found on the bus.
const std::vector<std::string> kStartupJobs = {
    "X00 id=-1", "T tag=T id=1", "SR id=1", "SY00 id=1", "SY01 id=1", "SY02 id=1", "SY03 id=1",
};

class SarnStartup : public SarnFixture {
 protected:
  // How many of the queued jobs have that text.
  int Count(const std::string& text) const {
    const auto texts = JobTexts();
    return int(std::count(texts.begin(), texts.end(), text));
  }
};

TEST_F(SarnStartup, ReadsInOrderThenPollsStatusAndFileAtTheFirstTick) {
  recorder->Run([&] { logger = std::make_unique<cSarnDA>(0x10, false, kSarnPort, "", false); });
  EXPECT_EQ(Jobs(), kStartupJobs);
  // The reply to "SY01" carries the GPRS password, so that job alone must be marked secret.
  for (const QueuedJob& job : port.Jobs()) EXPECT_EQ(job.secret, job.text == "SY01") << job.text;
  port.Clear();
  Ticks(1);
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"O tag=O id=1", "AR tag=AR id=1"}));
  Ticks(100);
  // The count stays at the two jobs of the first tick, because a reply, not the sending of a poll,
  // starts the next countdown.
  EXPECT_EQ(port.Jobs().size(), 2u) << "without a reply no poll follows";
  EXPECT_EQ(logger->DeviceCategory(), 2);
  EXPECT_EQ(logger->ModelName(), "Sarn-DA");
  EXPECT_EQ(logger->GetValueIds(), (std::vector<int>{vt_intT, vt_cUbat}));
  EXPECT_TRUE(logger->HasStatusVariable("SCOS"));
}

TEST_F(SarnStartup, StatusRepliesPaceThePollsAndFileRepliesEveryTenth) {
  Make();
  Ticks(1);
  Answer(SarnStatusBody({}));
  Answer("AR00000010" + BytesToHexRaw("LOG00001.CSV"));
  port.Clear();
  // Each row: status replies so far, then the ticks to the next "O" and whether "AR" goes with it.
  for (int poll = 1; poll <= 21; ++poll) {
    // The reply before the loop counts too: at poll 10 ten status replies have come, that one and
    // nine from the loop, so "AR" goes along. Ten more bring it back at poll 20.
    SCOPED_TRACE(poll);
    Ticks(19);
    EXPECT_EQ(Count("O"), 0) << "twenty ticks after each reply";
    Ticks(1);
    EXPECT_EQ(Count("O"), 1);
    EXPECT_EQ(Count("AR"), poll == 10 || poll == 20 ? 1 : 0);
    if (poll == 10) Answer("AR00000010" + BytesToHexRaw("LOG00001.CSV"));
    Answer(SarnStatusBody({}));
    port.Clear();
  }
}

TEST_F(SarnStartup, CommentWriteWaitsForTheLastChange) {
  Make();
  // A comment of 5 characters, and one above 127 that the code page has, one it lacks.
  const struct Row {
    const char* utf8;
    // Twenty characters make 40 digits: "plot7" gives 10 and 30 zeros, the character the code page
    // lacks becomes 3f, a question mark, and the long comment is cut after "tha".
    std::string digits;
  } rows[] = {
      {"plot7", BytesToHexRaw("plot7") + std::string(30, '0')},
      {"\xc3\xa9t\xc4\x81", "e9743f" + std::string(34, '0')},
      {"a comment longer than twenty", BytesToHexRaw("a comment longer tha")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString("x"), 0));
    Ticks(100);
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString::FromUTF8(row.utf8), 0));
    port.Clear();
    // The second change came 100 ticks after the first and must restart the wait of 150. A wait
    // still counted from "x" would end 50 ticks into this stretch, and its job would show up in
    // the comparison below.
    Ticks(149);
    EXPECT_EQ(Count("Z" + row.digits), 0);
    Ticks(1);
    EXPECT_EQ(Jobs(), std::vector<std::string>{"Z" + row.digits + " tag=Z id=-1 quiet"});
    port.Clear();
    Ticks(300);
    EXPECT_EQ(Count("Z" + row.digits), 0) << "written once";
  }
}

TEST_F(SarnStartup, SwitchSettingsSendNothing) {
  Make();
  recorder->Run([&] {
    for (const char* name : {"S", "C", "SCOS", "anything"}) logger->SetSwitchSetting(name, 1);
  });
  EXPECT_TRUE(port.Jobs().empty());
  // No channel filter here, so a post of whatever kind would fail the test.
  EXPECT_TRUE(recorder->Lines().empty());
}

TEST_F(SarnStartup, CwOnlyWithoutTheNoClockFlag) {
  Make(true);
  EXPECT_LT(logger->Definitions().IndexOf("CW"), 0);
  ASSERT_GE(logger->Definitions().IndexOf("TIMEOFF"), 0);
  Make(false);
  const int cw = logger->Definitions().IndexOf("CW");
  ASSERT_GE(cw, 0);
  const cVariableDefinition& d = logger->Definitions()[cw];
  EXPECT_EQ(std::vector<int>({d.min, d.max, d.step, d.decimals, d.timeFormat}),
            std::vector<int>({60, 14400, 60, 0, 1}));
  const cVariableDefinition& t = logger->Definitions()[logger->Definitions().IndexOf("TIMEOFF")];
  // The logger holds this offset in steps of 15, so the range is -48 to 56 there.
  EXPECT_EQ(std::vector<int>({t.min, t.max, t.step, t.decimals, t.timeFormat}),
            std::vector<int>({-720, 840, 15, 0, 1}));
}

// Through the factory: a logger of a data file sends nothing and takes no plain command; found on the bus it
// reads and polls like a new one.
class SarnVirtual : public SarnStartup {
 protected:
  SarnVirtual() { SetModelMakerOverride(kSarnDAModel, &MakeSarnDA); }
  cSarnDA* Create(bool isVirtual) {
    cDevice* device = nullptr;
    // If the collection already has the device, a null pointer comes back and the cast passes it
    // on. The tests then go on with the pointer they got first.
    recorder->Run([&] { device = collection->CreateDevice(kSarnPort, 0, kSarnDAModel, 0x10, isVirtual, "", 0); });
    return dynamic_cast<cSarnDA*>(device);
  }
};

TEST_F(SarnVirtual, FromAFileItIsSilentUntilFound) {
  cSarnDA* read = Create(true);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->IsVirtual());
  recorder->WatchHandled();
  for (const char* text : {"SyncTime", "SarnDABatchUpload:\nSW0401"}) {
    auto command = std::make_unique<cSourcedCommand>(ch_Unknown, text, eCommandLineSource::User);
    // A live logger takes both texts from the user, so being virtual is what leaves them
    // unhandled.
    EXPECT_FALSE(recorder->Post(std::move(command))) << text;
  }
  Post(std::make_unique<cVarCommand>(ch_Status, "C", 1, -1));
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "GPRSLogin", wxString("x"), 0));
  recorder->Run([&] {
    // Long enough for both the 20 ticks of a status poll and the 150 of a delayed comment write.
    for (int i = 0; i < 200; ++i) read->OnSlowTick();
  });
  EXPECT_TRUE(port.Jobs().empty());

  cSarnDA* found = Create(false);
  EXPECT_EQ(found, nullptr) << "the same object comes back, no second one";
  EXPECT_FALSE(read->IsVirtual());
  EXPECT_EQ(Jobs(), kStartupJobs);
  port.Clear();
  recorder->Run([&] { read->OnSlowTick(); });
  EXPECT_EQ(JobTexts(), (std::vector<std::string>{"O", "AR"}));
}

TEST_F(SarnVirtual, FoundAgainAfterAFailedPollPollsAgain) {
  cSarnDA* logger = Create(false);
  ASSERT_NE(logger, nullptr);
  recorder->Run([&] { logger->OnSlowTick(); });
  // The time-out makes the logger virtual with both polls unanswered. Finding it again must reset
  // the poll cycle, or it would wait for replies that no longer come.
  recorder->Run([&] { logger->OnComAnswer(comStatusTimedOut, sarnIdDecoded, "", "", 0, kSarnPort); });
  EXPECT_TRUE(logger->IsVirtual());
  port.Clear();
  Create(false);
  EXPECT_EQ(Jobs(), kStartupJobs);
  port.Clear();
  recorder->Run([&] { logger->OnSlowTick(); });
  EXPECT_EQ(JobTexts(), (std::vector<std::string>{"O", "AR"}));
}

}  // namespace startup_test
}  // namespace qvtest
