// The redraw throttle of the views on the timer. A view never redraws straight from a data change: it asks
// for an update, and the throttle redraws at once, at a later slow tick, or once its page is shown again.
#pragma once
#include "core/globaltimer.h"

class cUpdateable : public cGlobalTimer {
 public:
  // Views visible from the start pass true; views on pages shown later pass false.
  explicit cUpdateable(bool initiallyActive);

  // The one way a data change reaches the screen. soon asks for the redraw at the very next slow tick (after a
  // resize, say) instead of the next divider boundary.
  void RequestUpdate(bool soon);
  // At most one redraw per n slow ticks; 0 (or less) redraws at once on every request. A non-zero n switches
  // the timer client on through the virtual Start, 0 off through the virtual Stop.
  void SetUpdateDivider(int n);
  // The notebook calls it on every page change: true for the selected page. A page that is hidden forgets
  // its pending change; showing it draws once if anything was requested meanwhile.
  virtual void SetUpdateActive(bool on);
  // Draws the view's current data. A window view overrides the window's own Update with it.
  virtual void Update() = 0;

  void OnSlowTick() override;
  wxString GetTimerName() const override;

  bool IsUpdateActive() const { return active; }
  bool IsDirty() const { return dirty; }
  int UpdateDivider() const { return divider; }

 private:
  void Redraw();

  bool active;
  bool dirty = true;
  int divider = 0;
  int counter = 0;  // slow ticks since the last divider boundary
};
