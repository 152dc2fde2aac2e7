#include "charts/chartseries.h"

#include <algorithm>
#include <cmath>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/data.h"
#include "data/measure.h"
#include "data/onlinemeasure.h"
#include "data/sync.h"
#include "fit/regressionsync.h"

namespace {

constexpr int kSlotCount = kValueTypeCount * kChartChannelCount;
// Type codes up to this one are marks, comments, device lines and slow records that no chart draws.
constexpr int32_t kLastUnchartedCode = 14;
constexpr int kPlattModel = 1;
constexpr int kTanhModel = 2;
// The fitted curves are drawn in the units of the ETR values they were fitted to.
constexpr double kCurveScale = 10.0;

// A value in chart units; the no-value marker stays the marker, which the graph treats as missing.
double ChartValue(int32_t value, int type) {
  if (value == NO_VALUE) return double(NO_VALUE);
  return double(value) * GetValueTypes().GetChartMultiplier(type);
}

}  // namespace

int StartSyncKindOf(int kind) {
  switch (kind) {
    case ck_LightCurve: return kSyncLightCurveStart;
    case ck_InductionCurve: return kSyncInductionCurveStart;
    default: return kSyncChartStart;
  }
}

bool ClosesChartRecord(int kind, int32_t typeCode) {
  if (kind == ck_Chart || kind == ck_Teaching) return typeCode == kSyncChartStart || typeCode == kSyncChartEnd;
  return typeCode >= kSyncLightCurveStart && typeCode <= kSyncInductionCurveEnd;
}

cChartFilter cChartFilter::Make(bool hasChannelList, bool listEmpty, const std::vector<int>& selectedChannels,
                                const std::vector<int>& shownTypes) {
  cChartFilter filter;
  if (!hasChannelList) filter.channels.fill(true);
  for (int channel : selectedChannels)
    if (channel >= 0 && channel < kChartChannelCount) filter.channels[size_t(channel)] = true;
  if (!hasChannelList || listEmpty) filter.channels[0] = true;
  for (int type : shownTypes)
    if (type >= 0 && type < kValueTypeCount) filter.types[size_t(type)] = true;
  return filter;
}

cChartSeriesBuilder::cChartSeriesBuilder() : slots(size_t(kSlotCount), nullptr) {}

cGraphSeries& cChartSeriesBuilder::Slot(int type, int channel, bool highlighted, int style) {
  const int index = type * kChartChannelCount + channel;
  cGraphSeries*& slot = slots[size_t(index)];
  if (!slot) {
    std::unique_ptr<cGraphSeries> series;
    if (spare.empty()) {
      series = std::make_unique<cGraphSeries>();
    } else {
      series = std::move(spare.back());
      spare.pop_back();
    }
    series->valueType = type;
    series->dimmed = !highlighted;
    series->kind = style;
    slot = series.get();
    filled.push_back(std::move(series));
    filledSlots.push_back(index);
  }
  return *slot;
}

void cChartSeriesBuilder::TimeRoad(const cData& data, const cChartRequest& request, int startPosition,
                                   int64_t startTime) {
  const cDataEntryList& entries = data.Entries();
  const cValueTypes& types = GetValueTypes();
  const bool curvePage = request.kind == ck_LightCurve || request.kind == ck_InductionCurve;
  const int count = entries.GetCount();
  for (int p = startPosition + 1; p < count; ++p) {
    const cRecord* record = entries.Item(p);
    const int32_t code = record->GetTypeCode();
    if (ClosesChartRecord(request.kind, code)) break;
    if (code <= kLastUnchartedCode) continue;
    const auto* measure = static_cast<const cMeasure*>(record);
    if (code == kTypeMultiOnlineMeasure) {
      if (!dynamic_cast<const cMultiOnlineMeasure*>(record)) continue;
    } else if (!dynamic_cast<const cMeasure*>(record)) {
      continue;
    }
    const int channel = measure->GetDeviceNumber();
    if (!request.filter.ChannelOn(channel)) continue;
    const bool highlighted = channel == request.currentChannel;
    const double x = double(record->GetTime() - startTime) / 1000.0;
    if (code == kTypeMultiOnlineMeasure) {
      const auto* multi = static_cast<const cMultiOnlineMeasure*>(record);
      const int type = multi->GetValueTypeId();
      if (!request.filter.TypeOn(type)) continue;
      cGraphSeries& series = Slot(type, channel, highlighted, 0);
      const double step = double(multi->GetInterval()) / 1000.0;
      const int32_t* samples = multi->GetValues();
      for (int32_t i = 0; i < multi->GetValueCount(); ++i) {
        series.x.push_back(x + step * i);
        series.y.push_back(ChartValue(samples[i], type));
        series.separate.push_back(false);
      }
      continue;
    }
    const int32_t* ids = measure->GetValueTypeIds();
    const int32_t* values = measure->GetValues();
    const bool flag = request.kind != ck_LightCurve && measure->IsFoFm();
    for (int32_t i = 0; i < measure->GetValueCount(); ++i) {
      const int type = ids[i];
      if (!request.filter.TypeOn(type)) continue;
      int style = 0;
      if (curvePage)
        style = types.GetChartStyle(type);
      else if (request.kind == ck_Teaching && (type == vt_Fo || type == vt_Fm))
        style = 3;
      cGraphSeries& series = Slot(type, channel, highlighted, style);
      series.x.push_back(x);
      series.y.push_back(ChartValue(values[i], type));
      series.separate.push_back(flag);
    }
  }
}

