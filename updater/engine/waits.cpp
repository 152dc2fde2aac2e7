/*
 * Keeps the sleeper, the poll length, the far-end watch and the yield hook as replaceable
 * settings, which the waiting functions look up at each call. An answer wait is the exception in
 * part: its deadlines are fixed from the poll length when it is constructed. The settings are
 * shared by the whole program and not locked.
 */
#include "updater/engine/waits.h"

#include <algorithm>
#include <thread>

#include "comm/ports/comport.h"

namespace fwupdate {
namespace {

std::function<void(int)>& Sleeper() {
  static std::function<void(int)> sleeper;
  return sleeper;
}

constexpr std::chrono::microseconds realPoll{25000};

std::chrono::microseconds& PollLength() {
  static std::chrono::microseconds length = realPoll;
  return length;
}

cFarEndWatch*& FarEndWatch() {
  static cFarEndWatch* watch = nullptr;
  return watch;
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

cAnswerWait::cAnswerWait(int polls) : cAnswerWait(polls, polls) {}

cAnswerWait::cAnswerWait(int polls, int silencePolls) {
  const auto start = std::chrono::steady_clock::now();
  deadline = start + polls * PollLength();
  // The minimum keeps silence from outlasting the whole wait: 40 polls with 10 of silence give 1 s
  // and 250 ms.
  silenceDeadline = start + std::min(silencePolls, polls) * PollLength();
}

bool cAnswerWait::Next(cComPort& com) {
  const auto left =
      std::chrono::duration_cast<std::chrono::microseconds>(silenceDeadline - std::chrono::steady_clock::now());
  // Only the silence deadline is tested, because Heard moves it to the full one.
  if (left.count() <= 0) return false;
  if (FarEndWatch() && FarEndWatch()->WillNotAnswer(com)) return false;
  // Sleeps for one poll at most, so true may come back with nothing to read.
  com.WaitReadable(std::min(left, PollLength()));
  return true;
}

// The watch is not owned: it must outlive its use here, and null removes it.
void SetFarEndWatch(cFarEndWatch* watch) { FarEndWatch() = watch; }

void NoteFrameWritten(cComPort& com) {
  if (FarEndWatch()) FarEndWatch()->FrameWritten(com);
}

std::chrono::steady_clock::time_point PollsFromNow(int polls) {
  return std::chrono::steady_clock::now() + polls * PollLength();
}

void SetPollLength(std::chrono::microseconds length) { PollLength() = length.count() > 0 ? length : realPoll; }

void YieldToEvents() {
  if (YieldHook()) YieldHook()();
}

void SetYieldHook(std::function<void()> hook) { YieldHook() = std::move(hook); }

}  // namespace fwupdate
