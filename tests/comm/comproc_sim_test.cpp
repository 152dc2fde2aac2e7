// End to end: the scheduler on the real 10 ms timer, talking to the device simulator over a pty and over
// loopback TCP at once, through every reply fault the simulator can inject.
#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/classicjobs.h"
#include "comm/comproc.h"
#include "comm/ports/networkporttable.h"
#include "comm/ports/serialnodes.h"
#include "core/tools/codepage.h"
#include "core/tools/crc8.h"
#include "core/tools/hexformat.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "tests/comm/comtestsupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>

namespace comproc_sim_test {

constexpr int kShortTimeout = 3;  // ticks per attempt for the rows that must end by time-out

std::string Hex(const std::string& bytes) { return BytesToHexRaw(bytes); }

// Both ends are included. The counter is an int because a byte-sized one would wrap from 0xff to 0
// and the loop up to 0xff would not end.
std::string Repeat(int from, int to) {
  std::string s;
  for (int b = from; b <= to; ++b) s += char(b);
  return s;
}

std::string Xor(const std::string& bytes) {
  char sum = 0;
  for (char c : bytes) sum ^= c;
  return std::string(1, sum);
}

// These 32 consecutive values begin at a multiple of 32, so their bits cancel and the XOR is 0.
// The expected answer therefore ends in a zero byte, which must survive the whole way to the
// receiver.
const std::string kXorBody = Repeat(0x40, 0x5f);  // 32 bytes
const std::string kHigh = Repeat(0x80, 0xff);

// The simulator's script. Each answer is listed under the command that asks for it, and a fault
// applies to the command it names in match. Binary answers are written in hex. The XOR entries
// hold the 32 bytes of body only; their checksum byte is added by the fault, which is why the jobs
// ask for 33 bytes.
std::string Table() {
  return R"({"instruments": [
  {"name": "bus1", "kind": "bus", "address": 1,
   "answers": {"V": "V1234", "SPLIT": "SPLITok", "TRAIL": "OK", "WRONGADDR": "OK", "UPCRC": "OK", "BADCRC": "OK",
               "CRLF": "OK", "IDLE": "IDLEOK"},
   "faults": [{"kind": "split", "match": "SPLIT", "ms": 40}, {"kind": "trailing", "match": "TRAIL"},
              {"kind": "wrong_address", "match": "WRONGADDR"}, {"kind": "upper_crc", "match": "UPCRC"},
              {"kind": "bad_crc", "match": "BADCRC"}, {"kind": "crlf", "match": "CRLF"},
              {"kind": "idle_bytes", "match": "IDLE", "ms": 30}]},
  {"name": "bus10", "kind": "bus", "address": 10, "answers": {"UPADDR": "UPADDRok"},
   "faults": [{"kind": "upper_address", "match": "UPADDR"}]},
  {"name": "classic", "kind": "classic", "answers": {"TEMP": "T 25.0", "CRONLY": "T 25.0"},
   "faults": [{"kind": "crlf", "match": "TEMP"}]},
  {"name": "binary", "kind": "binary",
   "answers": {"EXTRA": "0102", "XOR": ")" +
         Hex(kXorBody) + R"(", "BADXOR": ")" + Hex(kXorBody) + R"(", "HIGH": ")" + Hex(kHigh) + R"("},
   "faults": [{"kind": "extra_byte", "match": "EXTRA"}, {"kind": "xor", "match": "XOR"},
              {"kind": "bad_xor", "match": "BADXOR"}]}
]})";
}

// Status 1 is accepted, 2 is timed out and 3 is rejected. The job is a factory because each lane
// needs a job of its own from the same row.
struct Row {
  const char* name;
  std::function<std::unique_ptr<cComJob>()> job;
  int status;
  std::string answer;  // exact bytes; empty: not compared
  int pauseTicks = 5;  // idle ticks before the row is sent
};

