// The live values between measurements: the "Online" page shows the online values that the current device
// declares, and the bus-group table one row of 21 values per real channel of the group. Both post nothing
// themselves; only the "EPAR" box and the comment fields post, through their own bindings.
#pragma once
#include <array>
#include <vector>
#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "core/commandprocessor.h"

class cCommandTextCtrl;
class cStaticBox;
class cStaticText;
class cViewField;

class cOnlineValuesPanel2 : public wxPanel, public cCommandProcessor {
 public:
  cOnlineValuesPanel2(wxWindow* parent, bool withBox);

  virtual void OnCurrentChannel(cCurrentChannelCommand* command);
  virtual void OnPlain(cCommand* command);

  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override { OnCurrentChannel(command); }
  void OnPlainCommand(cCommand* command) override { OnPlain(command); }
  wxString GetProcessorName() const override { return "cOnlineValuesPanel2"; }

  cStaticBox* Box() const { return box; }
  int DeviceNumber() const { return deviceNumber; }
  // The value grid of the last rebuild.
  wxFlexGridSizer* Grid() const { return grid; }

 private:
  void Rebuild();

  wxBoxSizer* pageSizer;
  wxFlexGridSizer* grid = nullptr;
  cStaticBox* box = nullptr;
  int deviceNumber = -1;
};

class cMultiValuesPanel : public wxScrolledWindow, public cCommandProcessor {
 public:
  static constexpr int kValueCells = 21;
  static constexpr int kRowCells = kValueCells + 1;  // the "Id" field first

  struct cRow {
    int device;
    cStaticText* label;                        // "Ch"
    std::array<cViewField*, kRowCells> cells;  // "Id" and the values
    cCommandTextCtrl* comment;
    std::array<wxColour, kRowCells> liveColours;  // the cells' colours while the device is there
  };

  explicit cMultiValuesPanel(wxWindow* parent);

  virtual void OnDevice(cDeviceCommand* command);

  void OnDeviceCommand(cDeviceCommand* command) override { OnDevice(command); }
  wxString GetProcessorName() const override { return "cMultiValuesPanel"; }

  const std::vector<cRow>& Rows() const { return rows; }
  // The row of a device, null when it has none.
  const cRow* FindRow(int device) const;
  wxFlexGridSizer* Grid() const { return grid; }

 private:
  void AddHeader();
  void AddRow(cDeviceCommand& command);
  // The rows of a device that is gone are light grey; live ones show their own colours and an editable
  // comment.
  void PaintRow(const cRow& row, bool live);

  wxFlexGridSizer* grid;
  std::vector<cRow> rows;
};
