#include "core/globaltimer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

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

bool cGlobalTimer::WantsFastTicks() const { return true; }

void cGlobalTimer::Start(int /*unused*/) {
  if (!enabled) {
    enabled = true;
    helper->Enlist(this);
  }
  if (!fastIsEmpty) cGlobalTimerHelper::Wake();
}

void cGlobalTimer::Stop() {
  if (!enabled) return;
  enabled = false;
  helper->Delist(this);
}

wxString cGlobalTimer::GetTimerName() const { return "unknown global timer"; }

cGlobalTimerHelper::cGlobalTimerHelper() : wxTimer(this, -1) {
  RestartStopwatchAt(0);
  Start(periodMs, wxTIMER_CONTINUOUS);
}

bool cGlobalTimerHelper::Start(int milliseconds, bool oneShot) {
  // The toolkit's -1 would mean the last interval, which may be a rest's.
  if (milliseconds < 0) milliseconds = periodMs;
  resting = false;
  quietTicks = 0;
  if (tickDepth > 0) woken = true;
  return wxTimer::Start(milliseconds, oneShot);
}

void cGlobalTimerHelper::Arm(int milliseconds, bool rest) {
  resting = rest;
  wxTimer::Start(milliseconds, wxTIMER_CONTINUOUS);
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
  woken = false;
  ++tickDepth;
  const long elapsed = ElapsedMs();
  if (elapsed >= slowTickMs) {
    RestartStopwatchAt(elapsed <= maxCarryGapMs ? elapsed - slowTickMs : 0);
    if (first) TickClients(false);
  }
  TickClients(true);
  --tickDepth;
  idleWakeUpUnwanted = !workDone;
  PlanNextTick();
}

void cGlobalTimerHelper::PlanNextTick() {
  // Stopped by a client during the tick: whoever stopped it starts it again.
  if (!IsRunning()) return;
  // A command delivered during the tick is not work for the rest by itself: what it starts is a queued job or
  // a client switched on, and those wake the timer.
  if (woken || ClientsWantFastTicks()) {
    quietTicks = 0;
    if (resting) Arm(periodMs, false);
    return;
  }
  if (!resting && ++quietTicks < quietTicksBeforeRest) return;
  // The rest's wake-up lands when the slow tick is due; GLib never fires a timeout early, and a timer that did
  // would only get a fast walk and another wait for the rest.
  const long untilSlowTick = slowTickMs - ElapsedMs();
  if (!resting && untilSlowTick <= periodMs) return;  // the next 10 ms tick is the slow one anyway
  Arm(static_cast<int>(std::max(1L, untilSlowTick)), true);
}

bool cGlobalTimerHelper::ClientsWantFastTicks() const {
  for (const cGlobalTimer* client = firstEnabled; client; client = client->nextEnabled)
    if (!client->fastIsEmpty && client->WantsFastTicks()) return true;
  return false;
}

void cGlobalTimerHelper::NoteWork() {
  if (!helper) return;
  helper->workDone = true;
  if (helper->tickDepth == 0) Wake();
}

void cGlobalTimerHelper::Wake() {
  if (!helper) return;
  if (helper->tickDepth > 0) {
    helper->woken = true;
    return;
  }
  helper->quietTicks = 0;
  if (helper->resting && helper->IsRunning()) helper->Arm(periodMs, false);
}

bool cGlobalTimerHelper::TakeIdleWakeUp() {
  const bool unwanted = idleWakeUpUnwanted;
  idleWakeUpUnwanted = false;
  return unwanted;
}

void cGlobalTimerHelper::TickClients(bool fast) {
  WalkCursor cursor{firstEnabled, walks, UINT64_MAX};
  walks = &cursor;
  while (cGlobalTimer* client = cursor.next) {
    cursor.next = client->nextEnabled;
    cursor.visited = client->serial;
    if (fast) {
      if (!client->fastIsEmpty) client->OnFastTick();
    } else if (!client->slowIsEmpty) {
      client->OnSlowTick();
    }
  }
  walks = cursor.outer;
}

void cGlobalTimerHelper::Link(cGlobalTimer* client) {
  client->serial = nextSerial++;
  client->next = first;
  first = client;
}

void cGlobalTimerHelper::Unlink(cGlobalTimer* client) {
  if (client->enabled) Delist(client);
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

// In the place its age gives it; a walk that has passed that place but not yet the client after it will visit
// the client, as it would on the list of all clients.
void cGlobalTimerHelper::Enlist(cGlobalTimer* client) {
  cGlobalTimer** at = &firstEnabled;
  while (*at && (*at)->serial > client->serial) at = &(*at)->nextEnabled;
  client->nextEnabled = *at;
  *at = client;
  for (WalkCursor* walk = walks; walk; walk = walk->outer)
    if (client->serial < walk->visited && (!walk->next || client->serial > walk->next->serial)) walk->next = client;
}

// A walk that was about to visit the client moves on to its successor instead, so no walk touches it again.
void cGlobalTimerHelper::Delist(cGlobalTimer* client) {
  for (WalkCursor* walk = walks; walk; walk = walk->outer)
    if (walk->next == client) walk->next = client->nextEnabled;
  for (cGlobalTimer** at = &firstEnabled; *at; at = &(*at)->nextEnabled) {
    if (*at == client) {
      *at = client->nextEnabled;
      return;
    }
  }
}
