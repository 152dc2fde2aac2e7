// The report export's file targets of 100,000 rows (bench/exportbenchrows.h) side by side with python3's csv
// writer and openpyxl's write-only workbook writing the same cells (bench/export_peers.py), in interleaved
// rounds: the best time of each, and each process's peak resident memory while it writes (the kernel's
// high-water mark, reset before each round; freed heap is handed back first, so that a round starts from the
// libraries alone, as the python process starts from its interpreter and modules). No window system is
// started: neither target needs one. Targets: the ';' file at least 3 times as fast as the csv writer, with
// every byte after its report-file line the same; the workbook at least 5 times as fast as openpyxl with at
// most twice its peak. Pin it to one core:
//   taskset -c 3 build/release/bench/bench_exportpeers
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include "bench/exportbenchrows.h"
#include "bench/residentpeak.h"
#include "bench/silentprompts.h"

namespace {

using benchsupport::cSilentPrompts;
using exportbench::cBenchRows;

// One writing of the rows: seconds, the process's peak resident kB, and how far the writing raised it.
struct cRound {
  double seconds = 0;
  long peakKb = 0;
  long growthKb = 0;
};

cRound Ours(cBenchRows& rows, const cExportOptions& options, cSilentPrompts& prompts, benchmark::State& state) {
  malloc_trim(0);
  ResetResidentPeak();
  const long before = ResidentKb();
  const auto begin = std::chrono::steady_clock::now();
  if (!ExportLines(rows, options, prompts, nullptr)) state.SkipWithError(prompts.failure.c_str());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  const long peak = ResidentPeakKb();
  return {took.count(), peak, peak - before};
}

cRound Peer(const char* kind, int rows, const std::string& path) {
  const std::string command = "/usr/bin/python3 " + std::string(QV_BENCH_DIR) + "/export_peers.py " + kind + " " +
                              std::to_string(rows) + " " + path;
  cRound round;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf %ld %ld", &round.seconds, &round.peakKb, &round.growthKb) != 3) round.seconds = 0;
    pclose(pipe);
  }
  return round;
}

std::string LinesAfterTheFirst(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const size_t firstEnd = text.find('\n');
  return firstEnd == std::string::npos ? std::string() : text.substr(firstEnd + 1);
}

void AgainstPeer(benchmark::State& state, bool toWorkbook) {
  const int count = int(state.range(0));
  cBenchRows rows(count);
  const std::string path = "/tmp/bench_exportpeers_" + std::to_string(getpid()) + (toWorkbook ? ".xlsx" : ".csv");
  const std::string peerPath = path + ".peer";
  const cExportOptions options = exportbench::FileOptions(rows, toWorkbook, wxString::FromUTF8(path));
  const char* kind = toWorkbook ? "xlsx" : "csv";
  cSilentPrompts prompts;
  cRound ours{1e300, 0, 0}, peer{1e300, 0, 0};
  bool sameBytes = true;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const cRound mine = Ours(rows, options, prompts, state);
      const cRound theirs = Peer(kind, count, peerPath);
      if (theirs.seconds <= 0) state.SkipWithError("the python peer did not run");
      ours = {std::min(ours.seconds, mine.seconds), std::max(ours.peakKb, mine.peakKb),
              std::max(ours.growthKb, mine.growthKb)};
      peer = {std::min(peer.seconds, theirs.seconds), std::max(peer.peakKb, theirs.peakKb),
              std::max(peer.growthKb, theirs.growthKb)};
      if (!toWorkbook) sameBytes = sameBytes && LinesAfterTheFirst(path) == LinesAfterTheFirst(peerPath);
    }
  }
  if (!getenv("QV_KEEP")) {
    std::remove(path.c_str());
    std::remove(peerPath.c_str());
  }
  const double speed = peer.seconds / ours.seconds;
  const double peakRatio = double(ours.peakKb) / double(std::max(1L, peer.peakKb));
  state.counters["x_as_fast"] = speed;
  state.counters["peak_MB"] = double(ours.peakKb) / 1024;
  state.counters["peer_peak_MB"] = double(peer.peakKb) / 1024;
  std::printf("%s of %d rows: %.3f s against %s %.3f s (%.2f times as fast; target %s); peak %.1f MB (+%.1f MB "
              "while writing) against %.1f MB (+%.1f MB): x%.2f%s%s\n",
              kind, count, ours.seconds, toWorkbook ? "openpyxl write-only" : "python3 csv writer", peer.seconds,
              speed, toWorkbook ? "5" : "3", ours.peakKb / 1024.0, ours.growthKb / 1024.0, peer.peakKb / 1024.0,
              peer.growthKb / 1024.0, peakRatio, toWorkbook ? " (target at most 2)" : "",
              toWorkbook ? "" : (sameBytes ? "; the same bytes" : "; THE BYTES DIFFER"));
  if (!toWorkbook && !sameBytes) state.SkipWithError("the csv writer wrote other bytes");
}

void CsvAgainstPython(benchmark::State& state) { AgainstPeer(state, false); }
void XlsxAgainstOpenpyxl(benchmark::State& state) { AgainstPeer(state, true); }

}  // namespace

BENCHMARK(CsvAgainstPython)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(XlsxAgainstOpenpyxl)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
namespace {

// The rows' own part of the time: the export's cells of each row built into one reused line, as the export
// takes them, and the view's lines built and dropped, as the export took them before.
void LinesAlone(benchmark::State& state) {
  cBenchRows rows(int(state.range(0)));
  cExportCells cells;
  for (auto _ : state)
    for (int i = 0; i < rows.GetRowCount(); ++i) {
      rows.BuildExportCells(i, cells);
      benchmark::DoNotOptimize(cells);
    }
}

void ViewLinesAlone(benchmark::State& state) {
  cBenchRows rows(int(state.range(0)));
  for (auto _ : state)
    for (int i = 0; i < rows.GetRowCount(); ++i) benchmark::DoNotOptimize(rows.BuildLine(i));
}

// The ';' file alone, without the peer: for a profile of the export.
void CsvAlone(benchmark::State& state) {
  cBenchRows rows(int(state.range(0)));
  const std::string path = "/tmp/bench_exportpeers_alone_" + std::to_string(getpid()) + ".csv";
  const cExportOptions options = exportbench::FileOptions(rows, false, wxString::FromUTF8(path));
  cSilentPrompts prompts;
  for (auto _ : state)
    if (!ExportLines(rows, options, prompts, nullptr)) state.SkipWithError(prompts.failure.c_str());
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(LinesAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewLinesAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
