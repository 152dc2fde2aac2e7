// What the report tests share: the window-free report with a fixed-width font (6 pixels a character, "0"
// 10 pixels high, so 13-pixel rows) on the data tests' own bus, the devices and choices its columns read,
// recorders of what it draws, says and exports, and the checker of the cache invariants.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/valuetypeids.h"
#include "report/reportcore.h"
#include "ui/sidebarlogic.h"
#include "tests/data/support/datafixture.h"
#include "tests/report/support/noprompts.h"

namespace reporttest {

inline constexpr int kCharWidth = 6;
inline constexpr int kRowHeight = 13;

// A side bar that notes what the side-bar commands ask of it.
class cRecordingSideBar : public cSideBarInterface {
 public:
  void EnableValueType(int valueType, bool enable) override {
    calls.push_back((enable ? "enable " : "disable ") + std::to_string(valueType));
  }
  void UncheckAllValueTypes(bool uncheck) override { calls.push_back(uncheck ? "untick all" : "tick all"); }
  void CheckValueType(int valueType, bool check) override {
    calls.push_back((check ? "tick " : "untick ") + std::to_string(valueType));
  }
  std::vector<int> GetShownValueTypes() const override { return {}; }

  std::vector<std::string> calls;
};

class FakeReport : public cReportCore {
 public:
  explicit FakeReport(cData& data) : cReportCore(data, exportPrompts, kCharWidth, kRowHeight - 3) {}

  int TextWidth(const wxString& text) const override { return kCharWidth * int(text.length()); }
  int CanvasHeight() const override { return canvasHeight; }
  int CanvasWidth() const override { return canvasWidth; }
  std::vector<cReportDevice> ReportDevices() const override { return devices; }
  bool IsChannelShown(int channel) const override { return !hiddenChannels.count(channel); }
  std::vector<int> ShownValueTypes() const override { return shownTypes; }
  cSideBarInterface* SideBar() const override { return &sideBar; }
  void DrawAll(bool) override { ++drawAll; }
  void DrawLine(int position) override { drawnLines.push_back(position); }
  void Beep() override { ++beeps; }
  void ShowMessage(const wxString& caption, const wxString& text) override {
    messages.push_back((caption + ": " + text).utf8_string());
  }
  void ShowSidebar(bool show, bool updateCheckbox) override {
    sidebar.push_back(std::string(show ? "show" : "hide") + (updateCheckbox ? " with box" : ""));
  }
  void Rebuild(int start) override {
    ++rebuilds;
    cReportCore::Rebuild(start);
  }
  void ExportRows(int first, int last) override { exports.push_back(wxString::Format("dialog %d-%d", first, last)); }

  // A canvas that shows rows line slots: rows - 1 whole rows and a part of one more.
  void SetCanvasRows(int rows) { canvasHeight = (rows - 1) * kRowHeight + 1; }

  int canvasHeight = 9 * kRowHeight + 1;  // 10 line slots
  int canvasWidth = 600;
  std::vector<cReportDevice> devices;
  std::set<int> hiddenChannels;
  std::vector<int> shownTypes{vt_F, vt_FmPrime, vt_PAR};
  int drawAll = 0;
  std::vector<int> drawnLines;
  int beeps = 0;
  std::vector<std::string> messages;
  int rebuilds = 0;
  std::vector<wxString> exports;
  cNoPrompts exportPrompts;  // constructed after the core, which only keeps the reference
  std::vector<std::string> sidebar;
  mutable cRecordingSideBar sideBar;
};

// The invariants of the cache against the data object; "" when all hold.
inline std::string CheckCache(const FakeReport& report, const cData& data) {
  std::ostringstream fault;
  const int rowCount = data.ReportRowCount();
  if (report.firstRow < 0) fault << "firstRow " << report.firstRow << " below 0; ";
  if (report.firstRow + report.CacheSize() > rowCount) fault << "the cache reaches past the last row; ";
  if (size_t(report.CacheSize()) >= report.CacheCapacity()) fault << "the cache holds as many lines as slots; ";
  for (int i = 0; i < report.CacheSize(); ++i) {
    const int row = report.firstRow + i;
    const cReportLine* line = report.LineAt(i);
    if (!line) {
      fault << "position " << i << " empty; ";
      continue;
    }
    if (line->cells[0] != ReportRowNumber(row)) fault << "row " << row << " numbered " << line->cells[0] << "; ";
    if (uint64_t(line->entryTime) != data.RowTime(row)) fault << "row " << row << " holds another record's line; ";
    const bool measureRow = data.ReportRows()[size_t(row)]->measureRow;
    if ((line->GetKind() == cReportLine::k_Columns) != measureRow) fault << "row " << row << " of the wrong kind; ";
  }
  if (report.topIndex < 0) fault << "topIndex " << report.topIndex << " below 0; ";
  if (report.FirstVisibleRow() > rowCount + 2)
    fault << "first visible row " << report.FirstVisibleRow() << " past the end; ";
  if (report.caretRow < 0 || report.caretRow > rowCount) fault << "caret row " << report.caretRow << " outside; ";
  return fault.str();
}

// The report on a data object filled through the data tests' bus; it starts hidden, as on a new page.
class ReportTest : public datatest::DataTest {
 protected:
  ReportTest() {
    report = std::make_unique<FakeReport>(*data);
    report->devices = {{1, {vt_F, vt_FmPrime, vt_PAR, vt_YII}}, {2, {vt_F, vt_PAR}}};
    report->SubscribeToBus();
  }
  ~ReportTest() override { report.reset(); }

  static int64_t TimeOfRow(int i) { return datatest::kBaseTime + 1000 * int64_t(i); }
  // n rows of one pulse each on channel 1 from row `from` on, measure numbers from + 1 on.
  // No automatic chart start in front of the first one, so that row i is pulse i.
  void AddPulses(int n, int from = 0) {
    data->SetChartStartNeeded(false);
    for (int i = from; i < from + n; ++i) Deliver(datatest::Pulse(TimeOfRow(i), 1, i + 1, 100 + i, 500 + i));
  }
  void AddComment(int64_t time, const wxString& text) { Deliver(datatest::Sync(time, kSyncUserComment, "", text)); }
  void Show() { report->SetUpdateActive(true); }
  void Check(const std::string& step = "") { EXPECT_EQ(CheckCache(*report, *data), "") << step; }
  std::vector<std::string> RowNumbers() const {
    std::vector<std::string> numbers;
    for (int i = 0; i < report->CacheSize(); ++i) numbers.push_back(report->LineAt(i)->cells[0].utf8_string());
    return numbers;
  }
  wxString Cell(int row, int column) const {
    const cReportLine* line = report->CachedLine(row);
    return line && size_t(column) < line->cells.size() ? line->cells[size_t(column)] : wxString("<none>");
  }

  std::unique_ptr<FakeReport> report;
};

}  // namespace reporttest
