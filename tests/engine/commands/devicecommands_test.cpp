// The device commands: their checks, what they post, raw bus jobs answered by a simulated instrument, the
// liquid handler driven by a program on the real timer, and the serial port over a pty pair and over TCP.
#include "tests/engine/commands/commandsfixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <arpa/inet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/comproc.h"
#include "comm/ports/networkporttable.h"
#include "comm/ports/serialnodes.h"
#include "core/devicetypes.h"
#include "core/globaltimer.h"
#include "core/sourcedcommand.h"
#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "devices/bustov/bustov.h"
#include "engine/commands/devicecommands.h"
#include "sensors/userdevice.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "tests/devices/bustov/simtov.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"
#include "tests/engine/gilson/gsiochandler.h"

namespace devicecommands_test {
namespace {

// Ends the event loop once the program has ended or the deadline has passed, and notes whether the driver
// had finished its queue by the time the program ended.
class ProgramEndWatch : public cGlobalTimer {
 public:
  // The watch registers itself with the timer on construction, so it is polled from the same ticks
  // that drive the engine. It holds a pointer to the loop and a reference to the engine, so both
  // must outlive it.
  ProgramEndWatch(wxEventLoopBase* loop, const cBatchEngine& engine)
      : loop(loop), engine(engine), deadline(std::chrono::steady_clock::now() + std::chrono::seconds(15)) {
    Start(cGlobalTimerHelper::periodMs);
  }
  void OnFastTick() override {
    // An Idle engine counts as a finished program, so the engine has to be running before the
    // first tick arrives; otherwise the loop would end at once.
    if (engine.GetState() == eEngineState::Idle) {
      ended = true;
      // The driver's state is taken in the tick that first sees the end, before anything else can
      // run its queue down. An engine without a driver counts as not idle.
      driverIdle = engine.Driver() != nullptr && engine.Driver()->IsIdle();
      loop->Exit();
    } else if (std::chrono::steady_clock::now() > deadline) {
      // On a timeout ended stays false, so a program that hangs fails the caller's check instead
      // of blocking the test run.
      loop->Exit();
    }
  }
  bool ended = false;
  bool driverIdle = false;

 private:
  wxEventLoopBase* loop;
  const cBatchEngine& engine;
  std::chrono::steady_clock::time_point deadline;
};

// The defaults describe a run that never happened: if the simulator does not start, this is
// returned as it stands and the check on ended fails.
struct HandlerRun {
  bool ended = false;
  bool driverIdle = false;
  gsiochandler::HandlerLog handler;
  std::vector<std::string> errors;  // what the engine posted as errors
};

// One start-up and three moves. The handler logs them as "SP", "X 120/45", "Z 80" and "Z - 5", so
// the last move also covers a negative number, which travels with a space after its sign.
const char* const kMoves = "Gilson.Init [0]\nGilson.GoXY [120] [45]\nGilson.GoZ [80]\nGilson.GoZ [-5]\n";

class DeviceCommandsTest : public commandtest::CommandsTest {
 protected:
  // Steps through every line of the program once; the compiled program stays for Var, stopped at a last
  // statement of its own.
  std::vector<std::string> RunOnce(const std::string& source) {
    // The extra statement is compiled but not meant to run: the loop below steps only as often as
    // the source has lines. Were the program to run to its end, a further step would start it
    // again and Var could not be relied on. The line break is added only when missing, so that the
    // statement gets a line of its own.
    NewEngine(source + (source.ends_with('\n') ? "" : "\n") + "$ranThrough = 1\n");
    // Cleared after the engine is set up, so the result holds only what the steps post.
    log.clear();
    const size_t lines = enginetest::Lines(source).size();
    for (size_t i = 0; i < lines; ++i) engine->Step();
    EXPECT_NE(engine->Program(), nullptr) << source << ": did not compile or did not stop at its last line";
    return log;
  }

