// The update program's firmware writes against the simulator through a paced relay (bench/pacedrelay.py), a
// serial line that carries each byte in its byte time at 8N1: the write's wall time against the time the line
// needs for the bytes that went over it, both ways (target at most 1.2 at 19200 and at 230400 baud); the same
// write and the porometer's blocks over the bare pty, in milliseconds a page or block (the pace of program and
// simulator alone); an empty bus-port scan against 2 x 33 x 150 ms; the whole run for a device found in its
// bootloader at 255, alone and beside a device of its type, in seconds and with the longest stretch in which the
// window's events could not run; and runs on a line with byte noise, counted by how each ended against what the
// simulator shows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "tests/updater/engine/fwtestbed.h"
#include "updater/engine/device.h"

namespace {

using namespace fwupdate;

// The relay between the program and the simulator's pty, with the bytes it carried.
class PacedLine {
 public:
  PacedLine(const std::string& simulatorPty, int baud) : baud(baud) {
    child = qvtest::StartProcess(
        {qvtest::PythonPath(), qvtest::SourceDir() + "/bench/pacedrelay.py", simulatorPty, std::to_string(baud)}, true);
    const std::string line = NextLine();
    if (line.rfind("RELAY ", 0) == 0) path = line.substr(6);
  }
  ~PacedLine() {
    if (child.in >= 0) ::close(child.in);
    if (child.out >= 0) ::close(child.out);
  }
  const std::string& Path() const { return path; }
  // Seconds the line needs for what it carried in both directions.
  double LineSeconds() {
    const std::string count = "count\n";
    if (::write(child.in, count.data(), count.size()) != static_cast<ssize_t>(count.size())) return 0;
    std::istringstream words(NextLine());
    std::string word;
    long toDevice = 0, toProgram = 0;
    words >> word >> toDevice >> toProgram;
    return double(toDevice + toProgram) * 10.0 / baud;
  }

