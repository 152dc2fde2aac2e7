// The fake port logs every job that a receiver queues, in order, and leaves tag replacement to the queue.
#include <gtest/gtest.h>

#include "comm/busjobs.h"
#include "comm/comeventreceiver.h"
#include "tests/devices/support/fakeport.h"

namespace qvtest {
namespace fakeport_test {

TEST(FakePort, LogsEveryQueuedJob) {
  FakePort port({7});
  cComEventReceiver receiver;
  receiver.SendJob(7, std::make_unique<cBusPollComJob>(5, "O", "", 1));
  receiver.SendJob(7, std::make_unique<cBusEchoedComJob>(5, "C0a12", "C", "C0a12", false, -1));
  receiver.SendJob(7, std::make_unique<cBusEchoedComJob>(5, "C0a13", "C", "C0a13", false, -1));
  receiver.SendJob(8, std::make_unique<cBusPollComJob>(5, "O", "", 1));
  EXPECT_EQ(port.Lines(7), (std::vector<std::string>{"5 O tag= notify=1 id=1", "5 C0a12 tag=05C notify=0 id=-1",
                                                     "5 C0a13 tag=05C notify=0 id=-1"}));
  ASSERT_EQ(port.Jobs().size(), 3u) << "no port 8";
  EXPECT_EQ(port.Jobs()[0].receiver, &receiver);
  EXPECT_EQ(port.Proc().Port(7)->QueueLength(), 3u) << "the second C job took the first one's place";
}

}  // namespace fakeport_test
}  // namespace qvtest
