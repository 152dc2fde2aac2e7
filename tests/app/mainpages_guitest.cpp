// The pages the main window's own factory makes: the algae pages are their classes, the other slots still
// empty panels named after their titles.
#include "app/mainpages.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "settings/settingspages.h"
#include "spectrum/algaepanel.h"
#include "spectrum/algaesettingspanel.h"
#include "tests/ui/support/modaltest.h"

namespace mainpages_guitest {

TEST(MainPageFactory, AlgaeSlotsGetTheirPages) {
  qvtest::cModalGuard guard;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pages");
  cPlaceholderPageFactory pages;
  wxWindow* analysis = pages.MakePage(ns_AlgaeAnalysis, frame, nullptr);
  wxWindow* settings = pages.MakePage(ns_AlgaeSettings, frame, nullptr);
  wxWindow* report = pages.MakePage(ns_Report, frame, nullptr);
  EXPECT_NE(dynamic_cast<cAlgaeAnalysisPanel*>(analysis), nullptr);
  EXPECT_NE(dynamic_cast<cAlgaeAnalysisSettingsPanel*>(settings), nullptr);
  EXPECT_EQ(report->GetName(), MainPageTitle(ns_Report));
  EXPECT_EQ(MainPageTitle(ns_AlgaeSettings), "Algae Analysis Settings");
  frame->Destroy();
}

TEST(MainPageFactory, SettingsSlotsGetTheSettingsPages) {
  qvtest::cModalGuard guard;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pages");
  cPlaceholderPageFactory pages;
  auto* settings = dynamic_cast<cSettingsPanel*>(pages.MakePage(ns_Settings, frame, nullptr));
  EXPECT_NE(dynamic_cast<cSystemSettingsPanel*>(pages.MakePage(ns_SystemSettings, frame, nullptr)), nullptr);
  EXPECT_NE(dynamic_cast<cAlgaeSettingsPanel*>(pages.MakePage(ns_Control, frame, nullptr)), nullptr);
  ASSERT_NE(settings, nullptr);
  // The main window's settings page has the button that opens the system settings.
  bool systemButton = false;
  for (wxWindow* child : settings->GetChildren()) systemButton = systemButton || child->GetLabel() == "System Settings";
  EXPECT_TRUE(systemButton);
  frame->Destroy();
}

}  // namespace mainpages_guitest
