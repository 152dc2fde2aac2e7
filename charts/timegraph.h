// A graph page on the time table with no data of its own: the teaching window's chart until the chart pages
// come. Others set its visible range and ask it to fit its y axis at its next update.
#pragma once
#include "charts/graphpanel.h"

class cTimeGraphPage : public cGraphPanel {
 public:
  explicit cTimeGraphPage(wxWindow* parent, bool compact = true);

  // The next update fits the y axis to the data, once.
  void RequestYAutoscale() { yAutoscalePending = true; }
  bool YAutoscalePending() const { return yAutoscalePending; }

  void Update() override;
  void OnSelectionChanged(int64_t, int64_t) override {}
  void ReservedHookB(int) override {}
  void OnTitleChanged(const wxString&) override {}
  void OnClearAllData() override {}
  void OnLoad() override {}
  void OnSave() override {}
  void ShowContextMenu(const wxPoint&) override {}

 private:
  bool yAutoscalePending = false;
};