  // The moves' program against a liquid handler with the given faults on a pty (serial index 0), on the
  // real timer until the program has ended.
  HandlerRun RunHandlerProgram(const std::string& faults) {
    HandlerRun out;
    const std::unique_ptr<qvtest::SimProcess> sim = gsiochandler::StartHandler(faults, "gsioc-engine.json");
    // Returning here leaves ended false, which the tests assert first.
    if (!sim->Ready()) return out;
    // The simulator's pty is the only node, which makes it index 0, the one that kMoves opens. It
    // has to be set before the engine runs Gilson.Init.
    SetSerialDeviceNodes({sim->PtyPath()});
    NewEngine(kMoves);
    log.clear();
    {
      // The real timer needs an event loop, and the test has none running, so one is made from the
      // application's traits. It is declared before the watch and therefore destroyed after it.
      std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
      // The engine starts before the loop turns, because the watch takes an Idle engine for a
      // finished program.
      engine->Run();
      ProgramEndWatch watch(loop.get(), *engine);
      cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
      loop->Run();
      cGlobalTimerHelper::Instance()->Stop();
      // The results are copied out here because the watch ends with this block, before the engine
      // it refers to is reset.
      out.ended = watch.ended;
      out.driverIdle = watch.driverIdle;
    }
    engine.reset();  // the driver lets go of the line
    SetSerialDeviceNodes({});
    out.handler = gsiochandler::ReadHandlerLog(*sim);
    // The recorder writes this prefix in front of an error's text. Only lines that start with it
    // are kept, and it is cut off, so "bus Warning 24 AddError:abc" gives "abc".
    const std::string error = "bus Warning 24 AddError:";
    for (const std::string& line : log)
      if (line.rfind(error, 0) == 0) out.errors.push_back(line.substr(error.size()));
    return out;
  }
};

struct CheckCase {
  const char* statement;
  const char* message;  // "" when accepted
};

// Statements are only compiled here, none is run. Messages are compared in full: a wrong count and
// a wrong type for UserDevice.AddMeasure differ by the final full stop. Command names are
// case-sensitive, and while any name after "Gilson." passes in these rows, Comm.Close is refused
// as unknown.
TEST_F(DeviceCommandsTest, DeviceCommandsCheckTheirParameters) {
  const CheckCase cases[] = {
      {"Porometer.Store", ""},
      {"Porometer.Store [1]", "Porometer.Store command does not take any parameters"},
      {"UserDevice.Create [33]", ""},
      {"UserDevice.Create $id", ""},
      {"UserDevice.Create \"33\"", "UserDevice.Create takes one numeric argument as device id"},
      {"UserDevice.Create", "UserDevice.Create takes one numeric argument as device id"},
      {"UserDevice.AddMeasure [1] [2] [3] [4] $x", ""},
      {"UserDevice.AddMeasure [1] [2] [3] [4]",
       "UserDevice.AddMeasure takes five numeric arguments, one device id and four data items"},
      {"UserDevice.AddMeasure [1] [2] [3] [4] [5] [6]",
       "UserDevice.AddMeasure takes five numeric arguments, one device id and four data items"},
      {"UserDevice.AddMeasure [1] [2] \"3\" [4] [5]",
       "UserDevice.AddMeasure takes five numeric arguments, one device id and four data items."},
      {"Device.CreateNewFile [2]", ""},
      {"Device.CreateNewFile &s", "Device.CreateNewFile takes one numeric argument"},
      {"Device.CreateNewFile [2] [3]", "Device.CreateNewFile takes one numeric argument"},
      {"Device.SendBusComJob [5] \"V\"", ""},
      {"Device.SendBusComJob $a &s", ""},
      {"Device.SendBusComJob \"5\" \"V\"", "Device.SendBusComJob takes one numeric/variable and one string parameter"},
      {"Device.SendBusComJob [5]", "Device.SendBusComJob takes one numeric/variable and one string parameter"},
      {"Device.SendSecondaryBusComJob [5] [7] \"V\"", ""},
      {"Device.SendSecondaryBusComJob [5] \"V\"",
       "Device.SendSecondaryBusComJob takes two numeric/variable and one string parameter"},
      {"Device.SendSecondaryBusComJob [5] [7] [8]",
       "Device.SendSecondaryBusComJob takes two numeric/variable and one string parameter"},
      {"Device.DisableCommunicationTimeout", ""},
      {"Device.DisableCommunicationTimeout [1]", "Device.DisableCommunicationTimeout does not take parameters"},
      {"Device.ActivateSequentialMeasurements", ""},
      {"Device.ActivateSequentialMeasurements \"x\"", "Device.SequentialMeasure does not take parameters"},
      {"Device.AutoGain", ""},
      {"Device.AutoGain $x", "Device.AutoGain does not take parameters"},
      {"Device.Frobnicate", "Unknown command Device.Frobnicate"},
      {"device.AutoGain", "Unknown command device.AutoGain"},
      // The liquid handler and the serial port are not checked at all.
      {"Gilson.Init", ""},
      {"Gilson.GoXY \"a\" &s $x [1] [2]", ""},
      {"Gilson.Anything [1]", ""},
      {"Comm.Open", ""},
      {"Comm.Write [1] [2]", ""},
      {"Comm.WriteLn", ""},
      {"Comm.Close", "Unknown command Comm.Close"},
  };
  // CheckMessage builds a new engine for each row, so no row depends on the one before it.
  for (const CheckCase& row : cases) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

// Variable commands with their device, which the recording subscriber leaves out.
std::vector<std::string> WithDevices(const std::vector<std::string>& log, const std::vector<int>& devices) {
  std::vector<std::string> lines;
  // Pairs the two lists by order: the first "bus Variable" line takes the first device, the second
  // line the second. With the devices {3}, "bus Variable 17 CreateNewFile=1" becomes "bus Variable
  // 17 CreateNewFile=1 @3". Other lines pass unchanged and use up no device; a variable line
  // without a device left stays unmarked and so fails the comparison.
  size_t next = 0;
  for (const std::string& line : log)
    lines.push_back(line.rfind("bus Variable", 0) == 0 && next < devices.size()
                        ? line + " @" + std::to_string(devices[next++])
                        : line);
  return lines;
}

TEST_F(DeviceCommandsTest, DeviceCommandsPostTheirBusTexts) {
  // The collection knows 3 and -3 because device numbers are rounded to the nearest whole number,
  // halves away from zero: 2.6 becomes 3 and -2.5 becomes -3.
  bustest::FakeDeviceCollection collection;
  collection.Add(3);
  collection.Add(-3);
  std::vector<int> devices;
  // Notes the device of each variable command in the order of posting, which is the order
  // WithDevices relies on.
  posted.action = [&](cBaseCommand* c) {
    if (auto* var = dynamic_cast<cVarCommand*>(c)) devices.push_back(var->device);
  };
  // A negative address is written with a space after its sign, "#- 5", and 9.4 is rounded to 9.
  // The overflow rows start from 2147483.647, which is 2147483647 thousandths, the largest 32-bit
  // integer; adding 0.001 goes one step beyond it.
  const struct {
    const char* statement;
    std::vector<std::string> posted;  // "%d" stands for the engine's instance number
  } cases[] = {
      {"Device.CreateNewFile [2.6]", {"bus Variable 17 CreateNewFile=1 @3"}},
      {"Device.CreateNewFile [-2.5]", {"bus Variable 17 CreateNewFile=1 @-3"}},
      {"Device.SendBusComJob [5] \"SR\"", {"bus Plain 0 BatchSendBusComJob(#5)(%d)=SR"}},
      {"Device.SendBusComJob [-5] \"A\xE2\x82\xAC\"", {"bus Plain 0 BatchSendBusComJob(#- 5)(%d)=A\xE2\x82\xAC"}},
      {"Device.SendSecondaryBusComJob [2] [9.4] \"V\"", {"bus Plain 0 BatchSendSecondaryBusComJob(#2)(#9)(%d)=V"}},
      {"Device.ActivateSequentialMeasurements", {"bus Plain 0 ActivateSequentialMeasurements"}},
      {"Device.AutoGain", {"bus Plain 0 AutoGain"}},
      {"Porometer.Store", {"bus Plain 0 PORO_STORE"}},
      // A sum beyond the number range has no value and so names no device: nothing goes out.
      {"Device.CreateNewFile [2147483.647+0.001]", {}},
      {"Device.SendBusComJob [2147483.647+0.001] \"V\"", {}},
      {"Gilson.Home [1]", {}},
  };
  for (const auto& row : cases) {
    // Emptied for each row, since the pairing counts from the first device again.
    devices.clear();
    const std::vector<std::string> got = RunOnce(row.statement);
    std::vector<std::string> expected;
    for (std::string line : row.posted) {
      const size_t mark = line.find("%d");
      // The instance number can be filled in only after RunOnce, which makes a new engine for the
      // row. For an engine numbered 12, "(#5)(%d)=SR" becomes "(#5)(12)=SR".
      if (mark != std::string::npos) line.replace(mark, 2, std::to_string(engine->GetInstanceNumber()));
      expected.push_back(line);
    }
    EXPECT_EQ(WithDevices(got, devices), expected) << row.statement;
  }
}

// Nothing answers the jobs here, so the flag shows only what sending does to it: a primary job
// sets it from 7 to 0, where it stays.
TEST_F(DeviceCommandsTest, ARawJobWaitsForItsOwnAnswerOnly) {
  const std::string program =
      "$BusComJobResponseReceived = 7\n&BusComJobResponse = \"old\"\n"
      "Device.SendBusComJob [5] \"V\"\n";
  RunOnce(program);
  EXPECT_EQ(Var("BusComJobResponseReceived"), "0");
  RunOnce(program + "Device.SendSecondaryBusComJob [5] [6] \"V\"\n");
  EXPECT_EQ(Var("BusComJobResponseReceived"), "0") << "the secondary job leaves the flag alone";
  // The run before this one cannot show whether a secondary job resets the flag, because the
  // primary job had already set it to 0. Starting from 7 without a primary job settles it.
  RunOnce("$BusComJobResponseReceived = 7\nDevice.SendSecondaryBusComJob [5] [6] \"V\"\n");
  EXPECT_EQ(Var("BusComJobResponseReceived"), "7");
}

TEST_F(DeviceCommandsTest, GilsonWithoutADriverOnlyTracesAndGoesOn) {
  // Standard output is captured because the moves report a missing driver there and not on the
  // bus.
  testing::internal::CaptureStdout();
  const std::vector<std::string> got = RunOnce("Gilson.GoZ [5]\nGilson.GoXY [1] [2]\nGilson.Home\n$after = 1\n");
  const std::string trace = testing::internal::GetCapturedStdout();
  // Two lines for three commands: GoZ and GoXY trace one each, Home none.
  EXPECT_EQ(trace, "Gilson not initialized\nGilson not initialized\n");
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(Var("after"), "1");
}

TEST_F(DeviceCommandsTest, GilsonInitOnAPortThatDoesNotOpenKeepsTheDriver) {
  SetSerialDeviceNodes({});
  // The closing delay holds the program in the Delaying state, so that its driver and variables
  // can still be examined after the ticks.
  NewEngine("Gilson.Init [0]\nGilson.GoZ [5]\n$after = 1\ndelay 100\n");
  testing::internal::CaptureStdout();
  engine->Run();
  // The move on a driver without a port queues nothing, so the wait for it ends on the next tick.
  for (int tick = 0; tick < 5; ++tick) engine->OnFastTick();
  const std::string trace = testing::internal::GetCapturedStdout();
  // "Z go" and "Z wait" in place of "Gilson not initialized" show that the move found a driver
  // although its port had failed to open.
  EXPECT_EQ(trace, "Gilson: Can't open com port\nGilson: Z go\nGilson: Z wait\n");
  EXPECT_NE(engine->Driver(), nullptr);
  EXPECT_EQ(engine->GetState(), eEngineState::Delaying);
  EXPECT_EQ(Var("after"), "1");
  engine->Stop();
}

TEST_F(DeviceCommandsTest, CommWithoutAPortOrWithoutAUsableParameterDoesNothing) {
  SetSerialDeviceNodes({});
  // Covers writing before any open, opening an index without a node, writing after that failure,
  // opening without parameters, and writing a number instead of a text. The check lets these
  // through, so the commands themselves have to cope with them at run time.
  RunOnce("Comm.WriteLn \"x\"\nComm.Open [0] [9600]\nComm.Write \"x\"\nComm.Open\nComm.WriteLn [5]\n$after = 1\n");
  EXPECT_EQ(Var("after"), "1");
  auto* ports = dynamic_cast<cDevicePorts*>(engine->DeviceCommandState().get());
  ASSERT_NE(ports, nullptr);
  // The state object exists once the program has used Comm, but a failed open must leave no port
  // in it.
  EXPECT_EQ(ports->serial, nullptr);
}

TEST_F(DeviceCommandsTest, AProgramDrivesTheLiquidHandlerAndWaitsForEachMove) {
  const HandlerRun run = RunHandlerProgram("");
  ASSERT_TRUE(run.ended);
  // Guards the waiting itself: if the moves were only queued, the program could reach its end with
  // the driver still busy.
  EXPECT_TRUE(run.driverIdle) << "the program ended before the handler had finished";
  EXPECT_EQ(run.handler.received, gsiochandler::StartUpAndMovesWire());
  EXPECT_EQ(run.handler.commands, (std::vector<std::string>{"SP", "X 120/45", "Z 80", "Z - 5"}));
  // The message after << is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

TEST_F(DeviceCommandsTest, AFailedHandlerStepReachesTheUserAndTheProgramGoesOn) {
  // With a silent handler the start-up fails and the three moves are refused, which makes four
  // errors. With a wrong echo the start-up succeeds, the first move fails with its own error and
  // the two behind it are refused. In the last case the waits end without an error and the four
  // commands arrive.
  const struct {
    const char* name;
    std::string faults;
    std::vector<std::string> commands;
    std::vector<std::string> errors;  // a part of each error the engine posts, in order
  } cases[] = {
      {"handler absent",
       R"({"kind": "silence"})",
       {},
       {"connecting", "\"X 120/45\" refused", "\"Z 80\" refused", "\"Z - 5\" refused"}},
      {"wrong echo in a move",
       R"({"kind": "wrong_echo", "match": "2"})",
       {"SP"},
       {"\"X 120/45\"", "\"Z 80\" refused", "\"Z - 5\" refused"}},
      {"RR ends a wait as success", R"({"kind": "rr", "match": "X"})", {"SP", "X 120/45", "Z 80", "Z - 5"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HandlerRun run = RunHandlerProgram(c.faults);
    ASSERT_TRUE(run.ended);
    // A failure must also leave the driver's queue empty; a refused move that stayed queued would
    // show here.
    EXPECT_TRUE(run.driverIdle);
    EXPECT_EQ(run.handler.commands, c.commands);
    // The counts must agree before the loop indexes both lists with the same number.
    ASSERT_EQ(run.errors.size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_NE(run.errors[i].find(c.errors[i]), std::string::npos) << run.errors[i];
  }
}

// A device collection of its own, engines with the process's object commands, and the bus fluorometer of
// the simulator as the model that the collection makes for bus devices.
class DeviceEngineTest : public qvtest::DeviceFixture {
 protected:
  // One constant serves the model row, the created device and the simulator's type code, so the
  // three cannot drift apart.
  static constexpr int kModel = 3;
  DeviceEngineTest() {
    // The base constructor has already put a TestDevice on this row; this later call replaces it.
    // The base destructor clears the overrides.
    SetModelMakerOverride(kModel, &qvtest::MakeSimTov);
    InstallObjectCommands();
  }
  ~DeviceEngineTest() override {
    // The engines go while the object commands are still installed and before the base class takes
    // down the collection, router and store.
    engines.clear();
    cBatchEngine::InstallObjectCommands(nullptr);
  }

  // Address and firmware must match what the test passes to CreateDevice: 70 here is the 0x46
  // there, and comes back as "46" at the end of the answer to "V".
  static std::string Instruments() {
    return R"([{"name": "tov2", "model": "fluorometer", "address": 2, "pulse_items": 2, "program_steps": 2,
      "firmware": 70, "settings": "0003", "result": "01f407d0000000780064000020000032", "kp": "0064012c01f4",
      "code": ")" +
           DeviceTypeCode(kModel).utf8_string() + R"("}])";
  }
  // An engine of that source that has run the lines of the program up to its last one.
  cBatchEngine& Engine(const std::string& source, eCommandLineSource from) {
    // Engines are kept by pointer, so a reference returned earlier stays valid when a later call
    // makes the vector grow.
    engines.push_back(std::make_unique<cBatchEngine>(true, from));
    cBatchEngine& engine = *engines.back();
    // The source must end with a line break. Unlike RunOnce, nothing adds one here, and the extra
    // statement would join the last line.
    engine.SetSourceLines(enginetest::Lines(source + "$ranThrough = 1\n"));
    // Steps run inside a dispatch of the recorder, so what the commands post is handled as on the
    // live bus.
    for (size_t i = 0; i < enginetest::Lines(source).size(); ++i) recorder->Run([&] { engine.Step(); });
    return engine;
  }
  static std::string Number(const cBatchEngine& engine, const char* name) {
    // Needs an engine whose program is still loaded, as Engine leaves it; Program() is not checked
    // for null.
    return engine.Program()->variables.GetStoredValue(name).Format().utf8_string();
  }
  bool Run(qvtest::SimLine& line, const std::function<bool()>& done) {
    int tick = 0;
    return line.Run(
        [&] {
          // Every fifth call also gives the devices a slow tick, that is one per 50 ms of 10 ms
          // ticks. The limit of 20000 ticks stands for 200 seconds of line time, though nothing
          // waits for them.
          if (++tick % 5 == 0) recorder->Run([] { cGlobalTimerHelper::Instance()->TickClients(false); });
          return done();
        },
        20000);
  }

  std::vector<std::unique_ptr<cBatchEngine>> engines;
};

TEST_F(DeviceEngineTest, OnlyTheAskingProgramsEngineGetsTheAnswer) {
  // The line comes first because it owns the scheduler that the device and the raw jobs need.
  qvtest::SimLine line(Instruments(), "busjob.json");
  ASSERT_TRUE(line.Open());
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(0, 2, kModel, 0x46, false, "", 0); });
  auto* tov = dynamic_cast<cBusTov*>(device);
  ASSERT_NE(tov, nullptr);
  // Valid online values show that the instrument answers the device before any raw job is tried.
  ASSERT_TRUE(Run(line, [&] { return tov->OnlineValid(); }));

  // Lines of outside clients may not reach the raw bus, neither as a device command nor as the bare text.
  for (eCommandLineSource outside : {eCommandLineSource::Ipc, eCommandLineSource::Http, eCommandLineSource::Remote}) {
    // Both routes are tried for each outside source: the device command in a program, and the bus
    // text that such a command would post.
    Engine("Device.SendBusComJob [2] \"Qoutside\"\n", outside);
    recorder->Post(std::make_unique<cSourcedCommand>(ch_Unknown, "BatchSendBusComJob(#2)(99)=Qoutside", outside));
  }
  const std::string program = "$BusComJobResponseReceived = 5\n&BusComJobResponse = \"none\"\n";
  // Both engines start with the flag at 5, but only the first sends a job. Its flag drops to 0 on
  // sending and turns 1 with the answer.
  cBatchEngine& asking = Engine(program + "Device.SendBusComJob [2] \"V\"\n", eCommandLineSource::Batch);
  cBatchEngine& other = Engine(program, eCommandLineSource::Batch);
  EXPECT_EQ(Number(asking, "BusComJobResponseReceived"), "0");
  ASSERT_TRUE(Run(line, [&] { return Number(asking, "BusComJobResponseReceived") == "1"; }));
  EXPECT_EQ(asking.GetStringVariable("BusComJobResponse").utf8_string(),
            "V" + DeviceTypeCode(kModel).utf8_string() + "46");
  // The untouched 5 and "none" show that the answer goes to the engine that asked and is not
  // spread to the others.
  EXPECT_EQ(Number(other, "BusComJobResponseReceived"), "5");
  EXPECT_EQ(other.GetStringVariable("BusComJobResponse"), "none");
  // Looked at only now, after the ticks spent waiting for the answer to "V", in which a wrongly
  // queued job could have gone out.
  EXPECT_EQ(line.Count("Qoutside"), 0) << "an outside line reached the bus";
  EXPECT_EQ(line.Count("V"), 1);
}

// Keeps the user-device records delivered.
class UserRecords : public cCommandProcessor {
 public:
  UserRecords() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    // Taking the entry moves ownership here, so an entry of another type is deleted when this
    // method returns.
    std::unique_ptr<cDataEntry> entry = c->TakeEntry();
    if (auto* user = dynamic_cast<cUserDeviceMeasure*>(entry.get())) {
      // The release must accompany the new owner in the list, or two pointers would delete the
      // same record.
      entry.release();
      records.emplace_back(user);
    }
  }
  std::vector<std::unique_ptr<cUserDeviceMeasure>> records;
};

TEST_F(DeviceEngineTest, AProgramCreatesAndFeedsAUserDevice) {
  // Replaces the fixture's TestDevice on this row, since the test needs the real user device to
  // build records.
  SetModelMakerOverride(32, &MakeUserDevice);
  // Subscribed before the program runs, so that the delivery is not missed.
  UserRecords delivered;
  Engine("UserDevice.Create [33.4]\n", eCommandLineSource::Batch);
  auto* user = dynamic_cast<cUserDevice*>(collection->FindDevice(33));
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->IsVirtual());
  EXPECT_EQ(user->PortIndex(), -1);
  EXPECT_EQ(user->Comment(), "Batch created");
  // Sets the measure number that the record is expected to carry below.
  recorder->Post(std::make_unique<cVarCommand>(ch_Devices, "MN", 5, -1));
  Engine("UserDevice.AddMeasure [33] [1.5] [-2.25] [0] [4]\n", eCommandLineSource::Batch);
  ASSERT_EQ(delivered.records.size(), 1u);
  const cUserDeviceMeasure& record = *delivered.records[0];
  EXPECT_EQ(record.GetDeviceNumber(), 33);
  EXPECT_EQ(record.GetMeasureNumber(), 5);
  // Values are stored in thousandths: 1.5 becomes 1500 and -2.25 becomes -2250.
  const int expected[] = {1500, -2250, 0, 4000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record.GetValue(vt_User1 + i), expected[i]) << "User" << i + 1;
}

