// One round of live values through the side column and the value pages: 50 connected fluorometers each
// post 21 values on channel 12 with their device number, the current one also globally, into the bus-group
// table of 50 rows, the Online page and the result box (target: under 25 ms, half a slow tick, on one core).
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "bench/benchbus.h"
#include "bench/windowbenchmain.h"
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/devices.h"
#include "ui/onlinepanels.h"
#include "ui/resultpanel.h"

namespace {

constexpr int kDevices = 50;

// The values of a group row, in its order.
const int kRoundTypes[] = {vt_cFt, vt_cPar,    vt_cTemp, vt_F,   vt_FmPrime, vt_PAR,  vt_YII,
                           vt_ETR, vt_FoPrime, vt_Fo,    vt_Fm,  vt_Fv,      vt_qP,   vt_qL,
                           vt_qN,  vt_NPQ,     vt_YNPQ,  vt_YNO, vt_cUbat,   vt_cPMI, vt_cDepth};

// A connected fluorometer that declares the round's values as its online values.
class cBenchTov : public cDevice {
 public:
  explicit cBenchTov(const cModelArguments& a)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                a.cwOmitted) {
    for (int type : kRoundTypes) AddValueType(type);
  }
  int DeviceCategory() const override { return 0; }
  std::vector<int> GetOnlineValueIds() const override { return ValueTypes(); }
};

cDevice* MakeBenchTov(const cModelArguments& a) { return new cBenchTov(a); }

// Posts as the devices do, inside a dispatch of its own.
class cRoundPoster : public cCommandProcessor {
 public:
  void Round(int current) {
    for (int device = 1; device <= kDevices; ++device)
      for (int i = 0; i < int(std::size(kRoundTypes)); ++i) {
        const wxString& name = GetValueTypes().GetName(kRoundTypes[i]);
        const int value = device * 100 + i;
        PostCommand(
            std::make_unique<cVarCommand>(ch_ValueVar, name, value, wxString::Format("%d", value), device, true));
        if (device == current)
          PostCommand(std::make_unique<cVarCommand>(ch_ValueVar, name, value, wxString::Format("%d", value), -1, true));
      }
  }
};

void RoundOfFiftyDevicesReachesTheValuePanels(benchmark::State& state) {
  cBenchBus bus;
  SetModelMakerOverride(3, &MakeBenchTov);
  {
    auto devices = std::make_unique<cDevices>();
    for (int number = 1; number <= kDevices; ++number) devices->CreateDevice(4, number, 3, 0x90, false, "", 0);
    bus.router.SetCurrentChannel(1, nullptr);

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 900));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new cResultValuesPanel(frame, true));
    sizer->Add(new cOnlineValuesPanel2(frame, false));
    auto* group = new cMultiValuesPanel(frame);
    sizer->Add(group, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    wxYield();
    cRoundPoster poster;
    for (auto _ : state) poster.Round(1);
    state.counters["rows"] = double(group->Rows().size());
    frame->Destroy();
    wxYield();
  }
  ClearModelMakerOverrides();
}
BENCHMARK(RoundOfFiftyDevicesReachesTheValuePanels)->Unit(benchmark::kMillisecond);

}  // namespace