// Builds a factory for any job class; everything after the time-out goes to its constructor. A
// time-out of 0 leaves the job's own value in place. The arguments are copied into the lambda,
// since the factory runs long after this call.
template <class Job, class... Args>
std::function<std::unique_ptr<cComJob>()> Make(int timeout, Args... args) {
  return [=] {
    auto job = std::make_unique<Job>(args...);
    if (timeout) job->SetTimeout(timeout);
    return std::unique_ptr<cComJob>(std::move(job));
  };
}

// The request ids run from 1 in table order and the test compares them with index plus 1, so a new
// row has to keep the numbering. Rows that end by time-out use the short one: 15 attempts of 3
// ticks make 45 ticks, about half a second, where the default of 100 ticks would take 15 seconds.
std::vector<Row> Rows() {
  const std::string ok = BusFrame(1, "OK");
  // A bus reply that is taken begins with its request's letters.
  const std::string upper = "0AUPADDRok" + ByteToHexRaw(Crc8Bytes("0AUPADDRok")) + "\r";
  return {
      {"reply split over ticks", Make<cBusPollComJob>(0, 1, "SPLIT", 1), 1, BusFrame(1, "SPLITok")},
      {"bytes after the CR", Make<cBusPollComJob>(kShortTimeout, 1, "TRAIL", 2), 2, ""},
      {"wrong address", Make<cBusPollComJob>(0, 1, "WRONGADDR", 3), 3, BusFrame(2, "OK")},
      {"bad checksum", Make<cBusPollComJob>(0, 1, "BADCRC", 4), 3, ""},
      {"upper-case checksum", Make<cBusPollComJob>(0, 1, "UPCRC", 5), 3, ok.substr(0, ok.size() - 3) + "D8\r"},
      {"upper-case address digits", Make<cBusPollComJob>(0, 10, "UPADDR", 6), 1, upper},
      {"CR LF ending on the bus", Make<cBusPollComJob>(kShortTimeout, 1, "CRLF", 7), 2, ""},
      {"CR LF ending, classic", Make<cPollComJob>(0, 0, "TEMP\r", "", true, 8), 1, "T 25.0\r\n"},
      {"CR alone, classic", Make<cPollComJob>(kShortTimeout, 0, "CRONLY\r", "", true, 9), 2, ""},
      {"one byte too many", Make<cBinaryPollComJob>(kShortTimeout, 0, "EXTRA\r", "", true, 10, 2), 2, ""},
      {"XOR right", Make<cBinaryPollWithXorChecksumComJob>(0, 0, "XOR\r", "", true, 11, 33, true), 1,
       kXorBody + Xor(kXorBody)},
      {"XOR wrong", Make<cBinaryPollWithXorChecksumComJob>(0, 0, "BADXOR\r", "", true, 12, 33, true), 3, ""},
      {"bytes 0x80-0xFF", Make<cBinaryPollComJob>(0, 0, "HIGH\r", "", true, 13, 128), 1, kHigh},
      {"reply followed by bytes while idle", Make<cBusPollComJob>(0, 1, "IDLE", 14), 1, BusFrame(1, "IDLEOK")},
      {"next reply after the idle bytes", Make<cBusPollComJob>(0, 1, "V", 15), 1, BusFrame(1, "V1234"), 40},
  };
}

// Sends each lane's rows one after the other, each once the one before has its outcome, and ends the event
// loop when every lane is done or the deadline has passed.
class LaneDriver : public cGlobalTimer {
 public:
  // A lane is one port with its own receiver. The number of rows sent, compared with the number of
  // outcomes received, tells whether a job is still under way.
  struct Lane {
    explicit Lane(int port) : port(port) {}
    int port;
    qvtest::RecordingReceiver receiver;
    std::size_t sent = 0;
    int idle = 0;
  };

  LaneDriver(wxEventLoopBase* loop, const std::vector<Row>& rows, std::vector<int> ports) : loop(loop), rows(rows) {
    for (int p : ports) lanes.push_back(std::make_unique<Lane>(p));
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Start(50);
  }

