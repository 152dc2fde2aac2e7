/*
 * Checks the one slot that holds the current mouse-wheel receiver: entering replaces it, while
 * leaving or destroying a receiver empties it only if that receiver is the current one.
 */
#include "core/wheelreceiver.h"

#include <gtest/gtest.h>

#include <memory>

namespace wheelreceiver_test {

struct cReceiver : cMouseWheelEventReceiver {
  void OnMouseWheel(wxMouseEvent&) override {}
};

class WheelReceiver : public testing::Test {
 protected:
  // The slot is shared by all tests, so each starts by emptying it.
  void SetUp() override { GetWheelReceiverSlot().Clear(); }
  static cMouseWheelEventReceiver* Current() { return GetWheelReceiverSlot().Current(); }
};

TEST_F(WheelReceiver, LeavingTheCurrentReceiverEmptiesTheSlot) {
  cReceiver a;
  a.SetWheelReceiver();
  EXPECT_EQ(Current(), &a);
  a.ReleaseWheelReceiver();
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(WheelReceiver, LaterEnteredReceiverStaysCurrentWhenTheFirstIsLeft) {
  cReceiver a, b;
  a.SetWheelReceiver();
  b.SetWheelReceiver();
  a.ReleaseWheelReceiver();
  EXPECT_EQ(Current(), &b);
}

TEST_F(WheelReceiver, DestroyedReceiverLeavesNoPointerBehind) {
  auto a = std::make_unique<cReceiver>();
  cReceiver b;
  a->SetWheelReceiver();
  a.reset();
  EXPECT_EQ(Current(), nullptr);
  // A receiver that never entered is destroyed next, and b must stay.
  b.SetWheelReceiver();
  { cReceiver other; }
  EXPECT_EQ(Current(), &b);
}

}  // namespace wheelreceiver_test
