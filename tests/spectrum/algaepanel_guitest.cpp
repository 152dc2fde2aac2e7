// The "Algae Analysis" page fed by a stand-in for the bus device.
#include "spectrum/algaepanel.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "spectrum/algaesettingspanel.h"
#include "spectrum/chartpanel.h"
#include "tests/spectrum/algaepagebus.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/screenshot.h"
#include "ui/viewfield.h"

namespace algaepanel_guitest {

constexpr int N = NO_VALUE;
using algaepagebus::cBusStandIn;

class AlgaePageTest : public ::testing::Test {
 protected:
  AlgaePageTest() : frame(new wxFrame(nullptr, wxID_ANY, "algae", wxPoint(0, 0), wxSize(1000, 700))) {
    // Without this reset a state left by an earlier test could equal the first one posted here,
    // and the page would see no change of state.
    cAlgaeAnalysisPanel::s_lastMeasuringState = -1;
    page = new cAlgaeAnalysisPanel(frame);
    frame->Show();
    frame->Layout();
    wxYield();
  }
  ~AlgaePageTest() override { frame->Destroy(); }

  std::vector<std::string> Texts(cViewField* const (&fields)[4]) {
    std::vector<std::string> texts;
    for (cViewField* f : fields) texts.push_back(f->GetText().utf8_string());
    return texts;
  }
  std::vector<bool> Blinking() {
    std::vector<bool> on;
    for (cBlinkingViewField* f : page->m_measuredFields) on.push_back(f->IsBlinking());
    return on;
  }
  // A result: references cyano, green, brown; measured; parts; chlorophyll.
  static std::vector<int> Result(std::vector<int> references, std::vector<int> measured, std::vector<int> parts,
                                 std::vector<int> chlorophyll) {
    // The order is fixed: 12 references, 4 measured values, 3 parts, 3 chlorophylls, 22 in total.
    // One number fewer and the page ignores the list.
    std::vector<int> v = references;
    for (auto* part : {&measured, &parts, &chlorophyll}) v.insert(v.end(), part->begin(), part->end());
    return v;
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  cAlgaeAnalysisPanel* page;
  cBusStandIn bus;
};

TEST_F(AlgaePageTest, ProgressShowsTheValuesAndBlinksTheCurrentStep) {
  struct Row {
    // State first, then the four shown values and a sixth number that these fields don't show.
    // NO_VALUE appears as "-", and a negative number gets a space after its sign.
    std::vector<int> list;
    std::vector<std::string> texts;
    std::vector<bool> blinking;
    const char* shows;
  } rows[] = {
      {{2, 120, N, -5, 0, 7}, {"120", "-", "- 5", "0"}, {false, true, false, false}, "state 2: only 520 nm blinks"},
      {{2, 130, 140, 150, 160, 7}, {"130", "140", "150", "160"}, {false, true, false, false}, "the same state: texts"},
      {{4, 1, 2, 3, 4}, {"130", "140", "150", "160"}, {false, true, false, false}, "five values change nothing"},
      {{4, 1, 2, 3, 4, 5}, {"1", "2", "3", "4"}, {false, false, false, true}, "state 4: 660 nm"},
      {{0, 1, 2, 3, 4, 5}, {"1", "2", "3", "4"}, {false, false, false, false}, "state 0 stops the blinking"},
      {{7, 1, 2, 3, 4, 5}, {"1", "2", "3", "4"}, {false, false, false, false}, "a state beyond 4: none"},
  };
  // The rows share one page and build on each other: the five-value list must leave the texts and
  // the blinking of the row before it.
  for (const Row& r : rows) {
    bus.List("AlgaeAnalysisF", r.list);
    std::vector<std::string> texts;
    for (cBlinkingViewField* f : page->m_measuredFields) texts.push_back(f->GetText().utf8_string());
    EXPECT_EQ(texts, r.texts) << r.shows;
    EXPECT_EQ(Blinking(), r.blinking) << r.shows;
  }
}

TEST_F(AlgaePageTest, ResultShowsReferencesAndBothCharts) {
  const int refs[12] = {250, 500, 125, 0, N, N, N, N, 3, 1, 1, 1};
  // The calculation prints its trace to stdout while the result is handled, so capturing has to
  // start before the post.
  testing::internal::CaptureStdout();
  bus.List("AlgaeAnalysisResult", Result({refs, refs + 12}, {1000, 800, 600, 400}, {500, 0, 500}, {100, N, 50}));
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("Set parts: 500, 0, 500\n"), std::string::npos) << trace;
  EXPECT_EQ(Texts(page->m_referenceFields[0]), (std::vector<std::string>{"500", "1000", "250", "0"}));
  EXPECT_EQ(Texts(page->m_referenceFields[1]), (std::vector<std::string>{"-", "-", "-", "-"}))
      << "no green chlorophyll: no green reference";
  // The peak 3 becomes 1000 and each 1 becomes 1000 / 3 = 333.
  EXPECT_EQ(Texts(page->m_referenceFields[2]), (std::vector<std::string>{"1000", "333", "333", "333"}));