 private:
  std::string NextLine() {
    std::string line;
    char c = 0;
    while (::read(child.out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  qvtest::ChildProcess child;
  std::string path;
  int baud;
};

struct Write {
  int type, address, mcu;
  const char* code;
  const char* image;
  const char* answer;
};

// A baud rate of 0 writes over the simulator's pty itself.
void WriteThroughRelay(benchmark::State& state, int baud, const Write& w) {
  qvtest::EnterTemporaryHome();
  fwtestbed::InstallImages();
  for (auto _ : state) {
    fwtestbed::Bench bench(
        {{"com1", {fwtestbed::Device("d", w.address, w.code, 0x20, w.mcu, w.image, R"("in_bootloader": true)")}}},
        "fwlines", true, false);
    std::unique_ptr<PacedLine> line;
    if (baud > 0) {
      line = std::make_unique<PacedLine>(bench.Path("com1"), baud);
      SetSerialDeviceNodes({line->Path()});
      GetPortManager().Rescan();
    }
    auto device = CreateDevice(0, w.answer);
    device->SetMode(Bootloader);
    const auto start = std::chrono::steady_clock::now();
    const bool written =
        w.mcu == 12 || w.mcu == 14 ? device->WriteFirmwarePagesKind12() : device->WriteFirmwarePages128();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double limit = line ? line->LineSeconds() : 0;
    // Leaving the bootloader makes the simulator compare its flash with the image.
    const std::vector<std::string> flashed{"FLASH ok " + std::to_string(state.range(0)) + " pages"};
    if (!written)
      state.SkipWithError("the write failed");
    else if (!device->LeaveBootloader() || bench.Log("FLASH") != flashed)
      state.SkipWithError("the write did not reach the flash");
    state.counters["seconds"] = seconds;
    state.counters["ms_per_page"] = 1000 * seconds / double(state.range(0));
    if (line) {
      state.counters["line_limit_s"] = limit;
      state.counters["time_per_line_limit"] = seconds / limit;
    }
  }
}

// The VELL-TOV-II's 1672 pages at its adapter's 230400 baud; the SARN-HEAD-III's 136 at the family's 19200.
void BM_WriteType15At230400(benchmark::State& state) {
  WriteThroughRelay(state, 230400, {15, 5, 12, "05", "type15", "05V0520"});
}
BENCHMARK(BM_WriteType15At230400)->Arg(1672)->Iterations(1)->Unit(benchmark::kSecond);

// The same pages over the bare pty, whose pace is the program's and the simulator's alone.
void BM_WriteType15OverPty(benchmark::State& state) {
  WriteThroughRelay(state, 0, {15, 5, 12, "05", "type15", "05V0520"});
}
BENCHMARK(BM_WriteType15OverPty)->Arg(1672)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WriteType17At19200(benchmark::State& state) {
  WriteThroughRelay(state, 19200, {17, 9, 14, "0d", "type17", "09V0d20"});
}
BENCHMARK(BM_WriteType17At19200)->Arg(136)->Iterations(1)->Unit(benchmark::kSecond);

// The porometer's 1264 blocks over the bare pty, in milliseconds a block; its fixed waits of 1000 and
// 2 x 500 ms are left out.
void BM_PorometerBlocksOverPty(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  fwtestbed::InstallImages({{15, "short_12_1"}});
  for (auto _ : state) {
    fwtestbed::Bench bench({{"com1",
                             {fwtestbed::Device("d", 5, "05", 0xad, 12, "short_12_1",
                                                R"("slots": [{"state": "02", "version": 1, "type": "09"}])")}}},
                           "fwlines", true, false);
    auto device = CreateDevice(0, "05V05ad");
    const auto start = std::chrono::steady_clock::now();
    if (!static_cast<cVell2Tov&>(*device).UpdatePorometerFirmware()) state.SkipWithError("the update failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 2.0;
    state.counters["ms_per_block"] = 1000 * seconds / 1264;
  }
}
BENCHMARK(BM_PorometerBlocksOverPty)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EmptyBusScan(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  for (auto _ : state) {
    fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}}, "fwlines", true, false);
    const auto start = std::chrono::steady_clock::now();
    GetDevices().ScanBusPort(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["time_per_spec"] = seconds / (2 * 33 * 0.150);
  }
}
BENCHMARK(BM_EmptyBusScan)->Iterations(1)->Unit(benchmark::kSecond);

// Every moment at which the window could handle its events: each yield and each notification.
struct EventChances : fwtestbed::Recorder {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  Clock::duration longest{};
  void Note() {
    const auto now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
  }
  void OnMessage(const wxString& t) override { Note(), Recorder::OnMessage(t); }
  void OnWarning(const wxString& t) override { Note(), Recorder::OnWarning(t); }
  void OnError(const wxString& t) override { Note(), Recorder::OnError(t); }
  void OnStatus(const wxString&) override { Note(); }
  void OnStart() override { Note(); }
  void OnRange(int) override { Note(); }
  void OnProgress(int, const wxString&) override { Note(); }
  void OnEnd() override { Note(); }
};

// With the program's own waits (25 ms polls, no early end of a wait): B waits in its bootloader at 255 (own
// address 2) with a 20-page image; A, where given, runs the image at address 20.
void BM_RunWithADeviceAt255(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  fwtestbed::InstallImages({{2, "short_1_20"}});
  for (auto _ : state) {
    std::vector<std::string> bus{fwtestbed::Device("b", 2, "41", 48, 1, "short_1_20", R"("in_bootloader": true)")};
    if (state.range(0) != 0) bus.push_back(fwtestbed::Device("a", 20, "41", 70, 1, "short_1_20"));
    fwtestbed::Bench bench({{"com1", bus}}, "fwlines", true, false);
    EventChances chances;
    GetDevices().AddProgressObserver(chances);
    SetYieldHook([&] { chances.Note(); });
    const auto start = std::chrono::steady_clock::now();
    chances.last = start;
    GetDevices().ScanAndUpdate();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetYieldHook({});
    if (!chances.Has("M SARN-HEAD-II (COM1, Adr: 2): Firmwareupdate succeeded"))
      state.SkipWithError("B was not updated");
    state.counters["seconds"] = seconds;
    state.counters["longest_gap_s"] = std::chrono::duration<double>(chances.longest).count();
  }
}
BENCHMARK(BM_RunWithADeviceAt255)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Runs on a line that changes each byte of the answers and of the short requests with the probability given in
// thousandths, each run with a noise of its own seed. Bus 1 is the usual case, A running the image (a 20-page
// one) at 20 and C on 48 at 3; on bus 2, B waits in its bootloader at 255 (own address 2) beside A; bus 3 holds
// all three. The waits are the tests' short ones and run their whole time. A false success is a run that reports
// B, or the whole bus, updated while the simulator shows B or C not running the image at its own address; stray
// settings are settings taken by A; a good update reported failed is one where B or C runs the image and the run
// does not say it succeeded, though the device took none of its settings (one that took some was found, and its
// noisy settings step is counted on its own). Writes that failed three times (the page answers are noisy as well)
// leave a bootloader at 255 and are counted on their own.
void BM_NoisyRuns(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_20"}});
  constexpr int runs = 40;
  const int kind = static_cast<int>(state.range(0));
  const bool withB = kind != 1, three = kind != 2;
  const std::string noise =
      R"("noise": {"rate": )" + std::to_string(double(state.range(1)) / 1000) + R"(, "request_max": 16, "seed": )";
  for (auto _ : state) {
    int falseSuccesses = 0, straySettings = 0, goodReportedFailed = 0, settingsFailed = 0, writesFailed = 0;
    int bUpdated = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; ++run) {
      std::vector<std::string> bus{fwtestbed::Device("a", 20, "41", 70, 1, "short_1_20")};
      if (withB) bus.push_back(fwtestbed::Device("b", 2, "41", 48, 1, "short_1_20", R"("in_bootloader": true)"));
      if (three) bus.push_back(fwtestbed::Device("c", 3, "41", 48, 1, "short_1_20"));
      fwtestbed::Bench bench({{"com1", bus}}, "noisy", true, false, noise + std::to_string(run) + "}");
      GetDevices().ScanAndUpdate();
      const std::vector<std::string> settings = bench.Log("SETTING");
      // What each device runs, asked through the noisy line until it is read.
      const auto runsAt = [&](int address) {
        std::string answer;
        for (int ask = 0; ask < 10; ++ask)
          if (GetPortManager().QueryVersion(0, address, answer, false) == kOk) return answer;
        return std::string();
      };
      const bool bRunsImage = withB && runsAt(2) == "02V4146";
      const bool cRunsImage = three && runsAt(3) == "03V4146";
      const auto& r = bench.recorder;
      const bool bReported = r.Has("M SARN-HEAD-II (COM1, Adr: 2): Firmwareupdate succeeded");
      const bool allReported = r.Has("M Firmware of all devices updated");
      const bool cReported = r.Has("M SARN-HEAD-II (COM1, Adr: 3): Firmwareupdate succeeded");
      const auto took = [&](const std::string& device) {
        int n = 0;
        for (const auto& line : settings) n += line.rfind("SETTING " + device + " ", 0) == 0;
        return n;
      };
      // A write that failed three times leaves its device in its bootloader.
      writesFailed += runsAt(255) == "ffV4101";
      bUpdated += bRunsImage;
      if (withB && (bReported || allReported) && !bRunsImage) ++falseSuccesses;
      if (three && allReported && !cRunsImage) ++falseSuccesses;
      straySettings += took("a");
      // A device that took some of its settings was found and confirmed: a noisy settings step is its own count.
      const auto judge = [&](bool runsImage, bool reported, const std::string& device) {
        if (!runsImage || reported) return;
        if (took(device) > 0) {
          ++settingsFailed;
          return;
        }
        ++goodReportedFailed;
        // What the run said of it, for whoever reads the bench's output.
        for (const auto& line : r.Only("E")) std::printf("run %d, %s: %s\n", run, device.c_str(), line.c_str());
      };
      if (withB) judge(bRunsImage, bReported, "b");
      if (three) judge(cRunsImage, cReported, "c");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["runs"] = runs;
    state.counters["b_updated"] = bUpdated;
    state.counters["false_successes"] = falseSuccesses;
    state.counters["stray_settings"] = straySettings;
    state.counters["good_reported_failed"] = goodReportedFailed;
    state.counters["settings_step_failed"] = settingsFailed;
    state.counters["writes_failed"] = writesFailed;
    state.counters["seconds_per_run"] = seconds / runs;
  }
}
BENCHMARK(BM_NoisyRuns)
    ->Args({1, 10})
    ->Args({1, 20})
    ->Args({2, 10})
    ->Args({3, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
