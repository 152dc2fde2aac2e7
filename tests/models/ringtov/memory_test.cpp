// The memory side of the ring-memory models as one table: a memory variable, a plain command or a memory
// reply goes to a device in a given state, and the bus jobs, the posts and the state after it are compared.
// Besides: the pulse result that reads the limits again, a failed answer in a download, a virtual device.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace memory_test {

using Lines = std::vector<std::string>;

// What reaches the device: a list variable, a value variable or a plain command on its channel, or a reply.
struct Input {
  // The kind decides how Give reads the rest: List and Value use name, values and device, while
  // Plain and Reply use the name alone.
  enum Kind { List, Value, Plain, Reply } kind;
  std::string name;  // variable name, plain text or reply body
  // A List row passes the whole vector. A Value row needs at least one item, because Give takes it
  // with at(0), which throws on an empty vector.
  std::vector<int> values = {};
  // The row that puts 3 here expects neither jobs nor posts: a range under another address must
  // leave this device idle.
  int device = kTovAddress;
};

// One row of the table: the In fields set up the device, input is the one thing given to it, and
// the remaining fields are compared afterwards. The jobs and posts are whole lists in order, so an
// extra line or two swapped lines fail the row.
struct MemoryCase {
  const char* name;
  int type;
  bool completeIn;
  bool downloadingIn;  // a download of [0, 7] is running
  Input input;
  // A request carries its ring index as four hex digits: 16380 gives MR3ffc, 100 gives MR0064, and
  // 4092 in a ring of 4096 gives MR0ffc. The reading commands stand with id=1, MS and MC with
  // id=-1.
  Lines jobs;
  // The limits reply holds the last index, the first index, the count and the flag. For 0010,
  // 0005, 000c the indices 5 to 16 are posted as MemStart=6 and MemEnd=17 with 12 datasets. With
  // ffff in both limits the posts are 1 and 0, an empty range.
  Lines posts;
  bool completeOut;
  bool downloadingOut;
};

// The 8 is the number of records in the range, counted around the ring end: 16380 to 16383 and 0
// to 3 make eight, as do 0 to 7, and 4092 to 3 in a ring of 4096.
const std::string kOpen8 = "22 ProgressWindowOpen=8;Abort;Downloading data";
// The posts that end a running download, in this order. An abort and "MemClear" both lead to them,
// and so does virtualizing the device.
const Lines kDownloadEnd = {"16 DownloadFinished=1 @2", "22 ProgressWindowClose", "0 ChartAutoscale"};
const Lines kNone = {};

