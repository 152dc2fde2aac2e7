// The status bar, the percentage bar and the program progress row on the display: the warning kinds each
// field takes, the repaints of SetProgress, the progress texts on the bus and the blink on hand-stepped ticks.
#include "ui/statusbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tools/novalue.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/controltest.h"

namespace statusbar_guitest {

// Counts the repaints that the bar asks for.
class cCountingBar : public cProgressBar {
 public:
  using cProgressBar::cProgressBar;
  // Counts the request and still passes it on, so the bar paints as usual. The default arguments
  // matter because SetProgress results are judged by this counter alone.
  void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
    ++refreshes;
    cProgressBar::Refresh(erase, rect);
  }
  // Set back to 0 before each step, so requests made while the bar is built or by earlier steps do
  // not count.
  int refreshes = 0;
};

class StatusDisplayTest : public qvtest::cControlWindowTest {
 protected:
  // Calls WatchHandled before the post and returns what Post reports; the tests compare that with
  // whether the bar should have taken the command.
  bool PostWarning(const wxString& kind, const wxString& text) {
    bus.recorder->WatchHandled();
    return bus.recorder->Post(std::make_unique<cWarningCommand>(kind, text, 0, false));
  }
  bool PostPlain(int channel, const wxString& text) {
    bus.recorder->WatchHandled();
    return bus.recorder->Post(std::make_unique<cCommand>(channel, text));
  }

  // As a member it is built before the test body runs, so controls created there find its store,
  // router and name table already in place.
  qvtest::cBindingBus bus;
};

TEST_F(StatusDisplayTest, StatusBarShowsTheLastWarningLeftAndTheLastStatusRight) {
  auto* bar = new cStatusBar(frame);
  frame->SetStatusBar(bar);
  EXPECT_EQ(bar->GetName(), "statusBar");
  ASSERT_EQ(bar->GetFieldsCount(), 2);
  // Negative widths are proportions in wxWidgets: -2 and -1 share the room two to one, so 300 free
  // pixels would give about 200 to warnings and 100 to status texts.
  EXPECT_EQ(bar->GetStatusWidth(0), -2);
  EXPECT_EQ(bar->GetStatusWidth(1), -1);
  struct cCase {
    const char* kind;
    const char* text;
    bool handled;
    const char* left;
    const char* right;
  };
  // The rows run in order on one bar, so left and right carry over what earlier rows left there.
  // Warnings gain four leading blanks, status texts stay unchanged, and the kind is matched by
  // exact case: "addwarning" is not handled and leaves both fields alone.
  const cCase cases[] = {
      {"AddWarning", "x", true, "    x", ""},
      {"AddStatusInfo", "y", true, "    x", "y"},
      {"AddError", "z", false, "    x", "y"},
      {"AddWarning", "second", true, "    second", "y"},
      {"addwarning", "case", false, "    second", "y"},
      {"AddStatusInfo", "  kept as it is", true, "    second", "  kept as it is"},
  };
  for (const cCase& c : cases) {
    EXPECT_EQ(PostWarning(c.kind, c.text), c.handled) << c.kind << " " << c.text;
    EXPECT_EQ(bar->GetStatusText(0), c.left) << c.kind << " " << c.text;
    EXPECT_EQ(bar->GetStatusText(1), c.right) << c.kind << " " << c.text;
  }
  // Clears the frame's status bar pointer; the bar itself remains a child window of the frame and
  // is destroyed with it.
  frame->SetStatusBar(nullptr);
}

TEST_F(StatusDisplayTest, ProgressBarRepaintsOnlyWhenThePercentageChanges) {
  auto* bar = new cCountingBar(frame, "Calibrating", wxPoint(0, 0), wxSize(200, 20));
  EXPECT_EQ(bar->GetName(), "panel");
  EXPECT_EQ(bar->Label(), "Calibrating");
  EXPECT_EQ(bar->Percent(), 0);
  struct cStep {
    int value, total;
    int percent;
    bool repaint;
  };
  // Each step starts from the percentage of the one before. Fractions are cut, not rounded: 2 of 3
  // is 66.67 and gives 66. A total of -1 gives 0, which repaints only if something else was shown,
  // as in the last step after 100.
  const cStep steps[] = {
      {5, -1, 0, false},  // no total: nothing to show, whatever the value
      {1, 3, 33, true},  {1, 3, 33, false}, {2, 3, 66, true},
      {2, 4, 50, true},  {4, 8, 50, false},  // another total, the same percentage
      {0, 8, 0, true},   {8, 8, 100, true}, {9, -1, 0, true},
  };
  for (const cStep& s : steps) {
    bar->refreshes = 0;
    bar->SetProgress(s.value, s.total);
    EXPECT_EQ(bar->Percent(), s.percent) << s.value << "/" << s.total;
    // Only whether a repaint was asked for counts, not how many requests one change makes.
    EXPECT_EQ(bar->refreshes > 0, s.repaint) << s.value << "/" << s.total;
  }
}

