/*
 * Keeps the rest of the program disabled while a frame is open, and ties such a frame to the state
 * of a button. The button creates, places and shows the frame and then makes it modal. Closing can
 * start at either end: the button turned off closes the frame, and a frame that closes turns the
 * button off. Each side drops its link before it calls the other, which keeps the two from calling
 * each other in a circle.
 */
#include "settings/modality.h"

#include <wx/app.h>

cTopLevelDisabler::cTopLevelDisabler(wxWindow* keep) {
  for (wxWindow* window : wxTopLevelWindows) {
    // Windows already disabled are not recorded, so disablers can nest: an inner one enables only
    // what it disabled itself and leaves the outer one's windows blocked.
    if (window == keep || !window->IsEnabled()) continue;
    window->Disable();
    disabled.emplace_back(window);
  }
}

cTopLevelDisabler::~cTopLevelDisabler() {
  for (wxWeakRef<wxWindow>& window : disabled)
    if (window) window->Enable();
}

wxWindow* ModalFrameParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

#include "core/commands.h"
#include "devices/device.h"
#include "devices/devices.h"

namespace {

int CurrentDeviceNumber() {
  // -1 stands for no current device, so a frame opened without one closes as soon as a real device
  // becomes current.
  cDevice* device = cDevices::Instance ? cDevices::Instance->CurrentDevice() : nullptr;
  return device ? device->DeviceNumber() : -1;
}

}  // namespace

cModalFrame::cModalFrame(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxFRAME_FLOAT_ON_PARENT, "frame") {
  Bind(wxEVT_CLOSE_WINDOW, &cModalFrame::OnCloseWindow, this);
}

// Covers a frame that is destroyed without CloseNow, for instance together with its parent.
cModalFrame::~cModalFrame() { modal.reset(); }

void cModalFrame::MakeModal() {
  // A second disabler would find the others already disabled and record nothing, and replacing the
  // first would enable them all; so a repeated call keeps the first.
  if (!modal) modal = std::make_unique<cTopLevelDisabler>(this);
}

void cModalFrame::CloseNow() {
  // The others are enabled before this frame hides, so that the window system can activate one of
  // them.
  modal.reset();
  if (IsBeingDeleted()) return;
  // Taken out of the member before it runs, so the action runs once even if it leads back here. A
  // moved-from std::function has no specified content, hence the explicit null.
  if (auto action = std::move(whenClosed)) {
    whenClosed = nullptr;
    action();
  }
  Hide();
  Destroy();
}

void cModalFrame::OnCloseWindow(wxCloseEvent&) {
  // OnCloseRequest may close the frame itself; the weak reference and the check keep CloseNow from
  // running a second time.
  wxWeakRef<cModalFrame> self(this);
  OnCloseRequest();
  if (self && !self->IsBeingDeleted()) self->CloseNow();
}

cModalFrameButton::cModalFrameButton(const wxString& name, wxWindow* parent, const wxString& label, int count,
                                     const char* const* names)
    : cStatusButton(name, parent, label, wxDefaultPosition, wxDefaultSize, true, count, names) {
  Subscribe({ch_ChannelList, ch_CCProcess}, cc_None, false);
  // The replay of the base reached only the base's empty state change; the frame opens once the button
  // is whole.
  if (IsOn()) CallAfter([this] {
      // Asked again because the state may have gone off before the event loop gets here.
      if (IsOn()) OnStateChanged(true);
    });
}

void cModalFrameButton::OnStateChanged(bool on) {
  if (on) {
    // A repeated "on" keeps the open frame.
    if (frame) return;
    cModalFrame* made = CreateFrame();
    if (!made) return;
    frame = made;
    wxWeakRef<cModalFrameButton> self(this);
    made->WhenClosed([self] {
      // Acts only when the frame closed by itself; when the button closes it, frame is already
      // null.
      if (self && self->frame) {
        self->frame = nullptr;
        self->SetOn(false);
      }
    });
    openedFor = CurrentDeviceNumber();
    PlaceFrame(*made);
    const wxSize placed = made->GetSize();
    made->Show();
    // The toolkit may give a shown window its final size only now: centred on the size it had, it would stand
    // a little aside.
    if (made->GetSize() != placed) PlaceFrame(*made);
    made->MakeModal();
    return;
  }
  if (cModalFrame* open = frame.get()) {
    // Forgotten first, so that the closing action does not turn the button off again.
    frame = nullptr;
    open->CloseNow();
  }
}

void cModalFrameButton::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  if (frame && command->device != openedFor) SetOn(false);
}

void cModalFrameButton::OnDeviceCommand(cDeviceCommand* command) {
  if (frame && command->action == "ChannelVirtualized" && command->GetDeviceAddress() == openedFor) SetOn(false);
}