Lines Join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// clang-format off
const MemoryCase kCases[] = {
  {"a wrapping range opens its count and asks for its first index", kWoldeType, false, false,
   {Input::List, "MemDownload", {16380, 3}}, {"MR3ffc id=1"}, {kOpen8}, false, true},
  {"the whole ring from 100", kWoldeType, false, false,
   {Input::List, "MemDownload", {100, 99}}, {"MR0064 id=1"},
   {"22 ProgressWindowOpen=16384;Abort;Downloading data"}, false, true},
  {"a third item 1 sets the complete flag", kOldTarvikType, false, false,
   {Input::List, "MemDownload", {0, 7, 1}}, {"MR0000 id=1"}, {kOpen8}, true, true},
  {"any other third item leaves it", kOldTarvikType, true, false,
   {Input::List, "MemDownload", {0, 7, 0}}, {"MR0000 id=1"}, {kOpen8}, true, true},
  {"one item is no range", kWoldeType, false, false,
   {Input::List, "MemDownload", {5}}, {}, {}, false, false},
  {"a plain variable is no range", kWoldeType, false, false,
   {Input::Value, "MemDownload", {5}}, {}, {}, false, false},
  {"a range for another device", kWoldeType, false, false,
   {Input::List, "MemDownload", {0, 7}, 3}, {}, {}, false, false},
  {"a new range while one runs starts over, around a ring of 4096", kNembType, false, true,
   {Input::List, "MemDownload", {4092, 3}}, {"MR0ffc id=1"}, {kOpen8}, false, true},
  {"MemStart with the complete flag", kWoldeType, true, false,
   {Input::Value, "MemStart", {0x1234}}, {"MS123401 id=-1"}, {}, true, false},
  {"MemStart without it", kWoldeType, false, false,
   {Input::Value, "MemStart", {0x1234}}, {"MS123400 id=-1"}, {}, false, false},
  {"MemClear 0 sends nothing", kWoldeType, true, false,
   {Input::Value, "MemClear", {0}}, {}, {}, true, false},
  {"MemClear 1 clears the flag and reads the limits", kNembType, true, false,
   {Input::Value, "MemClear", {1}}, {"MC id=-1", "ML id=1"}, {}, false, false},
  {"MemClear in a download ends it first", kOldTarvikType, false, true,
   {Input::Value, "MemClear", {1}}, {"MC id=-1", "ML id=1"}, kDownloadEnd, false, false},
  {"SendMemParameters before the clock, flag clear", kWoldeType, false, false,
   {Input::Value, "SendMemParameters", {1}}, {},
   {"17 RingBufferSize=16384 @2", "17 DeviceTime= @2", "17 DeviceDate= @2", "17 MemStart=1 @2", "17 MemEnd=1 @2",
    "17 MemDatasets=0 @2"}, false, false},
  {"SendMemParameters with the flag", kNembType, true, false,
   {Input::Value, "SendMemParameters", {1}}, {},
   {"17 RingBufferSize=4096 @2", "17 DeviceTime= @2", "17 DeviceDate= @2", "17 MemStart=1 @2", "17 MemEnd=1 @2",
    "17 MemDatasets=0 @2", "17 CompleteDownload=1 @2"}, true, false},
  {"an empty memory, cWoldeTov", kWoldeType, true, false,
   {Input::Reply, "ML" "ffff" "ffff" "0000" "00"}, {},
   {"17 MemStart=1 @2", "17 MemEnd=0 @2", "17 MemDatasets=0 @2", "17 CompleteDownload=0 @2"}, false, false},
  {"an empty memory, cOldTarvikTov", kOldTarvikType, false, false,
   {Input::Reply, "ML" "ffff" "ffff" "0000" "00"}, {},
   {"17 MemStart=1 @2", "17 MemEnd=0 @2", "17 MemDatasets=0 @2"}, false, false},
  {"limits counted from 1 on the page", kNembType, false, false,
   {Input::Reply, "ML" "0010" "0005" "000c" "00"}, {},
   {"17 MemStart=6 @2", "17 MemEnd=17 @2", "17 MemDatasets=12 @2"}, false, false},
  {"the flag 01 still gives cWoldeTov's 0", kWoldeType, false, false,
   {Input::Reply, "ML" "0010" "0005" "000c" "01"}, {},
   {"17 MemStart=6 @2", "17 MemEnd=17 @2", "17 MemDatasets=12 @2", "17 CompleteDownload=0 @2"}, true, false},
  {"the flag 01 gives cOldTarvikTov's 1", kOldTarvikType, false, false,
   {Input::Reply, "ML" "0010" "0005" "000c" "01"}, {},
   {"17 MemStart=6 @2", "17 MemEnd=17 @2", "17 MemDatasets=12 @2", "17 CompleteDownload=1 @2"}, true, false},
  {"an abort while idle does nothing", kWoldeType, false, false,
   {Input::Plain, "ProgressWindowAborted"}, {}, {}, false, false},
  {"an abort in a download ends it", kWoldeType, false, true,
   {Input::Plain, "ProgressWindowAborted"}, {}, kDownloadEnd, false, false},
  {"a pulse result reads the limits first", kWoldeType, false, false,
   {Input::Reply, "R" + std::string(32, '0')}, {"ML id=1", "KP id=1"}, {}, false, false},
};
// clang-format on

class RingMemoryTest : public RingFixture {
 protected:
  // Hands one input over the way its kind arrives: variables are posted on the recorder with an
  // address, while a reply goes straight to the given device.
  void Give(cRingTov& device, const Input& input) {
    switch (input.kind) {
      case Input::List: PostList(input.name.c_str(), input.values, input.device); break;
      case Input::Value: PostValue(input.name.c_str(), input.values.at(0), input.device); break;
      // This command carries no device address, so a device has to tell from its own state whether
      // the abort concerns it. While idle it must do nothing.
      case Input::Plain: recorder->Post(std::make_unique<cCommand>(ch_Progress, input.name)); break;
      case Input::Reply: Reply(device, input.name); break;
    }
  }
};

