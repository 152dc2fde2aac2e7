// The chart pages' series without windows: a real data object filled with records, each case the series
// that one rebuild hands the graph.
#include "charts/chartseries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/tools/novalue.h"
#include "data/onlinemeasure.h"
#include "fit/funktion1.h"
#include "fit/funktiontanh.h"
#include "fit/regressionsync.h"
#include "fit/vektor.h"
#include "tests/data/support/datafixture.h"

namespace chartseries_test {

using datatest::DataTest;
using datatest::kBaseTime;
using datatest::Sync;

// The expected strings hold these codes as plain numbers. Fit results of model 1 draw as vtReg1,
// those of model 2 as vtReg2.
constexpr int vtF = 6, vtPar = 8, vtFo = 23, vtVpd = 95, vtReg1 = 27, vtReg2 = 28;

// A measure of any type code, with the values and ids given.
class cCodedMeasure : public cMeasure {
 public:
  // typeIds and v run in parallel, v[i] being the value of type typeIds[i], so v must not be the
  // shorter one.
  cCodedMeasure(int32_t code, int64_t t, int device, std::vector<int32_t> typeIds, std::vector<int32_t> v,
                bool foFmFlag = false)
      : cMeasure(code, t, 1, device, 26, false, std::move(v)), ids(std::move(typeIds)) {
    foFm = foFmFlag;
  }
  wxString GetTypeTag() const override { return "C"; }
  wxString ToFileLine(bool) const override { return "C"; }
  int32_t GetValue(int id) const override {
    // A linear search where the first match wins; a type the measure does not carry reads as
    // NO_VALUE, not as 0.
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return values[i];
    return NO_VALUE;
  }
  const int32_t* GetValueTypeIds() const override { return ids.data(); }

 private:
  std::vector<int32_t> ids;
};

// dt counts milliseconds from kBaseTime, while the series give x in seconds from the start of
// their record. With a start mark at 4000, a value at 6000 comes out at x = 2.
cRecord* Values(int64_t dt, int device, std::vector<int32_t> ids, std::vector<int32_t> v, bool foFm = false) {
  return new cCodedMeasure(kTypeUniversalOnlineMeasure, kBaseTime + dt, device, std::move(ids), std::move(v), foFm);
}
// As the cases use the codes, 0 opens a chart record and 1 closes it, 2 opens a light curve and 3
// closes it, and 4 opens an induction curve.
cRecord* Mark(int64_t dt, int code) { return Sync(kBaseTime + dt, code); }

// "type style dim|full: x:y[*] ..." per series, '*' for a separate point; series joined by " | ". The cases
// tell channels apart by their values.
std::string Describe(const std::vector<std::unique_ptr<cGraphSeries>>& series) {
  std::ostringstream out;
  for (size_t s = 0; s < series.size(); ++s) {
    const cGraphSeries& g = *series[s];
    if (s) out << " | ";
    out << g.valueType << " " << g.kind << (g.dimmed ? " dim:" : " full:");
    for (size_t i = 0; i < g.x.size(); ++i) {
      out << " " << g.x[i] << ":";
      if (g.y[i] == double(NO_VALUE))
        out << "none";
      else
        out << g.y[i];
      if (g.IsSeparate(i)) out << "*";
    }
  }
  return out.str();
}

// GoogleTest makes a new fixture for every TEST_F, but a test that loops over cases keeps one data
// object and has to clear it itself.
class ChartSeries : public DataTest {
 public:
  void Add(cRecord* record) { data->InsertEntry(record, true); }
  // Runs one rebuild and returns its series as text; built and startTime keep the two other
  // results for tests that need them. The defaults mean every channel, time on the x axis and no
  // current channel.
  std::string Build(int kind, int record, std::vector<int> types, std::vector<int> channels = {},
                    bool channelList = false, int xMode = 0, int current = -1) {
    cChartRequest request;
    request.kind = kind;
    request.record = record;
    request.xMode = xMode;
    request.currentChannel = current;
    // The second argument is derived from the vector, so a case only has to leave channels empty:
    // with channelList that yields channel 0, without it every channel.
    request.filter = cChartFilter::Make(channelList, channels.empty(), channels, types);
    std::vector<std::unique_ptr<cGraphSeries>> series;
    // Describe would print at least a type and a style for it, so the cases that expect an empty
    // string also prove that Build drops old series, even when it finds no record.
    series.push_back(std::make_unique<cGraphSeries>());  // a leftover of the last rebuild
    built = builder.Build(*data, request, series, startTime);
    return Describe(series);
  }

