// The mixin of every bus subscriber: it subscribes to channels, posts commands and receives them through one
// handler per class kind.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/commandlinesource.h"
#include "core/commands.h"

class cVarCommand;

using cCommandList = std::vector<std::unique_ptr<cBaseCommand>>;

class cCommandProcessor {
 public:
  cCommandProcessor() = default;
  cCommandProcessor(const cCommandProcessor&) = delete;
  cCommandProcessor& operator=(const cCommandProcessor&) = delete;
  virtual ~cCommandProcessor();

  // A receiver gets the command for the duration of the call only; it may set the flags and take the payload
  // of a delivery command, and keeps no pointer to it.
  virtual void OnPlainCommand(cCommand* command);
  virtual void OnDataDeliveryCommand(cDataDeliveryCommand* command);
  virtual void OnStringDeliveryCommand(cStringDeliveryCommand* command);
  virtual void OnCurrentChannelCommand(cCurrentChannelCommand* command);
  virtual void OnVariableCommand(cVarCommand* command);
  virtual void OnDeviceCommand(cDeviceCommand* command);
  virtual void OnWarningCommand(cWarningCommand* command);
  virtual void OnSidebarCommand(cSidebarCommand* command);
  virtual void OnStringCommand(cStringCommand* command);
  // New commands that describe this processor's state, replayed to new subscribers.
  virtual cCommandList GetStateCommands();
  virtual wxString GetProcessorName() const;

  // Puts this processor on the given channels, on channel 0 and on every channel of the class kind (cc_None
  // for none); with replay it first receives the state of all other processors. A second call adds the
  // channels again, so commands on channels named twice arrive twice.
  void Subscribe(int count, const int* codes, int kind, bool replay);
  void Subscribe(std::initializer_list<int> codes, int kind, bool replay);
  // Channel 0 only, with replay.
  void SubscribeDefault();
  void Unsubscribe();

  // The bus owns the command from this call on; it may be deleted before the call returns.
  void PostCommand(std::unique_ptr<cBaseCommand> command, bool deferred = false, bool echo = false);
  void SendError(const wxString& text);
  void SendWarning(const wxString& text, int level = 0, bool record = false);
  // The warning of a line that its source's check refused.
  void SendRefusal(const wxString& text);
  // Without echo this processor does not receive the three current-channel commands.
  void SetCurrentChannel(int device, bool echo);

  // Turns one command line ("Name", "Name=value", "Name(#3)=value") into one command and dispatches it from
  // this processor; names that are not valid are answered with a warning. The source is checked before
  // anything is dispatched.
  void ParseCommandLine(const wxString& line, eCommandLineSource source);
  // The channel of a name that the name table holds as common; otherwise warns and answers kNoChannel.
  int LookupCommandChannel(const wxString& name);
};
