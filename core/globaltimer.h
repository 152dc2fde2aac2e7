// The one 10 ms timer of the program and the mixin through which objects take part in it. While no client
// has fast work the timer rests: it fires only for the slow ticks, and wakes to 10 ms at the next command, at
// a client switched on, or when a client tells it that work has come.
#pragma once
#include <wx/string.h>
#include <wx/timer.h>

#include <cstdint>

class cGlobalTimerHelper;

// Mixin of every object that needs periodic work. Constructing one links it at the head of the process-wide
// client list (creating and starting the timer on the first one); destroying it unlinks it. A client starts
// disabled and switches itself on with Start.
class cGlobalTimer {
 public:
  cGlobalTimer();
  virtual ~cGlobalTimer();
  cGlobalTimer(const cGlobalTimer&) = delete;
  cGlobalTimer& operator=(const cGlobalTimer&) = delete;

  // Called once at least 50 ms have passed since the last slow tick.
  virtual void OnSlowTick();
  // Called on every timer event (every 10 ms while the timer is awake).
  virtual void OnFastTick();
  // Asked after each tick of an enabled client with a fast tick: false when its next fast ticks would find
  // nothing to do, so that the timer may rest until the next slow tick. A client that answers false calls
  // cGlobalTimerHelper::Wake when work comes to it from outside a tick.
  virtual bool WantsFastTicks() const;
  // The argument is not used: ticking always happens at the fixed rates. Wakes a resting timer.
  virtual void Start(int unused);
  virtual void Stop();
  virtual wxString GetTimerName() const;

  bool IsEnabled() const { return enabled; }

 private:
  friend class cGlobalTimerHelper;
  cGlobalTimer* next = nullptr;         // the client linked before this one, null for the oldest
  cGlobalTimer* nextEnabled = nullptr;  // the same among the enabled clients, which the walks go through
  std::uint64_t serial = 0;             // the order of construction, which keeps the enabled list in order
  bool enabled = false;
  // Set by the base's empty tick versions on their first call, so that a walk never calls them again.
  bool slowIsEmpty = false;
  bool fastIsEmpty = false;
};

// The one wxTimer (10 ms, continuous) that walks the client list. Created by the first client, never deleted;
// other parts use its wxTimer operations (Stop, Start(10), IsRunning) directly. Its walks go through the
// enabled clients only, kept in a list of their own in the same order, so that the many disabled clients (view
// fields, buttons) cost no visit. After quietTicksBeforeRest
// ticks in a row in which nothing woke it and no client wanted fast ticks it rests: the wxTimer is set to
// fire when the next slow tick is due, fast walk included, and goes back to 10 ms once anything wants more.
class cGlobalTimerHelper : public wxTimer {
 public:
  // Monotonic time in microseconds; replaceable so that tests can drive Notify by hand.
  using Clock = std::int64_t (*)();

  static constexpr int periodMs = 10;
  static constexpr int slowTickMs = 50;
  static constexpr int maxCarryGapMs = 80;
  static constexpr int quietTicksBeforeRest = 3;

  // The process-wide helper, null until the first client is constructed.
  static cGlobalTimerHelper* Instance();
  // Replaces the clock (null restores the steady clock) and restarts the stopwatch at 0.
  static void SetClock(Clock clock);

  void Notify() override;
  // Starting the timer from outside (after a modal dialog, say) starts it awake.
  bool Start(int milliseconds = -1, bool oneShot = wxTIMER_CONTINUOUS) override;
  // One walk over the clients, newest first; a client destroyed during the walk is never touched.
  void TickClients(bool fast);

  cGlobalTimer* First() const { return first; }
  // Milliseconds since the last slow tick, carry included.
  long ElapsedMs() const;

  // A tick does work when a command is delivered during it; the command router notes each delivery. After a
  // tick without work the toolkit's own wake-up for idle processing, which walks every window, is not
  // wanted: TakeIdleWakeUp answers true once after such a tick, for the first wake-up that follows it.
  static void NoteWork();
  bool TakeIdleWakeUp();

  // Work has come to a client from outside the timer (a job queued, a client switched on): a resting timer
  // goes back to 10 ms, and a tick running now does not let it rest.
  static void Wake();
  // Running, but firing for the slow ticks only until something wakes it.
  bool IsResting() const { return resting && IsRunning(); }

 private:
  friend class cGlobalTimer;
  struct WalkCursor {
    cGlobalTimer* next;
    WalkCursor* outer;
    std::uint64_t visited;  // the serial of the client visited last
  };

  cGlobalTimerHelper();
  void RestartStopwatchAt(long ms);
  void Link(cGlobalTimer* client);
  void Unlink(cGlobalTimer* client);
  void Enlist(cGlobalTimer* client);
  void Delist(cGlobalTimer* client);
  bool ClientsWantFastTicks() const;
  // After a tick: stays at 10 ms, rests until the next slow tick, or (resting) sets the rest's next wake-up.
  void PlanNextTick();
  void Arm(int milliseconds, bool rest);

  cGlobalTimer* first = nullptr;
  cGlobalTimer* firstEnabled = nullptr;  // the enabled clients, newest first
  std::uint64_t nextSerial = 1;
  std::int64_t stopwatchStartUs = 0;
  WalkCursor* walks = nullptr;  // the running walks, innermost first
  bool workDone = false;        // during a tick: a command was delivered
  bool idleWakeUpUnwanted = false;
  int tickDepth = 0;           // Notify calls running, so that Wake inside one only marks the tick
  bool woken = false;          // during a tick: Wake was called
  int quietTicks = 0;          // ticks in a row without work and without a client that wants fast ticks
  bool resting = false;
};