  cChartSeriesBuilder builder;
  bool built = false;
  int64_t startTime = -1;
};

struct cRoadCase {
  const char* name;
  std::function<void(ChartSeries&)> fill;
  int kind;
  // Ordinal among the records of this kind, from 0; -1 and an ordinal past the last both give no
  // series.
  int record;
  std::vector<int> types;
  std::vector<int> channels;
  bool channelList;
  int current;
  const char* expected;
};

TEST_F(ChartSeries, TimeRoadCases) {
  // Turns a list of makers into a fill function, so a record is allocated only when its own case
  // runs. The list is captured by value because the parameter is gone by then.
  const auto add = [](std::vector<std::function<cRecord*()>> makers) {
    return [makers](ChartSeries& t) {
      for (const auto& make : makers) t.Add(make());
    };
  };
  // In the first row the syncs at 1500 and 2500 stay inside the record and the chart start at 4000
  // ends it, so 1:10 2:20 3:30 remain and the value at 5000 belongs to the next record. In the row
  // on ordering, both channels of type 6 come before those of type 8, and channel 1 before 3
  // though channel 3 was entered first.
  const std::vector<cRoadCase> cases = {
      {"chart record ends at the next chart start; curve syncs inside do not end it",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtF}, {10}); }, [] { return Mark(1500, 2); },
            [] { return Values(2000, 1, {vtF}, {20}); }, [] { return Mark(2500, 5); },
            [] { return Values(3000, 1, {vtF}, {30}); }, [] { return Mark(4000, 0); },
            [] { return Values(5000, 1, {vtF}, {40}); }}),
       ck_Chart, 0, {vtF}, {}, false, -1, "6 0 dim: 1:10 2:20 3:30"},
      {"chart end closes, the second record is chosen by its ordinal",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtF}, {10}); }, [] { return Mark(2000, 1); },
            [] { return Values(3000, 1, {vtF}, {30}); }, [] { return Mark(4000, 0); },
            [] { return Values(6000, 1, {vtF}, {60}); }}),
       ck_Chart, 1, {vtF}, {}, false, -1, "6 0 dim: 2:60"},
      {"an open record runs to the last entry",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtF}, {10}); },
            [] { return Values(90000, 1, {vtF}, {90}); }}),
       ck_Chart, 0, {vtF}, {}, false, -1, "6 0 dim: 1:10 90:90"},
      {"induction curve ends at a light-curve sync",
       add({[] { return Mark(0, 4); }, [] { return Values(1000, 1, {vtF}, {10}); }, [] { return Mark(2000, 3); },
            [] { return Values(3000, 1, {vtF}, {30}); }}),
       ck_InductionCurve, 0, {vtF}, {}, false, -1, "6 2 dim: 1:10"},
      {"induction curve is not ended by a chart start",
       add({[] { return Mark(0, 4); }, [] { return Values(1000, 1, {vtF}, {10}); }, [] { return Mark(2000, 0); },
            [] { return Values(3000, 1, {vtF}, {30}); }}),
       ck_InductionCurve, 0, {vtF}, {}, false, -1, "6 2 dim: 1:10 3:30"},
      {"type codes 13 and 14 are never charted, 15 is",
       add({[] { return Mark(0, 0); },
            [] { return new cCodedMeasure(13, kBaseTime + 1000, 1, {vtF}, {13}); },
            [] { return new cCodedMeasure(14, kBaseTime + 2000, 1, {vtF}, {14}); },
            [] { return new cCodedMeasure(15, kBaseTime + 3000, 1, {vtF}, {15}); }}),
       ck_Chart, 0, {vtF}, {}, false, -1, "6 0 dim: 3:15"},
      {"multi-sample entry: x steps by the interval, factor applied, marker kept",
       add({[] { return Mark(0, 0); },
            [] {
              // Three samples from 2000 ms in steps of 250 ms give x = 2, 2.25 and 2.5. The type's
              // factor of 10 turns 1 into 10 and 3 into 30, while the missing sample keeps its
              // place and is not multiplied.
              return new cMultiOnlineMeasure(kBaseTime + 2000, 1, 26, 1, 250, vtVpd, {1, NO_VALUE, 3});
            }}),
       ck_Chart, 0, {vtVpd}, {}, false, -1, "95 0 dim: 2:10 2.25:none 2.5:30"},
      {"multi-sample entry of a type that is off gives nothing",
       add({[] { return Mark(0, 0); },
            [] { return new cMultiOnlineMeasure(kBaseTime + 2000, 1, 26, 1, 250, vtVpd, {1, 2}); }}),
       ck_Chart, 0, {vtF}, {}, false, -1, ""},
      {"chart factor times the value, the marker stays the marker",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtVpd}, {7}); },
            [] { return Values(2000, 1, {vtVpd}, {NO_VALUE}); }}),
       ck_Chart, 0, {vtVpd}, {}, false, -1, "95 0 dim: 1:70 2:none"},
      {"the Fo/Fm flag separates points on the chart page",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtF}, {10}, true); },
            [] { return Values(2000, 1, {vtF}, {20}); }}),
       ck_Chart, 0, {vtF}, {}, false, -1, "6 0 dim: 1:10* 2:20"},
      {"the flag is cleared on the light-curve page, whose style is the type's",
       add({[] { return Mark(0, 2); }, [] { return Values(1000, 1, {vtF}, {10}, true); }}), ck_LightCurve, 0,
       {vtF}, {}, false, -1, "6 2 dim: 1:10"},
      {"teaching chart: style 3 for Fo and Fm, 0 else; every channel without a list",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 200, {vtF, vtFo}, {10, 11}); }}), ck_Teaching,
       0, {vtF, vtFo}, {}, false, -1, "6 0 dim: 1:10 | 23 3 dim: 1:11"},
      {"ordered by type, then channel; the current channel in full colour",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 3, {vtPar, vtF}, {83, 63}); },
            [] { return Values(2000, 1, {vtPar, vtF}, {81, 61}); }}),
       ck_Chart, 0, {vtF, vtPar}, {1, 3}, true, 3,
       "6 0 dim: 2:61 | 6 0 full: 1:63 | 8 0 dim: 2:81 | 8 0 full: 1:83"},
      {"a channel list takes its selected channels only",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 0, {vtF}, {1}); },
            [] { return Values(1000, 2, {vtF}, {2}); }}),
       ck_Chart, 0, {vtF}, {2}, true, -1, "6 0 dim: 1:2"},
      {"an empty channel list takes channel 0",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 0, {vtF}, {1}); },
            [] { return Values(1000, 2, {vtF}, {2}); }}),
       ck_Chart, 0, {vtF}, {}, true, -1, "6 0 dim: 1:1"},
      {"channel 256 and above is skipped",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 256, {vtF}, {1}); },
            [] { return Values(2000, 255, {vtF}, {2}); }}),
       ck_Teaching, 0, {vtF}, {}, false, -1, "6 0 dim: 2:2"},
      {"record -1 gives no series", add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtF}, {1}); }}),
       ck_Chart, -1, {vtF}, {}, false, -1, ""},
      {"a record beyond the last gives no series",
       add({[] { return Mark(0, 0); }, [] { return Values(1000, 1, {vtF}, {1}); }}), ck_Chart, 1, {vtF}, {},
       false, -1, ""},
  };
  for (const cRoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the records of earlier cases would stay, and ordinal 0 would still mean the
    // first case's record.
    data->ClearAll();
    c.fill(*this);
    EXPECT_EQ(Build(c.kind, c.record, c.types, c.channels, c.channelList, 0, c.current), c.expected);
  }
}

