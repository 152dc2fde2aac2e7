// The remote listener and the two senders against the loopback fake of the monitoring service: the exact
// paths, the bytes the service decodes, lines reaching the runner with the source remote, refusals with a
// warning, and no account on the standard output. Slow ticks are driven by hand; the senders free themselves
// (the leak check of the sanitizer build sees any that does not).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/busfakes.h"
#include "core/outsidecommands.h"
#include "fakeservice.h"
#include "net/internettransfer.h"
#include "net/linerunner.h"
#include "net/monitoringsenders.h"
#include "net/remotelistener.h"

namespace monitoring_test {

using fakeservice::FakeService;
using fakeservice::Hex;
using fakeservice::MonitoringConfig;
using fakeservice::Unhex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Records what it is given and runs each line through the command-line parser with its source, as the
// engine's device and variable commands would.
struct Runner : cLineRunner {
  // The lines of one call are joined with '|' into one entry, so the size of runs is the number of
  // calls and not of lines. An entry reads like "remote: IntTime=5|IntTime=6". A line is recorded
  // even when the parser then refuses it.
  cLineOutcome Run(const wxArrayString& lines, eCommandLineSource source) override {
    std::string text;
    for (const wxString& line : lines) {
      text += (text.empty() ? "" : "|") + line.utf8_string();
      caller.ParseCommandLine(line, source);
    }
    runs.push_back(CommandLineSourceName(source).utf8_string() + ": " + text);
    return {};
  }
  std::vector<std::string> runs;
  cCommandProcessor caller;
};

class Monitoring : public bustest::BusTest {
 protected:
  // Two commands are registered by name so that the parser knows them, and "rec" logs what reaches
  // its channels. The poll count is reset because the tick tests count from zero and must not
  // depend on which test ran before.
  Monitoring() {
    table->Register("InternalTestingOnly.AddOD", ch_Unknown, true);
    table->Register("IntTime", ch_Setting, true);
    Make("rec", {ch_Unknown, ch_Setting, ch_Info});
    ResetRemoteListenerPollCount();
  }
  // The listener holds a pointer to the runner, a member of this fixture, so it is deleted here,
  // before the members are destroyed. The checks are set back to empty functions because those one
  // test installs would otherwise apply to the next.
  ~Monitoring() override {
    DeleteRemoteListener();
    SetCommandLineCheck(eCommandLineSource::Remote, {});
    SetCommandLineCheck(eCommandLineSource::Http, {});
  }
  // Walks every timer client until the fake reports the word, then a little longer so that the exchange ends.
  std::string TickUntilFake(const std::string& word) {
    // This text is returned when the deadline passes, so that a failed comparison names the word
    // that did not come.
    std::string line = "(no " + word + ")";
    std::string got;
    for (const qvtest::Deadline deadline(4000); !deadline.Passed();) {
      cGlobalTimerHelper::Instance()->TickClients(false);
      // The blank belongs to the prefix, so a longer word with the same beginning does not match.
      // "REQUEST 4745" returns "4745". Lines with other words are read and dropped, so a test must
      // wait for them in the order in which the fake prints them.
      if (fake.ReadLine(got, 2) && got.rfind(word + " ", 0) == 0) {
        line = got.substr(word.size() + 1);
        break;
      }
    }
    // This loop has no early end: completion callbacks, warnings and the senders' freeing of
    // themselves come in timer walks after the fake has printed its line, and the callers check
    // them right after this method.
    for (const qvtest::Deadline settled(400); !settled.Passed();) {
      cGlobalTimerHelper::Instance()->TickClients(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return line;
  }
  // The walks it took; each one is a slow tick of the listener too.
  static int WaitForAnswer(cRemoteListener& listener) {
    int walks = 0;
    for (const qvtest::Deadline deadline(4000); !deadline.Passed() && listener.RequestPending(); ++walks) {
      cGlobalTimerHelper::Instance()->TickClients(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return walks;
  }
  // Cuts what the recorder puts before "AddWarning" and then empties the whole log, other entries
  // included. Each call therefore returns what came since the last one, and a test that needs the
  // log itself must read it first.
  std::vector<std::string> Warnings() {
    std::vector<std::string> warnings;
    for (const std::string& entry : log)
      if (entry.find("AddWarning") != std::string::npos) warnings.push_back(entry.substr(entry.find("AddWarning")));
    log.clear();
    return warnings;
  }

  // Must stay declared before config, which takes the port from it. The queue of "acc" holds three
  // commands parted by both kinds of separator, '|' and CR LF.
  FakeService fake{{"--queue=acc=" + Hex("IntTime=5|InternalTestingOnly.AddOD\r\nIntTime=6\r\n") }};
  MonitoringConfig config{"127.0.0.1", fake.port};
  Runner runner;
};

// Each byte of the command is percent-encoded, letters too: "J=1" becomes %4a%3d%31. The line is
// turned into code page bytes first, so the euro sign is the single byte 80, and a character
// without such a byte refuses the whole command. In the account just the special characters are
// encoded.
TEST_F(Monitoring, RemoteCommandsReachTheQueueAsTheirBytes) {
  struct Row {
    const char* name;
    wxString line;
    wxString account;
    std::string path;     // empty: refused
    std::string decoded;  // what the service reads from the command
  } rows[] = {
      {"J=1", "J=1", "acc", "/cgi-bin/queue?account=acc&command=%4a%3d%31", "J=1"},
      {"a\u00e4 in the code page", wxString(L"\u00e4\u20ac"), "acc", "/cgi-bin/queue?account=acc&command=%e4%80",
       "\xe4\x80"},
      {"control characters of the line are encoded too", "a\rb", "acc",
       "/cgi-bin/queue?account=acc&command=%61%0d%62", "a\rb"},
      {"account with & and #", "x", "a&b#c d", "/cgi-bin/queue?account=a%26b%23c%20d&command=%78", "x"},
      {"a character outside the code page", wxString(L"\u013d=1"), "acc", "", ""},
      {"account with CR LF", "x", "acc\r\nHost: evil", "", ""},
  };
  for (const Row& row : rows) {
    const bool sent = cRemoteCommand::Send(row.line, row.account);
    EXPECT_EQ(sent, !row.path.empty()) << row.name;
    // A refused command makes no request, so waiting for the fake here would run into the
    // deadline.
    if (!sent) {
      EXPECT_THAT(Warnings(), ElementsAre(HasSubstr("The remote command is not sent: "))) << row.name;
      continue;
    }
    const std::string request = Unhex(TickUntilFake("REQUEST"));
    EXPECT_EQ(request.substr(0, request.find(" HTTP/1.1")), "GET " + row.path) << row.name;
    const std::string queued = fake.Next("QUEUE");
    // The fake's line has two fields parted by a blank, and the command is the second one, in hex.
    EXPECT_EQ(Unhex(queued.substr(queued.find(' ') + 1)), row.decoded) << row.name;
    EXPECT_THAT(Warnings(), IsEmpty()) << row.name;
  }
}

TEST_F(Monitoring, UploadsTellWhetherTheServiceConfirmed) {
  struct Row {
    const char* user;
    bool confirmed;
  } rows[] = {{"me", true}, {"refused", false}};
  for (const Row& row : rows) {
    std::vector<bool> told;
    // The capture starts before the sender exists and ends after TickUntilFake has let it finish,
    // so the line from its destructor is in the text too.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(cUpload::Send("a;b", row.user, [&](bool confirmed) { told.push_back(confirmed); }));
    const std::string request = Unhex(TickUntilFake("REQUEST"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /cgi-bin/upload?user=" + std::string(row.user) + " HTTP/1.1");
    EXPECT_THAT(request, HasSubstr("\r\nContent-Length: 3\r\n"));
    EXPECT_EQ(fake.Next("UPLOAD"), Hex(row.user) + " " + Hex("a;b"));
    EXPECT_THAT(told, ElementsAre(row.confirmed)) << row.user;
    EXPECT_THAT(out, HasSubstr(row.confirmed ? "cUpload: HTTP completion notification, delete client\n"
                                             : "cUpload: HTTP error notification, delete client\n"));
    EXPECT_THAT(out, HasSubstr("Destructing upload object\n"));
    // The request path carries the user's name, which must not reach the standard output.
    EXPECT_THAT(out, Not(HasSubstr("upload?user")));
  }
}

// The data set's lines go to the user of the setting; only the service's confirmation tells the sender.
TEST_F(Monitoring, TheDataTransferIsConfirmedOnlyByTheService) {
  struct Row {
    const char* user;
    bool sent;
    bool confirmed;
    const char* warning;
  } rows[] = {
      {"me", true, true, nullptr},
      {"refused", true, false, "AddWarning:The data transfer failed; the data is kept"},
      {"", false, false, "AddWarning:The data transfer is not sent: MonitoringUser is not set; the data is kept"},
  };
  cInternetTransfer transfer;
  cCommandProcessor poster;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.user);
    // The transfer object was made before the loop, so each row also shows that the user is read
    // for each delivery and not once at construction.
    wxConfigBase::Get()->Write("MonitoringUser", row.user);
    int delivered = 0;
    auto lines = std::make_unique<wxArrayString>();
    lines->Add("a;1");
    lines->Add("b;2");
    auto command = std::make_unique<cStringDeliveryCommand>(std::move(lines));
    // The callback refers to a local of this loop pass. Counting instead of setting a flag also
    // catches a delivery that is reported twice.
    command->onDelivered = [&delivered] { ++delivered; };
    poster.PostCommand(std::move(command));
    // Without a user no request goes out and the warning is there as soon as PostCommand returns,
    // so there is nothing to wait for. The lines of the other rows arrive each with its own line
    // feed, the last one included.
    if (row.sent) {
      TickUntilFake("REQUEST");
      EXPECT_EQ(fake.Next("UPLOAD"), Hex(row.user) + " " + Hex("a;1\nb;2\n"));
    }
    EXPECT_EQ(delivered, row.confirmed ? 1 : 0);
    if (row.warning) {
      EXPECT_THAT(Warnings(), ElementsAre(row.warning));
    } else {
      EXPECT_THAT(Warnings(), IsEmpty());
    }
  }
}

// An empty host is refused before anything is sent: both senders return false, no listener object
// is made, and each of the three calls leaves its own warning.
TEST_F(Monitoring, NothingIsSentWithoutAHost) {
  MonitoringConfig noHost{"", 80};
  EXPECT_FALSE(cUpload::Send("x", "me"));
  EXPECT_FALSE(cRemoteCommand::Send("x", "acc"));
  StartRemoteListener("acc", &runner);
  EXPECT_EQ(GetRemoteListener(), nullptr);
  EXPECT_THAT(Warnings(), ElementsAre("AddWarning:The upload is not sent: MonitoringServerHost is not set",
                                      "AddWarning:The remote command is not sent: MonitoringServerHost is not set",
                                      "AddWarning:The remote listener does not start: MonitoringServerHost is not set"));
}

TEST_F(Monitoring, TheListenerPollsOnItsTwoHundredFirstTickAndRunsTheLinesAsRemote) {
  // With these checks in place the parser refuses InternalTestingOnly.AddOD from the remote source
  // with a warning, while both IntTime lines around it go through.
  InstallOutsideCommandChecks(false);
  testing::internal::CaptureStdout();
  StartRemoteListener("other", &runner);
  cRemoteListener* listener = GetRemoteListener();
  ASSERT_NE(listener, nullptr);
  for (int i = 0; i < 150; ++i) listener->OnSlowTick();
  // Re-targeting keeps the listener and its count.
  StartRemoteListener("acc", &runner);
  EXPECT_EQ(GetRemoteListener(), listener);
  EXPECT_EQ(listener->Path(), "/cgi-bin/getqueue?account=acc");
  // 150 ticks before the new target and 50 after it make 200, still without a request. The next
  // single tick starts it, which shows that the count was not set back.
  for (int i = 0; i < 50; ++i) listener->OnSlowTick();
  EXPECT_FALSE(listener->RequestPending());
  listener->OnSlowTick();
  EXPECT_TRUE(listener->RequestPending());
  WaitForAnswer(*listener);
  EXPECT_EQ(fake.Next("GETQUEUE"), Hex("acc"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(listener->RequestPending());
  // The whole body is handed over in one call, and the CR LF at its end adds no empty line.
  EXPECT_THAT(runner.runs, ElementsAre("remote: IntTime=5|InternalTestingOnly.AddOD|IntTime=6"));
  EXPECT_THAT(log, ElementsAre("rec Variable 11 IntTime=5",
                               "rec Warning 24 AddWarning:InternalTestingOnly.AddOD is refused from remote clients "
                               "(setting AllowRemoteSystemCommands is 0)",
                               "rec Variable 11 IntTime=6"));
  EXPECT_THAT(out, HasSubstr("Create new remote listener instance: ***\n"));
  EXPECT_THAT(out, HasSubstr("Change existing remote listener instance: ***\n"));
  EXPECT_THAT(out, HasSubstr("Remotelistener start http request\n"));
  EXPECT_THAT(out, Not(HasSubstr("acc")));
  EXPECT_THAT(out, Not(HasSubstr("other")));

  // The queue is empty now: the next answer holds no line and runs nothing.
  for (int i = 0; i < 201; ++i) listener->OnSlowTick();
  // The fake gives out its queue once, so this answer is empty; the runner keeps the single entry
  // of the first poll.
  WaitForAnswer(*listener);
  EXPECT_EQ(fake.Next("GETQUEUE"), Hex("acc"));
  EXPECT_EQ(runner.runs.size(), 1u);
}

// A fetched line may end the listener that fetched it while its answer is being handled.
TEST_F(Monitoring, ALineMayDeleteTheListenerThatFetchedIt) {
  // Run is called from within the listener's handling of the answer, so the object is gone when
  // control returns to it. Nothing of the listener may be used after that point.
  struct Deleting : cLineRunner {
    cLineOutcome Run(const wxArrayString&, eCommandLineSource) override {
      ++runs;
      DeleteRemoteListener();
      return {};
    }
    int runs = 0;
  } deleting;
  testing::internal::CaptureStdout();
  StartRemoteListener("acc", &deleting);
  cRemoteListener* listener = GetRemoteListener();
  ASSERT_NE(listener, nullptr);
  for (int i = 0; i <= cRemoteListener::pollTicks; ++i) listener->OnSlowTick();
  // The loop asks GetRemoteListener anew each time, because the local pointer dangles once the
  // line has run.
  for (const qvtest::Deadline deadline(4000); !deadline.Passed() && GetRemoteListener() != nullptr;) {
    cGlobalTimerHelper::Instance()->TickClients(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // More walks after the deletion give leftovers of the exchange a chance to run; a second call of
  // the runner would show in the count below.
  for (int i = 0; i < 50; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(GetRemoteListener(), nullptr);
  EXPECT_EQ(deleting.runs, 1);
}

TEST_F(Monitoring, AFailedPollIsTracedAndTheNextComesAtTheNormalTime) {
  {
    // The block ends the life of this configuration right after the start, so both polls below
    // happen when it is gone.
    MonitoringConfig closed{"127.0.0.1", 1};
    StartRemoteListener("acc", &runner);
  }
  cRemoteListener* listener = GetRemoteListener();
  ASSERT_NE(listener, nullptr);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 201; ++i) listener->OnSlowTick();
  const int walks = WaitForAnswer(*listener);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("RemoteListener: HTTP ERROR\n"));
  EXPECT_FALSE(listener->RequestPending());
  // The walks of the wait were slow ticks too and are taken off here: after 3 walks, 197 calls
  // complete the 200. The request after that comes on tick 201, as after a successful poll. A wait
  // of more than 200 walks would upset this count.
  for (int i = walks; i < 200; ++i) listener->OnSlowTick();
  EXPECT_FALSE(listener->RequestPending());
  listener->OnSlowTick();
  EXPECT_TRUE(listener->RequestPending());
}

TEST_F(Monitoring, BodiesSplitIntoLines) {
  struct Row {
    const char* body;
    const char* runs;  // empty: no run
  } rows[] = {
      {"IntTime=1|IntTime=2\r\nIntTime=3\r\n", "remote: IntTime=1|IntTime=2|IntTime=3"},
      {"|\r\n||\n\r", ""},
      {"", ""},
  };
  StartRemoteListener("acc", &runner);
  for (const Row& row : rows) {
    runner.runs.clear();
    // The body is passed in directly, without a request. Separators in a row give no empty lines,
    // and a body of nothing but separators does not call the runner at all.
    GetRemoteListener()->OnResponse(row.body);
    EXPECT_EQ(runner.runs.empty() ? std::string() : runner.runs[0], row.runs) << row.body;
  }
}

}  // namespace monitoring_test
