/*
 * Sets up a graph panel on the time table, and turns a pending autoscale request into one fit
 * ahead of the redraw.
 */
#include "charts/timegraph.h"

cTimeGraphPage::cTimeGraphPage(wxWindow* parent, bool compact)
    : cGraphPanel(parent, kScaleGroupCount, compact, wxString(), wxString(), wxString(), {}) {
  std::vector<cRangeStep> table(TimeRangeTable());
  table.push_back({0, 0});
  SetXRangeTable("time", table.data(), kTimeAxis);
}

void cTimeGraphPage::Update() {
  if (yAutoscalePending) {
    yAutoscalePending = false;
    Autoscale(2);
  }
  RescaleAndRedraw();
}