void cChartSeriesBuilder::RegressionCurves(const cData& data, const cChartRequest& request) {
  const int first = data.FindLineOfType(request.record, kSyncLightCurveStart);
  if (first < 0) return;
  const std::vector<int>& lines = data.ReportLines();
  const cDataEntryList& entries = data.Entries();
  for (size_t line = size_t(first) + 1; line < lines.size(); ++line) {
    const cRecord* record = entries.Item(lines[line]);
    if (record->GetTypeCode() == kSyncLightCurveEnd) break;
    if (record->GetTypeCode() != kSyncRegression) continue;
    const auto* result = dynamic_cast<const cRegressionSync*>(record);
    if (!result || result->GetStatus() == rs_Error) continue;
    const int channel = result->GetCurveNr();
    if (!request.filter.ChannelOn(channel)) continue;
    const std::vector<double>& p = result->GetParams();
    int type = -1;
    if (result->GetFunctionType() == kPlattModel && p.size() == 3)
      type = vt_REG1;
    else if (result->GetFunctionType() == kTanhModel && p.size() == 2)
      type = vt_REG2;
    if (type < 0 || !request.filter.TypeOn(type) || Taken(type, channel)) continue;
    cGraphSeries& series = Slot(type, channel, channel == request.currentChannel, 0);
    for (int32_t n = 0; n < result->GetMaxPar(); ++n) {
      const double x = double(n);
      const double y = type == vt_REG1 ? p[0] * std::exp(-p[2] * x) * (1.0 - std::exp(-p[1] * x))
                                       : p[0] * std::tanh(p[1] * x);
      // Parameters that do not give a finite curve draw no point rather than a line to infinity.
      if (!std::isfinite(y)) continue;
      series.x.push_back(x);
      series.y.push_back(kCurveScale * y);
      series.separate.push_back(false);
    }
  }
}

void cChartSeriesBuilder::ParMeasures(cData& data, const cChartRequest& request) {
  const cValueTypes& types = GetValueTypes();
  while (const cRecord* record = data.NextLightCurveMeasure(-1)) {
    const auto* measure = dynamic_cast<const cMeasure*>(record);
    if (!measure) continue;
    const int channel = measure->GetDeviceNumber();
    if (!request.filter.ChannelOn(channel)) continue;
    const int32_t par = measure->GetValue(vt_PAR);
    const int32_t* ids = measure->GetValueTypeIds();
    const int32_t* values = measure->GetValues();
    for (int32_t i = 0; i < measure->GetValueCount(); ++i) {
      const int type = ids[i];
      if (!request.filter.TypeOn(type)) continue;
      cGraphSeries& series = Slot(type, channel, channel == request.currentChannel, types.GetChartStyle(type));
      series.x.push_back(double(par));
      series.y.push_back(ChartValue(values[i], type));
      series.separate.push_back(false);
    }
  }
}

bool cChartSeriesBuilder::Build(cData& data, const cChartRequest& request,
                                std::vector<std::unique_ptr<cGraphSeries>>& series, int64_t& startTime) {
  for (std::unique_ptr<cGraphSeries>& old : series) {
    if (!old) continue;
    old->x.clear();
    old->y.clear();
    old->separate.clear();
    old->screenX.clear();
    old->screenY.clear();
    old->extra.clear();
    old->xAscending = false;
    old->colour = cRgb();
    spare.push_back(std::move(old));
  }
  series.clear();
  if (request.record < 0) return false;
  const bool parRoad = request.kind == ck_LightCurve && request.xMode == 1;
  int startPosition = -1;
  int64_t start = 0;
  if (parRoad) {
    const cRecord* first = data.NextLightCurveMeasure(request.record);
    if (!first) return false;
    start = first->GetTime();
  } else {
    startPosition = data.FindSync(request.record, StartSyncKindOf(request.kind));
    if (startPosition < 0) return false;
    start = data.Entries().Item(startPosition)->GetTime();
  }
  startTime = start;
  if (parRoad) {
    RegressionCurves(data, request);
    ParMeasures(data, request);
  } else {
    TimeRoad(data, request, startPosition, start);
  }
  // Hand over by slot index: value type by value type, channel by channel within a type.
  std::vector<size_t> order(filled.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return filledSlots[a] < filledSlots[b]; });
  series.reserve(filled.size());
  for (size_t i : order) {
    slots[size_t(filledSlots[i])] = nullptr;
    series.push_back(std::move(filled[i]));
  }
  filled.clear();
  filledSlots.clear();
  return true;
}
