#include "updater/engine/waits.h"

#include <chrono>
#include <thread>

namespace fwupdate {
namespace {

std::function<void(int)>& Sleeper() {
  static std::function<void(int)> sleeper;
  return sleeper;
}

std::function<void()>& YieldHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void Wait(int ms) {
  if (Sleeper()) {
    Sleeper()(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetSleeper(std::function<void(int ms)> sleeper) { Sleeper() = std::move(sleeper); }

void YieldToEvents() {
  if (YieldHook()) YieldHook()();
}

void SetYieldHook(std::function<void()> hook) { YieldHook() = std::move(hook); }

}  // namespace fwupdate
