/*
 * Turns the records of a data set into the point series a chart draws, one series per value type
 * and channel. Build first takes back the series of the previous call and empties them, so that
 * their memory serves again. Fill then finds the start of the record and sends it down one of two
 * roads, over time or over PAR, and both collect their points in series obtained by slot. Finally
 * Build moves the filled series to the caller in slot order and resets the slot table, which has
 * to be all null before the next call.
 */
#include "charts/chartseries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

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
// The function type codes of a regression result. RegressionCurves accepts this one only with
// three parameters and the next only with two.
constexpr int kPlattModel = 1;
constexpr int kTanhModel = 2;
// The fitted curves are drawn in the units of the ETR values they were fitted to.
constexpr double kCurveScale = 10.0;

// A value in chart units; the no-value marker stays the marker, which the graph treats as missing.
double ChartValue(int32_t value, double multiplier) {
  // Scaled, the marker would no longer equal NO_VALUE and would be drawn as an ordinary value.
  if (value == NO_VALUE) return double(NO_VALUE);
  return double(value) * multiplier;
}

// A chart record feeds one point to every series of its channel, so dozens of point arrays grow side by
// side: more streams than the processor tracks. Asking for the line a few points ahead of each write keeps
// the writes from waiting on memory.
constexpr uintptr_t kWriteAhead = 256;

// The three arrays grow together, so the same index means the same point in each. The look-ahead
// of 256 bytes is 32 doubles; it is added to the address as an integer because it may lie beyond
// the array, and a prefetch of such an address does not fault.
void AddPoint(cGraphSeries& series, double x, double y, bool separate) {
  series.x.push_back(x);
  series.y.push_back(y);
  series.separate.push_back(separate);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&series.x.back()) + kWriteAhead), 1);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&series.y.back()) + kWriteAhead), 1);
}

// Whether a record is a measure the time road can read, asked once per run of records of one class: a data
// set holds long runs of one class, and the cast's walk through the class tree costs more than the rest of
// an entry's work.
class cCachedRecordClass {
 public:
  // multiCode: the record's type code is the multi-sample one, which is read only from its own class.
  bool Charts(const cRecord& record, bool multiCode) {
    // typeid of the reference gives the record's actual class. Should one class have two type_info
    // objects, the pointers differ and the casts merely run again, with the same answer.
    const std::type_info* recordClass = &typeid(record);
    if (recordClass != lastClass) {
      lastClass = recordClass;
      measure = dynamic_cast<const cMeasure*>(&record) != nullptr;
      multi = dynamic_cast<const cMultiOnlineMeasure*>(&record) != nullptr;
    }
    return multiCode ? multi : measure;
  }

 private:
  const std::type_info* lastClass = nullptr;
  bool measure = false;
  bool multi = false;
};

}  // namespace

// The chart page and the teaching window both fall to the default, since their records open with
// the same sync.
int StartSyncKindOf(int kind) {
  switch (kind) {
    case ck_LightCurve: return kSyncLightCurveStart;
    case ck_InductionCurve: return kSyncInductionCurveStart;
    default: return kSyncChartStart;
  }
}

// A start closes a record as well as an end does, so a record that was never ended stops where the
// next begins. The curve kinds test a span of codes, which depends on how the sync constants are
// numbered.
bool ClosesChartRecord(int kind, int32_t typeCode) {
  if (kind == ck_Chart || kind == ck_Teaching) return typeCode == kSyncChartStart || typeCode == kSyncChartEnd;
  return typeCode >= kSyncLightCurveStart && typeCode <= kSyncInductionCurveEnd;
}

// Without a channel list every channel is on; with an empty list channel 0 is on. A list that has
// entries but no selection adds no channel. Numbers outside the arrays are dropped before they can
// be used as an index.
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

// Both tables get their full size here and are indexed without a check later, so type and channel
// must have passed the filter first.
cChartSeriesBuilder::cChartSeriesBuilder() : slots(size_t(kSlotCount), nullptr), returned(size_t(kSlotCount)) {}