  // One pass over the lanes on each fast tick. A lane with an open job waits, a lane with rows
  // left counts its pause and then sends, and a lane with all rows answered leaves done as it is.
  // The loop therefore ends only when no lane has anything left, or at the deadline.
  void OnFastTick() override {
    bool done = true;
    for (auto& lane : lanes) {
      if (lane->receiver.outcomes.size() < lane->sent) {
        done = false;
        continue;
      }
      if (lane->sent == rows.size()) continue;
      done = false;
      // With a pause of 5 the count reaches 5 on the fifth idle tick, and the row goes out on that
      // tick.
      if (++lane->idle < rows[lane->sent].pauseTicks) continue;
      lane->idle = 0;
      // The count of sent rows goes up while the arguments are evaluated, before SendJob runs, so
      // a job that reported its outcome inside the call would already be counted.
      lane->receiver.SendJob(lane->port, rows[lane->sent++].job());
    }
    // Running past the deadline is not reported here; the test notices it by a lane with fewer
    // outcomes than rows.
    if (done || std::chrono::steady_clock::now() > deadline) loop->Exit();
  }

  std::vector<std::unique_ptr<Lane>> lanes;

 private:
  wxEventLoopBase* loop;
  // Held by reference, so the table has to outlive the driver.
  const std::vector<Row>& rows;
  std::chrono::steady_clock::time_point deadline;
};

TEST(SchedulerWithSimulator, EveryFaultEndsAsTheChecksSayOnPtyAndTcp) {
  std::string table = qvtest::TestHome() + "/faults.json";
  std::ofstream(table) << Table();
  qvtest::SimProcess sim({"--pty", "--tcp", "0", "--script", table});
  ASSERT_TRUE(sim.Ready());
  SetSerialDeviceNodes({sim.PtyPath()});
  const cNetworkPortScope ports;
  // Taken before the port is added: the current count is the position the new entry will get.
  const int netIndex = cComPort::firstNetwork + NetworkPortCount();
  AddNetworkPort("127.0.0.1", sim.TcpPort());
  cGlobalTimerHelper::SetClock(nullptr);

  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  ASSERT_TRUE(loop);
  const std::vector<Row> rows = Rows();
  // The outcomes by port, checked once the scheduler's trace is no longer captured.
  std::vector<std::pair<int, std::vector<qvtest::Outcome>>> lanes;
  bool opened = false;
  testing::internal::CaptureStdout();
  {
    cComProc proc;
    opened = proc.Port(0) != nullptr && proc.Port(netIndex) != nullptr;
    if (opened) {
      LaneDriver driver(loop.get(), rows, {0, netIndex});
      cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
      loop->Run();
      // The timer would go on ticking the next test's clients, which drive their ticks by hand.
      cGlobalTimerHelper::Instance()->Stop();
      // The lanes and their receivers go away with the driver at the end of this block, so the
      // outcomes are copied out for the checks below.
      for (auto& lane : driver.lanes) lanes.emplace_back(lane->port, lane->receiver.outcomes);
    }
  }
  const std::string trace = testing::internal::GetCapturedStdout();
  SetSerialDeviceNodes({});
  ASSERT_TRUE(opened) << "the pty or the loopback connection did not open:\n" << trace;
  for (const auto& [port, got] : lanes) {
    // The size is asserted first because the checks below index the outcomes by row, also at the
    // fixed place 12.
    ASSERT_EQ(got.size(), rows.size()) << "port " << port << " did not finish";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(got[i].status, rows[i].status) << rows[i].name << " on port " << port;
      EXPECT_EQ(got[i].requestId, int(i + 1)) << rows[i].name << " on port " << port;
      if (!rows[i].answer.empty()) {
        EXPECT_EQ(got[i].answer, rows[i].answer) << rows[i].name << " on port " << port;
      }
    }
    // Index 12 is the row with the bytes 0x80 to 0xFF. As text, each byte must become exactly one
    // character, the one the code page gives for it.
    const wxString& high = got[12].answerText;
    ASSERT_EQ(high.length(), kHigh.size()) << "port " << port;
    for (std::size_t i = 0; i < kHigh.size(); ++i)
      ASSERT_EQ(wchar_t(high[i].GetValue()), CodePageChar(std::uint8_t(kHigh[i]))) << "byte " << i;
  }
}

}  // namespace comproc_sim_test