TEST_F(StatusDisplayTest, ProgressRowFollowsTheProgressTexts) {
  auto* row = new cProgressPanel(frame);
  row->SetSize(100, 16);
  // Sends the size event by hand, so the row has dealt with its new size before the buffer width
  // is read for the expected segments.
  wxSizeEvent resize(row->GetSize(), row->GetId());
  row->GetEventHandler()->ProcessEvent(resize);
  const int width = row->GetBufferSize().x;
  EXPECT_EQ(row->GetTimerName(), "cProgressPanel");
  // The qualified name picks the timer's IsEnabled, since a window has an IsEnabled of its own.
  EXPECT_TRUE(row->cGlobalTimer::IsEnabled()) << "the blink timer runs from the start";
  struct cCase {
    int channel;
    const char* text;
    bool handled;
    int count, current;
    bool drawn;  // the segments are those of count and current; otherwise as before
  };
  // The rows build on each other. A number that cannot be read sets the count to NO_VALUE but
  // leaves the old segments standing, and "5.0" is read as 50. The current item survives every
  // change of the count.
  const cCase cases[] = {
      {ch_Unknown, "ProgressNumber=5", true, 5, 0, true},
      {ch_Unknown, "ProgressItem=2", true, 5, 2, true},
      {ch_Progress, "ProgressItem=3", false, 5, 2, true},  // channel 0 only
      {ch_Unknown, "ProgressNumber=abc", true, NO_VALUE, 2, false},
      {ch_Unknown, "ProgressNumber=5.0", true, 50, 2, true},  // the decimal point is skipped
      {ch_Unknown, "ProgressNumber=5", true, 5, 2, true},
      {ch_Unknown, "Progress=5", false, 5, 2, true},
      {ch_Unknown, "ProgressNumber=0", true, 0, 2, true},
  };
  std::vector<cProgressSegment> before;
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PostPlain(c.channel, c.text), c.handled);
    EXPECT_EQ(row->ItemCount(), c.count);
    EXPECT_EQ(row->CurrentItem(), c.current);
    EXPECT_EQ(row->Segments(), c.drawn ? ProgressSegments(c.count, c.current, width, false) : before);
    before = row->Segments();
  }
  EXPECT_TRUE(row->Segments().empty()) << "blank between programs";
}

TEST_F(StatusDisplayTest, CurrentItemBlinksEveryTwentyTicks) {
  auto* row = new cProgressPanel(frame);
  PostPlain(ch_Unknown, "ProgressNumber=3");
  PostPlain(ch_Unknown, "ProgressItem=1");
  ASSERT_EQ(row->Segments().size(), 3u);
  std::vector<int> changes;
  // The starting phase is read, not assumed, because only the changes are tested.
  bool shown = row->Blink();
  for (int tick = 1; tick <= 60; ++tick) {
    SlowTicks(1);
    if (row->Blink() != shown) changes.push_back(tick);
    shown = row->Blink();
    // Items count from zero: with 3 items and current item 1, segment 0 is done, segment 1 blinks
    // and segment 2 is still to come.
    EXPECT_EQ(row->Segments()[1].colour, shown ? kProgressCurrentOn : kProgressCurrentOff) << tick;
  }
  EXPECT_EQ(changes, (std::vector<int>{20, 40, 60}));
  EXPECT_EQ(row->Segments()[0].colour, kProgressDone);
  EXPECT_EQ(row->Segments()[2].colour, kProgressToCome);
}

}  // namespace statusbar_guitest
