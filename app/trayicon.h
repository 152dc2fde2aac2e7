// The main window's icon in the notification area: it stands there while the window is hidden, and a left
// click or its one menu item "Restore" brings the window back.
#pragma once
#include <wx/taskbar.h>

#include <functional>
#include <memory>

class cTaskBarIcon : public wxTaskBarIcon {
 public:
  static constexpr int idRestore = 1065;

  // Puts the icon into the notification area at once; restore brings the main window back.
  explicit cTaskBarIcon(std::function<void()> restore);

  // The right-click menu: "Restore" alone. The window library owns and deletes it.
  wxMenu* CreatePopupMenu() override;
  // Into the notification area again after a RemoveIcon.
  void PutUp();

 private:
  std::function<void()> restore;
};

// The tray side of the main window's hide and show.
class cMainTray {
 public:
  // available: whether a notification area exists on the display.
  explicit cMainTray(std::function<void()> restore,
                     std::function<bool()> available = [] { return wxTaskBarIcon::IsAvailable(); });
  ~cMainTray();

  // The icon is made on first use and put up; false (no icon made) when there is no notification area,
  // where an icon could never bring the window back.
  bool SendToTray();
  // Takes the icon down; the object stays for the next hide.
  void TakeFromTray();
  // The close's teardown.
  void Delete();
  cTaskBarIcon* Icon() const { return icon.get(); }

 private:
  std::function<void()> restore;
  std::function<bool()> available;
  std::unique_ptr<cTaskBarIcon> icon;
};
