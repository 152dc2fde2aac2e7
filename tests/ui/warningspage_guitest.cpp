// The warnings page and the floating tip on the display: which warning kinds a page lists, its stamped lines
// from an injected clock (read once, also at midnight) against python3, and where the tip stands.
#include "ui/warningspage.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "tests/support/referencerows.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/controltest.h"
#include "ui/infoline.h"

namespace warningspage_guitest {

// The first read gives the first instant, every later read the second.
int64_t firstInstant = 0;
int64_t laterInstant = 0;
// The fixture sets this back to 0 before each test; otherwise a later test would start with the
// second instant.
int clockReads = 0;
int64_t SteppingClock() { return clockReads++ == 0 ? firstInstant : laterInstant; }

// The clock is set for the whole cInfoPanel class, not for one page, so the destructor has to take
// it out again for the tests that follow.
class WarningsPageTest : public qvtest::cControlWindowTest {
 protected:
  WarningsPageTest() {
    // Both instants are equal by default, which gives a standing clock; the midnight test sets
    // them apart.
    firstInstant = laterInstant = 1'800'000'000'000;
    clockReads = 0;
    cInfoPanel::SetClock(&SteppingClock);
  }
  ~WarningsPageTest() override { cInfoPanel::SetClock(nullptr); }

  // Returns whether some receiver marked the warning as handled.
  bool PostWarning(const wxString& kind, const wxString& text) {
    bus.recorder->WatchHandled();
    return bus.recorder->Post(std::make_unique<cWarningCommand>(kind, text, 2, false));
  }

  qvtest::cBindingBus bus;
};

TEST_F(WarningsPageTest, ListsEveryWarningOfItsKindOnly) {
  auto* page = new cCommandInfoPanel(frame, "AddWarning");
  EXPECT_EQ(page->GetName(), "panel");
  EXPECT_EQ(page->TextField()->GetName(), "text");
  EXPECT_TRUE(page->TextField()->IsMultiLine());
  EXPECT_TRUE(page->TextField()->IsEditable());
  // Only its first 19 characters are used: 10 for the date, a space and 8 for the time, without
  // the arrow.
  const wxString stamp = StampedInfoLine(firstInstant, "");
  struct cCase {
    const char* kind;
    const char* text;
    bool listed;
  };
  // The refused kinds include near misses in case, one letter longer and one letter shorter, so
  // the kind must match exactly. The text with a line break gets one stamp, at its start.
  const cCase cases[] = {
      {"AddWarning", "Device lost", true}, {"AddError", "broken", false},   {"addwarning", "case", false},
      {"AddWarnings", "longer", false},    {"AddWarnin", "shorter", false}, {"AddStatusInfo", "info", false},
      {"AddWarning", "two\nlines", true},
  };
  // Grows with the listed warnings alone, so after a refused one the page must read exactly as
  // before.
  wxString expected;
  for (const cCase& c : cases) {
    EXPECT_EQ(PostWarning(c.kind, c.text), c.listed) << c.kind << ": others keep their marks";
    if (c.listed) expected += stamp.Left(19) + " -> " + c.text + "\n";
    EXPECT_EQ(page->TextField()->GetValue(), expected) << c.kind;
  }
}

TEST_F(WarningsPageTest, StampReadsTheClockOnceAndMatchesPythonAcrossMidnight) {
  const auto rows = qvtest::ReferenceRows("tests/ui/infoline_reference.py");
  ASSERT_GE(rows.size(), 3u);
  // Rows 0 and 1: a millisecond before local midnight and midnight itself.
  firstInstant = std::stoll(rows[0][0]);
  // The clock steps over midnight between its first and second read. A page that read it once for
  // the date and again for the time would join the old day to 00:00:00, almost a day off.
  laterInstant = std::stoll(rows[1][0]);
  auto* page = new cInfoPanel(frame);
  page->AddLine("at midnight", 0);
  EXPECT_EQ(clockReads, 1);
  const std::string line = page->TextField()->GetValue().utf8_string();
  EXPECT_EQ(line, rows[0][1] + " -> at midnight\n") << "date and time of one instant";
  // Date, space, time, " -> ", the 11 characters of "at midnight" and the line break: 35 in all.
  EXPECT_EQ(line.size(), 10u + 1 + 8 + 4 + 11 + 1);
}

TEST_F(WarningsPageTest, TipStandsTwentyPixelsRightOfAndBelowThePointer) {
  auto* tip = new cCustomTooltipWindow(frame, "1");
  EXPECT_EQ(tip->GetName(), "frame");
  EXPECT_EQ(tip->GetBackgroundColour(), wxColour(255, 240, 192));
  EXPECT_TRUE(tip->HasFlag(wxFRAME_TOOL_WINDOW) && tip->HasFlag(wxFRAME_FLOAT_ON_PARENT));
  const int narrow = tip->GetSize().x;
  wxUIActionSimulator pointer;
  pointer.MouseMove(300, 200);
  // Lets the pointer's move be processed before its position is read.
  wxYield();
  const wxPoint at = wxGetMousePosition();
  // The positions below are counted from this point, so the test stops here if the pointer did not
  // arrive.
  ASSERT_EQ(at, wxPoint(300, 200));
  tip->ShowText("a much longer tip text than before");
  EXPECT_EQ(tip->Text(), "a much longer tip text than before");
  EXPECT_GT(tip->GetSize().x, narrow) << "widened before it is moved";
  EXPECT_EQ(tip->GetPosition(), wxPoint(320, 220));
  pointer.MouseMove(500, 400);
  wxYield();
  // FollowMouse() is to move the tip and leave its size alone, so the size is taken before the
  // call.
  const wxSize size = tip->GetSize();
  tip->FollowMouse();
  EXPECT_EQ(tip->GetPosition(), wxPoint(520, 420));
  EXPECT_EQ(tip->GetSize(), size);
  tip->Destroy();
}

}  // namespace warningspage_guitest
