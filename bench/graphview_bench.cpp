// The graph base and the SAT-Chart rows without windows: a redraw of 10 series of 1,000,000 points with the
// view following the data's end (under 50 ms, one slow tick), the SAT-Chart update over 10,000 pulse rows
// of 16 channels with 20 visible rows (under 50 ms), and a one-row scroll (under 16 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/dataobjectbus.h"
#include "charts/graphdraw.h"
#include "charts/pulserows.h"
#include "core/devicecollection.h"
#include "data/data.h"

namespace {

using namespace databench;

// Counts what a device context would draw.
class cCountingSurface : public cGraphSurface {
 public:
  int FullWidth() const override { return 1200; }
  bool IsBackBuffer() const override { return true; }
  void SetPen(cRgb, int, ePenStyle) override {}
  void SetBrush(cRgb) override {}
  void Line(int, int, int, int) override { ++calls; }
  void Rectangle(int, int, int, int) override { ++calls; }
  void Text(const wxString&, int, int) override { ++calls; }
  void RotatedText(const wxString&, int, int, double) override { ++calls; }
  // Text is measured by a fixed rule, 6 wide per character and 10 high, so layout needs no font
  // and comes out the same on every machine: a label of 5 characters measures 30 by 10.
  void TextExtent(const wxString& text, int& w, int& h) override {
    w = int(text.length()) * 6;
    h = 10;
  }
  void Clip(int, int, int, int) override {}
  void Unclip() override {}
  void Symbol(int, int, const cChartMarker&, cRgb, int, bool, int) override { ++calls; }
  // Grows over all passes and is never reset; the benchmark reads it after each redraw so that the
  // drawing has a visible result.
  long calls = 0;
};

// The ten series are filled once, before the timed loop. Each pass then applies the x scale and
// draws, so the cost of following the data's end is part of the measured time.
void BM_RedrawAtTheDataEnd(benchmark::State& state) {
  cGraphView view(23);
  view.SetXRangeTable(TimeRangeTable(), kTimeAxis);
  view.SetXRange(3600);
  view.SetScaleRange(0, {{1000, 100}, {5000, 500}}, 0, 1, false);
  for (int s = 0; s < 10; ++s) {
    auto series = std::make_unique<cGraphSeries>();
    series->valueType = s % 2 == 0 ? 1 : 6;  // Ft without symbols, F with them
    // A promise the fill loop below has to keep: x grows by 0.1 with each point, from 0 to
    // 99,999.9.
    series->xAscending = true;
    series->x.resize(1'000'000);
    series->y.resize(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
      series->x[size_t(i)] = i * 0.1;
      // As 7 and 1000 share no factor, a series takes all 1000 values from 0 to 999 in every 1000
      // points. The 13 shifts the series against each other: for s = 1, point 0 gives 13 and point
      // 142 gives 1007 % 1000 = 7.
      series->y[size_t(i)] = (i * 7 + s * 13) % 1000;
    }
    view.series.push_back(std::move(series));
  }
  cCountingSurface dc;
  for (auto _ : state) {
    view.ApplyXScale();
    DrawCanvas(dc, view, 1200, 800, {212, 208, 200});
    benchmark::DoNotOptimize(dc.calls);
  }
}
BENCHMARK(BM_RedrawAtTheDataEnd)->Unit(benchmark::kMillisecond);

// The devices differ in their number alone; every other answer is the same constant.
class cDevice : public cDeviceBase {
 public:
  explicit cDevice(int n) { deviceNumber = n; }
  int DeviceCategory() const override { return 0; }
  wxString ModelName() const override { return "bench"; }
  bool HasMemory() const override { return false; }
  int MemoryKind() const override { return 0; }
  wxString FormatDeviceRecord() const override { return "D"; }
  bool HasSensorModules() const override { return false; }
};

class cDevices : public cDeviceCollection {
 public:
  cDevices() {
    // Numbers are added in order from 1, which DeviceIndex relies on when it takes n - 1 as the
    // position.
    for (int n = 1; n <= 16; ++n) devices.push_back(std::make_unique<cDevice>(n));
  }
  int DeviceIndex(int n) const override { return n >= 1 && n <= 16 ? n - 1 : -1; }
  bool IsVirtualDevice(int) const override { return false; }
  void SelectAdjacentDevice(bool) override {}
  int DeviceCount() const override { return 16; }
  // There is no range check here, so the -1 that DeviceIndex gives for an unknown number must not
  // be passed on. The pointer stays owned by the collection.
  const cDeviceBase* DeviceAt(int i) const override { return devices[size_t(i)].get(); }
  std::vector<std::unique_ptr<cDevice>> devices;
};

// Twenty visible rows of sixteen columns that take what they are given.
class cQuietGrid : public cPulseGrid {
 public:
  bool IsActive() const override { return true; }
  void MarkDirty() override {}
  void RequestUpdate() override {}
  void PostSelectionCleared() override {}
  bool IsChannelSelected(int) const override { return true; }
  std::vector<int> WantedValueTypes() const override { return {10, 11}; }
  void SetRowScrollBar(const cScrollSetting&) override {}
  void LayoutColumns() override {}
  void LayoutPage() override {}
  int RowCount() const override { return 20; }
  int ColumnCount() const override { return int(columns.size()); }
  int ColumnDevice(int c) const override { return columns[size_t(c)]; }
  // A position equal to the current column count appends; a larger one would be outside the
  // vector.
  void InsertColumn(int device, int position) override { columns.insert(columns.begin() + position, device); }
  void RemoveColumn(int c) override { columns.erase(columns.begin() + c); }
  const std::vector<int>& ValueLines() const override { return lines; }
  void InsertValueLine(int t, int p) override { lines.insert(lines.begin() + p, t); }
  void RemoveValueLine(int p) override { lines.erase(lines.begin() + p); }
  void HideRow(int, bool) override {}
  void HideAll() override {}
  void SetSideRow(int, const cRecord& entry, int, bool) override { benchmark::DoNotOptimize(entry.GetTime()); }
  void SetPulse(int, int, const cSatMeasure& m, bool, bool) override { benchmark::DoNotOptimize(&m); }
  void ClearRow(int, int, bool) override {}
  void ShowSideColumn(bool) override {}
  void RefreshColumns() override {}
  // Device number per column and value type per line. Both start empty and change only through the
  // insert and remove calls above.
  std::vector<int> columns, lines;
};

struct cPulseSet {
  cPulseSet() {
    SetDeviceCollection(&devices);
    data.SetDevices(&devices);
    // Makes 160,000 measures. Within a row the devices' times lie 1 apart: row 2, device 3 gets
    // kStart + 2 * kStep + 3. The graph attached to each measure repeats its time, device and row.
    for (int row = 1; row <= 10'000; ++row)
      for (int device = 1; device <= 16; ++device) {
        const int64_t t = kStart + int64_t(row) * kStep + device;
        auto* pulse = new cSatMeasure(t, device, 26, row, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true);
        pulse->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t, device, 26, row, 10, 1, std::vector<int32_t>{1, 2}));
        data.InsertEntry(pulse, true);
      }
  }
  // The collection is a member, so its registration is withdrawn here, before the members are
  // destroyed and the pointer would dangle.
  ~cPulseSet() { SetDeviceCollection(nullptr); }
  Bus bus;
  cDevices devices;
  cData data;
  cQuietGrid grid;
};

// The data set and the rows are built once; a pass times the text message and the update together.
void BM_SatChartUpdate(benchmark::State& state) {
  cPulseSet set;
  cPulseRows rows(set.data, set.grid);
  for (auto _ : state) {
    rows.OnPlainText("Update");
    rows.Update();
    benchmark::DoNotOptimize(rows.PulseCount());
  }
}
BENCHMARK(BM_SatChartUpdate)->Unit(benchmark::kMillisecond);

void BM_SatChartScrollOneRow(benchmark::State& state) {
  cPulseSet set;
  cPulseRows rows(set.data, set.grid);
  rows.Update();
  rows.ScrollTo(5000);
  bool down = true;
  for (auto _ : state) {
    // Steps one row down and one row up in turn, so the view stays near row 5000 and does not
    // reach an end of the data, however many passes are run.
    rows.ScrollTo(rows.TopRow() + (down ? 1 : -1));
    down = !down;
  }
}
BENCHMARK(BM_SatChartScrollOneRow)->Unit(benchmark::kMillisecond);

}  // namespace
