// Every wait of the update run goes through one sleeper, and every yield of the scan through one hook, so
// that tests can shorten the waits and the windows can keep themselves painted.
#pragma once
#include <functional>

namespace fwupdate {

// Blocks for the milliseconds given; the default sleeps on the calling thread.
void Wait(int ms);
// An empty function restores the real sleep.
void SetSleeper(std::function<void(int ms)> sleeper);

// Lets pending window events run once; nothing until the windows connect it.
void YieldToEvents();
void SetYieldHook(std::function<void()> hook);

}  // namespace fwupdate
