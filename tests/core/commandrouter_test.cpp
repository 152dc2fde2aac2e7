/*
 * Checks how the router carries commands from a sender to the subscribers of a channel. The
 * processors made by the fixture append what they receive to one shared log, so an expected list
 * fixes both who was served and in which order; tests with several steps clear it in between. A
 * processor's action hook runs inside its handler and is used to post, subscribe, leave or stop
 * while a delivery is under way. The Replay tests use the state hook instead, which supplies the
 * commands handed to a newcomer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "busfakes.h"

namespace commandrouter_test {

using bustest::BusTest;
using bustest::CountingEntry;
using bustest::RecordingProcessor;
using Log = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Router : public BusTest {};

TEST_F(Router, EchoDecidesWhetherTheSenderReceives) {
  RecordingProcessor& a = Make("a", {ch_Sync});
  Make("b", {ch_Sync});
  // With the default arguments the post is neither deferred nor echoed, so the sender is skipped
  // although it listens on the channel.
  a.PostCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"));
  EXPECT_THAT(log, ElementsAre("b Plain 4 NewSync"));
  log.clear();
  a.PostCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"), false, true);
  EXPECT_THAT(log, ElementsAre("a Plain 4 NewSync", "b Plain 4 NewSync"));
}

TEST_F(Router, SendErrorSkipsItsSenderReportErrorReachesAll) {
  RecordingProcessor& a = Make("a", {ch_Info});
  // Subscribed by class alone: cc_Warning brings in the info channel without naming it.
  Make("b", {}, cc_Warning);
  a.SendError("broken");
  EXPECT_THAT(log, ElementsAre("b Warning 24 AddError:broken"));
  log.clear();
  // The trailing true is no echo switch: "a" listens on the info channel and still gets nothing.
  a.SendWarning("look", 2, true);
  EXPECT_THAT(log, ElementsAre("b Warning 24 AddWarning:look"));
  log.clear();
  // Sent by the router itself, so there is no sending processor to leave out.
  router.ReportError("mine");
  EXPECT_THAT(log, ElementsAre("a Warning 24 AddError:mine", "b Warning 24 AddError:mine"));
}

TEST_F(Router, PostedCurrentChannelCommandReachesNobody) {
  RecordingProcessor& a = Make("a");
  Make("b", {ch_CCRequest, ch_CCProcess, ch_CCFinish});
  // Echo is on and "b" listens on the three channels, so an empty log means the command was
  // dropped, not that nobody was there to take it. Such commands go out through SetCurrentChannel
  // instead.
  a.PostCommand(std::make_unique<cCurrentChannelCommand>(ch_CCRequest, 2), false, true);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Router, TakenRecordEndsTheDelivery) {
  // The counter is static and shared between tests, so it starts from a known value here.
  CountingEntry::alive = 0;
  RecordingProcessor& keeper = Make("keeper", {ch_DataDelivery});
  Make("late", {ch_DataDelivery});
  std::unique_ptr<cDataEntry> kept;
  keeper.action = [&](cBaseCommand* c) {
    // Taking the record moves it out of the command. The delivery ends at that point, because a
    // later subscriber would find the command empty.
    kept = static_cast<cDataDeliveryCommand*>(c)->TakeEntry();
  };
  router.DispatchCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<CountingEntry>()), nullptr, false,
                         false);
  EXPECT_THAT(log, ElementsAre("keeper DataDelivery 2"));
  // The command is gone by now; the one record left is the one held by "kept".
  EXPECT_EQ(CountingEntry::alive, 1);

  log.clear();
  // Without the hook the record stays in the command and reaches both subscribers. The count of 1
  // at the end is still the record kept from the first round.
  keeper.action = nullptr;
  router.DispatchCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<CountingEntry>()), nullptr, false,
                         false);
  EXPECT_THAT(log, ElementsAre("keeper DataDelivery 2", "late DataDelivery 2"));
  EXPECT_EQ(CountingEntry::alive, 1) << "the record nobody took dies with its command";
}

TEST_F(Router, StopFlagEndsAVariableDeliveryHandledDoesNot) {
  RecordingProcessor& first = Make("first", {ch_Status});
  Make("second", {ch_Status});
  first.action = [](cBaseCommand* c) {
    // For a variable this is just a mark that later subscribers can read; ending the delivery
    // takes the stop flag used further down.
    c->handled = true;
  };
  router.DispatchCommand(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("first Variable 10 S=1", "second Variable 10 S=1"));
  log.clear();
  first.action = [](cBaseCommand* c) {
    c->stop = true;
  };
  router.DispatchCommand(std::make_unique<cVarCommand>(ch_Status, "S", 2, -1), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("first Variable 10 S=2"));
}

TEST_F(Router, VariableForAnUnknownDeviceIsRefused) {
  Make("info", {ch_Info});
  Make("status", {ch_Status});
  // Device 7 has not been added yet, so the command becomes a warning and leaves neither a store
  // entry nor a delivery.
  router.DispatchCommand(std::make_unique<cVarCommand>(ch_Status, "S", 1, 7), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("info Warning 24 AddWarning:Device 7 doesn't exist"));
  EXPECT_EQ(store.Find("S", 7), nullptr);

  log.clear();
  devices.Add(7);
  router.DispatchCommand(std::make_unique<cVarCommand>(ch_Status, "S", 1, 7), nullptr, false, false);
  // The same command passes once the device exists, and the value 1 is then stored under the name
  // together with the device number.
  EXPECT_THAT(log, ElementsAre("status Variable 10 S=1"));
  EXPECT_EQ(store.GetVariableValue("S", 7), 1);
}

TEST_F(Router, MismatchedKindIsReportedAndDeliveredByItsOwnKind) {
  Make("info", {ch_Info});
  Make("setting", {ch_Setting});
  // Channel 11 belongs to the variable class, but this is a plain command. The error goes out
  // first, then the command still reaches the setting channel through the handler for plain
  // commands.
  router.DispatchCommand(std::make_unique<cCommand>(ch_Setting, "Odd"), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("info Warning 24 AddError:CommandProcessor: Classes don't match: CommandType: 11",
                               "setting Plain 11 Odd"));
}

TEST_F(Router, ChannelOutsideTheTableIsDeletedUndelivered) {
  CountingEntry::alive = 0;
  Make("all", {}, cc_DataDelivery);
  auto command = std::make_unique<cDataDeliveryCommand>(std::make_unique<CountingEntry>());
  // Set after construction, since the constructor assigns the proper channel. The code lies
  // outside the table, so there is no subscriber list to deliver to.
  command->channel = kNoChannel;
  router.DispatchCommand(std::move(command), nullptr, false, false);
  EXPECT_THAT(log, IsEmpty());
  // The command was destroyed with its record, not left behind undelivered.
  EXPECT_EQ(CountingEntry::alive, 0);
}

// A processor holding state commands on channels 10, 11, 24 and 29, and one on channel 0.
class Replay : public BusTest {
 protected:
  void GiveState(RecordingProcessor& p, const std::string& tag) {
    // The tag is captured by value because the hook runs later, when another processor subscribes
    // and this call has long returned.
    p.state = [tag](cCommandList& list) {
      list.push_back(std::make_unique<cVarCommand>(ch_Status, "S", wxString(tag), -1));
      list.push_back(std::make_unique<cVarCommand>(ch_Setting, "IntTime", wxString(tag), -1));
      list.push_back(std::make_unique<cWarningCommand>("AddWarning", tag, 0, false));
      list.push_back(std::make_unique<cSidebarCommand>(0, true));
      list.push_back(std::make_unique<cCommand>(ch_Unknown, tag));
    };
  }
};

TEST_F(Replay, NewSubscriberGetsTheMaskedStateOfTheOthersInOrder) {
  GiveState(Make("p"), "p");
  GiveState(Make("q"), "q");
  RecordingProcessor& fresh = Make("new", {}, cc_None, false);
  // Gives the newcomer a state of its own to show that it is not asked: "self" does not appear in
  // the log.
  GiveState(fresh, "self");
  // The replay goes processor by processor and keeps the order of each list. The setting on
  // channel 11 is masked out, and channel 0 comes along unasked. The warning and the sidebar
  // command do not arrive although their channels were requested, so a subscriber cannot count on
  // them being replayed.
  fresh.Subscribe({ch_Status, ch_Info, ch_Sidebar}, cc_None, true);
  EXPECT_THAT(log, ElementsAre("new Variable 10 S=p", "new Plain 0 p", "new Variable 10 S=q", "new Plain 0 q"));
  EXPECT_THAT(store.GetVariableText("S", -1), "") << "the replay leaves the store alone";
}

TEST_F(Replay, SubscribeDefaultReplaysChannelZeroOnly) {
  GiveState(Make("p"), "p");
  RecordingProcessor& fresh = Make("new", {}, cc_None, false);
  // Adds the newcomer to channel 0 but not to the status channel, so the status command in the
  // state of "p" is passed over.
  fresh.SubscribeDefault();
  EXPECT_THAT(log, ElementsAre("new Plain 0 p"));
  EXPECT_THAT(router.Subscribers(ch_Status), IsEmpty());
}

TEST_F(Replay, ProcessorSubscribedTwiceIsAskedTwiceAndReceivesTwice) {
  RecordingProcessor& twice = Make("twice", {ch_Sync});
  // A second subscription adds to the first instead of replacing it. The processor then stands in
  // the list twice, which doubles both the state it is asked for and the commands it receives.
  twice.Subscribe({ch_Sync}, cc_None, false);
  GiveState(twice, "t");
  RecordingProcessor& fresh = Make("new", {}, cc_None, false);
  fresh.SubscribeDefault();
  EXPECT_THAT(log, ElementsAre("new Plain 0 t", "new Plain 0 t"));
  log.clear();
  fresh.PostCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"));
  EXPECT_THAT(log, ElementsAre("twice Plain 4 NewSync", "twice Plain 4 NewSync"));
}

TEST_F(Replay, StateCommandOfAnotherClassThanItsChannelIsDiscarded) {
  Make("p").state = [](cCommandList& list) {
    // A plain command on a variable channel. In a direct dispatch this is reported and delivered;
    // in a replay it vanishes without an error.
    list.push_back(std::make_unique<cCommand>(ch_Status, "odd"));
  };
  Make("new", {ch_Status}, cc_None, false).Subscribe({ch_Status}, cc_None, true);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Router, DeferredPostsArriveInOrderAfterTheOutermostDelivery) {
  RecordingProcessor& a = Make("a", {ch_Sync, ch_Comment, ch_SlowMeasure});
  a.action = [&](cBaseCommand* c) {
    auto* plain = static_cast<cCommand*>(c);
    if (plain->text == "first") {
      // The second argument defers, the third echoes. "now" is not deferred and runs inside this
      // handler, before "b" has seen "first"; the two deferred posts wait until the delivery of
      // "first" is complete.
      a.PostCommand(std::make_unique<cCommand>(ch_Comment, "deferred1"), true, true);
      a.PostCommand(std::make_unique<cCommand>(ch_SlowMeasure, "now"), false, true);
      a.PostCommand(std::make_unique<cCommand>(ch_Comment, "deferred2"), true, true);
    } else if (plain->text == "deferred1") {
      a.PostCommand(std::make_unique<cCommand>(ch_SlowMeasure, "nested"), false, true);
      // Posted while the queue is being worked off, so it joins the end behind "deferred2",
      // whereas "nested" above is delivered at once.
      a.PostCommand(std::make_unique<cCommand>(ch_SlowMeasure, "deferred3"), true, true);
    }
  };
  Make("b", {ch_Sync});
  router.DispatchCommand(std::make_unique<cCommand>(ch_Sync, "first"), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("a Plain 4 first", "a Plain 6 now", "b Plain 4 first", "a Plain 5 deferred1",
                               "a Plain 6 nested", "a Plain 5 deferred2", "a Plain 6 deferred3"));
}

TEST_F(Router, DeferralWaitsOnlyForADispatch) {
  devices.Add(2);
  RecordingProcessor& a = Make("a", {ch_CCRequest, ch_Sync, ch_Info});
  a.action = [&](cBaseCommand* c) {
    // The deferred post is itself a plain command that comes back to "a"; without this condition
    // the handler would post again without end.
    if (c->kind != cc_Plain) {
      a.PostCommand(std::make_unique<cCommand>(ch_Sync, "deferred"), true, true);
      log.push_back("posted");
    }
  };
  // A channel switch and a reported warning do not count as a dispatch, so nothing holds the
  // deferred post back. It arrives before PostCommand returns, which is why "deferred" stands
  // before "posted" in the log.
  router.SetCurrentChannel(2, nullptr);
  router.ReportWarning("w");
  EXPECT_THAT(log, ElementsAre("a CurrentChannel 25 2", "a Plain 4 deferred", "posted", "a Warning 24 AddWarning:w",
                               "a Plain 4 deferred", "posted"));
}

TEST_F(Router, SubscriberAddedDuringADeliveryIsServedInIt) {
  RecordingProcessor& a = Make("a", {ch_Sync});
  RecordingProcessor& late = Make("late", {}, cc_None, false);
  a.action = [&](cBaseCommand*) {
    // The list is changed while the router is walking it, and the newcomer at its end is still
    // reached. The size condition makes "late" join just once.
    if (router.Subscribers(ch_Sync).size() == 1) late.Subscribe({ch_Sync}, cc_None, false);
  };
  router.DispatchCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("a Plain 4 NewSync", "late Plain 4 NewSync"));
}

TEST_F(Router, LeavingDuringADeliverySkipsTheFollower) {
  RecordingProcessor& a = Make("a", {ch_Sync});
  Make("b", {ch_Sync});
  Make("c", {ch_Sync});
  a.action = [&](cBaseCommand*) {
    // The delivery behaves like a walk by position: when "a" leaves position 0, "b" moves up into
    // it, and the next step goes to position 1, which is now "c".
    a.Unsubscribe();
  };
  router.DispatchCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("a Plain 4 NewSync", "c Plain 4 NewSync"));
}

TEST_F(Router, ProcessorDestroyedInAHandlerReceivesNothingMore) {
  RecordingProcessor& a = Make("a", {ch_Sync});
  Make("b", {ch_Sync});
  a.action = [&](cBaseCommand*) {
    // The fixture's list follows the order of creation, so index 1 is "b". Its destruction has to
    // take it off the channel, or the router would call a dead object.
    processors.erase(processors.begin() + 1);  // b goes before its turn
  };
  router.DispatchCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("a Plain 4 NewSync"));
}

TEST_F(Router, UnsubscribeClearsTheSenderOfQueuedCommands) {
  RecordingProcessor& a = Make("a", {ch_Sync});
  RecordingProcessor& gone = Make("gone", {ch_Comment});
  a.action = [&](cBaseCommand* c) {
    if (static_cast<cCommand*>(c)->text != "go") return;
    gone.PostCommand(std::make_unique<cCommand>(ch_Comment, "queued"), true, false);
    // The queued command was posted without echo, so its sender would be skipped. Leaving the bus
    // clears that sender; otherwise the address, which is subscribed again in the next line, would
    // still match and "gone" would miss the command.
    gone.Unsubscribe();
    gone.Subscribe({ch_Comment}, cc_None, false);  // the same address is back on the channel
  };
  router.DispatchCommand(std::make_unique<cCommand>(ch_Sync, "go"), nullptr, false, false);
  EXPECT_THAT(log, ElementsAre("a Plain 4 go", "gone Plain 5 queued"));
}

TEST_F(Router, SwitchSendsTheThreeChannelsInOrderSkippingTheSender) {
  devices.Add(2);
  RecordingProcessor& sender = Make("sender", {}, cc_CurrentChannel);
  Make("view", {}, cc_CurrentChannel);
  // The device has to be known, and the second argument is the echo. The three commands go out
  // channel by channel, and the store holds the new device afterwards.
  sender.SetCurrentChannel(2, false);
  EXPECT_THAT(log, ElementsAre("view CurrentChannel 25 2", "view CurrentChannel 26 2", "view CurrentChannel 27 2"));
  EXPECT_EQ(store.CurrentDevice(), 2);
  log.clear();
  // Device 2 is already current, yet the switch is sent again in full: two processors on three
  // channels make six lines.
  sender.SetCurrentChannel(2, true);
  EXPECT_EQ(log.size(), 6u) << "with echo the sender is served too";
}

TEST_F(Router, SwitchToAnUnknownOrVirtualDeviceIsAnError) {
  devices.Add(4, true);
  Make("info", {ch_Info});
  Make("view", {}, cc_CurrentChannel);
  // Both switches fail before anything is sent to "view", and the current device keeps its initial
  // 0. The number is formatted as "- 1" in the message.
  router.SetCurrentChannel(-1, nullptr);
  router.SetCurrentChannel(4, nullptr);
  EXPECT_THAT(
      log, ElementsAre("info Warning 24 AddError:Unknown Device: - 1", "info Warning 24 AddError:Unknown Device: 4"));
  EXPECT_EQ(store.CurrentDevice(), 0);
}

TEST_F(Router, StringVariableGoesToTheStoreBeforeDelivery) {
  RecordingProcessor& a = Make("a", {ch_StringVar});
  wxString seen;
  a.action = [&](cBaseCommand*) {
    // Reads the store from inside the handler, which is the one place where the order of storing
    // and delivering can be seen.
    seen = store.GetStringVariable("CurrentFilename");
  };
  router.DispatchCommand(std::make_unique<cStringVarCommand>("CurrentFilename", "a.dat"), nullptr, false, false);
  // An undeclared name is still delivered, but the store does not create a variable for it.
  router.DispatchCommand(std::make_unique<cStringVarCommand>("NoSuchString", "x"), nullptr, false, false);
  EXPECT_EQ(seen, "a.dat");
  EXPECT_THAT(log, ElementsAre("a String 18 CurrentFilename", "a String 18 NoSuchString"));
  EXPECT_FALSE(store.HasStringVariable("NoSuchString"));
}

TEST_F(Router, MaskTakesKindChannelZeroAndCodes) {
  // Two codes are passed: 24 is set, 99 lies outside the table and is ignored. The class adds 25
  // to 27, and channel 0 is set without being asked for. The temporary array lives until the end
  // of this statement, long enough for the call.
  cCommandRouter::ChannelMask mask = router.BuildChannelMask(2, std::array{ch_Info, 99}.data(), cc_CurrentChannel);
  std::vector<int> set;
  for (int code = 0; code < kChannelCount; ++code)
    if (mask[code]) set.push_back(code);
  EXPECT_THAT(set, ElementsAre(0, 24, 25, 26, 27));
}

}  // namespace commandrouter_test