TEST_F(RingMemoryTest, CommandsAndRepliesInEachState) {
  for (const MemoryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Firmware 0x40 is 64, the one at which kNembType has a ring of 4096. The other types keep
    // 16384 here, so the expected ring size in a row depends on its type.
    cRingTov* device = Build(c.type, 0x40);
    ASSERT_NE(device, nullptr);
    // The flag ends up as the last two digits of the start command: "MemStart" with 0x1234 becomes
    // MS123401 when it is set and MS123400 when it is clear.
    device->completeDownload = c.completeIn;
    if (c.downloadingIn) PostList("MemDownload", {0, 7});
    // Both are cleared after the set-up and before the input. Otherwise the jobs and posts of
    // building the device, and the MR0000 and window opening of the running download, would be
    // counted as the row's result.
    port.Clear();
    recorder->Clear();
    Give(*device, c.input);
    EXPECT_EQ(Jobs(), c.jobs);
    EXPECT_EQ(MemoryPosts(), c.posts);
    // The field is compared apart from the posts because the two can differ: after the flag 01
    // cWoldeTov posts CompleteDownload=0 while its field is true.
    EXPECT_EQ(device->completeDownload, c.completeOut);
    // No memory reply follows a range in this table, so a download that was started is still
    // running here.
    EXPECT_EQ(device->IsMemoryDownloadRunning(), c.downloadingOut);
  }
}

TEST_F(RingMemoryTest, MemoryCommandsAreMarkedHandledButNotTheDownload) {
  cRingTov* device = Build(kWoldeType);
  ASSERT_NE(device, nullptr);
  recorder->WatchHandled();
  // The value 0 sends nothing to the instrument, yet the command still counts as handled.
  EXPECT_TRUE(recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 0, kTovAddress)));
  EXPECT_TRUE(recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemStart", 3, kTovAddress)));
  // The range is addressed to this device and would start a download, but the post must still come
  // back as not handled.
  EXPECT_FALSE(
      recorder->Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{0, 3}, kTovAddress)));
}

TEST_F(RingMemoryTest, AFailedAnswerInADownloadVirtualizesAndEndsIt) {
  cRingTov* device = Build(kWoldeType);
  ASSERT_NE(device, nullptr);
  PostList("MemDownload", {0, 7});
  // Four records of 26 characters answer half of the range [0, 7], so the download is still
  // waiting for the rest when the failure comes.
  Reply(*device, "MR0000" + std::string(4 * 26, '0'));
  ASSERT_TRUE(device->IsMemoryDownloadRunning());
  recorder->Clear();
  // An empty answer under the memory id stands for the failed request. The device reacts by
  // posting the request to virtualize its channel, and the test then calls Virtualize itself.
  recorder->Run([&] { device->OnComAnswer(0, ringIdMemory, wxString(), wxString(), 0, kTovPort); });
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), (Lines{"1 VirtualizeChannel #2"}));
  recorder->Clear();
  recorder->Run([&] { device->Virtualize(); });
  const Lines posts = MemoryPosts();
  // The lines are counted and not compared as a list, so other memory posts may stand between
  // them. What matters is that the end of the download is reported exactly once.
  for (const std::string& line : kDownloadEnd)
    EXPECT_EQ(std::count(posts.begin(), posts.end(), line), 1) << line << " in " << testing::PrintToString(posts);
  EXPECT_FALSE(device->IsMemoryDownloadRunning());
  // Record 0 came with the reply above, so this looks at a place that had been filled.
  EXPECT_TRUE(device->MemoryBlockText(0).empty()) << "the cache is emptied";
}

TEST_F(RingMemoryTest, AVirtualDeviceAnswersNothingButReplaysTheRingSize) {
  cRingTov* device = Build(kNembType, 0x40, true);
  ASSERT_NE(device, nullptr);
  // On a device that is not virtual, the range, the clearing and the parameter request each lead
  // to jobs or posts, as the table shows. Here all of them must stay silent.
  PostList("MemDownload", {0, 7});
  PostValue("MemClear", 1);
  PostValue("SendMemParameters", 1);
  recorder->Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(MemoryPosts().empty());
  Lines replay;
  // The state commands may be of several classes and channels. The cast gives null for anything
  // that is not a cVarCommand, so v is tested before its channel is read.
  for (const auto& command : device->GetStateCommands())
    if (auto* v = dynamic_cast<cVarCommand*>(command.get()); v && v->channel == ch_MemDev)
      replay.push_back(v->name.utf8_string() + "=" + std::to_string(v->value));
  // Firmware 0x40 gives this model the ring of 4096, and the size must be replayed although the
  // device is virtual.
  EXPECT_EQ(replay, (Lines{"RingBufferSize=4096"}));
}

}  // namespace memory_test
}  // namespace qvtest