  // Four bars whose stacks reach the measured values, brown at the bottom, cyano on top.
  const cAlgaeAnalysisSpectrumStackedBarChartDataProvider& spectrum = page->m_spectrumProvider;
  ASSERT_EQ(spectrum.series.size(), 3u);
  EXPECT_EQ(spectrum.series[0].colour.red, kBrownColour.red);
  EXPECT_EQ(spectrum.series[2].colour.blue, kCyanoColour.blue);
  const cAxis& y = spectrum.axes[1];
  const int plotHeight = page->m_spectrumChart->PlotHeight();
  ASSERT_GT(plotHeight, 0);
  const int measured[4] = {1000, 800, 600, 400};
  for (size_t k = 0; k < 4; ++k) {
    double stack = 0;
    for (const cChartSeries& s : spectrum.series) stack += s.points[k].y;
    // The points are segment heights in pixels, so their sum is compared with the measured value
    // converted by the same axis, within 3 pixels.
    EXPECT_NEAR(stack, y.ValueToPixel(measured[k], plotHeight), 3) << "bar " << k;
  }
  // One bar of two segments: brown under cyano, the missing green left out.
  const cAlgaeAnalysisChlorophyllChartDataProvider& chlorophyll = page->m_chlorophyllProvider;
  ASSERT_EQ(chlorophyll.series.size(), 2u);
  EXPECT_EQ(chlorophyll.series[0].colour.red, kBrownColour.red);
  // The stack is 100 + 50 = 150 high, and the axis ends a tenth above it, at 165.
  EXPECT_EQ(chlorophyll.axes[1].visibleTo, 165);
  qvtest::SaveScreenshot(*frame, "algaeanalysispage");
}

TEST_F(AlgaePageTest, ShortResultChangesNothingAndOtherNamesAreIgnored) {
  const std::vector<int> shortResult(21, 100);
  const int rendersBefore = page->m_spectrumChart->RenderCount();
  bus.List("AlgaeAnalysisResult", shortResult);
  // This list has the full 22 numbers, so its name alone can be the reason for ignoring it.
  bus.List("SomethingElse", std::vector<int>(22, 100));
  EXPECT_EQ(page->m_spectrumChart->RenderCount(), rendersBefore);
  EXPECT_EQ(Texts(page->m_referenceFields[0]), (std::vector<std::string>{"-", "-", "-", "-"}));
  EXPECT_TRUE(page->m_spectrumProvider.series.empty());
}

TEST_F(AlgaePageTest, ResultFieldsFollowTheirValueTypes) {
  // The value arrives in hundredths: 1234 is shown as 12.34, while the 5 in the result below would
  // read 0.05.
  bus.PostCommand(std::make_unique<cVarCommand>(false, vt_ChlCyano, 1234, -1));
  bus.List("AlgaeAnalysisResult", Result(std::vector<int>(12, 10), {1, 1, 1, 1}, {1, 1, 1}, {5, 6, 7}));
  // The text is checked inside the search, so without this flag a missing field would go
  // unnoticed.
  bool found = false;
  // The field bound to ChlCyano shows the bus value, not the result message's 0.05.
  std::function<void(wxWindow*)> look = [&](wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
      if (auto* field = dynamic_cast<cValueViewField*>(child); field && field->GetVariableName() == "ChlCyano") {
        EXPECT_EQ(field->GetText(), "12.34");
        found = true;
      }
      // Goes down into nested windows; the lambda is held in a std::function so that it can call
      // itself.
      look(child);
    }
  };
  look(page);
  EXPECT_TRUE(found);
}

// The settings page keeps its own last state: a shared one would keep the second page from blinking.
TEST_F(AlgaePageTest, EachPageClassBlinksOnItsOwn) {
  auto* settings = new cAlgaeAnalysisSettingsPanel(frame);
  cAlgaeAnalysisSettingsPanel::s_lastMeasuringState = -1;
  // One post reaches both pages. State 3 belongs to index 2, the third field.
  bus.List("AlgaeAnalysisF", {3, 1, 2, 3, 4, 5});
  EXPECT_TRUE(page->m_measuredFields[2]->IsBlinking());
  EXPECT_TRUE(settings->m_measuredFields[2]->IsBlinking());
  settings->Destroy();
}

}  // namespace algaepanel_guitest
