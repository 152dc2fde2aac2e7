// The pages the main window's own factory makes: the algae pages are their classes, the other slots still
// empty panels named after their titles.
#include "app/mainpages.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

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

}  // namespace mainpages_guitest
