// The liquid-handler driver: a queue of GSIOC commands worked off in steps on the 10 ms fast tick, so that no
// call waits for the handler. Batch programs reach it through the engine's Gilson commands.
#pragma once
#include "comm/ports/physicalcomport.h"
#include "core/globaltimer.h"

#include <wx/string.h>

#include <deque>
#include <memory>
#include <string>

// Bytes of the GSIOC line as this driver uses them.
namespace gsioc {
constexpr char kReset = '\xFF';                 // disconnects every unit
constexpr char kConnect = '\x80';               // connects unit 0; the unit echoes it
constexpr char kAck = '\x06';                   // asks for the next character of an answer
constexpr char kFirst = '\x0A';                 // first byte of a buffered command
constexpr char kLast = '\x0D';                  // last byte of a buffered command
constexpr unsigned char kLastCharacter = 0x80;  // set on the last character of an answer
}  // namespace gsioc

// What the driver needs of whoever owns it: somewhere to report a failed step, so that the user sees it (the
// batch engine posts it as its "AddError" warning).
class cGilsonErrorSink {
 public:
  virtual ~cGilsonErrorSink() = default;
  virtual void GilsonError(const wxString& text) = 0;
};

// One queued command. The port is the driver's; a command is polled once per tick while it is at the front.
class cGilsonCommand {
 public:
  enum eStatus { Done = 0, Failed = 1, Busy = 2 };

  explicit cGilsonCommand(cPhysicalComPort* port) : port(port) {}
  virtual ~cGilsonCommand() = default;
  cGilsonCommand(const cGilsonCommand&) = delete;
  cGilsonCommand& operator=(const cGilsonCommand&) = delete;

  virtual eStatus Poll() = 0;
  virtual void Start() = 0;
  // The step in words, for the error that a failure posts.
  virtual wxString Step() const = 0;

 protected:
  cPhysicalComPort* port;
};

// Connects unit 0: the reset byte, four ticks later the connect byte, then four ticks for its echo.
class cGilsonInitCommand : public cGilsonCommand {
 public:
  using cGilsonCommand::cGilsonCommand;
  eStatus Poll() override;
  void Start() override;
  wxString Step() const override;

 private:
  int ticks = 0;
  int phase = 0;  // 0 after the reset byte, 1 after the connect byte
};

// Sends a buffered command byte by byte; each byte must be echoed within three silent ticks.
class cGilsonBufferedCommand : public cGilsonCommand {
 public:
  cGilsonBufferedCommand(cPhysicalComPort* port, std::string text) : cGilsonCommand(port), text(std::move(text)) {}
  eStatus Poll() override;
  void Start() override;
  wxString Step() const override;

 private:
  std::string text;       // LF, the command, CR
  std::size_t index = 0;  // the byte whose echo is awaited
  int emptyPolls = 0;
};

// Waits 20 ticks, then repeats an immediate command until its answer is no longer "R" (the move still runs).
// A move takes as long as it takes (a slow dispense of a large volume runs for minutes): the wait ends with
// the move, with the handler's silence, or with an answer longer than any the handler gives, which fails it.
class cGilsonCompletionCommand : public cGilsonCommand {
 public:
  cGilsonCompletionCommand(cPhysicalComPort* port, std::string query) : cGilsonCommand(port), query(std::move(query)) {}
  eStatus Poll() override;
  void Start() override;
  wxString Step() const override;

 private:
  void Ask();

  std::string query;
  std::string reply;
  int emptyPolls = 0;
  int delay = -1;  // ticks before the first query, -1 until started
};

class cGilson : public cGlobalTimer {
 public:
  // Opens serial index portIndex (comm/ports/serialnodes.h), switches it to even parity and queues the
  // start-up: connect, "SP", then wait for both axes. Without a port the driver does nothing at all.
  explicit cGilson(int portIndex, cGilsonErrorSink* errors = nullptr);
  // The same on a port that is already set up (tests give one of their own); null or closed counts as none.
  cGilson(std::unique_ptr<cPhysicalComPort> port, cGilsonErrorSink* errors);
  ~cGilson() override;

  bool HasOpenPort() const;
  const cPhysicalComPort* Port() const { return port.get(); }

  // Both queue a buffered move and a wait for it and return at once; after a failed step they are refused
  // until a new driver is made, so that the probe never goes down in the wrong place.
  void GoXY(int x, int y);
  void GoZ(int z);
  bool IsIdle() const { return queue.empty(); }
  // The user stopped the program: the queue goes, so a move still running is no longer waited for.
  void Abandon();
  bool HasFailed() const { return failed; }

  // Appends the command and starts it when it is the only one; wakes a resting timer.
  void Enqueue(std::unique_ptr<cGilsonCommand> command);
  void OnFastTick() override;
  // An empty queue has nothing to poll.
  bool WantsFastTicks() const override { return !queue.empty(); }

 private:
  void Begin();
  // Queues a move unless a step has failed; the trace lines come before and after queuing the move.
  void Move(const std::string& text, const std::string& query, const char* before, const char* after);
  void Fail(const cGilsonCommand& step);

  std::unique_ptr<cPhysicalComPort> port;             // null when it could not be opened
  std::deque<std::unique_ptr<cGilsonCommand>> queue;  // only the front is active; goes before the port
  cGilsonErrorSink* errors;                           // not owned; may be null
  bool failed = false;                                // a step failed: moves are refused
};
