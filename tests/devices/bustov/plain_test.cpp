// Plain commands through a bus fluorometer: the raw bus pass-through of the batch programs (who may post it,
// which address and command it queues, the reply with the id of the job it answers, a failure that harms
// nothing), the one-shot measurements, the staggered pulses and the OD test module.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/passthrough.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace plain_test {

// A bus fluorometer at another address on the same port.
class OtherTov : public cBusTov {
 public:
  explicit OtherTov(int address) : cBusTov(3, 70, true, kTovPort, address, "", 0, true, true, false, true) {}
};

class BusPlainTest : public BusTovFixture {
 protected:
  void Plain(const wxString& text, eCommandLineSource source = eCommandLineSource::Batch) {
    recorder->Post(std::make_unique<cSourcedCommand>(ch_Unknown, text, source));
  }
  // "address text id=.. notify=.." of every queued job.
  std::vector<std::string> JobLines() const {
    std::vector<std::string> lines;
    for (const QueuedJob& job : port.Jobs())
      lines.push_back(std::to_string(job.address) + " " + job.text + (job.tag.empty() ? "" : " tag=" + job.tag) +
                      " id=" + std::to_string(job.requestId) + " notify=" + (job.notify ? "1" : "0"));
    return lines;
  }
  void BatchAnswer(const std::string& body, int status = comStatusAccepted, int from = kTovAddress) {
    tov->OnComAnswer(status, busIdBatch, wxString(), BytesToText(BusFrame(from, body)), 0, kTovPort);
  }
  std::vector<std::string> Replies() const { return recorder->Lines({ch_Unknown}); }
};

TEST_F(BusPlainTest, PassThroughTextsQueueTheirJob) {
  struct Row {
    const char* text;
    std::vector<std::string> jobs;
    std::vector<int> ids;
  } rows[] = {
      // clang-format off
      {"BatchSendBusComJob(#2)(7)=V",              {"2 V id=100 notify=1"},   {7}},
      {"BatchSendBusComJob(#12)(3)=T",             {},                        {}},
      {"BatchSendBusComJob(#2)(3)=X=Y",            {"2 X=Y id=100 notify=1"}, {3}},
      {"BatchSendSecondaryBusComJob(#2)(#5)(7)=V", {"5 V id=100 notify=1"},   {7}},
      {"BatchSendSecondaryBusComJob(#2)(#256)(7)=V", {},                      {}},
      {"BatchSendBusComJob(#2)(x)=V",              {},                        {}},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    cBusTov& device = Make();
    Plain(row.text);
    EXPECT_EQ(JobLines(), row.jobs);
    EXPECT_EQ(std::vector<int>(device.BatchRequestIds().begin(), device.BatchRequestIds().end()), row.ids);
  }
}

// The two texts make a device send any command to any address: only the user and the batch engine may.
TEST_F(BusPlainTest, PassThroughOnlyFromTheUserOrTheBatchEngine) {
  const char* texts[] = {"BatchSendBusComJob(#2)(7)=V", "BatchSendSecondaryBusComJob(#2)(#5)(7)=V"};
  struct Row {
    eCommandLineSource source;
    bool queued;
    // clang-format off
  } rows[] = {{eCommandLineSource::User, true},  {eCommandLineSource::Batch, true}, {eCommandLineSource::Ipc, false},
              {eCommandLineSource::Http, false}, {eCommandLineSource::Remote, false}};
  // clang-format on
  for (const char* text : texts) {
    for (const Row& row : rows) {
      Make();
      Plain(text, row.source);
      EXPECT_EQ(JobLines().size(), row.queued ? 1u : 0u) << text << " from " << CommandLineSourceName(row.source);
    }
    Make();
    recorder->Post(std::make_unique<cCommand>(ch_Unknown, text));
    EXPECT_TRUE(JobLines().empty()) << text << " of unknown origin";
  }
}

// The port sends one job at a time, so the answers come in the order of the ids; each gets its own.
TEST_F(BusPlainTest, EachReplyCarriesTheIdOfItsOwnJob) {
  Make();
  Plain("BatchSendBusComJob(#2)(7)=V");
  Plain("BatchSendSecondaryBusComJob(#2)(#5)(8)=T");
  recorder->Clear();
  BatchAnswer("V0b23");
  BatchAnswer("Tabc", comStatusAccepted, 5);
  EXPECT_EQ(Replies(), (std::vector<std::string>{"0 ReceivedBatchBusComJobResponse(7)=V0b23",
                                                 "0 ReceivedBatchBusComJobResponse(8)=Tabc"}));
}