// Returns the series of a type and channel, making it on first use. Highlight and style count only
// on that first call; later calls get the series as it is.
cGraphSeries& cChartSeriesBuilder::Slot(int type, int channel, bool highlighted, int style) {
  const int index = type * kChartChannelCount + channel;
  cGraphSeries*& slot = slots[size_t(index)];
  if (!slot) {
    std::unique_ptr<cGraphSeries> series;
    if (returned[size_t(index)]) {
      // A series that filled the same slot last time has the room this one needs.
      series = std::move(returned[size_t(index)]);
    } else if (spare.empty()) {
      series = std::make_unique<cGraphSeries>();
    } else {
      series = std::move(spare.back());
      spare.pop_back();
    }
    series->valueType = type;
    series->dimmed = !highlighted;
    series->kind = style;
    // Taken before the move below empties the pointer. The list of filled series owns the object,
    // the slot only points to it, and its address stays the same while that list grows.
    slot = series.get();
    filled.push_back(std::move(series));
    filledSlots.push_back(index);
  }
  return *slot;
}

void cChartSeriesBuilder::TimeRoad(const cData& data, const cChartRequest& request, int startPosition,
                                   int64_t startTime) {
  const std::vector<cRecord*>& entries = data.Entries().Items();
  const bool curvePage = request.kind == ck_LightCurve || request.kind == ck_InductionCurve;
  cCachedRecordClass recordClass;
  // Starts behind the start sync: on a chart page that sync's own code counts as closing and would
  // end the loop at once.
  for (size_t p = size_t(startPosition) + 1; p < entries.size(); ++p) {
    const cRecord* record = entries[p];
    const int32_t code = record->GetTypeCode();
    if (ClosesChartRecord(request.kind, code)) break;
    if (code <= kLastUnchartedCode) continue;
    const bool multiCode = code == kTypeMultiOnlineMeasure;
    // The static casts below rest on this test, and for the multi-sample code also on
    // cMultiOnlineMeasure being derived from cMeasure.
    if (!recordClass.Charts(*record, multiCode)) continue;
    const auto* measure = static_cast<const cMeasure*>(record);
    const int channel = measure->GetDeviceNumber();
    if (!request.filter.ChannelOn(channel)) continue;
    const bool highlighted = channel == request.currentChannel;
    // A record 2500 after the start lies at x = 2.5.
    const double x = double(record->GetTime() - startTime) / 1000.0;
    const int32_t* values = measure->GetValues();
    const int32_t valueCount = measure->GetValueCount();
    // A multi-sample record holds one value type at even spacing. At x = 2.5 with an interval of
    // 200, sample 3 lies at 2.5 + 0.2 * 3 = 3.1.
    if (multiCode) {
      const auto* multi = static_cast<const cMultiOnlineMeasure*>(record);
      const int type = multi->GetValueTypeId();
      if (!request.filter.TypeOn(type)) continue;
      cGraphSeries& series = SlotAt(type, channel, highlighted, 0);
      const double step = double(multi->GetInterval()) / 1000.0;
      const double multiplier = multipliers[size_t(type)];
      for (int32_t i = 0; i < valueCount; ++i) {
        AddPoint(series, x + step * i, ChartValue(values[i], multiplier), false);
      }
      continue;
    }
    const int32_t* ids = measure->GetValueTypeIds();
    const bool flag = request.kind != ck_LightCurve && measure->IsFoFm();
    for (int32_t i = 0; i < valueCount; ++i) {
      const int type = ids[i];
      if (!request.filter.TypeOn(type)) continue;
      int style = 0;
      if (curvePage)
        style = styles[size_t(type)];
      else if (request.kind == ck_Teaching && (type == vt_Fo || type == vt_Fm))
        style = 3;
      cGraphSeries& series = SlotAt(type, channel, highlighted, style);
      AddPoint(series, x, ChartValue(values[i], multipliers[size_t(type)]), flag);
    }
  }
}

// Walks the report lines, each of which holds a position in the entry list, and draws the stored
// fits as curves over PAR.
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
    // The parameter count is checked with the model, since the formulas below index p directly. A
    // mismatch leaves type at -1 and the result is passed over.
    if (result->GetFunctionType() == kPlattModel && p.size() == 3)
      type = vt_REG1;
    else if (result->GetFunctionType() == kTanhModel && p.size() == 2)
      type = vt_REG2;
    // The first usable fit of a model and channel wins. A second would add another run of points
    // from 0 to the same series.
    if (type < 0 || !request.filter.TypeOn(type) || Taken(type, channel)) continue;
    cGraphSeries& series = Slot(type, channel, channel == request.currentChannel, 0);
    // One point per whole PAR value, ending just below GetMaxPar. With the tanh model and p = {50,
    // 0.01}, x = 100 gives 50 * tanh(1) = 38.08, stored as 380.8.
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

