// The one router of the command bus: 31 channels with their subscribers, synchronous delivery, the deferred
// queue, the replay of state to new subscribers and the current-channel switch.
#pragma once
#include <array>
#include <deque>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/channels.h"
#include "core/commands.h"

class cCommandProcessor;

class cCommandRouter {
 public:
  using ChannelMask = std::array<bool, kChannelCount>;

  cCommandRouter();
  cCommandRouter(const cCommandRouter&) = delete;
  cCommandRouter& operator=(const cCommandRouter&) = delete;
  // Commands still queued are deleted undelivered.
  ~cCommandRouter();

  // Delivers the command to the subscribers of its channel, skipping the sender (which may be null) unless
  // echo is set, and deletes it. Deferred, it waits until the outermost dispatch has finished. A command
  // whose channel lies outside 0-30 is deleted undelivered.
  void DispatchCommand(std::unique_ptr<cBaseCommand> command, cCommandProcessor* sender, bool deferred, bool echo);
  // Makes the device current and sends channels 25, 26 and 27 to everybody but the sender.
  void SetCurrentChannel(int device, cCommandProcessor* sender);

  void Subscribe(cCommandProcessor* processor, int count, const int* codes, int kind, bool replay);
  // Takes the processor off every channel and out of the deferred queue's senders.
  void Unsubscribe(cCommandProcessor* processor);
  ChannelMask BuildChannelMask(int count, const int* codes, int kind) const;
  // Hands the state commands of every other processor straight to the new one, channel by channel.
  void ReplayState(cCommandProcessor* processor, const ChannelMask& mask);

  // The router's own messages go to every subscriber of channel 24, never deferred.
  void ReportError(const wxString& text);
  void ReportWarning(const wxString& text);

  int ChannelKind(int code) const { return IsChannelCode(code) ? kinds[code] : cc_None; }
  const std::vector<cCommandProcessor*>& Subscribers(int code) const { return subscribers[code]; }

 private:
  struct DeferredEntry {
    cCommandProcessor* sender;
    std::unique_ptr<cBaseCommand> command;
    bool echo;
  };

  void Deliver(cBaseCommand& command, cCommandProcessor* sender, bool echo);
  void DrainDeferred();
  void SendOwnMessage(const wxString& category, const wxString& text);

  std::array<std::vector<cCommandProcessor*>, kChannelCount> subscribers;
  std::array<int, kChannelCount> kinds;
  std::deque<DeferredEntry> deferred;
  int depth = 0;  // DispatchCommand calls in progress
};

// The process's router, created on the first call.
cCommandRouter* GetCommandRouter();
// The router if it exists, without creating one; null after its destruction at exit.
cCommandRouter* ExistingCommandRouter();
// Makes GetCommandRouter hand out router (not owned) instead of the process's own; null ends it. For tests.
void SetCommandRouterOverride(cCommandRouter* router);
