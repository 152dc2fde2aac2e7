// Mouse-wheel events go to the one receiver window that the pointer last entered. This is the window-free
// half: the process-wide slot and the receiver mixin; ui/wheelforward.h hands the events over.
#pragma once

class wxMouseEvent;
class cMouseWheelEventReceiver;

// Holds the current wheel receiver, or null.
class WheelReceiverSlot {
 public:
  void Clear() { receiver = nullptr; }
  void Set(cMouseWheelEventReceiver* r) { receiver = r; }
  void ReleaseIf(const cMouseWheelEventReceiver* r) {
    if (receiver == r) receiver = nullptr;
  }
  cMouseWheelEventReceiver* Current() const { return receiver; }

 private:
  cMouseWheelEventReceiver* receiver = nullptr;
};

// The process-wide slot, created (empty) on first use.
WheelReceiverSlot& GetWheelReceiverSlot();

// Mixin of windows that take wheel events: they call SetWheelReceiver when the pointer enters them and
// ReleaseWheelReceiver when it leaves. A receiver destroyed while current leaves the slot empty.
class cMouseWheelEventReceiver {
 public:
  cMouseWheelEventReceiver() = default;
  virtual ~cMouseWheelEventReceiver();
  cMouseWheelEventReceiver(const cMouseWheelEventReceiver&) = delete;
  cMouseWheelEventReceiver& operator=(const cMouseWheelEventReceiver&) = delete;

  virtual void OnMouseWheel(wxMouseEvent& event) = 0;

  void SetWheelReceiver() { GetWheelReceiverSlot().Set(this); }
  void ReleaseWheelReceiver() { GetWheelReceiverSlot().ReleaseIf(this); }
};
