// The update program's firmware writes against the simulator through a paced relay (bench/pacedrelay.py), a
// serial line that carries each byte in its byte time at 8N1: the write's wall time against the time the line
// needs for the bytes that went over it, both ways (target at most 1.2 at 19200 and at 230400 baud); the same
// write and the porometer's blocks over the bare pty, in milliseconds a page or block (the pace of program and
// simulator alone); an empty bus-port scan against 2 x 33 x 150 ms; and the whole run for a device found in its
// bootloader at 255, alone and beside a device of its type, in seconds and with the longest stretch in which the
// window's events could not run.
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

}  // namespace
