/*
 * Keeps a tray icon that brings the window back through a callback. cMainTray makes the icon
 * object at the first successful SendToTray, TakeFromTray only hides it for reuse, and Delete
 * destroys it. A left click and the "Restore" entry run the same callback.
 */
#include "app/trayicon.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/menu.h>

namespace {

// The program's mark: a green disc, drawn once.
const wxIcon& ProgramIcon() {
  static const wxIcon icon = [] {
    wxBitmap bitmap(32, 32, 32);
    {
      // The inner block ends the DC first, because a bitmap still selected into one should not be
      // copied.
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetBrush(wxBrush(wxColour(0, 140, 60)));
      dc.SetPen(wxPen(wxColour(0, 90, 40), 2));
      dc.DrawCircle(16, 16, 13);
    }
    wxIcon made;
    made.CopyFromBitmap(bitmap);
    return made;
  }();
  return icon;
}

}  // namespace

cTaskBarIcon::cTaskBarIcon(std::function<void()> restore) : restore(std::move(restore)) {
  PutUp();
  Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { this->restore(); });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { this->restore(); }, idRestore);
}

wxMenu* cTaskBarIcon::CreatePopupMenu() {
  // wxWidgets deletes the menu after showing it, so each call needs a new one.
  auto* menu = new wxMenu;
  menu->Append(idRestore, "Restore", "", wxITEM_NORMAL);
  return menu;
}

void cTaskBarIcon::PutUp() { SetIcon(ProgramIcon(), ""); }

cMainTray::cMainTray(std::function<void()> restore, std::function<bool()> available)
    : restore(std::move(restore)), available(std::move(available)) {}

cMainTray::~cMainTray() { Delete(); }

bool cMainTray::SendToTray() {
  if (!available()) return false;
  if (!icon) icon = std::make_unique<cTaskBarIcon>(restore);
  icon->PutUp();
  return true;
}

void cMainTray::TakeFromTray() {
  if (icon) icon->RemoveIcon();
}

void cMainTray::Delete() { icon.reset(); }
