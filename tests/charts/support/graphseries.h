// A series put into a graph view, as the chart pages fill them.
#pragma once
#include <memory>
#include <vector>

#include "charts/graphview.h"

namespace graphtest {

inline cGraphSeries& AddSeries(cGraphView& view, std::vector<double> x, std::vector<double> y, int type) {
  auto s = std::make_unique<cGraphSeries>();
  s->x = std::move(x);
  s->y = std::move(y);
  s->valueType = type;
  view.series.push_back(std::move(s));
  return *view.series.back();
}

}  // namespace graphtest
