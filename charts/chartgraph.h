// The chart pages: the records of the open data set over time ("Chart", "Induct. Curve", the teaching
// window's chart) or over PAR ("Light Curve"), with the record list, the value-type side bar and channel
// list, the record commands of the bus and the ';' exports. One class, four kinds (eChartKind).
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "charts/chartexport.h"
#include "charts/chartseries.h"
#include "charts/graphpanel.h"
#include "core/commandprocessor.h"

class cChannelListBox;
class cDataPrompts;
class cSideBarInterface;
class cSideBarPanel;
class cWinData;
class wxButton;
class wxConfigBase;
class wxListBox;
class wxNotebook;

// The two export dialogs of the chart pages, behind one interface so that tests answer them.
class cChartDialogs {
 public:
  virtual ~cChartDialogs() = default;
  // "Export Format": the time columns, datetime ticked on entry; false when cancelled.
  virtual bool AskTimeColumns(wxWindow* parent, cExportTimeColumns& columns) = 0;
  // "Export Regression Data": the texts of the two light-curve fields (1 to count, both "1" on entry) and the
  // time columns; false when cancelled.
  virtual bool AskRegressionRange(wxWindow* parent, int count, wxString& from, wxString& to,
                                  cExportTimeColumns& columns) = 0;
};

// The dialogs as windows.
cChartDialogs& GuiChartDialogs();

class cChartGraph : public cGraphPanel, public cCommandProcessor {
 public:
  enum {
    idRecOnline = 1000,
    idChannelList = 1001,
    idFloat = 1002,
    idRecordList = 1003,
    idNewRecord = 1004,
    idOptions = 1006,
    idZoomToSelection = 1007,
    idExportRecord = 1008,
    idExportSelection = 1009,
    idStartStop = 1010,
    idDeleteRecord = 1011,
    idSelectCurrent = 1012,
    idExportRegression = 1013,
    idSplitSelection = 1014,
  };

  // prompts null: the controls' message boxes and file dialogs; dialogs null: GuiChartDialogs; config null:
  // the process's configuration. None is owned.
  cChartGraph(wxWindow* parent, int kind, cWinData& data, cDataPrompts* prompts = nullptr,
              cChartDialogs* dialogs = nullptr, wxConfigBase* config = nullptr);
  ~cChartGraph() override;

  // --- Graph hooks ----------------------------------------------------------------------------------------------
  void OnSelectionChanged(int64_t from, int64_t to) override;
  void ReservedHookB(int) override {}
  void OnTitleChanged(const wxString& text) override;
  void OnClearAllData() override;
  void OnLoad() override;
  void OnSave() override;
  wxString GetTitleText() const override;
  void OnChoiceChanged() override;
  void ShowContextMenu(const wxPoint& point) override;

  // --- Bus ------------------------------------------------------------------------------------------------------
  void OnPlainCommand(cCommand* command) override;
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  void OnSidebarCommand(cSidebarCommand* command) override;
  wxString GetProcessorName() const override { return "cChartGraph"; }

  // Rebuilds the series from the shown record and redraws.
  void Update() override;
  // Shown, the page's value-type boxes are made if they are not yet.
  void SetUpdateActive(bool on) override;

  // --- Records --------------------------------------------------------------------------------------------------
  void UpdateRecordList();
  void SelectRecord(int n, bool selectInList);
  void ShowRecordComment();
  // The entry of the shown record's start sync (-1 none) and the entry that closes it, else the entry count.
  void GetRecordRange(int& start, int& end) const;
  // time 0: now.
  void StartNewRecord(int64_t time);
  // "light curve", "induction curve" or "record".
  wxString GetRecordKindWord() const;
  // The items of the context menu as it would open now: id and text, a separator as id 0.
  std::vector<std::pair<int, wxString>> ContextMenuItems() const;

  // --- Exports --------------------------------------------------------------------------------------------------
  void OnExportRecord();
  void OnExportSelection();
  void ExportRecords(int first, int last);
  void WriteExportFile(int first, int last, const wxString& path, bool datetime, bool absolute, bool relative);
  void OnExportRegressionData();