TEST_F(ChartSeries, StartTimeIsTheStartSyncsOrNothingChanges) {
  Add(Mark(500, 0));
  Add(Values(1000, 1, {vtF}, {1}));
  Build(ck_Chart, 0, {vtF});
  EXPECT_TRUE(built);
  EXPECT_EQ(startTime, kBaseTime + 500);
  // A number no real build would give; record 3 does not exist, so the 7 has to survive the call.
  startTime = 7;
  Build(ck_Chart, 3, {vtF});
  EXPECT_FALSE(built);
  EXPECT_EQ(startTime, 7);
}

// The fitted curves' points, as the fit side's own models give them.
double Platt(const std::vector<double>& p, double x) {
  // Vektor counts its elements from 1, hence i + 1 for p[i]. With the measured value set to 0 the
  // residual is the model's value up to its sign, and fabs removes the sign.
  Vektor xs(1), ys(1), params(3);
  xs.setElem(1, x);
  ys.setElem(1, 0.0);
  for (int i = 0; i < 3; ++i) params.setElem(i + 1, p[size_t(i)]);
  return std::fabs(Funktion1(xs, ys).residuen(params).elem(1));
}
double Tanh(const std::vector<double>& p, double x) {
  Vektor xs(1), ys(1), params(2);
  xs.setElem(1, x);
  ys.setElem(1, 0.0);
  for (int i = 0; i < 2; ++i) params.setElem(i + 1, p[size_t(i)]);
  return std::fabs(Funktiontanh(xs, ys).residuen(params).elem(1));
}