// Reads from a non-blocking descriptor until count bytes have come or two seconds have passed.
std::string ReadHex(int fd, size_t count) {
  std::string got;
  for (const qvtest::Deadline deadline(2000); !deadline.Passed() && got.size() < count;) {
    char buffer[64];
    // A read may bring up to 64 bytes, more than count asks for. Surplus bytes that arrive with
    // the others stay in the result, so a comparison also notices a line end too many.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      got.append(buffer, size_t(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string hex;
  // The unsigned type matters for bytes from 0x80 up: as a negative char, 0x80 would be widened to
  // ffffff80 and cut to "ff" by the three-byte buffer.
  for (unsigned char c : got) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

// Two ptys joined by socat: what is written to one end can be read at the other.
class PtyPair {
 public:
  PtyPair() {
    // The process id in the name keeps test processes that run at the same time from sharing
    // links.
    const std::string base = qvtest::TestHome() + "/ptypair" + std::to_string(::getpid());
    near = base + "a";
    far = base + "b";
    const std::string a = "pty,raw,echo=0,link=" + near;
    const std::string b = "pty,raw,echo=0,link=" + far;
    char* const argv[] = {const_cast<char*>("socat"), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()),
                          nullptr};
    // After a failed spawn the content of pid is not defined, so it is set back to -1, which makes
    // the wait below and the destructor skip the child.
    if (posix_spawnp(&pid, "socat", nullptr, nullptr, argv, environ) != 0) pid = -1;
    for (const qvtest::Deadline deadline(3000); !deadline.Passed() && pid > 0 && farFd < 0;) {
      // Opening the far end waits for the near link too, so an open descriptor means that both
      // exist. Non-blocking mode is what ReadHex needs to keep its time limit, and O_NOCTTY keeps
      // the pty from becoming the controlling terminal.
      if (::access(near.c_str(), F_OK) == 0) farFd = ::open(far.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
      if (farFd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~PtyPair() {
    if (farFd >= 0) ::close(farFd);
    // The test for a positive pid is essential, as kill with -1 would signal every process the
    // user may signal. The wait then collects the child, so no zombie is left.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // A copy would close the same descriptor and signal the same child a second time.
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ready() const { return farFd >= 0; }
  // The bytes that reach the far end within the time, as hex, once count of them have come.
  std::string ReadFar(size_t count) const { return ReadHex(farFd, count); }

  std::string near;

 private:
  std::string far;
  pid_t pid = -1;
  int farFd = -1;
};

// The program that writes "A" and the euro sign with a line end to the port of that index.
std::string EuroProgram(int index) {
  // The euro sign is the three UTF-8 bytes E2 82 AC in the program and the single byte 80 in
  // Windows-1252. With the "A" and a lone carriage return as line end, the wire carries 41 80 0d.
  return "Comm.Open [" + std::to_string(index) + "] [19200]\nComm.WriteLn \"A\xE2\x82\xAC\"\n";
}

TEST_F(DeviceCommandsTest, CommWritesWindows1252BytesToASerialLine) {
  PtyPair pair;
  ASSERT_TRUE(pair.Ready());
  SetSerialDeviceNodes({pair.near});
  RunOnce(EuroProgram(0));
  EXPECT_EQ(pair.ReadFar(3), "41800d");
  engine->Stop();
  // The new program goes to the existing engine, because RunOnce would replace the engine and its
  // port state with it. Write adds no line end, so one byte is expected.
  engine->SetSourceLines(enginetest::Lines("Comm.Write \"x\"\n"));
  engine->Step();
  EXPECT_EQ(pair.ReadFar(1), "78") << "the port stays with the engine from one program to the next";
  SetSerialDeviceNodes({});
}

TEST_F(DeviceCommandsTest, CommReachesATcpListenerThroughANetworkIndex) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port number in the address is still 0, which lets the system choose a free one;
  // getsockname below reads back which it was.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const cNetworkPortScope ports;
  // Worked out before the entry is added: the new port goes to the end of the table, so its index
  // is the first network index plus the present count.
  const int index = cComPort::firstNetwork + NetworkPortCount();
  AddNetworkPort("127.0.0.1", ntohs(address.sin_port));
  RunOnce(EuroProgram(index));
  // The program can connect and write before this call, because the system completes the
  // connection in the listener's backlog and buffers the bytes.
  const int connection = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  ::fcntl(connection, F_SETFL, O_NONBLOCK);
  // ReadHex relies on the non-blocking mode set just above; otherwise a read without data would
  // outlast its time limit.
  EXPECT_EQ(ReadHex(connection, 3), "41800d");
  engine.reset();
  ::close(connection);
  ::close(listener);
}

TEST_F(DeviceCommandsTest, DisablingTheCommunicationTimeoutReachesTheScheduler) {
  SetSerialDeviceNodes({});
  // The scheduler has to exist before the program runs, as the command acts on the one in the
  // process.
  cComProc scheduler;
  // Makes sure that the flag seen afterwards was set by the command and was not there from the
  // start.
  ASSERT_FALSE(scheduler.CommunicationTimeoutDisabled());
  RunOnce("Device.DisableCommunicationTimeout\n");
  EXPECT_TRUE(scheduler.CommunicationTimeoutDisabled());
}

}  // namespace
}  // namespace devicecommands_test
