// The instrument clock of the ring-memory models with hand-driven slow ticks: the first poll on the second
// tick, the next 50 ticks after each reply, none while one is outstanding, and 50 ticks after a reply of other
// letters in the clock's place; the reply shows the instrument's own reading whatever the PC's zone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/data/testzone.h"
#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace clock_test {

class RingClockTest : public RingFixture {
 protected:
  // The ticks until the next "AR" poll, or -1 when none comes within limit ticks.
  int TicksToPoll(cRingTov& device, int limit) {
    port.Clear();
    for (int tick = 1; tick <= limit; ++tick) {
      recorder->Run([&] { device.OnSlowTick(); });
      for (const std::string& job : Jobs())
        if (job == "AR id=5") return tick;
    }
    return -1;
  }
};

TEST_F(RingClockTest, PollsOnTheSecondTickThenFiftyAfterEachReply) {
  for (int type : {kWoldeType, kOldTarvikType, kNembType}) {
    SCOPED_TRACE(type);
    cRingTov* device = Build(type);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(TicksToPoll(*device, 10), 2);
    EXPECT_EQ(TicksToPoll(*device, 200), -1) << "none while the poll is outstanding";
    Reply(*device,
          "AR"
          "78563412",
          ringIdClock);
    EXPECT_EQ(device->ClockPollCounter(), 0);
    EXPECT_EQ(TicksToPoll(*device, 200), 50);
    Reply(*device,
          "AS"
          "78563412",
          ringIdClock);
    EXPECT_EQ(TicksToPoll(*device, 200), 50) << "a reply of other letters leaves the clock to be asked again";
  }
}

TEST_F(RingClockTest, TheReadingShowsAsTheInstrumentsOwnInEveryZone) {
  for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(zone);
    datatest::cZone inZone(zone);
    cRingTov* device = Build(kWoldeType);
    ASSERT_NE(device, nullptr);
    Reply(*device,
          "AR"
          "78563412",
          ringIdClock);
    EXPECT_EQ(device->DeviceClockSeconds(), 0x12345678u);
    EXPECT_EQ(recorder->Lines({ch_MemDev}),
              (std::vector<std::string>{"17 DeviceDate=1979-09-05 @2", "17 DeviceTime=22:51:36 @2"}));
    recorder->Clear();
    cCurrentChannelCommand request(ch_CCRequest, kTovAddress);
    device->OnCurrentChannelCommand(&request);
    ASSERT_TRUE(device->IsCurrent());
    recorder->Clear();
    Reply(*device,
          "AR"
          "78563412",
          ringIdClock);
    EXPECT_EQ(recorder->Lines({ch_MemDev}),
              (std::vector<std::string>{"17 DeviceDate=1979-09-05 @2", "17 DeviceTime=22:51:36 @2",
                                        "17 DeviceTime=22:51:36 @-1", "17 DeviceDate=1979-09-05 @-1"}))
        << "the current device's clock also goes out globally";
    recorder->Clear();
    PostValue("SendMemParameters", 1);
    const std::vector<std::string> posts = recorder->Lines({ch_MemDev});
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts[1], "17 DeviceTime=22:51:36 @2");
    EXPECT_EQ(posts[2], "17 DeviceDate=1979-09-05 @2");
  }
}

}  // namespace clock_test
}  // namespace qvtest
