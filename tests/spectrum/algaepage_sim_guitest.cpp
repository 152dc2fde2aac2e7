// The "Algae Analysis" page end to end: a bus fluorometer on a pty against the simulator's algae instrument,
// over the real scheduler; the instrument's result reaches the page through the device object and the bus.
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "devices/bustov/bustov.h"
#include "spectrum/algaepanel.h"
#include "spectrum/chartpanel.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/devices/bustov/simtov.h"
#include "tests/devices/support/simline.h"
#include "tests/ui/support/modaltest.h"
#include "ui/viewfield.h"

namespace algaepage_sim_guitest {

// Runs a simulated fluorometer, a real device object and the page in one process and follows a
// single result through them. The instrument's JSON feeds the line, the device asks for an algae
// result, and the page's fields and chart providers are then read directly. The order matters:
// line open, device created, page laid out, start-up traffic drained, and only then the request,
// because the bars are computed in pixels of the plot.
constexpr int kAddress = 6;

const std::string kInstrument = R"([{"name": "tov", "model": "fluorometer", "address": 6, "state": {"c": 3},
    "algae": {"record": 42, "cyano_ref": [100, 200, 400, 800], "green_ref": [21, 22, 23, 24],
              "brown_ref": [500, 1000, 250, 0], "gains": [1, 2, 3], "ref_chlorophyll": [100, 200, 300],
              "measured": [1000, 800, 600, 400], "pm_gain": 9, "error": 0, "further": [600, 0, 400],
              "chlorophyll": [250, null, 125]}}])";

class AlgaePageSimTest : public qvtest::DeviceFixture {
 protected:
  AlgaePageSimTest() : frame(new wxFrame(nullptr, wxID_ANY, "algae", wxPoint(0, 0), wxSize(1000, 700))) {
    SetModelMakerOverride(5, &qvtest::MakeSimTov);
    frame->Show();
  }
  // Children go first: destroying a top-level window is deferred, and the page must be gone before
  // the base fixture is torn down.
  ~AlgaePageSimTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }
  static std::vector<std::string> Texts(cViewField* const (&fields)[4]) {
    std::vector<std::string> texts;
    for (cViewField* f : fields) texts.push_back(f->GetText().utf8_string());
    return texts;
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

TEST_F(AlgaePageSimTest, TheInstrumentsResultReachesThePage) {
  qvtest::SimLine line(kInstrument, "algaepage.json");
  ASSERT_TRUE(line.Open());
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(0, kAddress, 5, 70, false, "", 0); });
  auto* tov = dynamic_cast<qvtest::SimTov*>(device);
  ASSERT_NE(tov, nullptr);
  MakeCurrent(kAddress);
  // The last state is static and outlives a page, so it is reset before the page is built.
  cAlgaeAnalysisPanel::s_lastMeasuringState = -1;
  auto* page = new cAlgaeAnalysisPanel(frame);
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->GetSizer()->Add(page, 1, wxEXPAND);
  frame->Layout();
  wxYield();
  // The predicate is constantly false, so only the limit of 100 ends this run.
  line.Run([] { return false; }, 100);  // the start-up queries

  tov->RequestAlgae(busIdDecoded);
  ASSERT_TRUE(line.Run([&] { return !page->m_spectrumProvider.series.empty(); }, 1000))
      << "the result arrives on the page";
  wxYield();
  // References are scaled to a peak of 1000: cyano 100 of at most 800 becomes 100 * 1000 / 800 =
  // 125. Brown already peaks at 1000 and stays as it is.
  EXPECT_EQ(Texts(page->m_referenceFields[0]), (std::vector<std::string>{"125", "250", "500", "1000"}));
  EXPECT_EQ(Texts(page->m_referenceFields[1]), (std::vector<std::string>{"-", "-", "-", "-"}))
      << "no green chlorophyll: no green reference";
  EXPECT_EQ(Texts(page->m_referenceFields[2]), (std::vector<std::string>{"500", "1000", "250", "0"}));
  // The bars stack up to the measured values.
  const cAlgaeAnalysisSpectrumStackedBarChartDataProvider& spectrum = page->m_spectrumProvider;
  const int plotHeight = page->m_spectrumChart->PlotHeight();
  ASSERT_GT(plotHeight, 0);
  const int measured[4] = {1000, 800, 600, 400};
  for (size_t k = 0; k < 4; ++k) {
    double stack = 0;
    // A series with fewer than four points adds nothing to the remaining bars.
    for (const cChartSeries& s : spectrum.series) stack += k < s.points.size() ? s.points[k].y : 0;
    EXPECT_NEAR(stack, spectrum.axes[1].ValueToPixel(measured[k], plotHeight), 3) << "bar " << k;
  }
  EXPECT_EQ(page->m_chlorophyllProvider.series.size(), 2u) << "cyano and brown";
}

}  // namespace algaepage_sim_guitest
