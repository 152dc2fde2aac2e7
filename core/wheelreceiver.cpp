/*
 * Provides the process-wide wheel slot, which a destroyed receiver leaves without disturbing
 * another.
 */
#include "core/wheelreceiver.h"

WheelReceiverSlot& GetWheelReceiverSlot() {
  static WheelReceiverSlot slot;
  return slot;
}

cMouseWheelEventReceiver::~cMouseWheelEventReceiver() { ReleaseWheelReceiver(); }
