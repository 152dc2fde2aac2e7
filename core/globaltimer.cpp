#include "core/globaltimer.h"

#include <chrono>

namespace {

std::int64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

cGlobalTimerHelper* helper = nullptr;
cGlobalTimerHelper::Clock now = &SteadyMicroseconds;

}  // namespace

cGlobalTimer::cGlobalTimer() {
  if (!helper) helper = new cGlobalTimerHelper();
  helper->Link(this);
}

cGlobalTimer::~cGlobalTimer() { helper->Unlink(this); }

void cGlobalTimer::OnSlowTick() { slowIsEmpty = true; }

void cGlobalTimer::OnFastTick() { fastIsEmpty = true; }

void cGlobalTimer::Start(int /*unused*/) { enabled = true; }

void cGlobalTimer::Stop() { enabled = false; }

wxString cGlobalTimer::GetTimerName() const { return "unknown global timer"; }

cGlobalTimerHelper::cGlobalTimerHelper() : wxTimer(this, -1) {
  RestartStopwatchAt(0);
  wxTimer::Start(periodMs, wxTIMER_CONTINUOUS);
}

cGlobalTimerHelper* cGlobalTimerHelper::Instance() { return helper; }

void cGlobalTimerHelper::SetClock(Clock replacement) {
  now = replacement ? replacement : &SteadyMicroseconds;
  if (helper) helper->RestartStopwatchAt(0);
}

long cGlobalTimerHelper::ElapsedMs() const { return static_cast<long>((now() - stopwatchStartUs) / 1000); }

void cGlobalTimerHelper::RestartStopwatchAt(long ms) { stopwatchStartUs = now() - std::int64_t{ms} * 1000; }

void cGlobalTimerHelper::Notify() {
  idleWakeUpUnwanted = false;
  workDone = false;
  const long elapsed = ElapsedMs();
  if (elapsed >= slowTickMs) {
    RestartStopwatchAt(elapsed <= maxCarryGapMs ? elapsed - slowTickMs : 0);
    if (first) TickClients(false);
  }
  TickClients(true);
  idleWakeUpUnwanted = !workDone;
}

void cGlobalTimerHelper::NoteWork() {
  if (helper) helper->workDone = true;
}

bool cGlobalTimerHelper::TakeIdleWakeUp() {
  const bool unwanted = idleWakeUpUnwanted;
  idleWakeUpUnwanted = false;
  return unwanted;
}

void cGlobalTimerHelper::TickClients(bool fast) {
  WalkCursor cursor{first, walks};
  walks = &cursor;
  while (cGlobalTimer* client = cursor.next) {
    cursor.next = client->next;
    if (!client->enabled) continue;
    if (fast) {
      if (!client->fastIsEmpty) client->OnFastTick();
    } else if (!client->slowIsEmpty) {
      client->OnSlowTick();
    }
  }
  walks = cursor.outer;
}

void cGlobalTimerHelper::Link(cGlobalTimer* client) {
  client->next = first;
  first = client;
}

// A walk that was about to visit the client moves on to its successor instead, so no walk touches it again.
void cGlobalTimerHelper::Unlink(cGlobalTimer* client) {
  for (WalkCursor* walk = walks; walk; walk = walk->outer)
    if (walk->next == client) walk->next = client->next;
  if (!first) return;
  if (first == client) {
    first = client->next;
    return;
  }
  for (cGlobalTimer* c = first; c->next; c = c->next) {
    if (c->next == client) {
      c->next = client->next;
      return;
    }
  }
}
