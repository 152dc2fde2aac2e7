// What a chart page draws, without its window: the series of one record of the data set over time (or, on
// the light-curve page, over PAR with the fitted curves), built anew for every redraw.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "charts/graphview.h"
#include "core/valuetypes.h"

class cData;

// The four pages that chart records.
enum eChartKind : int {
  ck_Chart = 0,
  ck_LightCurve = 1,
  ck_InductionCurve = 2,
  ck_Teaching = 3,
};

inline constexpr int kChartChannelCount = 256;

// The sync kind that opens a record of the page: chart start, light-curve start or induction-curve start.
int StartSyncKindOf(int kind);
// Whether a record type code ends a record of the page opened before it.
bool ClosesChartRecord(int kind, int32_t typeCode);

// Which channels and value types a rebuild takes.
struct cChartFilter {
  std::array<bool, kChartChannelCount> channels{};
  std::array<bool, kValueTypeCount> types{};

  // Without a channel list every channel is on; with one, its selected channels, and channel 0 also when the
  // list is empty.
  static cChartFilter Make(bool hasChannelList, bool listEmpty, const std::vector<int>& selectedChannels,
                           const std::vector<int>& shownTypes);
  bool ChannelOn(int channel) const { return channel >= 0 && channel < kChartChannelCount && channels[size_t(channel)]; }
  bool TypeOn(int type) const { return type >= 0 && type < kValueTypeCount && types[size_t(type)]; }
};

// The request of one rebuild.
struct cChartRequest {
  int kind = ck_Chart;
  int record = -1;     // ordinal among the syncs of the page's start kind; -1 none
  int xMode = 0;       // the light-curve page: 0 time, 1 PAR
  int currentChannel = -1;  // its series are drawn in full colour
  cChartFilter filter;
};

// Keeps its table of 211 x 256 series slots between rebuilds, so that a rebuild clears only the slots that
// the last one filled, and takes the series of the last rebuild back to refill them, each into the slot it
// came from: their arrays keep their room, so a rebuild of a record that did not shrink allocates nothing.
class cChartSeriesBuilder {
 public:
  cChartSeriesBuilder();

  // Replaces series by the record's series, ordered by value type, then channel. False (series empty) when
  // the record or its start cannot be found; startTime is then left as it was.
  bool Build(cData& data, const cChartRequest& request, std::vector<std::unique_ptr<cGraphSeries>>& series,
             int64_t& startTime);

 private:
  // The series of a slot, made on its first point.
  cGraphSeries& Slot(int type, int channel, bool highlighted, int style);
  cGraphSeries& SlotAt(int type, int channel, bool highlighted, int style) {
    cGraphSeries* series = slots[size_t(type * kChartChannelCount + channel)];
    return series ? *series : Slot(type, channel, highlighted, style);
  }
  // Fills the slots from the record of the request.
  bool Fill(cData& data, const cChartRequest& request, int64_t& startTime);
  bool Taken(int type, int channel) const { return slots[size_t(type * kChartChannelCount + channel)] != nullptr; }
  void TimeRoad(const cData& data, const cChartRequest& request, int startPosition, int64_t startTime);
  void RegressionCurves(const cData& data, const cChartRequest& request);
  void ParMeasures(cData& data, const cChartRequest& request);

  // The value types' chart multipliers and styles, read once per rebuild.
  std::array<double, kValueTypeCount> multipliers{};
  std::array<int, kValueTypeCount> styles{};
  std::vector<cGraphSeries*> slots;  // owned by filled until they are handed over
  std::vector<std::unique_ptr<cGraphSeries>> filled;
  std::vector<int> filledSlots;  // slot index of each entry of filled
  // The emptied series of the last rebuild that came back in the order they were handed over, by slot, and
  // the slots that hold one.
  std::vector<std::unique_ptr<cGraphSeries>> returned;
  std::vector<int> returnedSlots;
  std::vector<std::unique_ptr<cGraphSeries>> spare;  // emptied series of no known slot
  std::vector<const cGraphSeries*> handed;  // what the last rebuild handed over, with the slot of each
  std::vector<int> handedSlots;
};
