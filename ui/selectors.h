// Drop-down lists that choose a global setting's value, a chart resolution, a scale group or the current
// device, and the list in which a view chooses its devices.
#pragma once
#include <vector>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include "core/commandprocessor.h"
#include "ui/binding.h"

class cUpdateable;

// Entry i stands for values[i]; choosing it posts that value, a value from the bus selects its entry.
class cValueSelector : public wxComboBox, public cCommandProcessor {
 public:
  // listenNow false leaves the subscription to ListenIfDeferred, once the entries are in.
  cValueSelector(wxWindow* parent, const wxString& name, int channel, bool listenNow = true);

  void AddChoice(const wxString& text, int value);
  void ListenIfDeferred();
  void Listen();
  const std::vector<int>& Values() const { return values; }

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cValueSelector " + name.Text(); }

 protected:
  void InsertChoice(int position, const wxString& text, int value);
  void RemoveChoice(int position);

 private:
  void OnSelect(wxCommandEvent& event);

  bool listenNow;
  int channel;
  std::vector<int> values;
  cBoundName name;
};

// "ChartResolution", with the entries that the devices' "ChartCapabilities" lists bring, fastest first.
class cChartResolutionSelector : public cValueSelector {
 public:
  explicit cChartResolutionSelector(wxWindow* parent);
  void OnVariableCommand(cVarCommand* command) override;
};

// The scale groups of the value types that the connected devices deliver; the owner reads the choice.
class cScaleSelector : public wxComboBox, public cCommandProcessor {
 public:
  cScaleSelector(wxWindow* parent, const wxPoint& pos, const wxSize& size, const std::vector<int>& excluded = {});

  void FillScales();
  // The selected group, 0 when none.
  int GetSelectedScale() const;
  void SelectScale(int group);

  void OnPlainCommand(cCommand* command) override;
  wxString GetProcessorName() const override { return "cScaleSelector"; }

 private:
  std::vector<int> groupCounts;
  std::vector<int> excluded;
};

// The connected devices; choosing one makes it the current device of the program.
class cCurrentChannelSelector : public wxComboBox, public cCommandProcessor {
 public:
  explicit cCurrentChannelSelector(wxWindow* parent);

  void OnDeviceCommand(cDeviceCommand* command) override;
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  wxString GetProcessorName() const override { return "cCurrentChannelSelector"; }

 private:
  void OnSelect(wxCommandEvent& event);
  void AppendIfMissing(const wxString& entry);
};

// The devices whose data a view shows, several at a time; a double click keeps one.
class cChannelListBox : public wxListBox, public cCommandProcessor {
 public:
  cChannelListBox(wxWindow* parent, cUpdateable* owner);

  bool IsChannelSelected(int device) const;
  int FindChannel(int device) const;

  void OnDeviceCommand(cDeviceCommand* command) override;
  wxString GetProcessorName() const override { return "cChannelListBox"; }

 private:
  void OnSelect(wxCommandEvent& event);
  void OnDoubleClick(wxCommandEvent& event);

  cUpdateable* owner;

  wxDECLARE_EVENT_TABLE();
};
