// The batch window under a display, with ten devices on the bus, each holding twenty variables that every new
// subscriber is replayed and posting its values every 50 ms:
// - building a window of 200 bound elements (view fields, input fields, check boxes and buttons bound to the
//   devices' variables, each subscribing to six channels with replay) (target: under 0.5 s);
// - one variable command of a device delivered to that window (target: under 0.2 ms), and one batch variable
//   change passed to its elements by the engine; "load" is the share of one core that the ten devices' posts
//   take at that cost.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "bench/benchbus.h"
#include "bench/quietstdout.h"
#include "bench/windowbenchmain.h"
#include "core/devicecollection.h"
#include "core/varcommand.h"
#include "engine/windows/batchwindow.h"

namespace {

constexpr int kDevices = 10;
constexpr int kVariablesPerDevice = 20;
constexpr int kElements = 200;
constexpr double kPostsPerSecond = kDevices * kVariablesPerDevice / 0.05;

class cBenchDevices : public cDeviceCollection {
 public:
  cBenchDevices() : previous(GetDeviceCollection()) { SetDeviceCollection(this); }
  ~cBenchDevices() override { SetDeviceCollection(previous); }
  int DeviceIndex(int number) const override { return number >= 1 && number <= kDevices ? number - 1 : -1; }
  bool IsVirtualDevice(int number) const override { return DeviceIndex(number) < 0; }
  void SelectAdjacentDevice(bool) override {}

 private:
  cDeviceCollection* previous;
};

// One instrument: its twenty variables are what a new subscriber is replayed.
class cBenchDevice : public cCommandProcessor {
 public:
  explicit cBenchDevice(int number) : number(number) { Subscribe({ch_Devices}, cc_None, false); }
  cCommandList GetStateCommands() override {
    cCommandList list;
    for (int i = 0; i < kVariablesPerDevice; ++i)
      list.push_back(std::make_unique<cVarCommand>(ch_ValueVar, wxString::Format("V%d", i), "12.5", number));
    return list;
  }
  void Post(int variable, const wxString& text) {
    PostCommand(std::make_unique<cVarCommand>(ch_ValueVar, wxString::Format("V%d", variable), text, number));
  }
  const int number;
};

class cNoAgent : public cVariableSetAgent {
 public:
  wxString GetAgentKeyword() override { return "BENCH"; }
  void SetVariable(const wxString&, const wxString&) override {}
};

struct cScene {
  cScene() {
    for (int i = 1; i <= kDevices; ++i) {
      devices.push_back(std::make_unique<cBenchDevice>(i));
      for (int v = 0; v < kVariablesPerDevice; ++v) bus.table.Register(wxString::Format("V%d", v), ch_ValueVar, true);
    }
    frame = new wxFrame(nullptr, wxID_ANY, "bench");
    frame->Show();
  }
  ~cScene() {
    frame->DestroyChildren();
    frame->Destroy();
  }
  // Element i is bound to variable i % 20 of device i % 10 + 1, in four kinds taken in turn.
  cBatchWindow* Build() {
    auto* window = new cBatchWindow(frame, &agent, "Batch Window", false);
    window->BeginGrid(2);
    for (int i = 0; i < kElements; ++i) {
      const wxString variable = wxString::Format("V%d(#%d)", i % kVariablesPerDevice, i % kDevices + 1);
      switch (i % 4) {
        case 0: window->AddVariableViewField(variable, 1, ""); break;
        case 1: window->AddVariableInputField(variable, cNumber(0, 0), cNumber(100, 0), cNumber(5, 1)); break;
        case 2: window->AddCheckbox("c", variable); break;
        default: window->AddActivationButton("b", variable); break;
      }
    }
    window->Show();
    window->Layout();
    return window;
  }

  cBenchBus bus;
  cBenchDevices collection;
  std::vector<std::unique_ptr<cBenchDevice>> devices;
  cNoAgent agent;
  wxFrame* frame;
};

// The first window of a process also loads the toolkit's theme and fonts; the program has its main window by
// then, so one build goes before the measured ones.
void BuildWindowOf200BoundElements(benchmark::State& state) {
  cQuietStdout quiet;
  cScene scene;
  scene.Build()->Destroy();
  wxTheApp->ProcessIdle();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    cBatchWindow* window = scene.Build();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    window->Destroy();
    wxTheApp->ProcessIdle();
  }
}
BENCHMARK(BuildWindowOf200BoundElements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void DeviceVariableCommandToTheWindow(benchmark::State& state) {
  cQuietStdout quiet;
  cScene scene;
  scene.Build();
  int n = 0;
  double seconds = 0;
  for (auto _ : state) {
    ++n;
    cBenchDevice& device = *scene.devices[n % kDevices];
    const wxString text = wxString::Format("%d.5", n % 100);
    const auto start = std::chrono::steady_clock::now();
    device.Post(n % kVariablesPerDevice, text);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += s;
    state.SetIterationTime(s);
  }
  state.counters["load"] = seconds / static_cast<double>(state.iterations()) * kPostsPerSecond;
}
BENCHMARK(DeviceVariableCommandToTheWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BatchVariableChangeToTheWindow(benchmark::State& state) {
  cQuietStdout quiet;
  cScene scene;
  cBatchWindow* window = scene.Build();
  std::vector<wxString> names;
  for (int i = 0; i < kVariablesPerDevice * kDevices; ++i)
    names.push_back(wxString::Format("V%d(#%d)", i % kVariablesPerDevice, i % kDevices + 1));
  size_t n = 0;
  for (auto _ : state) window->VariableChanged(names[++n % names.size()], "1");
}
BENCHMARK(BatchVariableChangeToTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
