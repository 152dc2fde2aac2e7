/*
 * Carries commands from sender to subscribers on the caller's stack. DispatchCommand queues or
 * delivers, Deliver brings the variable store up to date before it calls the handlers, and the
 * outermost dispatch empties the queue before it returns. Subscribers are plain pointers, one list
 * per channel in order of subscription. Current-channel switches, replays and the router's own
 * messages bypass DispatchCommand and call handlers directly.
 */
#include "core/commandrouter.h"

#include <algorithm>

#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "core/tools/fixedpoint.h"
#include "core/variablestore.h"
#include "core/varcommand.h"

namespace {

// Calls the handler of a kind; a command whose own kind is another is not handed over, since the handler
// would read it as a class it is not.
void CallHandler(cCommandProcessor& processor, cBaseCommand& command, int kind) {
  if (command.kind != kind) return;
  switch (kind) {
    case cc_Plain: processor.OnPlainCommand(static_cast<cCommand*>(&command)); break;
    case cc_Variable: processor.OnVariableCommand(static_cast<cVarCommand*>(&command)); break;
    case cc_String: processor.OnStringCommand(static_cast<cStringCommand*>(&command)); break;
    case cc_DataDelivery: processor.OnDataDeliveryCommand(static_cast<cDataDeliveryCommand*>(&command)); break;
    case cc_StringDelivery: processor.OnStringDeliveryCommand(static_cast<cStringDeliveryCommand*>(&command)); break;
    case cc_CurrentChannel: processor.OnCurrentChannelCommand(static_cast<cCurrentChannelCommand*>(&command)); break;
    case cc_Device: processor.OnDeviceCommand(static_cast<cDeviceCommand*>(&command)); break;
    case cc_Warning: processor.OnWarningCommand(static_cast<cWarningCommand*>(&command)); break;
    case cc_Sidebar: processor.OnSidebarCommand(static_cast<cSidebarCommand*>(&command)); break;
    default: break;
  }
}

// Whether a delivery of this kind ends once a receiver has marked the command.
bool StopsAfter(const cBaseCommand& command) {
  switch (command.kind) {
    case cc_Variable: return command.stop;
    case cc_DataDelivery:
    case cc_StringDelivery: return command.handled;
    default: return false;
  }
}

}  // namespace

cCommandRouter::cCommandRouter() {
  for (int code = 0; code < kChannelCount; ++code) kinds[code] = ChannelClassKind(code);
}

cCommandRouter::~cCommandRouter() = default;

void cCommandRouter::DispatchCommand(std::unique_ptr<cBaseCommand> command, cCommandProcessor* sender, bool deferred,
                                     bool echo) {
  if (!command) return;
  // Counts nesting: a handler that posts during a delivery gets here at depth 2 and leaves the
  // queue alone. A command deferred while no dispatch is running is queued at depth 1 and
  // delivered before this call returns.
  ++depth;
  if (deferred) {
    this->deferred.push_back({sender, std::move(command), echo});
  } else if (IsChannelCode(command->channel)) {
    // A mismatch is reported but does not stop the delivery, which goes by the command's own kind.
    if (command->kind != kinds[command->channel])
      ReportError("CommandProcessor: Classes don't match: CommandType: " + FormatFixedPoint(command->channel, 0, true));
    Deliver(*command, sender, echo);
    command.reset();
  }
  command.reset();
  // Runs while depth is still 1, so the dispatches it starts are at depth 2 and do not drain
  // recursively; whatever they defer is picked up by the loop already running.
  if (depth == 1) DrainDeferred();
  --depth;
}

void cCommandRouter::Deliver(cBaseCommand& command, cCommandProcessor* sender, bool echo) {
  cGlobalTimerHelper::NoteWork();
  switch (command.kind) {
    case cc_Variable:
      // The store comes first, so that handlers reading it find the new value; if it refuses the
      // update, no subscriber is called.
      if (!GetVariableStore()->Update(static_cast<const cVarCommand&>(command))) {
        ReportWarning("Device " + FormatFixedPoint(static_cast<const cVarCommand&>(command).device, 0, true) +
                      " doesn't exist");
        return;
      }
      break;
    case cc_String:
      if (command.channel == ch_StringVar) GetVariableStore()->UpdateStringVariable(&command);
      break;
    case cc_CurrentChannel: return;
    default: break;
  }
  const std::vector<cCommandProcessor*>& list = subscribers[command.channel];
  // Goes by index and rereads the size because a handler may subscribe a processor, which can
  // reallocate the list and would invalidate iterators.
  for (size_t i = 0; i < list.size(); ++i) {
    cCommandProcessor* processor = list[i];
    if (processor == sender && !echo) continue;
    CallHandler(*processor, command, command.kind);
    if (StopsAfter(command)) break;
  }
}

