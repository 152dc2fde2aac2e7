/*
 * Passes a wheel event to the slot's receiver, looked up anew for each event.
 */
#include "ui/wheelforward.h"

void ForwardMouseWheel(WheelReceiverSlot& slot, wxMouseEvent& event) {
  if (cMouseWheelEventReceiver* receiver = slot.Current()) receiver->OnMouseWheel(event);
}
