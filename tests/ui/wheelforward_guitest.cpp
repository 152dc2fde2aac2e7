/*
 * Checks that a wheel event goes to the receiver that registered last in the shared slot, and to
 * neither receiver before the first registration or after the current one has released itself.
 */
#include "ui/wheelforward.h"

#include <gtest/gtest.h>

namespace wheelforward_guitest {

struct cReceiver : cMouseWheelEventReceiver {
  int wheels = 0;
  int lastRotation = 0;
  void OnMouseWheel(wxMouseEvent& event) override {
    ++wheels;
    lastRotation = event.GetWheelRotation();
  }
};

TEST(WheelForward, EventReachesOnlyTheCurrentReceiver) {
  WheelReceiverSlot& slot = GetWheelReceiverSlot();
  cReceiver a, b;
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -120;

  ForwardMouseWheel(slot, wheel);  // nobody current: dropped
  a.SetWheelReceiver();
  b.SetWheelReceiver();
  ForwardMouseWheel(slot, wheel);
  EXPECT_EQ(a.wheels, 0);
  EXPECT_EQ(b.wheels, 1);
  EXPECT_EQ(b.lastRotation, -120);

  b.ReleaseWheelReceiver();
  ForwardMouseWheel(slot, wheel);
  // b still has its one earlier event and a has none, so a sum of 1 means the last event was
  // dropped.
  EXPECT_EQ(a.wheels + b.wheels, 1);
}

}  // namespace wheelforward_guitest
