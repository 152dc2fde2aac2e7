// Hands a wheel event to the current wheel receiver (core/wheelreceiver.h).
#pragma once
#include "core/wheelreceiver.h"

#include <wx/event.h>

// Calls the current receiver's OnMouseWheel; with no current receiver the event is dropped. The application's
// event filter calls it for every wxEVT_MOUSEWHEEL and reports the event processed either way.
void ForwardMouseWheel(WheelReceiverSlot& slot, wxMouseEvent& event);
