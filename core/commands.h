// The messages of the command bus: cBaseCommand and its family. A command is created on the heap by its
// sender and belongs to the bus from the moment it is posted; the bus deletes it after delivery.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/channels.h"

class cDataEntry;
class cDeviceBase;
class cVariableDefinition;

class cBaseCommand {
 public:
  // A bare command with a channel only, for asking CommandChannelName.
  explicit cBaseCommand(int channel) : cBaseCommand(channel, cc_None) {}
  cBaseCommand(const cBaseCommand&) = delete;
  cBaseCommand& operator=(const cBaseCommand&) = delete;
  virtual ~cBaseCommand() = default;
  // One line for the debug view; secrets show as "***".
  virtual wxString GetDescription() const { return wxString(); }

  int channel;
  const int kind;
  // Set by a receiver that dealt with the command; ends DataDelivery and StringDelivery deliveries.
  bool handled = false;
  // Set by a receiver of a Variable command to keep it from the remaining subscribers.
  bool stop = false;

 protected:
  cBaseCommand(int channel, int kind) : channel(channel), kind(kind) {}
};

wxString CommandChannelName(const cBaseCommand& command);

class cCommand : public cBaseCommand {
 public:
  cCommand(int channel, const wxString& text) : cBaseCommand(channel, cc_Plain), text(text) {}
  explicit cCommand(const wxString& text) : cCommand(ch_Unknown, text) {}
  wxString GetDescription() const override;

  wxString text;
};

class cStringCommand : public cBaseCommand {
 public:
  cStringCommand(int channel, const wxString& text) : cBaseCommand(channel, cc_String), text(text) {}

  wxString text;
};

// The new text of a string variable; text holds the variable's name.
class cStringVarCommand : public cStringCommand {
 public:
  cStringVarCommand(const wxString& name, const wxString& value) : cStringCommand(ch_StringVar, name), value(value) {}

  wxString value;
};

class cStringArrayCommand : public cStringCommand {
 public:
  cStringArrayCommand(const wxString& text, const wxArrayString& lines, int device)
      : cStringCommand(ch_StringArray, text), lines(lines), device(device) {}

  wxArrayString lines;
  int device;
};

// One page of the list of files that a device holds in its memory.
class cMemoryListCommand : public cStringArrayCommand {
 public:
  cMemoryListCommand(const wxArrayString& lines, int device, int page, int count)
      : cStringArrayCommand("MemoryList", lines, device), page(page), count(count) {}

  int page;   // 0 for the first page
  int count;  // entries the device holds in all
};

// Announces a change of the device list. The device is not owned.
class cDeviceCommand : public cBaseCommand {
 public:
  // action: "AddChannel", "RemoveChannel", "VirtualizeChannel", "ChannelVirtualized" or "DevirtualizeChannel".
  cDeviceCommand(const wxString& action, cDeviceBase* device)
      : cBaseCommand(ch_ChannelList, cc_Device), action(action), device(device) {}

  int GetDeviceAddress() const;
  int GetDeviceType() const;
  int GetFirmwareVersion() const;
  bool IsVirtual() const;
  int GetDeviceCategory() const;
  wxString GetModelName() const;
  // "#3: " and the model name.
  wxString GetShortLabel() const;
  // "#3, " and the model name, then " (serial)" once the device has reported a serial number.
  wxString GetLongLabel() const;
  wxString GetDeviceLine() const;
  wxString GetDeviceComment() const;
  bool HasMemory() const;
  int GetDownloadType() const;
  bool HasSensors() const;
  bool HasAlgaeSettings() const;

  wxString action;
  cDeviceBase* device;
};

// Hands one record to its keeper; deletes the record unless a receiver took it.
class cDataDeliveryCommand : public cBaseCommand {
 public:
  explicit cDataDeliveryCommand(std::unique_ptr<cDataEntry> entry);
  ~cDataDeliveryCommand() override;
  // The record, now the caller's; marks the command handled so that nobody else receives it.
  std::unique_ptr<cDataEntry> TakeEntry();
  const cDataEntry* Entry() const { return entry.get(); }

 private:
  std::unique_ptr<cDataEntry> entry;
};

// Hands a list of data-file lines to a receiver; deletes the list unless a receiver took it.
class cStringDeliveryCommand : public cBaseCommand {
 public:
  explicit cStringDeliveryCommand(std::unique_ptr<wxArrayString> lines)
      : cBaseCommand(ch_DataStringDelivery, cc_StringDelivery), lines(std::move(lines)) {}
  std::unique_ptr<wxArrayString> TakeLines();
  const wxArrayString* Lines() const { return lines.get(); }

  // Set by a sender that must know when the lines have arrived; a receiver keeps a copy and calls it once
  // the far end has confirmed them, never for a failed delivery.
  std::function<void()> onDelivered;

 private:
  std::unique_ptr<wxArrayString> lines;
};

// Names the current device; channels 25, 26 and 27. Reaches processors only through the current-channel
// switch and the replay.
class cCurrentChannelCommand : public cBaseCommand {
 public:
  cCurrentChannelCommand(int channel, int device) : cBaseCommand(channel, cc_CurrentChannel), device(device) {}

  int device;
};

// A message for the user on channel 24.
class cWarningCommand : public cBaseCommand {
 public:
  // category: "AddError", "AddWarning" or "AddStatusInfo". For "AddWarning" level 2 raises the warnings page
  // and level 3 shows a message box; record makes the data object keep the text as a comment record.
  cWarningCommand(const wxString& category, const wxString& text, int level, bool record)
      : cBaseCommand(ch_Info, cc_Warning), category(category), text(text), level(level), record(record) {}
  wxString GetDescription() const override;

  wxString category;
  wxString text;
  int level;
  bool record;
  // A line turned away by its source's check, not a command that failed.
  bool refusal = false;
};

enum eSidebarMode : int { sb_Bar = 0, sb_OneType = 1, sb_AllTypes = 2 };

// Shows or hides value types in the side bar of a view: target 0 chart, 1 light curve, 2 induction curve,
// 3 report.
class cSidebarCommand : public cBaseCommand {
 public:
  cSidebarCommand(int target, bool show) : cSidebarCommand(target, show, sb_Bar, 0) {}
  cSidebarCommand(int target, int valueType, bool show) : cSidebarCommand(target, show, sb_OneType, valueType) {}
  cSidebarCommand(int target, eSidebarMode mode, bool show) : cSidebarCommand(target, show, mode, -1) {}

  int target;
  bool show;
  int mode;
  int valueType;

 private:
  cSidebarCommand(int target, bool show, int mode, int valueType)
      : cBaseCommand(ch_Sidebar, cc_Sidebar), target(target), show(show), mode(mode), valueType(valueType) {}
};