// A pass-through settings poll fetches the passwords: its job is as secret as the device's own.
TEST_F(BusPlainTest, APassThroughSettingsPollIsSecret) {
  Make();
  port.Clear();
  Plain("BatchSendBusComJob(#2)(7)=S");
  Plain("BatchSendBusComJob(#2)(8)=O");
  ASSERT_EQ(port.Jobs().size(), 2u);
  EXPECT_TRUE(port.Jobs()[0].secret);
  EXPECT_FALSE(port.Jobs()[1].secret);
}

// An absent secondary address or a command the instrument does not answer says nothing about the device.
TEST_F(BusPlainTest, AFailedPassThroughPostsNothingAndHarmsNothing) {
  cBusTov& device = Make();
  Plain("BatchSendSecondaryBusComJob(#2)(#9)(7)=V");
  Plain("BatchSendBusComJob(#2)(8)=T");
  recorder->Clear();
  BatchAnswer("", comStatusTimedOut);
  EXPECT_FALSE(device.IsVirtual());
  EXPECT_TRUE(recorder->Lines().empty()) << "no reply, no VirtualizeChannel";
  BatchAnswer("Tx");
  EXPECT_EQ(Replies(), std::vector<std::string>{"0 ReceivedBatchBusComJobResponse(8)=Tx"});
  recorder->Clear();
  Plain("BatchSendBusComJob(#2)(9)=Q");
  BatchAnswer("", comStatusRejected);
  EXPECT_TRUE(recorder->Lines().empty());
  EXPECT_TRUE(device.BatchRequestIds().empty());
}

// A device that becomes virtual had its jobs cancelled: the ids of those jobs must not answer later jobs.
TEST_F(BusPlainTest, VirtualizingForgetsThePendingIds) {
  cBusTov& device = Make();
  Plain("BatchSendBusComJob(#2)(7)=V");
  device.Virtualize();
  Plain("BatchSendBusComJob(#2)(8)=V");
  EXPECT_TRUE(device.BatchRequestIds().empty()) << "a virtual device queues nothing";
  device.BuildSettingsList();
  Plain("BatchSendBusComJob(#2)(9)=V");
  recorder->Clear();
  BatchAnswer("V0b23");
  EXPECT_EQ(Replies(), std::vector<std::string>{"0 ReceivedBatchBusComJobResponse(9)=V0b23"});
}

TEST_F(BusPlainTest, MeasurementsStaggeredPulsesAndTheOdModule) {
  cBusTov& device = Make();
  OtherTov other(3);
  other.BuildSettingsList();
  port.Clear();
  for (const char* text : {"autogain", "AutoGain", "ReadSpectralFluorescence"}) Plain(text, eCommandLineSource::Ipc);
  EXPECT_EQ(JobLines(), (std::vector<std::string>{"2 B60 id=-1 notify=0", "3 B60 id=-1 notify=0",
                                                  "2 B61 id=-1 notify=0", "3 B61 id=-1 notify=0"}));

  Plain("ActivateSequentialMeasurements");
  Plain("ActivateSequentialMeasurements");
  EXPECT_TRUE(device.SequentialMeasurement());
  port.Clear();
  device.SetSwitchSetting("S", 1);
  EXPECT_TRUE(JobLines().empty()) << "address 2 waits its turn";
  EXPECT_EQ(device.PulseDelayTicks(), 30);

  recorder->Clear();
  Plain("InternalTestingOnly.AddOD");
  EXPECT_TRUE(device.HasSensorOfKind(5));
  EXPECT_TRUE(other.HasSensorOfKind(5));
  std::vector<std::string> posts = Replies();
  EXPECT_NE(std::find(posts.begin(), posts.end(), "0 RebuildValueList"), posts.end());
}

// The base handler runs first: the current device still steps a setting of its own (TRM).
TEST_F(BusPlainTest, BaseCommandsStillWork) {
  cBusTov& device = Make();
  cCurrentChannelCommand request(ch_CCRequest, kTovAddress);
  device.OnCurrentChannelCommand(&request);
  device.SetVariable("TRM", 6, false, false);
  port.Clear();
  Plain("++TRM", eCommandLineSource::User);
  EXPECT_EQ(device.VariableValue("TRM"), 7);
  EXPECT_EQ(JobLines(), std::vector<std::string>{"2 C6707 tag=02C67 id=-1 notify=0"});
}

}  // namespace plain_test
}  // namespace qvtest
