// Global, Batch, Monitoring, Plugin and InternalTestingOnly: the parameter rules, values that pass between
// two real engines, the run flags, the test hook, and the monitoring commands against the loopback fake of
// the service (tests/net/fakeservice.py), with no secret in the upload and no user or account on stdout.
#include <gmock/gmock.h>

#include "core/tools/timestamps.h"
#include "data/data.h"
#include "data/sync.h"
#include "net/remotelistener.h"
#include "tests/engine/commands/programrun.h"
#include "tests/net/fakeservice.h"

namespace programcommands_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class ProgramCommands : public programrun::ProgramRunTest {};

TEST_F(ProgramCommands, EachCommandChecksItsParameters) {
  // Calc.Half is known to the checker through this declaration alone. The first place takes a
  // number, the second a result, so "[4] $r" passes and "[4] [2]" fails, an expression being
  // nothing to write to.
  cAliasDeclaration half{"Calc", "Half", {}};
  half.descriptors.push_back({cAliasDescriptor::ePrefix::None, false, false, false, 0, "In"});
  half.descriptors.push_back({cAliasDescriptor::ePrefix::Result, false, false, false, 0, "Out"});
  AliasTable().Declare(half);
  // The messages are compared whole, so their wording counts to the letter: both waits report as
  // "Global.Wait", and "Plugin. Autostart" has a blank after the dot.
  const struct {
    const char* statement;
    const char* message;  // "" when accepted
  } cases[] = {
      {"Global.SetString \"a\" \"b\"", ""},
      {"Global.SetString &n &t", ""},
      {"Global.SetString \"a\" [1]", "Global.SetString takes two string parameters"},
      {"Global.SetString \"a\"", "Global.SetString takes two string parameters"},
      {"Global.SetNumeric \"a\" [1+2]", ""},
      {"Global.SetNumeric \"a\" $x", ""},
      {"Global.SetNumeric \"a\" \"1\"", "Global.SetNumeric takes one string and one numeric parameter"},
      {"Global.GetString \"a\" &s", ""},
      {"Global.GetString \"a\" \"b\"", "Global.GetString takes one string and one string variable parameter"},
      {"Global.GetNumeric \"a\" $x", ""},
      {"Global.GetNumeric \"a\" [1]", "Global.GetNumeric takes one string and one numeric variable parameter"},
      {"Global.WaitString \"a\"", ""},
      {"Global.WaitNumeric &s", ""},
      {"Global.WaitNumeric", "Global.Wait takes one string parameter"},
      {"Global.WaitString \"a\" \"b\"", "Global.Wait takes one string parameter"},
      {"Global.Remove \"a\"", "Unknown command Global.Remove"},
      {"Batch.RapidExecution", ""},
      {"Batch.PermitClock [1]", "Batch.PermitClock command has no parameters"},
      {"Batch.ReportExternalDelayTime \"x\"", "Batch.ReportExternalDelayTime command has no parameters"},
      {"Monitoring.Upload", ""},
      {"Monitoring.RemoteCommand [1] $x &s", ""},
      {"Monitoring.SetWifi \"a\" \"b\"", ""},
      {"Monitoring.ImageUpload", ""},
      {"Monitoring.RemoteListener [1]", ""},
      {"Monitoring.Download \"x\"", "Unknown command Monitoring.Download"},
      {"Plugin.Invisible", ""},
      {"Plugin.Autostart [1]", "Plugin. Autostart does not take any parameters"},
      {"Plugin.Invisible \"x\"", "Plugin. Invisible does not take any parameters"},
      {"Plugin.Name \"x\"", ""},
      {"Plugin.Name", "Plugin.Name takes one string parameter"},
      {"Plugin.Name \"x\" \"y\"", "Plugin.Name takes one string parameter"},
      {"Plugin.Alias \"Pump.Dose\" \"#\"", ""},
      {"Plugin.Alias \"Pump.Dose\" &s \"<#\"", ""},
      {"Plugin.Alias \"Pump.Dose\"", "Plugin.Alias takes at least two string parameters"},
      {"Plugin.Alias [1]", "Plugin.Alias takes at least two string parameters"},
      {"Plugin.Alias \"Pump.Dose\" [1] \"#\"", "Plugin.Alias takes only string parameters"},
      {"InternalTestingOnly.Beep [1] \"x\" $y &z", ""},
      {"Calc.Half [4] $r", ""},
      {"Calc.Half [4] [2]", "Invalid plugin alias parameters"},
  };
  for (const auto& row : cases) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

// The source of a line decides, not the statement alone: InternalTestingOnly.Beep is refused from
// Remote and accepted from Batch.
TEST_F(ProgramCommands, OutsideLinesMayShareValuesButNotReachTheServiceOrTheHooks) {
  const struct {
    eCommandLineSource source;
    const char* statement;
    bool refused;
  } cases[] = {
      {eCommandLineSource::Http, "Global.SetNumeric \"a\" [1]", false},
      {eCommandLineSource::Remote, "Batch.RapidExecution", false},
      {eCommandLineSource::Http, "Monitoring.RemoteListener \"acc\"", true},
      {eCommandLineSource::Remote, "Monitoring.Upload \"me\"", true},
      {eCommandLineSource::Remote, "InternalTestingOnly.Beep", true},
      {eCommandLineSource::Http, "Plugin.Name \"x\"", true},
      {eCommandLineSource::Batch, "InternalTestingOnly.Beep", false},
  };
  for (const auto& row : cases) {
    const std::string message = CheckMessage(row.statement, row.source);
    // Looks for the refusal phrase and not for an empty message, so the rest of the wording may
    // change without touching this table.
    EXPECT_EQ(message.find(" is refused from ") != std::string::npos, row.refused) << row.statement << ": " << message;
  }
}

// A second engine of the process beside the fixture's, ticked by hand.
struct OtherEngine {
  explicit OtherEngine(const std::string& source) {
    // The extra last line is never ticked by TickThrough. Without it the program would reach its
    // end there and its variables would be gone before a test reads them.
    engine.SetSourceLines(enginetest::Lines(source + "\n$endOfTest = 0"));
    engine.Run();
  }
  // One tick per statement, up to the last line of its own that holds the program.
  void TickThrough() {
    // A program of nine statements has ten lines here and gets nine ticks. That suits programs
    // without waits; a wait takes further ticks, so a test with one ticks the engine itself.
    for (size_t i = 0; i + 1 < engine.GetSourceLines().size(); ++i) engine.OnFastTick();
  }
  // The name goes without its "$", and the value comes back as formatted text, so numbers are
  // compared as "2.5" or "0".
  std::string Var(const std::string& name) const {
    return engine.Program()->variables.GetStoredValue(wxString::FromUTF8(name)).Format().utf8_string();
  }
  cBatchEngine engine{true};
};

TEST_F(ProgramCommands, AWaitEndsAtTheFirstTickAfterAnotherEngineSetsTheValue) {
  // The waiter needs an engine of its own, because each Run below gives the fixture a new one.
  OtherEngine waiter("Global.WaitNumeric \"Ready\"\n$after = 1\nGlobal.WaitNumeric \"Ready\"\n$again = 1");
  waiter.engine.OnFastTick();
  ASSERT_EQ(waiter.engine.GetState(), eEngineState::Waiting);
  // A second tick with nothing set shows that the wait holds by itself and does not lapse after
  // one tick.
  waiter.engine.OnFastTick();
  EXPECT_EQ(waiter.engine.GetState(), eEngineState::Waiting);
  Run("Global.SetString \"Ready\" \"text only\"");
  waiter.engine.OnFastTick();
  EXPECT_EQ(waiter.engine.GetState(), eEngineState::Waiting) << "the text map is a map of its own";

  Run("Global.SetNumeric \"Ready\" [1]");
  // This tick finds the entry and ends the wait but does not yet run the next statement; $after is
  // set by the tick after it.
  waiter.engine.OnFastTick();
  EXPECT_EQ(waiter.engine.GetState(), eEngineState::Running);
  waiter.engine.OnFastTick();
  EXPECT_EQ(waiter.Var("after"), "1");
  // The entry stays: the second wait finds it at the tick after its own, the tick after that runs on.
  int ticks = 0;
  // The limit of ten turns a wait that never ends into a failed count instead of a test that
  // hangs.
  while (waiter.Var("again") != "1" && ticks < 10) {
    waiter.engine.OnFastTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 3);
}

TEST_F(ProgramCommands, GlobalValuesPassBetweenEnginesInTwoSeparateMaps) {
  // The last statement uses &who for both name and value, so the entry "pump" shows that the
  // variable's content names the entry, not the variable itself.
  Run("&who = \"pump\"\nGlobal.SetString \"Name\" \"ab\"\nGlobal.SetNumeric \"Rate\" [2.5]\nGlobal.SetString &who &who");
  EXPECT_EQ(GlobalTexts().at("pump"), "pump");
  // &t and $m start with values of their own, so that a read that finds nothing must be seen to
  // overwrite them, with "" and 0. &u asks the text map for "Rate", which exists as a number: a
  // shared map would give it a value.
  OtherEngine reader(
      "&s = \"x\"\n&t = \"old\"\n&u = \"\"\nGlobal.GetString \"Name\" &s\nGlobal.GetNumeric \"Rate\" $n\n"
      "$m = 7\nGlobal.GetNumeric \"Name\" $m\nGlobal.GetString \"Missing\" &t\nGlobal.GetString \"Rate\" &u");
  reader.TickThrough();
  const cVariables& variables = reader.engine.Program()->variables;
  EXPECT_EQ(variables.GetStringValue("s"), "ab");
  EXPECT_EQ(variables.GetStringValue("t"), "");
  EXPECT_EQ(variables.GetStringValue("u"), "");
  EXPECT_EQ(reader.Var("n"), "2.5");
  EXPECT_EQ(reader.Var("m"), "0");
}

TEST_F(ProgramCommands, RapidExecutionHoldsUntilTheNextCompile) {
  // The three statements after RapidExecution are there to show that none of them takes the flag
  // back.
  Run("Batch.RapidExecution\nBatch.PermitClock\nPlugin.Name \"x\"\nPlugin.Invisible");
  EXPECT_TRUE(engine->IsRapidExecution());
  // No line is stepped after this, so the flag can have been cleared by the compile alone.
  ASSERT_TRUE(engine->Compile());
  EXPECT_FALSE(engine->IsRapidExecution());
}

TEST_F(ProgramCommands, TheTestHookTracesAndPostsItsCommand) {
  // The capture ends before the first expectation, so that the report of a failure is printed and
  // not swallowed.
  testing::internal::CaptureStdout();
  const std::vector<std::string> posted = Run("InternalTestingOnly.Beep [1]\nInternalTestingOnly.Crash");
  const std::string out = testing::internal::GetCapturedStdout();
  // One matcher means exactly one post for the two statements: Beep posts itself, Crash leaves no
  // more than its trace.
  EXPECT_THAT(posted, ElementsAre(HasSubstr(" InternalTestingOnly.Beep")));
  size_t traces = 0;
  for (size_t at = out.find("Internal testing command\n"); at != std::string::npos;
       at = out.find("Internal testing command\n", at + 1))
    ++traces;
  EXPECT_EQ(traces, 2u);
}

class MonitoringCommands : public programrun::ProgramRunTest {
 protected:
  // The upload has to recognise this key by its value, since a comment may hold it with no
  // setting's name in front.
  MonitoringCommands() { wxConfigBase::Get()->Write("WifiNetworkKey", "correct-horse-key"); }
  // The listener outlives the program that made it. It goes here, while the fake and the
  // configuration still exist, as members are destroyed after this body; the next test then starts
  // without one.
  ~MonitoringCommands() override { DeleteRemoteListener(); }

  // Walks the timer clients until the fake reports the word; what followed it.
  std::string TickUntilFake(const std::string& word) {
    std::string got;
    for (const qvtest::Deadline deadline(6000); !deadline.Passed();) {
      // The senders advance by these ticks, so waiting for the fake without them would run into
      // the deadline.
      cGlobalTimerHelper::Instance()->TickClients(false);
      // The word must open the line: for "REQUEST", the line "REQUEST 4745" gives "4745". Lines
      // with other words are read and dropped, so a test has to ask for the words in the order the
      // fake writes them.
      if (fake.ReadLine(got, 2) && got.rfind(word + " ", 0) == 0) return got.substr(word.size() + 1);
    }
    return "(no " + word + ")";
  }
  // Lets a sender that is still answered finish, so that it frees itself.
  void TickAWhile() {
    // Runs its full 400 ms each time, as nothing here tells when a sender is done.
    for (const qvtest::Deadline settled(400); !settled.Passed();) {
      cGlobalTimerHelper::Instance()->TickClients(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Must stay declared before config, which takes the port from it; members are initialised in the
  // order of their declaration.
  fakeservice::FakeService fake;
  fakeservice::MonitoringConfig config{"127.0.0.1", fake.port};
};

TEST_F(MonitoringCommands, UploadSendsTheDataSetWithoutItsSecrets) {
  constexpr int32_t kComment = 11;
  cData data;
  // Two settings with a secret around a harmless one: the masking must replace both values and
  // leave "IntTime=5" and the separators as they are.
  data.InsertEntry(new cSync(NowMs(), kComment, "", "WIFI_PW=hunter22; IntTime=5; GPRSPassword(#2)=pin99; "), false);
  // Plain text without a "name=" part, so the stored network key is the one thing that can give it
  // away.
  data.InsertEntry(new cSync(NowMs(), kComment, "", "key correct-horse-key typed in"), false);
  testing::internal::CaptureStdout();
  Run("Monitoring.Upload \"user-7731\"");
  const std::string request = fakeservice::Unhex(TickUntilFake("REQUEST"));
  const std::string upload = fake.Next("UPLOAD");
  // Comes before the capture ends, so that whatever the sender prints while it finishes is
  // searched for the user as well.
  TickAWhile();
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /cgi-bin/upload?user=user-7731 HTTP/1.1");
  // The body is the hex text behind the first blank of the report. Without a blank, find gives
  // npos, and npos + 1 is 0, so the line is taken whole.
  const std::string body = fakeservice::Unhex(upload.substr(upload.find(' ') + 1));
  EXPECT_THAT(body, HasSubstr("WIFI_PW=***; IntTime=5; GPRSPassword(#2)=***; "));
  EXPECT_THAT(body, HasSubstr("key *** typed in"));
  // The masked texts above cover the places known here; this covers the whole body, should a
  // secret turn up elsewhere in it.
  for (const char* secret : {"hunter22", "pin99", "correct-horse-key"}) EXPECT_THAT(body, Not(HasSubstr(secret)));
  EXPECT_THAT(out, Not(HasSubstr("user-7731")));
}

TEST_F(MonitoringCommands, RemoteCommandQueuesTheLineForTheAccount) {
  testing::internal::CaptureStdout();
  // The last letter is two bytes of UTF-8 in this source and must leave as the single byte 0xE4,
  // the batch text's own encoding.
  Run("Monitoring.RemoteCommand \"acct-55\" \"IntTime=5 \u00e4\"");
  const std::string request = fakeservice::Unhex(TickUntilFake("REQUEST"));
  const std::string queued = fake.Next("QUEUE");
  TickAWhile();
  const std::string out = testing::internal::GetCapturedStdout();

  // Each byte of the command is escaped, letters too: "I" is 0x49 and becomes %49, the blank %20.
  // The account goes as it is.
  EXPECT_EQ(request.substr(0, request.find(" HTTP/1.1")),
            "GET /cgi-bin/queue?account=acct-55&command=%49%6e%74%54%69%6d%65%3d%35%20%e4");
  // What the service queued is the command with its escapes undone, again with one byte for the
  // last letter.
  EXPECT_EQ(queued, fakeservice::Hex("acct-55") + " " + fakeservice::Hex("IntTime=5 \xe4"));
  EXPECT_THAT(out, Not(HasSubstr("acct-55")));
}

TEST_F(MonitoringCommands, RemoteListenerFollowsTheAccount) {
  Run("Monitoring.RemoteListener \"acct-55\"");
  // An assertion and not an expectation, because the next line dereferences the pointer.
  ASSERT_NE(GetRemoteListener(), nullptr);
  EXPECT_THAT(GetRemoteListener()->Path().utf8_string(), HasSubstr("account=acct-55"));
  Run("Monitoring.RemoteListener \"other\"");
  // The listener is fetched again and not kept from above, so the test holds whether the second
  // command changes it or puts a new one in its place.
  EXPECT_THAT(GetRemoteListener()->Path().utf8_string(), HasSubstr("account=other"));
}

TEST_F(MonitoringCommands, TooFewTextsDoNothing) {
  // A data set exists, so the uploads below have something to send and stay silent for want of a
  // text. SetWifi and ImageUpload do get texts and must still neither post nor send.
  cData data;
  const std::vector<std::string> posted =
      Run("Monitoring.RemoteCommand \"acc\"\nMonitoring.Upload\nMonitoring.Upload [1]\nMonitoring.RemoteListener\n"
          "Monitoring.RemoteCommand \"acc\" [1]\nMonitoring.SetWifi \"net\" \"key\"\nMonitoring.ImageUpload \"x\"");
  EXPECT_THAT(posted, IsEmpty());
  EXPECT_EQ(GetRemoteListener(), nullptr);
  std::string line;
  // A sender started by mistake would need ticks to get its request out; without them the silence
  // of the fake would prove nothing.
  for (int i = 0; i < 50; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  EXPECT_FALSE(fake.ReadLine(line, 200)) << line;
}

}  // namespace programcommands_test
