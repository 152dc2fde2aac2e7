// The report without its windows: the columns, the line cache over the data object's report rows, the view
// state (scroll position, caret, selection), the bus commands, the keys, marking a light curve and the HTML
// of a range of rows. The window side derives from it and fills the drawing, measuring and dialog slots;
// the tests fill them with a fixed-width font and recorders.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

#include "core/commandprocessor.h"
#include "data/ringarray.h"
#include "report/export.h"
#include "report/exportrows.h"
#include "report/reportlines.h"
#include "ui/updateable.h"

class cData;
class cDataPrompts;
class cSideBarInterface;
class cRecord;
struct cReportRow;

// A device of the data set as the report's columns see it.
struct cReportDevice {
  int channel = 0;
  std::vector<int> valueTypes;  // in the device's order; a type listed twice gives two columns
};

// The scroll bar settings that the view state asks for.
struct cReportScroll {
  int position = 0;
  int thumb = 0;
  int range = 0;
  int page = 0;
};

// The export reads the report through cExportRows: each row's line built afresh, as the view builds it.
class cReportCore : public cUpdateable, public cCommandProcessor, public cExportRows {
 public:
  static constexpr int kFixedColumns = 5;
  static constexpr int kMarkType = 211;         // the type of the fixed and mark columns
  static constexpr int kNumberWidthIndex = 212;  // width index of fixed column i: 212 + i
  static constexpr int kWidthEntries = 217;
  static constexpr size_t kMinCacheSlots = 101;
  // Menu ids of the two check items the report reads.
  static constexpr int kFollowSelectionId = 119;
  static constexpr int kShowMarkId = 120;
  // Key codes of HandleKey.
  enum eKey {
    key_Back = 8, key_Return = 13, key_Delete = 127, key_End = 312, key_Home = 313, key_Left = 314, key_Up = 315,
    key_Right = 316, key_Down = 317, key_PageUp = 366, key_PageDown = 367
  };

  // data and prompts are not owned; prompts puts up the export's error box. textZeroWidth: the width of the
  // text "0" in the report's font.
  cReportCore(cData& data, cDataPrompts& prompts, int textZeroWidth, int textZeroHeight);
  ~cReportCore() override;

  // --- Slots of the window side ---------------------------------------------------------------------------
  // The pixel width of a text in the report's font.
  virtual int TextWidth(const wxString& text) const = 0;
  virtual int CanvasHeight() const = 0;
  virtual int CanvasWidth() const = 0;
  // The devices in the data set's order, the channels the channel list shows, the types the side bar shows.
  virtual std::vector<cReportDevice> ReportDevices() const { return {}; }
  virtual bool IsChannelShown(int channel) const { return (void)channel, true; }
  virtual std::vector<int> ShownValueTypes() const { return {}; }
  // The side bar that the side-bar commands switch; null for none.
  virtual cSideBarInterface* SideBar() const { return nullptr; }
  // Drawing: every visible line, one line (cache position), the row-number column, the header strip.
  virtual void DrawAll(bool placeCaret) { (void)placeCaret; }
  virtual void DrawLine(int position) { (void)position; }
  virtual void RepaintNumberColumn() {}
  virtual void RefreshHeader() {}
  // The scroll bars from VerticalScroll and HorizontalScroll.
  virtual void SetScrollBars(bool vertical, bool horizontal, bool repaint) { (void)vertical, (void)horizontal, (void)repaint; }
  // The canvas caret at (x, y) in canvas pixels.
  virtual void MoveCaret(int x, int y) { (void)x, (void)y; }
  virtual void Beep() {}
  // A modal box with an OK button.
  virtual void ShowMessage(const wxString& caption, const wxString& text) { (void)caption, (void)text; }
  // The two check items changed from outside (a command).
  virtual void OptionsChanged() {}
  virtual void FocusCanvas() {}
  // Lays the page out after a rebuild.
  virtual void LayoutPage() {}

  // The "Export Parameters" dialog for rows first to last (inclusive), the window side's.
  virtual void ExportRows(int first, int last) { (void)first, (void)last; }
  // The window that parents the export's boxes; null for none.
  virtual wxWindow* DialogParent() const { return nullptr; }
  // Channels 8, 4, 5, 6 and 29 with the current state replayed; the derived class calls it once it stands,
  // because the replay reaches its slots.
  void SubscribeToBus();

