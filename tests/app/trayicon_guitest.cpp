// The tray icon in a real notification area (tests/app/trayhost.py on the test's display): one icon for each
// hide however often the window goes and comes back, the left click and the "Restore" item, and no icon at
// all where the display has no notification area.
#include "app/trayicon.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>

#include "tests/app/support/childlines.h"

namespace trayicon_guitest {

bool WaitForTray(bool wanted) {
  const wxStopWatch watch;
  while (wxTaskBarIcon::IsAvailable() != wanted && watch.Time() < 5000) wxTheApp->Yield(true);
  return wxTaskBarIcon::IsAvailable() == wanted;
}

TEST(TrayIconTest, OneIconPerHideAndBothWaysBack) {
  qvtest::cChildLines host;
  ASSERT_TRUE(host.Start({qvtest::PythonPath(), qvtest::SourceDir() + "/tests/app/trayhost.py"}));
  ASSERT_EQ(host.NextLine(), "READY");
  ASSERT_TRUE(WaitForTray(true));
  int restores = 0;
  cMainTray tray([&] { ++restores; });
  ASSERT_TRUE(tray.SendToTray());
  EXPECT_EQ(host.NextLine(), "icons 1");

  // A left click brings the window back; its show takes the icon down.
  wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, tray.Icon());
  tray.Icon()->ProcessEvent(click);
  EXPECT_EQ(restores, 1);
  tray.TakeFromTray();
  EXPECT_EQ(host.NextLine(), "icons 0");

  // The next hide puts the same icon up again, never a second one.
  cTaskBarIcon* first = tray.Icon();
  ASSERT_TRUE(tray.SendToTray());
  EXPECT_EQ(tray.Icon(), first);
  EXPECT_EQ(host.NextLine(), "icons 1");

  // The right-click menu holds "Restore" alone, which brings the window back too.
  std::unique_ptr<wxMenu> menu(tray.Icon()->CreatePopupMenu());
  ASSERT_EQ(menu->GetMenuItemCount(), 1u);
  const wxMenuItem* item = menu->FindItemByPosition(0);
  EXPECT_EQ(item->GetId(), cTaskBarIcon::idRestore);
  EXPECT_EQ(item->GetItemLabelText(), "Restore");
  EXPECT_EQ(item->GetHelp(), "");
  EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
  wxCommandEvent restore(wxEVT_MENU, cTaskBarIcon::idRestore);
  tray.Icon()->ProcessEvent(restore);
  EXPECT_EQ(restores, 2);

  // The close's teardown takes the icon with it.
  tray.Delete();
  EXPECT_EQ(tray.Icon(), nullptr);
  EXPECT_EQ(host.NextLine(), "icons 0");
  EXPECT_EQ(host.NextLine(500), "") << "no icon came or went besides";
}

TEST(TrayIconTest, NoNotificationAreaMakesNoIcon) {
  ASSERT_TRUE(WaitForTray(false)) << "a notification area is left from another test";
  cMainTray tray([] {});
  EXPECT_FALSE(tray.SendToTray());
  EXPECT_EQ(tray.Icon(), nullptr);
  tray.TakeFromTray();
}

}  // namespace trayicon_guitest
