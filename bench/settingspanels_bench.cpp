// The fluorometer settings panel under a display: a switch of the current channel between two fluorometers
// with different key sets, as the settings page does it (freeze, visibility pass over the 66 items, layout,
// thaw). Target: under 30 ms.
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "bench/benchbus.h"
#include "bench/windowbenchmain.h"
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/commands.h"
#include "core/guitexts.h"
#include "core/variablestore.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/devices.h"
#include "settings/settingsadmin.h"
#include "settings/tovsettingspanel.h"

namespace {

// A fluorometer that knows the keys of one of two model kinds.
class cKeyedFluorometer : public cDevice {
 public:
  explicit cKeyedFluorometer(const cModelArguments& a)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                a.cwOmitted) {
    static const char* const kBusKeys[] = {"MI", "MLCOL", "DL", "GA", "GF", "FZ", "AF", "AA", "FRI", "FRW",
                                           "ICL", "LCL", "CHANNEL", "PORO_FLOW_SP", "ODTEST"};
    static const char* const kClassicKeys[] = {"G", "PMG", "PUMPDELAY", "STSP"};
    const bool bus = a.deviceNumber % 2 == 1;
    for (const char* key : bus ? std::vector<const char*>(std::begin(kBusKeys), std::end(kBusKeys))
                               : std::vector<const char*>(std::begin(kClassicKeys), std::end(kClassicKeys))) {
      cVariableDefinition definition;
      definition.name = key;
      definition.max = 100;
      AddVariable(definition);
    }
    for (const char* status : bus ? std::vector<const char*>{"LCALIB", "LLCALIB", "FOCALIB", "SLO", "DAY"}
                                  : std::vector<const char*>{"STIR", "BEEP", "ACTHAL", "MPA"})
      AddStatusVariable(status, true);
    classic = !bus;
  }
  int DeviceCategory() const override { return 0; }
  bool HasDeviceVariable(const wxString& name) const override {
    return classic && (name == "Pseudo_AW_Plain" || name == "Pseudo_LightListEdit");
  }

 private:
  bool classic = false;
};

cDevice* MakeKeyedFluorometer(const cModelArguments& a) { return new cKeyedFluorometer(a); }

// The page part that the switch runs through, with the fluorometer panel as its only panel.
class cBenchPage : public cSettingPanelAdmin {
 public:
  explicit cBenchPage(wxWindow* parent) : cSettingPanelAdmin(parent) {
    panelSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(panelSizer);
  }
  bool CreateDevicePanel(int category) override {
    if (Panel(category)) return false;
    AddDevicePanel(category, new cTovSettingsPanel(panelContainer));
    return true;
  }
};

void ChannelSwitchBetweenTwoFluorometers(benchmark::State& state) {
  InitGuiTexts();
  cBenchBus bus;
  SetModelMakerOverride(3, &MakeKeyedFluorometer);
  {
    auto devices = std::make_unique<cDevices>();
    devices->CreateDevice(4, 1, 3, 0x90, false, "", 0);
    devices->CreateDevice(4, 2, 3, 0x90, false, "", 0);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 900));
    auto* page = new cBenchPage(frame);
    frame->Show();
    cCurrentChannelCommand first(ch_CCProcess, 1);
    page->OnCurrentChannel(&first);
    wxYield();
    int channel = 1;
    for (auto _ : state) {
      channel = 3 - channel;
      cCurrentChannelCommand command(ch_CCProcess, channel);
      page->OnCurrentChannel(&command);
    }
    frame->Destroy();
    wxYield();
  }
  ClearModelMakerOverrides();
}
BENCHMARK(ChannelSwitchBetweenTwoFluorometers)->Unit(benchmark::kMillisecond);

}  // namespace
