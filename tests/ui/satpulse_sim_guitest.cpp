// A pulse from the side column, end to end: a bus fluorometer on a pty against the simulator, the real
// scheduler and collection, the result box and the SAT notebook on the bus. A click on the pulse button
// starts the pulse; when it is done the box shows the reported and the recorded values, the graph holds the
// trace and the button is enabled again.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "core/globaltimer.h"
#include "core/tools/fixedpoint.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "data/satmeasure.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/bustov/simtov.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "ui/buttons.h"
#include "ui/pulsegraph.h"
#include "ui/resultpanel.h"
#include "ui/satnotebook.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace satpulse_sim_guitest {

// Runs one saturation pulse through the real device code and compares what the windows show with
// what was delivered. The fixture replaces the maker for the model, so the collection builds a
// device that talks to the simulated line, and Run keeps the line, the global timers and the
// window events moving together until a condition holds. The test creates the device, builds the
// windows, makes the device current, waits for its status, clicks, and waits for the record. Field
// and Shown then turn both sides into text for comparison.
constexpr int kModel = 3;
// 0x46 is 70, the firmware number the simulator is given in its description.
constexpr int kFirmware = 0x46;

// Keeps the last pulse record delivered on channel 2.
class cLastPulse : public cCommandProcessor {
 public:
  cLastPulse() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    auto entry = c->TakeEntry();
    // The entry is released only once the cast has shown its kind; another kind stays with the
    // local pointer.
    if (dynamic_cast<cSatMeasure*>(entry.get())) last.reset(static_cast<cSatMeasure*>(entry.release()));
  }
  std::unique_ptr<cSatMeasure> last;
};

class SatPulseSimTest : public qvtest::DeviceFixture {
 protected:
  SatPulseSimTest() : frame(new wxFrame(nullptr, wxID_ANY, "pulse", wxPoint(0, 0), wxSize(500, 700))) {
    SetModelMakerOverride(kModel, &qvtest::MakeSimTov);
    frame->Show();
  }
  // Runs before the base fixture's destructor, so the windows are gone before the devices and the
  // bus are taken down.
  ~SatPulseSimTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }

  // The step function counts its own calls: timers run on every 5th and window events on every
  // 50th, so 20000 calls give 4000 timer rounds and 400 yields. The result is false if the
  // condition did not come in time.
  bool Run(qvtest::SimLine& line, const std::function<bool()>& done, int maxTicks = 20000) {
    int tick = 0;
    return line.Run(
        [&] {
          if (++tick % 5 == 0) recorder->Run([] { cGlobalTimerHelper::Instance()->TickClients(false); });
          if (tick % 50 == 0) wxYield();
          return done();
        },
        maxTicks);
  }
  // A row is a label followed directly by its value field among the page's children. A missing row
  // returns a text naming the label, so the failed comparison says which one.
  static wxString Field(const cResultValuesPanel& box, const wxString& label) {
    const wxWindowList& children = box.Page(rp_Fluorometer)->GetChildren();
    for (auto it = children.begin(); it != children.end(); ++it) {
      auto* text = dynamic_cast<cStaticText*>(*it);
      if (!text || text->GetLabel() != label || ++it == children.end()) continue;
      if (auto* field = dynamic_cast<cValueViewField*>(*it)) return field->GetText();
    }
    return "(no row " + label + ")";
  }
  static wxString Shown(const cSatMeasure& pulse, int type) {
    return FormatFixedPoint(pulse.GetValue(type), GetValueTypes().GetDecimals(type), true);
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

TEST_F(SatPulseSimTest, AClickOnThePulseButtonEndsInTheBoxAndTheGraph) {
  qvtest::SimLine line(R"([{"name": "tov1", "model": "fluorometer", "address": 1, "pulse_items": 2,
      "program_steps": 2, "firmware": 70, "settings": "0003", "result": "01f407d0000000780064000020000032",
      "kp": "0064012c01f4"}])",
                       "pulse.json");
  ASSERT_TRUE(line.Open());
  cLastPulse pulses;
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(0, 1, kModel, kFirmware, false, "", 0); });
  auto* tov = dynamic_cast<cBusTov*>(device);
  ASSERT_NE(tov, nullptr);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* box = new cResultValuesPanel(frame, true);
  auto* sat = new cSatNotebook(frame, 5000);
  sizer->Add(sat, 0, wxEXPAND);
  sizer->Add(box, 0, wxEXPAND | wxALL, 5);
  frame->SetSizer(sizer);
  frame->Layout();
  // The windows exist by now, so they are there to hear device 1 become current.
  MakeCurrent(1);
  ASSERT_TRUE(Run(line, [&] { return tov->OnlineValid(); })) << "the instrument reports its status";

  cStatusButton& button = sat->PulseButton();
  ASSERT_EQ(button.GetLabel(), "   &SAT   ");
  ASSERT_TRUE(button.IsEnabled());
  frame->Raise();
  // The simulated pointer acts on the real display, so the raised frame gets 100 ms to come to the
  // front.
  for (const qvtest::Deadline settled(100); !settled.Passed();) {
    wxMilliSleep(5);
    wxYield();
  }
  wxUIActionSimulator pointer;
  // Five pixels inside the corner, so that the click lands on the button.
  pointer.MouseMove(button.GetScreenRect().GetPosition() + wxPoint(5, 5));
  pointer.MouseClick();
  for (const qvtest::Deadline deadline(1000); !deadline.Passed() && button.IsEnabled();) {
    wxMilliSleep(10);
    wxYield();
  }
  ASSERT_FALSE(button.IsEnabled()) << "the click started the pulse";
  // Record, variable and button are awaited together, since they need not change in the same tick.
  ASSERT_TRUE(Run(line, [&] { return pulses.last && tov->SettingValue("S") == 0 && button.IsEnabled(); }))
      << "the pulse ends in its record";

  const cSatMeasure& pulse = *pulses.last;
  const cSatTrace& trace = sat->SatPulseGraph().Trace();
  EXPECT_FALSE(trace.samples.empty()) << "the graph holds the trace";
  ASSERT_NE(trace.f, NO_VALUE);
  // F and Fm' are checked against the graph's trace, Y (II) and ETR against the delivered record.
  EXPECT_EQ(Field(*box, "F"), FormatFixedPoint(trace.f, GetValueTypes().GetDecimals(vt_F), true));
  EXPECT_EQ(Field(*box, "Fm'"), FormatFixedPoint(trace.fmPrime, GetValueTypes().GetDecimals(vt_FmPrime), true));
  EXPECT_EQ(Field(*box, "Y (II)"), Shown(pulse, vt_YII));
  EXPECT_EQ(Field(*box, "ETR"), Shown(pulse, vt_ETR));
  // Without this, two empty texts would pass the comparison above.
  EXPECT_NE(Field(*box, "Y (II)"), "");
}

}  // namespace satpulse_sim_guitest