class ChartRegression : public ChartSeries {
 public:
  // Model 1 takes three parameters and model 2 takes two. maxPar sets how many points can be
  // drawn, n = 0 to maxPar - 1, so the default gives five. dt counts from kBaseTime, not from the
  // start of the curve.
  cRegressionSync* Result(int64_t dt, int channel, int model, std::vector<double> p, int32_t maxPar = 5) {
    return new cRegressionSync(kBaseTime + dt, channel, model, maxPar, std::move(p), wxString());
  }
  // A light curve: start, two pulses of channel 1 at PAR 200 and 100, the given results, end.
  void Curve(int64_t dt, std::vector<cRecord*> results) {
    // The results go in before the end mark, so they fall inside the record. Result has already
    // fixed their times, so a dt other than 0 here needs the same shift in the results.
    Add(Mark(dt, 2));
    Add(datatest::Pulse(kBaseTime + dt + 1000, 1, 1, 200, 40));
    // The later pulse has the lower PAR, so order by time and order by PAR differ and a test can
    // tell which one was used.
    Add(datatest::Pulse(kBaseTime + dt + 2000, 1, 2, 100, 30));
    for (cRecord* r : results) Add(r);
    Add(Mark(dt + 9000, 3));
  }
  // Returns the series themselves, since the callers compare doubles and single points. Channels 1
  // and 3 are on by default, which makes channel 2 one that is off.
  std::vector<std::unique_ptr<cGraphSeries>> BuildPar(std::vector<int> types, std::vector<int> channels = {1, 3}) {
    cChartRequest request;
    request.kind = ck_LightCurve;
    request.record = 0;
    request.xMode = 1;
    request.filter = cChartFilter::Make(true, false, channels, types);
    std::vector<std::unique_ptr<cGraphSeries>> series;
    builder.Build(*data, request, series, startTime);
    return series;
  }
};

TEST_F(ChartRegression, CurvesEqualTheModelsTimesTen) {
  const std::vector<double> platt{120.0, 0.3, 0.01}, tanh{90.0, 0.2};
  Curve(0, {Result(3000, 1, 1, platt), Result(3001, 3, 2, tanh)});
  const auto series = BuildPar({vtReg1, vtReg2});
  ASSERT_EQ(series.size(), 2u);
  const struct {
    const cGraphSeries& series;
    int type;
    std::function<double(double)> model;
  } rows[] = {{*series[0], vtReg1, [&](double n) { return Platt(platt, n); }},
              {*series[1], vtReg2, [&](double n) { return Tanh(tanh, n); }}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(row.series.valueType, row.type);
    EXPECT_EQ(row.series.kind, 0);
    ASSERT_EQ(row.series.x.size(), 5u);  // n = 0 .. maximum PAR - 1
    for (size_t n = 0; n < 5; ++n) {
      EXPECT_EQ(row.series.x[n], double(n));
      // The tolerance grows with the value but keeps a floor: 1e-9 at 0, about 3e-7 at 300.
      EXPECT_NEAR(row.series.y[n], 10.0 * row.model(double(n)), 1e-9 * (1 + row.series.y[n]));
      EXPECT_FALSE(row.series.IsSeparate(n));
    }
  }
}

