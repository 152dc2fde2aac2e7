// The SAT notebook: its two pages, the "SAT-Pulse" page taken out and put back as the same window, the
// widening for the auto-gain button that happens once, the graphs' time spans, and the pulse button that
// fires "S" and waits for the pulse to end.
#include "ui/satnotebook.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/commandrouter.h"
#include "core/guitexts.h"
#include "core/variablestore.h"
#include "core/varcommand.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/ui/support/controltest.h"
#include "ui/buttons.h"
#include "ui/pulsegraph.h"

namespace satnotebook_guitest {

// Each test builds a notebook in the base fixture's frame, drives it by calls, clicks or bus
// commands, and reads back titles, sizes and recorded lines. The constructor installs a private
// variable store and command router as overrides before it makes the bus recorder, and the
// destructor takes them down in the opposite order. Make has to come first in a test, because
// Titles reads the pointer it sets.
class SatNotebookTest : public qvtest::cControlWindowTest {
 protected:
  SatNotebookTest() {
    InitGuiTexts();
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    recorder = std::make_unique<qvtest::BusRecorder>();
  }
  // The windows go first, while the router and store are still installed. The overrides are
  // cleared in this body because the members they point to are destroyed right after it.
  ~SatNotebookTest() override {
    frame->DestroyChildren();
    recorder.reset();
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  // The frame owns the notebook, so nothing here deletes it. A second call moves the pointer on
  // and leaves the first notebook in the frame.
  cSatNotebook& Make(int chartSpan = 5000) {
    notebook = new cSatNotebook(frame, chartSpan);
    return *notebook;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) titles.push_back(notebook->GetPageText(i).utf8_string());
    return titles;
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<qvtest::BusRecorder> recorder;
  cSatNotebook* notebook = nullptr;
};

TEST_F(SatNotebookTest, ANewNotebookShowsThePulsePageFirstWithoutAutoGain) {
  cSatNotebook& book = Make();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"SAT-Pulse", "Chart"}));
  EXPECT_EQ(book.GetSelection(), 0);
  EXPECT_EQ(book.GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_FALSE(book.AutoGainButton().IsShown());
  EXPECT_EQ(book.SatPulseGraph().timeSpan, 1400);
  EXPECT_EQ(book.ChartGraph().timeSpan, 5000);
  EXPECT_EQ(Make(1000000).ChartGraph().timeSpan, 1000000);
}

TEST_F(SatNotebookTest, ThePulsePageGoesAndComesBackAsTheSameWindow) {
  cSatNotebook& book = Make();
  book.ShowSatPulsePage(true);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"SAT-Pulse", "Chart"})) << "both there: nothing happens";
  book.ShowSatPulsePage(false);
  // Hiding a page that is already out must not take the next page, "Chart", with it.
  book.ShowSatPulsePage(false);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Chart"}));
  EXPECT_FALSE(book.SatPulsePage().IsShown());
  // Away from the notebook its controls still hear the bus.
  recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, "YII", "0.712", -1));
  book.ShowSatPulsePage(true);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"SAT-Pulse", "Chart"}));
  // Comparing addresses shows that the page was put back at index 0 and not built anew.
  EXPECT_EQ(book.GetPage(0), &book.SatPulsePage());
  EXPECT_EQ(book.GetSelection(), 0);
}

TEST_F(SatNotebookTest, TheSecondGraphWidensTheNotebookOnce) {
  cSatNotebook& book = Make();
  const int before = book.GetSize().x;
  book.ShowSecondGraph();
  ASSERT_TRUE(book.AutoGainButton().IsShown());
  // A notebook 400 wide with a button 80 wide must end at 485.
  const int widened = before + book.AutoGainButton().GetSize().x + 5;
  EXPECT_EQ(book.GetMinSize().x, widened);
  EXPECT_EQ(book.SatPulseGraph().timeSpan, 1000000);
  EXPECT_LT(book.AutoGainButton().GetPosition().x, book.PulseButton().GetPosition().x);
  book.ShowSecondGraph();
  EXPECT_EQ(book.GetMinSize().x, widened) << "a second device of the kind widens nothing more";
}

TEST_F(SatNotebookTest, ThePulseButtonFiresAndWaitsForThePulseToEnd) {
  cSatNotebook& book = Make();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 0, -1));
  // Drops what was heard so far, so the lines below come from the click.
  recorder->Clear();
  qvtest::ClickButton(book.PulseButton());
  // A line reads channel, name=value, @device; -1 stands for no particular device.
  EXPECT_EQ(recorder->Lines({ch_Status}), (std::vector<std::string>{"10 S=1 @-1"}));
  EXPECT_FALSE(book.PulseButton().IsEnabled());
  // Plays the instrument's part: S back at 0 is what enables the button again.
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 0, -1));
  EXPECT_TRUE(book.PulseButton().IsEnabled());
}

}  // namespace satnotebook_guitest
