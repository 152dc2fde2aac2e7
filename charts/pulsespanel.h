// The "SAT-Chart" page: one column per selected channel with the pulse trace and values of each pulse row,
// a side column of date, time and numbers, a row scroll bar, and a side bar with the value types and the
// channel list. Its rows follow charts/pulserows.h; this file holds the windows.
#pragma once
#include <vector>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "charts/pulserows.h"
#include "core/commandprocessor.h"
#include "core/wheelreceiver.h"
#include "ui/updateable.h"

class cButton;
class cChannelListBox;
class cPulsesPanel;
class cSatGraphPanel;
class cSideBarPanel;
class cScrollBar;
class cStaticText;
class cValuesPanel;
class cViewField;
class cWinData;
class wxMenu;
class wxNotebook;

// The scrolled window of the columns; the wheel over it scrolls the rows.
class cMyScrolledWindow : public wxScrolledWindow, public cMouseWheelEventReceiver {
 public:
  cMyScrolledWindow(cPulsesPanel* owner, const wxSize& size);
  void OnMouseWheel(wxMouseEvent& event) override;

 private:
  void OnMouseEnter(wxMouseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);

  cPulsesPanel* owner;
  wxDECLARE_EVENT_TABLE();
};

// The fixed column left of the columns.
class cSidePanel : public wxPanel {
 public:
  cSidePanel(wxWindow* parent, int width);
};

// One side row: date, time, measure number and report line number of the pulse row beside it.
class cSideValuesPanel : public wxPanel {
 public:
  cSideValuesPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, cPulsesPanel* owner);

  cStaticText* dateLabel;
  cStaticText* timeLabel;
  cStaticText* measureLabel;
  cStaticText* reportLabel;
  int reportRow = -1;  // -1 while the row shows nothing

 private:
  void OnLeftDoubleClick(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  cPulsesPanel* owner;
  wxDECLARE_EVENT_TABLE();
};

class cPulseColPanelAdmin;

// One column: the channel's header and per row a pulse graph with its values table.
class cPulseColPanel : public wxPanel, public cMouseWheelEventReceiver {
 public:
  cPulseColPanel(wxWindow* parent, cPulseColPanelAdmin* admin, cMouseWheelEventReceiver* wheelTarget);

  void SetRowCount(int n);
  void SetPulse(int row, const cSatMeasure& measure, bool highlight, bool refresh);
  void ClearRow(int row, bool refresh);
  void LayoutRows();
  void OnMouseWheel(wxMouseEvent& event) override;

  cViewField* header;
  std::vector<cSatGraphPanel*> graphs;
  std::vector<const cSatMeasure*> measures;  // not owned; null for an empty row
  std::vector<cValuesPanel*> values;

 private:
  void OnMouseEnter(wxMouseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);

  cMouseWheelEventReceiver* wheelTarget;
  cPulseColPanelAdmin* admin;
  wxDECLARE_EVENT_TABLE();
};

// The page's columns, value lines and side rows.
class cPulseColPanelAdmin {
 public:
  explicit cPulseColPanelAdmin(cPulsesPanel* owner);
  virtual ~cPulseColPanelAdmin() = default;

  void InsertColumn(int device, int position);
  void RemoveColumn(int index);
  void SetAvailableHeight(const wxSize& size);
  // The change in the row count.
  int CalcRowCount();
  void InsertValueLine(int valueType, int position);
  void RemoveValueLine(int position);
  void SetSideRow(int row, const cRecord& entry, int reportRow, bool highlight);
  void HideRow(int row, bool refresh);
  void HideAll();
  int Pitch() const { return graphHeight + lineHeight * int(valueTypes.size()); }

  std::vector<cPulseColPanel*> columns;
  int rowCount = 0;
  int headerHeight = kPulseHeaderHeight;
  int graphHeight = kPulseGraphHeight;
  bool relayoutPending = false;
  cSidePanel* sidePanel = nullptr;
  int availableHeight = 0;
  wxBoxSizer* columnsSizer = nullptr;
  cMyScrolledWindow* columnsWindow = nullptr;
  int lineHeight = 0;
  int sideWidth = 0;
  std::vector<int> valueTypes;
  std::vector<cSideValuesPanel*> sideRows;
  std::vector<int> deviceNumbers;

 private:
  cPulsesPanel* owner;
};

