// Modality without a nested event loop: the other top-level windows are disabled while a frame is open, so the
// bus and the timer keep serving it. Whatever ends the frame ends the modal state, also its destruction.
#pragma once
#include <vector>
#include <wx/toplevel.h>
#include <wx/weakref.h>

class cTopLevelDisabler {
 public:
  // Disables every enabled top-level window except keep.
  explicit cTopLevelDisabler(wxWindow* keep);
  cTopLevelDisabler(const cTopLevelDisabler&) = delete;
  cTopLevelDisabler& operator=(const cTopLevelDisabler&) = delete;
  // Enables again those that it disabled and that still exist.
  ~cTopLevelDisabler();

 private:
  std::vector<wxWeakRef<wxWindow>> disabled;
};

// The application's top window, the parent of the modal frames; null while there is none.
wxWindow* ModalFrameParent();

#include <functional>
#include <memory>
#include <wx/frame.h>

#include "ui/buttons.h"

// A frame that blocks the rest of the program while it is shown. A close request of the window system goes
// to OnCloseRequest, so that the frame never leaves the others disabled.
class cModalFrame : public wxFrame {
 public:
  cModalFrame(wxWindow* parent, wxWindowID id, const wxString& title);
  ~cModalFrame() override;

  void MakeModal();
  bool IsModalNow() const { return modal != nullptr; }
  // Ends the modal state and destroys the frame.
  void CloseNow();
  // Called once when the frame closes, however that came.
  void WhenClosed(std::function<void()> action) { whenClosed = std::move(action); }

 protected:
  // What a close request of the window system means for this frame; the frame closes unless that closed it.
  virtual void OnCloseRequest() {}

 private:
  void OnCloseWindow(wxCloseEvent& event);

  std::unique_ptr<cTopLevelDisabler> modal;
  std::function<void()> whenClosed;
};

// A status button that opens a modal frame while its state is on. The frame also goes, and the button
// forgets it, when another device becomes current or the device that was current is lost.
class cModalFrameButton : public cStatusButton {
 public:
  cModalFrameButton(const wxString& name, wxWindow* parent, const wxString& label, int count,
                    const char* const* names);

  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnDeviceCommand(cDeviceCommand* command) override;
  // The open frame, null while none is open.
  cModalFrame* Frame() const { return frame.get(); }

 protected:
  // The frame for the state on, not shown yet; null when there is none.
  virtual cModalFrame* CreateFrame() = 0;
  // Centres the frame over its parent; the progress window centres on the screen.
  virtual void PlaceFrame(cModalFrame& frame) { frame.CentreOnParent(wxBOTH); }
  void OnStateChanged(bool on) final;

 private:
  wxWeakRef<cModalFrame> frame;
  int openedFor = -1;  // the device that was current when the frame opened
};
