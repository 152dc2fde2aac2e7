// The "Report" page of the main notebook: the table of report lines with its header strip, scroll bars,
// button bar, Options menu and the side panel whose value-type bar and channel list choose the columns.
// The window side of cReportCore: it measures and draws into one back buffer, turns mouse and keys into
// the core's operations, and prints the HTML table.
#pragma once
#include <memory>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>

#include "core/globaltimer.h"
#include "core/wheelreceiver.h"
#include "report/reportcore.h"

#include <functional>
#include <wx/html/htmprint.h>

class cChannelListBox;
class cCheckbox;
class cDataPrompts;
class cReport;
class cScrollBar;
class cSideBarPanel;
class cWinData;
class wxMenu;
class wxNotebook;

// The drawing area: it shows the back buffer and hands mouse and keys to the report.
class cReportCanvas : public wxPanel, public cMouseWheelEventReceiver {
 public:
  cReportCanvas(wxWindow* parent, cReport& report, int caretHeight);
  ~cReportCanvas() override;

  void OnMouseWheel(wxMouseEvent& event) override;

  bool buttonHeld = true;  // the first right click waits for a release of the left button
  bool dragged = false;
  bool autoScrolling = false;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDouble(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);

  cReport& report;
};

// The printing object of the page. printTo, when set, takes the laid-out pages instead of the printer, as
// when the pages go into a file.
class cReportPrinting : public wxHtmlEasyPrinting {
 public:
  using wxHtmlEasyPrinting::wxHtmlEasyPrinting;
  std::function<bool(wxHtmlPrintout&)> printTo;

 protected:
  bool DoPrint(wxHtmlPrintout* printout) override {
    return printTo ? printTo(*printout) : wxHtmlEasyPrinting::DoPrint(printout);
  }
};

// The strip of column titles above the canvas.
class cHeadlinePanel : public wxPanel {
 public:
  cHeadlinePanel(wxWindow* parent, cReport& report, int height);

 private:
  void OnPaint(wxPaintEvent& event);
  cReport& report;
};

class cReport : public wxPanel, public cReportCore {
 public:
  // Menu and control ids of the page.
  enum {
    id_Canvas = 100, id_VerticalBar = 101, id_HorizontalBar = 102, id_ClearAll = 103, id_Load = 104, id_Save = 105,
    id_Print = 110, id_PageSetup = 111, id_Preview = 112, id_ViewSidebar = 113, id_Options = 114,
    id_ExportSelected = 115, id_ExportAll = 116, id_FollowSelection = 119, id_ShowMark = 120,
    id_JumpToSelection = 121, id_DeleteSelected = 122, id_PrintSelected = 123, id_PreviewSelected = 124,
    id_InsertSettings = 125, id_MarkLightCurve = 126, id_SideNotebook = 118
  };

  // data is not owned; prompts (not owned) puts up the message boxes, null for the program's own.
  cReport(wxWindow* parent, cWinData& data, cDataPrompts* prompts = nullptr);
  ~cReport() override;

  // Both the window's update and the throttle's.
  void Update() override;

  int TextWidth(const wxString& text) const override;
  int CanvasHeight() const override;
  int CanvasWidth() const override;
  std::vector<cReportDevice> ReportDevices() const override;
  bool IsChannelShown(int channel) const override;
  std::vector<int> ShownValueTypes() const override;
  cSideBarInterface* SideBar() const override;
  void DrawAll(bool placeCaret) override;
  void DrawLine(int position) override;
  void RepaintNumberColumn() override;
  void RefreshHeader() override;
  void SetScrollBars(bool vertical, bool horizontal, bool repaint) override;
  void MoveCaret(int x, int y) override;
  void Beep() override;
  void ShowMessage(const wxString& caption, const wxString& text) override;
  void OptionsChanged() override;
  void FocusCanvas() override;
  void LayoutPage() override;
  void ShowSidebar(bool show, bool updateCheckbox) override;
  void ExportRows(int first, int last) override;
  wxWindow* DialogParent() const override { return const_cast<cReport*>(this); }

  void PaintHeader(wxDC& dc);
  // The Options menu with the selection items while a selection exists, popped up at the mouse.
  void ShowOptionsMenu();
  void UpdateOptionsMenu();
  // The page's actions on the data object.
  bool ClearAll();
  void Load();
  void Save();
  // The drag's auto-scroll on the slow tick: towards the top or the end; stopped by StopAutoScroll.
  void StartAutoScroll(bool towardsTop);
  void StopAutoScroll();

  cReportCanvas& Canvas() const { return *canvas; }
  cHeadlinePanel& Headline() const { return *headline; }
  wxMenu& OptionsMenu() const { return *options; }
  const wxBitmap& BackBuffer() const { return backBuffer; }
  // The measuring context, with the back buffer selected.
  wxDC& BufferDC() const { return measure; }
  cReportPrinting& Printer() const { return *printer; }
  cSideBarPanel& SideBarPanel() const { return *sideBar; }
  cChannelListBox& ChannelList() const { return *channels; }

  // The HTML of rows first to end - 1, printed or previewed.
  void PrintRows(int first, int end, bool preview);

 protected:
  // Pops the Options menu up.
  virtual void PopupOptions() { PopupMenu(options.get()); }

 private:
  class cAutoScroll : public cGlobalTimer {
   public:
    explicit cAutoScroll(cReport& report) : report(report) {}
    void OnSlowTick() override { report.AutoScrollStep(towardsTop); }
    bool towardsTop = true;

   private:
    cReport& report;
  };

  void BuildLayout(int zeroHeight);
  void BuildSidePanel();
  void BindActions();
  void DrawRow(int position, bool erase);
  void OnSize(wxSizeEvent& event);
  void OnScrollVertical(wxScrollEvent& event);
  void OnScrollHorizontal(wxScrollEvent& event);

  bool IsSelected(int row) const;

  cWinData& winData;
  mutable wxMemoryDC measure;  // the 8-point font; selected into the back buffer while drawing
  wxBitmap backBuffer;
  cReportCanvas* canvas = nullptr;
  cHeadlinePanel* headline = nullptr;
  cScrollBar* vertical = nullptr;
  cScrollBar* horizontal = nullptr;
  cCheckbox* viewSidebar = nullptr;
  wxPanel* sidePanel = nullptr;
  wxNotebook* sideNotebook = nullptr;
  cSideBarPanel* sideBar = nullptr;
  cChannelListBox* channels = nullptr;
  std::unique_ptr<wxMenu> options;
  std::unique_ptr<cReportPrinting> printer;
  cAutoScroll autoScroll{*this};
};