void cCommandRouter::DrainDeferred() {
  while (!deferred.empty()) {
    // Taken out before dispatching, since handlers may append to the queue. With A and B waiting
    // and A's handler deferring C, the order is A, B, C.
    DeferredEntry entry = std::move(deferred.front());
    deferred.pop_front();
    DispatchCommand(std::move(entry.command), entry.sender, false, entry.echo);
  }
}

void cCommandRouter::SetCurrentChannel(int device, cCommandProcessor* sender) {
  if (!GetVariableStore()->SetCurrentDevice(device)) {
    ReportError("Unknown Device: " + FormatFixedPoint(device, 0, true));
    return;
  }
  // Each stage reaches all its subscribers before the next begins. The switch does not count in
  // depth: outside a dispatch, a deferred command posted by one of these handlers is delivered at
  // once, without waiting for the remaining stages.
  for (int code : {ch_CCRequest, ch_CCProcess, ch_CCFinish}) {
    cCurrentChannelCommand command(code, device);
    const std::vector<cCommandProcessor*>& list = subscribers[code];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] != sender) list[i]->OnCurrentChannelCommand(&command);
  }
}

// A mask rather than a list of codes, so a channel both named and covered by the kind is entered
// once per call; codes out of range are ignored.
cCommandRouter::ChannelMask cCommandRouter::BuildChannelMask(int count, const int* codes, int kind) const {
  ChannelMask mask{};
  for (int code = 0; code < kChannelCount; ++code) mask[code] = kinds[code] == kind;
  // Set for everybody because ReplayState finds the other processors through this channel's list.
  mask[ch_Unknown] = true;
  for (int i = 0; i < count; ++i)
    if (IsChannelCode(codes[i])) mask[codes[i]] = true;
  return mask;
}

void cCommandRouter::Subscribe(cCommandProcessor* processor, int count, const int* codes, int kind, bool replay) {
  ChannelMask mask = BuildChannelMask(count, codes, kind);
  for (int code = 0; code < kChannelCount; ++code)
    if (mask[code]) subscribers[code].push_back(processor);
  if (replay) ReplayState(processor, mask);
}

void cCommandRouter::Unsubscribe(cCommandProcessor* processor) {
  // Erases every occurrence, so one call undoes repeated subscriptions.
  for (std::vector<cCommandProcessor*>& list : subscribers) std::erase(list, processor);
  // A later processor at the same address must never be taken for the sender of a queued command.
  for (DeferredEntry& entry : deferred)
    if (entry.sender == processor) entry.sender = nullptr;
}

void cCommandRouter::ReplayState(cCommandProcessor* processor, const ChannelMask& mask) {
  const std::vector<cCommandProcessor*>& everybody = subscribers[ch_Unknown];
  for (size_t i = 0; i < everybody.size(); ++i) {
    cCommandProcessor* other = everybody[i];
    if (other == processor) continue;
    for (std::unique_ptr<cBaseCommand>& command : other->GetStateCommands()) {
      if (!command || !IsChannelCode(command->channel) || !mask[command->channel]) continue;
      int kind = kinds[command->channel];
      // Goes by the channel's kind, so unlike in Deliver a mismatched command is dropped. Warnings
      // and side bar commands are not replayed, and the store is not updated.
      if (kind != cc_Warning && kind != cc_Sidebar) CallHandler(*processor, *command, kind);
    }
  }
}

void cCommandRouter::SendOwnMessage(const wxString& category, const wxString& text) {
  // Has no sender to skip, so the processor whose command caused the message receives it too if it
  // is on ch_Info.
  cWarningCommand command(category, text, 0, false);
  const std::vector<cCommandProcessor*>& list = subscribers[ch_Info];
  for (size_t i = 0; i < list.size(); ++i) list[i]->OnWarningCommand(&command);
}

void cCommandRouter::ReportError(const wxString& text) { SendOwnMessage("AddError", text); }

void cCommandRouter::ReportWarning(const wxString& text) { SendOwnMessage("AddWarning", text); }

namespace {

cCommandRouter* theRouter = nullptr;
cCommandRouter* theRouterOverride = nullptr;

// Deletes the process's router at exit and leaves no dangling pointer for processors destroyed later.
struct RouterOwner {
  ~RouterOwner() {
    delete theRouter;
    theRouter = nullptr;
  }
} routerOwner;

}  // namespace

cCommandRouter* GetCommandRouter() {
  if (theRouterOverride) return theRouterOverride;
  if (!theRouter) theRouter = new cCommandRouter;
  return theRouter;
}

cCommandRouter* ExistingCommandRouter() { return theRouterOverride ? theRouterOverride : theRouter; }

void SetCommandRouterOverride(cCommandRouter* router) { theRouterOverride = router; }