class cPulsesPanel : public wxPanel, public cUpdateable, public cCommandProcessor, public cPulseGrid {
 public:
  enum {
    idClearAll = 200,
    idLoad = 201,
    idSave = 202,
    idPrintPulses = 207,
    idOptions = 208,
    idFollowSelection = 209,
    idColumnsWindow = 210,
    idRowScrollBar = 211,
    idViewSidebar = 212,
    idSideBarNotebook = 213,
    idSideColumn = 214,
    idJumpToSelection = 215,
  };

  cPulsesPanel(wxWindow* parent, cWinData& data);
  ~cPulsesPanel() override;

  void Update() override;
  void OnPlainCommand(cCommand* command) override;
  void OnDeviceCommand(cDeviceCommand* command) override;
  wxString GetProcessorName() const override { return "cPulsesPanel"; }

  void ClearSelection() { rows.ClearSelection(); }
  void SelectReportRow(int row) { rows.SelectReportRow(row); }
  void ShowRowExtending(int row, bool refresh) { rows.ShowRowExtending(row, refresh); }
  // The Options menu as a popup would show it; made anew each time.
  std::unique_ptr<wxMenu> BuildOptionsMenu() const;

  // --- cPulseGrid -------------------------------------------------------------------------------------------
  bool IsActive() const override { return IsUpdateActive(); }
  void MarkDirty() override;
  void RequestUpdate() override { cUpdateable::RequestUpdate(false); }
  void PostSelectionCleared() override;
  bool IsChannelSelected(int device) const override;
  std::vector<int> WantedValueTypes() const override;
  void SetRowScrollBar(const cScrollSetting& bar) override;
  void LayoutColumns() override;
  void LayoutPage() override { Layout(); }
  int RowCount() const override { return admin.rowCount; }
  int ColumnCount() const override { return int(admin.columns.size()); }
  int ColumnDevice(int column) const override { return admin.deviceNumbers[size_t(column)]; }
  void InsertColumn(int device, int position) override { admin.InsertColumn(device, position); }
  void RemoveColumn(int column) override { admin.RemoveColumn(column); }
  const std::vector<int>& ValueLines() const override { return admin.valueTypes; }
  void InsertValueLine(int valueType, int position) override { admin.InsertValueLine(valueType, position); }
  void RemoveValueLine(int position) override { admin.RemoveValueLine(position); }
  void HideRow(int row, bool refresh) override { admin.HideRow(row, refresh); }
  void HideAll() override { admin.HideAll(); }
  void SetSideRow(int row, const cRecord& entry, int reportRow, bool highlight) override {
    admin.SetSideRow(row, entry, reportRow, highlight);
  }
  void SetPulse(int column, int row, const cSatMeasure& measure, bool highlight, bool refresh) override {
    admin.columns[size_t(column)]->SetPulse(row, measure, highlight, refresh);
  }
  void ClearRow(int column, int row, bool refresh) override { admin.columns[size_t(column)]->ClearRow(row, refresh); }
  void ShowSideColumn(bool show) override;
  void RefreshColumns() override;

  cPulseColPanelAdmin admin;
  cPulseRows rows;
  cWinData& data;
  wxCheckBox* viewSidebarBox = nullptr;
  cSidePanel* sidePanel = nullptr;
  cMyScrolledWindow* columnsWindow = nullptr;
  wxBoxSizer* columnsSizer = nullptr;
  cScrollBar* rowScrollBar = nullptr;
  wxPanel* sideBarContainer = nullptr;
  cSideBarPanel* sideBar = nullptr;
  cChannelListBox* channelList = nullptr;
  cButton* optionsButton = nullptr;

 protected:
  // Pops the menu up at the point; window tests take it over, since a popped-up menu waits for the user.
  virtual void PopupOptions(wxMenu& menu, const wxPoint& point);

 private:
  void OnSize(wxSizeEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnClearAllDataButton(wxCommandEvent& event);
  void OnLoadButton(wxCommandEvent& event);
  void OnSaveButton(wxCommandEvent& event);
  void OnPrintPulsesButton(wxCommandEvent& event);
  void OnFollowSelection(wxCommandEvent& event);
  void OnJumpToSelection(wxCommandEvent& event);
  void OnViewSidebar(wxCommandEvent& event);
  void OnOptionsButton(wxCommandEvent& event);
  wxDECLARE_EVENT_TABLE();
};
