// The Sensors page: the groups of the sensor kinds that the current device has attached, with their states,
// a few settings and the calibration buttons, under a header with the device choice, its port, serial
// number and comment.
#pragma once
#include <array>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/commandprocessor.h"

class cPageScrollArea;
class cStaticText;

class cSensorPanel : public wxPanel, public cCommandProcessor {
 public:
  static constexpr int kSensorKinds = 13;

  cSensorPanel(wxWindow* parent, cDeviceCommand* command);

  // Shows the groups of the kinds that this device has and hides the others.
  void ShowSensorRows(int deviceNumber);
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  void OnPlainCommand(cCommand* command) override;
  wxString GetProcessorName() const override { return "cSensorPanel"; }

  // The row panel of a sensor kind, null for kinds without a group.
  wxWindow* Row(int kind) const { return kind >= 0 && kind < kSensorKinds ? rows[size_t(kind)] : nullptr; }
  int ShownDevice() const { return shownDevice; }
  cPageScrollArea* ScrollArea() const { return scrolledArea; }
  cStaticText& PortLabel() const { return *portLabel; }
  cStaticText& SerialLabel() const { return *serialLabel; }

 private:
  void BuildLeftColumn(wxSizer* column);
  void BuildRightColumn(wxSizer* column);
  // A row panel with its group box, entered under the kind and added to the column.
  wxSizer* AddRow(wxSizer* column, int kind, const wxString& title, wxWindow*& panel);

  cPageScrollArea* scrolledArea = nullptr;
  wxBoxSizer* rowSizer = nullptr;
  std::array<wxWindow*, kSensorKinds> rows{};
  cStaticText* portLabel = nullptr;
  cStaticText* serialLabel = nullptr;
  int shownDevice = -1;
};
