/*
 * Limits how often a view redraws: requests set a pending mark, and a slow tick or the view's
 * activation turns it into one Update call. An active view without a divider draws immediately.
 */
#include "ui/updateable.h"

cUpdateable::cUpdateable(bool initiallyActive) : active(initiallyActive) {}

void cUpdateable::Redraw() {
  Update();
  dirty = false;
}

void cUpdateable::RequestUpdate(bool soon) {
  if (active && divider <= 0) {
    Redraw();
    return;
  }
  dirty = true;
  // The tick adds one before it compares, so this makes the next tick a boundary.
  if (soon) counter = divider;
}

void cUpdateable::SetUpdateDivider(int n) {
  divider = n;
  if (n != 0) {
    counter = 0;
    Start(50);
  } else {
    Stop();
  }
}

void cUpdateable::SetUpdateActive(bool on) {
  if (on == active) return;
  active = on;
  if (on) {
    if (dirty) Redraw();
  } else {
    dirty = false;
  }
}

void cUpdateable::OnSlowTick() {
  ++counter;
  // With a divider of 3, a pending change is drawn on the third tick; the count restarts even if
  // nothing was pending.
  if (counter < divider) return;
  if (active && dirty) Redraw();
  counter = 0;
}

wxString cUpdateable::GetTimerName() const { return "cUpdateable"; }
