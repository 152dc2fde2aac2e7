// The three settings pages under a display, with devices of every family in a real collection. A switch of
// the current device on the settings page, between categories and between two fluorometers: under 50 ms
// each. Building the three pages with 20 devices, every bound control asking for the replay of the current
// state: under 1 s; the counter "offered" is the number of state commands the devices hand out for it.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/notebook.h>

#include "bench/benchbus.h"
#include "bench/windowbenchmain.h"
#include "core/commands.h"
#include "core/guitexts.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/devices.h"
#include "settings/settingspages.h"

namespace {

constexpr int kDeviceCount = 20;
// Device n is of category kCategories[n % 4]; odd fluorometers know other keys than even ones.
constexpr int kCategories[] = {0, 1, 2, 4};

size_t offered = 0;

class cFamilyDevice : public cDevice {
 public:
  explicit cFamilyDevice(const cModelArguments& a)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                a.cwOmitted),
        category(kCategories[a.deviceNumber % 4]) {
    static const std::vector<const char*> kKeys[] = {
        {"MI", "MLCOL", "DL", "GA", "FZ", "FRI", "CHANNEL", "ILO", "MLC", "TRM2", "LP", "LPW", "PORO_FLOW_SP"},
        {"PARPROFILE1_CAL", "LCTG", "DISPLAY", "BATT", "TEMPUNIT", "PAR1CAL", "ASTO", "PH1G"},
        {"TIMEOFF", "CW"},
        {"DALIVAL1", "DALIVAL2"},
    };
    const int row = category == 0 ? 0 : category == 1 ? 1 : category == 2 ? 2 : 3;
    for (const char* key : kKeys[row]) {
      if (category == 0 && a.deviceNumber % 8 == 4 && key[0] == 'L') continue;  // the other fluorometer kind
      cVariableDefinition definition;
      definition.name = key;
      definition.max = 1000;
      AddVariable(definition);
    }
    for (const char* status : {"LED", "STIR", "CTRL1", "DALION1"}) AddStatusVariable(status, true);
    // As the models do: the device answers the replay of every new subscriber.
    Subscribe({ch_Status, ch_Setting, ch_Devices, ch_OtherVars, ch_CCRequest, ch_CCProcess, ch_CCFinish}, cc_None,
              false);
  }
  int DeviceCategory() const override { return category; }
  cCommandList GetStateCommands() override {
    cCommandList state = cDevice::GetStateCommands();
    offered += state.size();
    return state;
  }

 private:
  int category;
};

cDevice* MakeFamilyDevice(const cModelArguments& a) { return new cFamilyDevice(a); }

struct cPagesFixture {
  cPagesFixture() {
    InitGuiTexts();
    SetModelMakerOverride(3, &MakeFamilyDevice);
    devices = std::make_unique<cDevices>();
    for (int n = 0; n < kDeviceCount; ++n) devices->CreateDevice(4, n, 3, 0x90, false, "", 0);
    frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 900));
    notebook = new wxNotebook(frame, wxID_ANY);
    frame->Show();
  }
  ~cPagesFixture() {
    frame->Destroy();
    wxYield();
    devices.reset();
    ClearModelMakerOverrides();
  }
  cBenchBus bus;
  std::unique_ptr<cDevices> devices;
  wxFrame* frame;
  wxNotebook* notebook;
};

void Switch(benchmark::State& state, int first, int second) {
  cPagesFixture fixture;
  auto* page = new cSettingsPanel(fixture.notebook, true);
  fixture.notebook->AddPage(page, "Settings");
  for (int channel : {first, second}) {
    cCurrentChannelCommand command(ch_CCProcess, channel);
    page->OnCurrentChannelCommand(&command);
  }
  wxYield();
  int channel = first;
  for (auto _ : state) {
    channel = channel == first ? second : first;
    cCurrentChannelCommand command(ch_CCProcess, channel);
    page->OnCurrentChannelCommand(&command);
  }
}

void SwitchBetweenCategories(benchmark::State& state) { Switch(state, 0, 1); }
void SwitchBetweenTwoFluorometers(benchmark::State& state) { Switch(state, 0, 4); }
BENCHMARK(SwitchBetweenCategories)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchBetweenTwoFluorometers)->Unit(benchmark::kMillisecond);

void AddThePages(wxNotebook* notebook) {
  notebook->AddPage(new cSettingsPanel(notebook, true), "Settings");
  notebook->AddPage(new cSystemSettingsPanel(notebook), "System Sett.");
  notebook->AddPage(new cAlgaeSettingsPanel(notebook), "Control");
}

void BuildThePages(benchmark::State& state) {
  cPagesFixture fixture;
  // The first build also loads the window system's fonts and theme, which the program does once.
  AddThePages(fixture.notebook);
  fixture.notebook->DeleteAllPages();
  size_t iterations = 0;
  offered = 0;
  for (auto _ : state) {
    AddThePages(fixture.notebook);
    state.PauseTiming();
    fixture.notebook->DeleteAllPages();
    ++iterations;
    state.ResumeTiming();
  }
  state.counters["offered"] = benchmark::Counter(double(offered) / double(iterations ? iterations : 1));
}
BENCHMARK(BuildThePages)->Unit(benchmark::kMillisecond);

// Each page alone, to see where the time of the three goes.
void BuildOnePage(benchmark::State& state) {
  cPagesFixture fixture;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: fixture.notebook->AddPage(new cSettingsPanel(fixture.notebook, true), "Settings"); break;
      case 1: fixture.notebook->AddPage(new cSystemSettingsPanel(fixture.notebook), "System Sett."); break;
      default: fixture.notebook->AddPage(new cAlgaeSettingsPanel(fixture.notebook), "Control"); break;
    }
    state.PauseTiming();
    fixture.notebook->DeleteAllPages();
    state.ResumeTiming();
  }
}
BENCHMARK(BuildOnePage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