  // The teaching window widens the x range and asks the next update to fit the y axes once.
  void RequestYAutoscale() { yRescalePending = true; }
  bool YAutoscalePending() const { return yRescalePending; }

  // --- State, for the teaching window and the tests ---------------------------------------------------------
  int Kind() const { return kind; }
  int StartSyncKind() const { return startSyncKind; }
  int RecordIndex() const { return recordIndex; }
  int CurrentChannel() const { return currentChannel; }
  bool IsFloating() const { return floating; }
  wxListBox* RecordList() const { return recordList; }
  cChannelListBox* ChannelList() const { return channelList; }
  cSideBarInterface* SideBar() const { return sideBar; }
  wxNotebook* Notebook() const { return notebook; }
  wxButton* StartStopButton() const { return startStopButton; }
  wxButton* FloatButton() const { return floatButton; }
  wxWindow* ResolutionSelector() const { return resolutionSelector; }
  // The page that the last "Float" made, in its frame; null once the user closed that frame.
  cChartGraph* LastCopy() const { return static_cast<cChartGraph*>(lastCopy.get()); }

  // The last seen state of "FOFM", shared by every chart page; tests start from "not running".
  static void ResetFoFmState();

 protected:
  // The types the side bar shows: ticked, and delivered by a connected device.
  virtual std::vector<int> CollectShownTypes() const;

 private:
  void BuildSideColumn();
  void BuildButtonRow();
  void InstallScales();
  void InstallTimeTable();
  void OnChannelListSelect(wxCommandEvent&) { Update(); }
  void OnRecOnlineCheckbox(wxCommandEvent&) {}
  void OnFloatButton(wxCommandEvent& event);
  void OnRecordListSelect(wxCommandEvent& event);
  void OnNewRecordButton(wxCommandEvent& event);
  void OnOptionsButton(wxCommandEvent& event);
  void OnZoomToSelectionMenu(wxCommandEvent& event);
  void OnExportRecordMenu(wxCommandEvent&) { OnExportRecord(); }
  void OnExportSelectionMenu(wxCommandEvent&) { OnExportSelection(); }
  void OnStartStopChartButton(wxCommandEvent& event);
  void OnDeleteRecordButton(wxCommandEvent& event);
  void OnSelectCurrentRecord(wxCommandEvent& event);
  void OnExportRegressionMenu(wxCommandEvent&) { OnExportRegressionData(); }
  void OnSplitSelection(wxCommandEvent& event);
  // An autoscale command of the page's own family ("Chart", "LightCurve", "InductionCurve").
  bool HandleAutoscaleCommand(const wxString& text);
  void SetStartStopState(bool running);
  void ReportFileFailure(eExportFileResult result, const wxString& path);
  std::vector<int> SelectedChannels() const;
  cDataPrompts& Prompts() const;
  wxConfigBase& Config() const;

  int recordIndex = -1;
  int currentChannel = -1;
  bool commentEditsEnabled = true;
  bool yRescalePending = false;
  int kind;
  int startSyncKind;
  bool floating;
  wxPanel* recordPanel = nullptr;
  wxListBox* recordList = nullptr;
  cChannelListBox* channelList = nullptr;
  cSideBarInterface* sideBar = nullptr;
  cSideBarPanel* sideBarPanel = nullptr;  // the same as sideBar on kinds 0-2
  wxNotebook* notebook = nullptr;
  wxButton* startStopButton = nullptr;
  wxButton* floatButton = nullptr;
  wxWindow* resolutionSelector = nullptr;
  // The copy's frame is the user's to close: it goes without telling this page.
  wxWeakRef<wxWindow> lastCopy;

  cWinData& data;
  cDataPrompts* prompts;
  cChartDialogs* dialogs;
  wxConfigBase* config;
  cChartSeriesBuilder builder;

  wxDECLARE_EVENT_TABLE();
};
