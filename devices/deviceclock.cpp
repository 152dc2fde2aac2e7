// The measurement clock: who drives it, the status "C" that starts and stops it, the clock action that
// "CI" selects and the countdown "CC" on the slow tick.
#include <chrono>

#include "core/tools/durations.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "devices/device.h"
#include "devices/devices.h"

namespace {

// The status switch that each value of "CI" sets; values outside the table set none.
const char* const kClockActions[] = {
    nullptr,  // 0
    "S",      // 1
    "AY",     // 2
    "LC",     // 3
    "LCR",    // 4
    "IC",     // 5
    "ICR",    // 6
};
constexpr int kClockActionCount = static_cast<int>(std::size(kClockActions));
constexpr int kLoggerModel = 9;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Tells the device when its clock-master flag changes.
void MakeClockMaster(cDevice& device, bool master) {
  if (device.IsClockMaster() == master) return;
  device.SetClockMasterFlag(master);
  device.SetClockMaster(master);
}

}  // namespace

void cDevices::SetClockSource(cClockSource source) {
  clockSource = std::move(source);
  clockStart = ClockNow();
}

int64_t cDevices::ClockNow() const { return clockSource ? clockSource() : SteadyMs(); }

void cDevices::AssignClockControl() {
  if (devices.empty()) return;
  bool logger = false;
  for (cDevice* device : devices) logger = logger || device->ModelNumber() == kLoggerModel;
  if (logger) {
    clockByCollection = false;
    for (cDevice* device : devices) MakeClockMaster(*device, device->ModelNumber() == kLoggerModel);
    return;
  }
  std::vector<cDevice*> real;
  for (cDevice* device : devices)
    if (!device->IsVirtual()) real.push_back(device);
  if (real.empty()) return;
  if (real.size() == 1 && real[0]->CanDriveClock()) {
    MakeClockMaster(*real[0], true);
    return;
  }
  clockByCollection = true;
  for (cDevice* device : devices) MakeClockMaster(*device, false);
}

void cDevices::PostCountdown(int seconds) {
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", seconds, FormatMinutesSeconds(seconds), -1, true));
}

void cDevices::OnClockStatus(cVarCommand* command) {
  WriteTraceLine("***** Receive clock status update");
  bool running = command->value == 1;
  if (!clockByCollection) {
    WriteTraceLine("Clock control mode is false");
    clockRunning = running;
    return;
  }
  WriteTraceLine("Clock control mode is true");
  if (running == clockRunning) return;
  clockRunning = running;
  WriteTraceLine(std::string("Clock status change to ") + (running ? "1" : "0"));
  if (running) {
    WriteTraceLine("Starting clock");
    clockStart = ClockNow();
    if (clockInterval > 0) FireClockAction();
  } else {
    WriteTraceLine("Stopping clock");
    PostCountdown(0);
    lastCountdown = 0;
  }
}

void cDevices::FireClockAction() {
  const char* action = "S";
  int index = commonSettings.IndexOf("CI");
  if (index >= 0) {
    const cVariableDefinition& ci = commonSettings[index];
    bool known = ci.hasValue && ci.value >= 0 && ci.value < kClockActionCount;
    action = known ? kClockActions[ci.value] : nullptr;
  }
  if (action) PostCommand(std::make_unique<cVarCommand>(ch_Status, action, 1, -1), true, true);
}

void cDevices::OnSlowTick() {
  // Without a positive interval (no "CW" yet) the clock has no period: it neither fires nor counts.
  if (clockRunning && clockInterval > 0) {
    int64_t intervalMs = int64_t(clockInterval) * 1000;
    if (ClockNow() - clockStart >= intervalMs) {
      if (clockByCollection) FireClockAction();
      clockStart = ClockNow();
    }
    if (clockByCollection) {
      double elapsed = double(ClockNow() - clockStart);
      // Read at the very start of a period the formula gives one above the interval.
      int countdown = std::min(clockInterval, static_cast<int>(clockInterval - elapsed / 1000.0 + 1));
      if (countdown != lastCountdown) {
        PostCountdown(countdown);
        lastCountdown = countdown;
      }
    }
  }
  ProbeNextAddress();
}