  // --- Lines and columns ----------------------------------------------------------------------------------
  int GetRowCount() const override;
  int GetColumnCount() const override { return columnCount; }
  bool IsMeasureRow(int row) const override;
  int32_t FirstRecordType(int row) const override;
  cExportLine BuildLine(int row) const override;
  // A measure row's values as the numbers they show, its date and time cells left empty.
  void BuildExportCells(int row, cExportCells& cells) const override;
  void ExportError(const wxString& text) override { SendError(text); }
  bool IsMultiEntryRow(int row) const;
  void RebuildColumns();
  void ResetColumns();
  void ComputeTotalWidth();
  int FirstColumnOfChannel(int channel) const;
  // The next slow measure with that measure number after position in the data object's records; null at the end.
  const cRecord* NextMeasureOfRow(int& position, int measureNumber) const;
  void FillValueCells(cReportLine& line, int row) const;
  // Builds the line of the row after the cache (atEnd) or before it; true when that dropped a line.
  virtual bool DoAddLine(bool atEnd);
  // Builds the line of a new row that lies inside the cache and puts it in place.
  bool InsertLine(int row);
  // How far a line's text reaches past the fixed columns; 0 for a columns line.
  int TextReach(const cReportLine& line) const;
  void WidenForText(const cReportLine& line);
  int ContentWidth() const;
  wxString GetColumnTitle(int column) const override;
  int ColumnWidthAt(int column) const { return columnWidth[size_t(WidthIndex(column))]; }

  // --- Cache and scrolling --------------------------------------------------------------------------------
  virtual void Reset();
  void FillFrom(int row);
  virtual void Rebuild(int start);
  void ScrollTo(int row, bool placeCaret);
  void RefreshRow(int row);
  void OnRowRemoved(int row);
  void OnRowChanged(int row, bool isNew);
  // Recomputes visibleRows from the canvas and tops the cache up; the window side calls it on resize.
  void Resized();
  // The cached line of a row, null when the row is not cached.
  cReportLine* CachedLine(int row) const;
  cReportLine* LineAt(int position) const { return cache.At(size_t(position)); }
  int CacheSize() const { return int(cache.Size()); }
  size_t CacheCapacity() const { return cache.Capacity(); }
  int FirstVisibleRow() const { return firstRow + topIndex; }
  cReportScroll VerticalScroll() const;
  cReportScroll HorizontalScroll() const;
  // Every visible line drawn anew; with placeCaret the caret goes to desiredX on its row first.
  void RedrawAll(bool placeCaret);
  void RedrawLine(int position) { DrawLine(position); }

  // --- Bus, update and selection --------------------------------------------------------------------------
  void OnPlainCommand(cCommand* command) override;
  void OnSidebarCommand(cSidebarCommand* command) override;
  wxString GetProcessorName() const override { return "cReport"; }
  void Update() override;
  bool IsActive() const { return IsUpdateActive(); }
  void RequestUpdate() { cUpdateable::RequestUpdate(false); }
  void PublishSelection();
  bool PullSelection();
  void SelectRange(int a, int b);
  // The mouse: a button press at a row and content x (x with hOffset added), a drag to a row.
  void StartSelection(int row, int contentX);
  void ExtendSelectionTo(int row, int sidewaysPixels);
  // The wheel turned n lines (n > 0 towards the top); with the left button held the selection's end goes along.
  void WheelScroll(int n, bool leftButtonHeld);
  // One slow tick of the drag's auto-scroll.
  void AutoScrollStep(bool towardsTop);
  virtual void ShowSidebar(bool show, bool updateCheckbox) { (void)show, (void)updateCheckbox; }
  void SetFollowSelection(bool on) { followSelection = on; }
  void SetShowMark(bool on) { showMark = on; }
  bool FollowSelection() const { return followSelection; }
  bool ShowMark() const { return showMark; }
  // The page actions that touch the data.
  void DeleteSelected();
  void SetRowText(int row, const wxString& text);
  void RemoveRow(int row);
  void AddComment(int row, const wxString& text);
  void Post(std::unique_ptr<cBaseCommand> command) { PostCommand(std::move(command), false, false); }
  // Every row into the documents folder's time-stamped file without a dialog (the batch programs'
  // exports); the path written.
  wxString ExportToDocuments(eExportCommand command);