// Puts all values of a measure at that measure's own PAR. The PAR stays unscaled, like the x of
// the fitted curves, so that points and curves line up.
void cChartSeriesBuilder::ParMeasures(cData& data, const cChartRequest& request) {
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
      cGraphSeries& series = SlotAt(type, channel, channel == request.currentChannel, styles[size_t(type)]);
      series.x.push_back(double(par));
      series.y.push_back(ChartValue(values[i], multipliers[size_t(type)]));
      series.separate.push_back(false);
    }
  }
}

bool cChartSeriesBuilder::Build(cData& data, const cChartRequest& request,
                                std::vector<std::unique_ptr<cGraphSeries>>& series, int64_t& startTime) {
  for (size_t i = 0; i < series.size(); ++i) {
    std::unique_ptr<cGraphSeries>& old = series[i];
    if (!old) continue;
    // clear keeps the allocated room. The derived fields are reset too, because the series may
    // next serve another type or channel; Slot sets the remaining ones.
    old->x.clear();
    old->y.clear();
    old->separate.clear();
    old->screenX.clear();
    old->screenY.clear();
    old->extra.clear();
    old->xAscending = false;
    old->colour = cRgb();
    // A series goes back to its old slot only if the caller left it in the same place. The
    // remembered pointer is compared and never followed, so a series the caller has replaced is
    // simply treated as a spare.
    const int slot = i < handed.size() && handed[i] == old.get() ? handedSlots[i] : -1;
    if (slot >= 0 && !returned[size_t(slot)]) {
      returnedSlots.push_back(slot);
      returned[size_t(slot)] = std::move(old);
    } else {
      spare.push_back(std::move(old));
    }
  }
  // Only now, as the loop above still needed the remembered pointers and slots.
  series.clear();
  handed.clear();
  handedSlots.clear();
  // When this fails nothing has been filled, so the caller ends up with an empty list and an
  // unchanged start time.
  const bool built = Fill(data, request, startTime);
  // Hand over by slot index: value type by value type, channel by channel within a type.
  std::vector<size_t> order(filled.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than the series: slots 7, 2, 5 give the order 1, 2, 0. No slot occurs
  // twice, so there are no ties.
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return filledSlots[a] < filledSlots[b]; });
  series.reserve(filled.size());
  for (size_t i : order) {
    // Clears just the slots in use instead of the whole table. One left set would make the next
    // build write to a series that now belongs to the caller.
    slots[size_t(filledSlots[i])] = nullptr;
    handed.push_back(filled[i].get());
    handedSlots.push_back(filledSlots[i]);
    series.push_back(std::move(filled[i]));
  }
  filled.clear();
  filledSlots.clear();
  // Series whose slot was not needed this time become spares for any slot, which leaves the
  // returned table empty for the next call.
  for (int slot : returnedSlots)
    if (returned[size_t(slot)]) spare.push_back(std::move(returned[size_t(slot)]));
  returnedSlots.clear();
  return built;
}

// Each failure returns before a series is made or startTime is written. A record that has its
// start sync but no drawable measure still succeeds, with no series.
bool cChartSeriesBuilder::Fill(cData& data, const cChartRequest& request, int64_t& startTime) {
  if (request.record < 0) return false;
  const bool parRoad = request.kind == ck_LightCurve && request.xMode == 1;
  int startPosition = -1;
  int64_t start = 0;
  if (parRoad) {
    const cRecord* first = data.NextLightCurveMeasure(request.record);
    if (!first) return false;
    // Over PAR the start is the time of the first measure; over time it is that of the start sync.
    start = first->GetTime();
  } else {
    startPosition = data.FindSync(request.record, StartSyncKindOf(request.kind));
    if (startPosition < 0) return false;
    start = data.Entries().Item(startPosition)->GetTime();
  }
  startTime = start;
  const cValueTypes& types = GetValueTypes();
  for (int type = 0; type < kValueTypeCount; ++type) {
    // Read again for each build and before either road runs, since both take multipliers and
    // styles from these arrays.
    multipliers[size_t(type)] = double(types.GetChartMultiplier(type));
    styles[size_t(type)] = types.GetChartStyle(type);
  }
  if (parRoad) {
    RegressionCurves(data, request);
    ParMeasures(data, request);
  } else {
    TimeRoad(data, request, startPosition, start);
  }
  return true;
}