TEST_F(ChartRegression, WhichResultsDraw) {
  struct Case {
    const char* name;
    std::function<std::vector<cRecord*>(ChartRegression&)> results;
    std::vector<int> types;
    const char* expected;  // type/point count per series
  };
  const std::vector<Case> cases = {
      {"status 3 draws nothing",
       [](ChartRegression&) {
         return std::vector<cRecord*>{new cRegressionSync(kBaseTime + 3000, 1, 1, "failed", 5)};
       },
       {vtReg1}, ""},
      {"Platt with two parameters and tanh with three draw nothing",
       [](ChartRegression& t) {
         return std::vector<cRecord*>{t.Result(3000, 1, 1, {1, 2}), t.Result(3001, 1, 2, {1, 2, 3})};
       },
       {vtReg1, vtReg2}, ""},
      {"only the first result of a model and channel draws",
       [](ChartRegression& t) {
         // The two results differ in maxPar, so three points rather than seven show that the first
         // one was drawn.
         return std::vector<cRecord*>{t.Result(3000, 1, 2, {1, 0.1}, 3), t.Result(3001, 1, 2, {2, 0.1}, 7)};
       },
       {vtReg2}, "28:3"},
      {"a result whose type is off draws nothing",
       [](ChartRegression& t) { return std::vector<cRecord*>{t.Result(3000, 1, 1, {100, 0.2, 0.01})}; },
       {vtReg2}, ""},
      {"a result of a channel that is off or beyond 255 draws nothing",
       [](ChartRegression& t) {
         return std::vector<cRecord*>{t.Result(3000, 2, 2, {1, 0.1}), t.Result(3001, 300, 2, {1, 0.1})};
       },
       {vtReg2}, ""},
      {"a curve whose derived values are undefined still draws its parameters' points",
       [](ChartRegression& t) { return std::vector<cRecord*>{t.Result(3000, 1, 2, {50, 0.0}, 4)}; },
       {vtReg2}, "28:4"},
      {"parameters that give no finite value draw no point",
       [](ChartRegression& t) {
         // One of the four points n = 0 to 3 has a finite value, hence a count of 1 instead of 4.
         return std::vector<cRecord*>{t.Result(3000, 1, 1, {1e308, -1e308, -1e308}, 4)};
       },
       {vtReg1}, "27:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->ClearAll();
    Curve(0, c.results(*this));
    std::string text;
    // Two series of five points would read 27:5 28:5; an empty text means that nothing was drawn.
    for (const auto& s : BuildPar(c.types)) text += (text.empty() ? "" : " ") + std::to_string(s->valueType) + ":" + std::to_string(s->x.size());
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(ChartRegression, ParRoadMeasuresComeByParWithoutFlags) {
  Curve(0, {});
  const auto series = BuildPar({vtF});
  ASSERT_EQ(series.size(), 1u);
  // The pulses went in as 200 then 100, so this is order by PAR, each value moved with its x.
  EXPECT_EQ(series[0]->x, (std::vector<double>{100, 200}));
  EXPECT_EQ(series[0]->y, (std::vector<double>{30, 40}));
  EXPECT_EQ(series[0]->kind, GetValueTypes().GetChartStyle(vtF));
  EXPECT_EQ(startTime, kBaseTime);
}

TEST_F(ChartRegression, TimeModeOfTheLightCurvePageWalksTime) {
  Curve(0, {});
  // The same two pulses as in the PAR test, now at 1 s and 2 s after the start: 40 first, then 30.
  EXPECT_EQ(Build(ck_LightCurve, 0, {vtF}, {1}, true, 0), "6 2 dim: 1:40 2:30");
}

}  // namespace chartseries_test