  // --- Caret and keys -------------------------------------------------------------------------------------
  bool HandleKey(int keyCode, bool shift, bool ctrl, bool alt);
  int NearestBoundary(const wxString& text, int x, int& k) const;
  int CaretPosInCell(const cReportLine& line, int column, int x, int& k) const;
  int ColumnAtX(int x, const cReportLine& line, int& start) const;
  int CaretXForRow(int x);
  // The caret at a canvas position (row from the top row, content x); y below the rows puts it after the last.
  void PlaceCaretAt(int slot, int contentX);
  bool EnsureCaretVisible();
  int CaretY() const { return (caretRow - firstRow - topIndex) * rowHeight; }

  // --- Light curve and printing ---------------------------------------------------------------------------
  void MarkAsLightCurve();
  // The HTML table of rows first to end - 1; cells escaped.
  wxString GetHtmlTable(int first, int end) const;

  // --- View state -----------------------------------------------------------------------------------------
  int firstRow = 0;     // the report row of cache element 0
  int topIndex = 0;     // the cache position of the first visible line
  int visibleRows = 0;  // line slots of the canvas: height / rowHeight + 1
  int totalWidth = 0;
  int fixedWidth = 0;
  int textOverflow = 0;
  int viewWidth = 0;
  int hOffset = 0;
  int rowHeight;
  int columnCount = 0;
  std::array<int, kWidthEntries> columnWidth{};
  std::array<int, kWidthEntries> leftAligned{};
  std::vector<int> columnType;
  std::vector<int> columnChannel;
  int caretRow = 0;
  int caretX = 0;
  int desiredX = 0;
  bool hasSelection = false;
  int selectionFirst = 0;
  int selectionLast = 0;
  bool selectionInReport = false;
  bool needsRebuild = false;
  bool ignoreNextSelectionChanged = true;

 protected:
  cData& data;
  cDataPrompts& prompts;

 private:
  int WidthIndex(int column) const { return column < kFixedColumns ? kNumberWidthIndex + column : columnType[size_t(column)]; }
  const cReportRow& Row(int row) const;
  // The records' position of a row's first record.
  int FirstPositionOfRow(int row) const;
  const cRecord* FirstRecordOfRow(int row) const;
  cReportLine* NewLine(int row, bool measureRow) const;
  // fill(column, measure, type) for each value and mark column of a measure row below cellCount that one of
  // the row's measures reaches, in FillValueCells's order.
  template <class Fill>
  void ForEachValueCell(int row, size_t cellCount, Fill&& fill) const;
  void FillColumnsLine(cReportLine& line, int row) const;
  void Renumber(int fromRow);
  void EnsureCacheCapacity();
  // Applies a row notice: at once when active, else at the next update.
  void ApplyRowNotice(int row, bool isNew);
  // "Report: newest line" and the line's cells, " | " between them, on the trace.
  void TraceNewestLine(int row) const;
  void OnReportCommand(const wxString& rest);
  void OnSyncChanged(const wxString& rest);
  bool SelectionOverlapsView() const;
  // Keys.
  void FinishMove();
  void FinishEdit(cReportLine& line, const wxString& text, int newX);
  // Down and Up: the caret one row on, at the x it aims for.
  bool StepCaretRow(int step);
  void KeyPage(bool down);
  void KeyLeft(cReportLine& line);
  void KeyRight(cReportLine& line);
  void KeyDelete(cReportLine& line);
  bool KeyBackspace(cReportLine* line);
  bool KeyReturn();
  bool KeyCharacter(int keyCode);
  int EndOfRowX() { return CaretXForRow(std::max(totalWidth, fixedWidth + textOverflow)); }
  // The editable cell of the caret's line with the caret in it: its column and start, -1 when not there.
  int CaretInEditableCell(const cReportLine& line, int& start) const;
  void AppendHtmlLine(wxString& html, const cReportLine& line) const;

  cRArray<cReportLine> cache{kMinCacheSlots};
  bool followSelection = true;
  bool showMark = false;
  bool addingComment = false;  // the data object's notice of the report's own comment names the row before it
};
