/*
 * Sorts events ahead of normal handling: a wheel event goes to the receiver in the wheel slot, a
 * Ctrl shortcut becomes a variable command posted from the top window, and anything else is
 * skipped so that it reaches its window.
 */
#include "app/eventfilter.h"

#include <wx/app.h>
#include <wx/window.h>

#include <memory>

#include "core/channels.h"
#include "core/commandprocessor.h"
#include "core/varcommand.h"
#include "ui/wheelforward.h"

namespace {

constexpr int kAllDevices = -1;

// The variable a Ctrl shortcut sets to 1, or null.
const char* ShortcutVariable(int keyCode) {
  if (keyCode == 'S') return "S";
  if (keyCode == 'B') return "BatchRunning";
  return nullptr;
}

}  // namespace

int FilterShellEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_MOUSEWHEEL) {
    ForwardMouseWheel(GetWheelReceiverSlot(), static_cast<wxMouseEvent&>(event));
    return wxEventFilter::Event_Processed;
  }
  if (type != wxEVT_KEY_DOWN) return wxEventFilter::Event_Skip;
  auto& key = static_cast<wxKeyEvent&>(event);
  if (!key.ControlDown()) return wxEventFilter::Event_Skip;
  const char* variable = ShortcutVariable(key.GetKeyCode());
  // There may be no top window, or one that is no command processor; the key then goes on as an
  // ordinary key press.
  auto* sender = wxTheApp ? dynamic_cast<cCommandProcessor*>(wxTheApp->GetTopWindow()) : nullptr;
  if (!variable || !sender) return wxEventFilter::Event_Skip;
  sender->PostCommand(std::make_unique<cVarCommand>(ch_Status, variable, 1, kAllDevices), false, false);
  return wxEventFilter::Event_Processed;
}
