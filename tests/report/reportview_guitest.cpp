// The report page under a real display: what its back buffer shows, the mouse's selection and auto-scroll
// through the data object, the Options menu, the wheel, and printing the pages into a PDF file.
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

#include <wx/caret.h>
#include <wx/dcgraph.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>
#include <wx/radiobut.h>

#include "core/commandnametable.h"
#include "core/valuetypeids.h"
#include "core/commandrouter.h"
#include "core/variablestore.h"
#include "data/windata.h"
#include "devices/devices.h"
#include "devices/support/busrecorder.h"
#include "report/report.h"
#include "support/testsupport.h"
#include "tests/data/loadfakes.h"
#include "tests/data/support/datafixture.h"
#include "tests/report/support/csvreading.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/testprompts.h"
#include "ui/dataprompts_gui.h"

namespace reportview_guitest {

using qvtest::cModalScript;

// Joins each box into one "caption: text" line and returns at once, so that a test can end by
// requiring that nothing was reported.
class cNotingPrompts : public qvtest::cTestGuiPrompts {
 public:
  void ShowMessage(wxWindow*, const wxString& caption, const wxString& text) override {
    messages.push_back((caption + ": " + text).utf8_string());
  }
  std::vector<std::string> messages;
};

// Counts the requests for the popup where a real menu would wait for a user. The tests then read
// the filled menu from OptionsMenu().
class cTestReport : public cReport {
 public:
  using cReport::cReport;
  int menus = 0;

 protected:
  void PopupOptions() override { ++menus; }
};

// Sets up a whole report page around its own store, router, command table and data object. Records
// enter through the recorder's bus, input goes straight to the window's event handlers, and a test
// looks at the result in three ways: through the report's members, the data object's selection, or
// the pixels of a Snapshot(). Most steps need report->Update() before rows or pixels are read.
class ReportView : public ::testing::Test {
 protected:
  ReportView() {
    // The printed date must not depend on the machine's time zone; tzset() makes the C library
    // take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // The overrides go in before the data object and the page are built, so that lookups made
    // during construction already find the test's objects.
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    table = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(table.get());
    recorder = std::make_unique<qvtest::BusRecorder>();
    data = std::make_unique<cWinData>(prompts, loadDevices, timer);
    data->SetClock([] { return datatest::kBaseTime; });
    // Without an automatic chart start in front of the first record, pulse i is row i, which the
    // row numbers in the tests rely on.
    data->SetChartStartNeeded(false);
    // Frame and report are plain pointers because the window system owns them: the report goes as
    // a child of the frame, the frame through Destroy().
    frame = new wxFrame(nullptr, wxID_ANY, "report", wxPoint(0, 0), wxSize(900, 500));
    report = new cTestReport(frame, *data, &prompts);
    frame->Show();
    report->SetUpdateActive(true);
    // A loaded display lays the frame out late: wait until the canvas has its height.
    for (const qvtest::Deadline deadline(3000); !deadline.Passed() && report->Canvas().GetClientSize().y < 200;) {
      // Yielding lets the pending size events through. The loop also ends at the deadline, so a
      // lower canvas does not hang the test.
      wxYield();
      wxMilliSleep(10);
    }
    Settle();
    report->Resized();
  }
  ~ReportView() override {
    // Destroy() only schedules the frame's deletion. Settle() carries it out while the data object
    // that the report refers to still exists; the overrides come off last, after all of their
    // users.
    frame->Destroy();
    Settle();
    data.reset();
    recorder.reset();
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  static void Settle() {
    // Handling one event can queue another, so a single round would not be enough.
    for (int i = 0; i < 5; ++i) wxYield();
  }
  void AddPulses(int n) {
    // Pulse i lies 1000 * i after the base time and has number i + 1, so row 0 carries number 1.
    // Each call starts again at the base time; a second call in a test would repeat times and
    // numbers.
    for (int i = 0; i < n; ++i)
      recorder->Post(std::make_unique<cDataDeliveryCommand>(
          std::unique_ptr<cDataEntry>(datatest::Pulse(datatest::kBaseTime + 1000 * i, 1, i + 1))));
  }
  void AddComment(int64_t time, const wxString& text) {
    recorder->Post(std::make_unique<cDataDeliveryCommand>(
        std::unique_ptr<cDataEntry>(datatest::Sync(time, kSyncUserComment, "", text))));
  }
  // The back buffer as the canvas would copy it now.
  void Snapshot() {
    const wxSize size = report->BackBuffer().GetSize();
    wxBitmap copy(size);
    {
      // The inner block ends this DC before the bitmap is converted, since a bitmap should not be
      // read while it is selected into a DC.
      wxMemoryDC dc(copy);
      dc.Blit(0, 0, size.x, size.y, &report->BufferDC(), 0, 0);
    }
    image = copy.ConvertToImage();
  }
  // Reads the copy taken by the last Snapshot(), so a redraw shows up here only after a new one.
  wxColour Pixel(int x, int y) const { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); }
  // The inside of a row's cell below its text.
  int BelowText(int slot) const { return slot * report->rowHeight + report->rowHeight - 2; }
  // Delivers the event synchronously to the canvas's handler, without moving the real pointer.
  // leftDown is the button's state during the event, which is what makes a motion a drag.
  void Mouse(wxEventType type, int x, int y, bool leftDown) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = leftDown;
    event.SetEventObject(&report->Canvas());
    report->Canvas().GetEventHandler()->ProcessEvent(event);
  }
  // Sees the menu as it was last filled: after a change of selection, ShowOptionsMenu() has to run
  // first.
  bool Has(int id) const { return report->OptionsMenu().FindItem(id) != nullptr; }
  // A click on a button of the bar.
  void Click(int id) {
    wxWindow* button = report->FindWindow(id);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  // A menu item chosen, a check item toggled first as the menu does.
  void Choose(int id) {
    wxMenuItem* item = report->OptionsMenu().FindItem(id);
    ASSERT_NE(item, nullptr) << id;
    if (item->IsCheckable()) item->Check(!item->IsChecked());
    wxCommandEvent choice(wxEVT_MENU, id);
    // The event carries the new check state as its integer, as a real menu event does; a plain
    // item sends 0.
    choice.SetInt(item->IsCheckable() && item->IsChecked());
    report->GetEventHandler()->ProcessEvent(choice);
  }
  // Leaves out the first three cells, among them the row number in cell 0. A row without a cached
  // line gives an empty list, so two missing rows would compare equal unless the caller checks for
  // that.
  std::vector<std::string> CellsOfRow(int row) const {
    std::vector<std::string> cells;
    const cReportLine* line = report->CachedLine(row);
    for (size_t c = 3; line && c < line->cells.size(); ++c) cells.push_back(line->cells[c].utf8_string());
    return cells;
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> table;
  std::unique_ptr<qvtest::BusRecorder> recorder;
  cNotingPrompts prompts;
  datatest::cFakeLoadDevices loadDevices;
  cDataTimer timer;
  std::unique_ptr<cWinData> data;
  wxFrame* frame;
  cTestReport* report;
  qvtest::cModalGuard guard;
  wxImage image;
};

TEST_F(ReportView, CellsSelectionAndCaretAsDrawn) {
  AddPulses(30);
  // At 1500 the comment falls between the pulses at 1000 and 2000 and becomes row 2; the pulses
  // after it move down by one. Its 150 wide letters are meant to reach past the fixed columns.
  AddComment(datatest::kBaseTime + 1500, wxString(wxUniChar('w'), 150));
  report->Update();
  Snapshot();
  const int numberWidth = report->columnWidth[cReportCore::kNumberWidthIndex];
  EXPECT_EQ(Pixel(numberWidth / 2, BelowText(0)), wxGREY_BRUSH->GetColour()) << "the number column";
  EXPECT_EQ(Pixel(numberWidth + 4, BelowText(0)), wxColour(255, 255, 195)) << "a fixed cell of a row not selected";
  // The comment's text runs on past the fixed columns, unclipped.
  bool inked = false;
  // Scans the middle of slot 2, where the comment is drawn; a single pixel that is not white is
  // enough.
  for (int x = report->fixedWidth + 2; x < report->fixedWidth + 300 && x < report->BackBuffer().GetWidth(); ++x)
    inked = inked || Pixel(x, 2 * report->rowHeight + report->rowHeight / 2) != *wxWHITE;
  EXPECT_TRUE(inked);
  // Both ends belong to the selection: rows 3 and 4 change colour, row 5 keeps the normal one.
  report->SelectRange(3, 4);
  Snapshot();
  EXPECT_EQ(Pixel(numberWidth + 4, BelowText(3)), wxColour(150, 150, 255));
  EXPECT_EQ(Pixel(numberWidth + 4, BelowText(4)), wxColour(150, 150, 255));
  EXPECT_EQ(Pixel(numberWidth + 4, BelowText(5)), wxColour(255, 255, 195));
  report->caretRow = 2;
  report->desiredX = numberWidth + 30;
  report->RedrawAll(true);
  // The expected place comes from caretX as it stands after the redraw, not from the desired x,
  // and is shifted left by the horizontal offset. Row 2 is also slot 2, as the view begins at row
  // 0.
  EXPECT_EQ(report->Canvas().GetCaret()->GetPosition(),
            wxPoint(report->caretX - report->hOffset, 2 * report->rowHeight + 2));
}

TEST_F(ReportView, TheLeftBorderGoesWithAnOffsetAndAnEmptySetDrawsNoRows) {
  report->Update();
  Snapshot();
  for (int y : {1, 10, 30}) EXPECT_EQ(Pixel(20, y), *wxWHITE) << y;
  // The caret may stand from row 0 up to one past the last row, so an empty set leaves it only row
  // 0.
  EXPECT_EQ(report->caretRow, 0);
  AddPulses(3);
  report->Update();
  Snapshot();
  const wxColour grey = wxGREY_BRUSH->GetColour();
  EXPECT_NE(Pixel(0, BelowText(1)), grey) << "the left border line";
  // The offset is set directly, so the buffer follows only with the redraw. Canvas x 0 then shows
  // what was at x 10, inside the number column.
  report->hOffset = 10;
  report->RedrawAll(true);
  Snapshot();
  EXPECT_EQ(Pixel(0, BelowText(1)), grey) << "no border line: the number column begins left of the canvas";
}

TEST_F(ReportView, MouseSelectionAndAutoScrollGoThroughTheDataObject) {
  AddPulses(60);
  report->Update();
  const int rowHeight = report->rowHeight;
  // The view begins at row 0, so slot 3 is row 3; the extra 4 pixels put the point inside the slot
  // instead of on its edge.
  Mouse(wxEVT_LEFT_DOWN, 5, 3 * rowHeight + 4, true);
  int first = -1, last = -1;
  EXPECT_TRUE(data->SelectionActive());
  data->GetSelectionRows(first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 3));
  // Drops the lines of the button press, so that the Selection line found below stems from the
  // drag.
  recorder->Clear();
  Mouse(wxEVT_MOTION, 40, 6 * rowHeight + 4, true);
  data->GetSelectionRows(first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 6));
  ASSERT_FALSE(recorder->Lines({ch_Selection}).empty());
  // rfind() with position 0 tests only the beginning of the line, whatever rows follow it.
  EXPECT_EQ(recorder->Lines({ch_Selection}).back().rfind("8 Selection=", 0), 0u);
  // Below the canvas the drag scrolls on each slow tick.
  Mouse(wxEVT_MOTION, 40, report->Canvas().GetClientSize().y + 20, true);
  EXPECT_TRUE(report->Canvas().autoScrolling);
  // Steps are called by hand, so the result does not hang on a timer. Two slow steps take the view
  // from row 0 to row 6.
  report->AutoScrollStep(false);
  report->AutoScrollStep(false);
  EXPECT_EQ(report->FirstVisibleRow(), 6);
  data->GetSelectionRows(first, last);
  // The row where the drag began stays one end of the selection, while the other end follows the
  // bottom of the view: with 20 visible rows it would be 6 + 20 - 1 = 25.
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, report->FirstVisibleRow() + report->visibleRows - 1);
  Mouse(wxEVT_LEFT_UP, 40, report->Canvas().GetClientSize().y + 20, false);
  EXPECT_FALSE(report->Canvas().autoScrolling);
}

TEST_F(ReportView, AClickBelowTheLastRowPutsTheCaretAfterIt) {
  AddPulses(3);
  report->Update();
  // Three pulses fill rows 0 to 2, so slot 10 is empty. The caret goes to row 3, one past the
  // last, and to x 0 although the click was at 200.
  Mouse(wxEVT_LEFT_DOWN, 200, 10 * report->rowHeight, true);
  Mouse(wxEVT_LEFT_UP, 200, 10 * report->rowHeight, false);
  EXPECT_EQ(report->caretRow, 3);
  EXPECT_EQ(report->caretX, 0);
}

TEST_F(ReportView, TheOptionsMenuHoldsTheSelectionItemsOnlyWithASelection) {
  const int selectionItems[] = {cReport::id_ExportSelected, cReport::id_JumpToSelection, cReport::id_DeleteSelected,
                                cReport::id_PreviewSelected, cReport::id_PrintSelected, cReport::id_MarkLightCurve};
  AddPulses(5);
  report->Update();
  // The first right click waits for the left button to have been released once.
  Mouse(wxEVT_RIGHT_DOWN, 50, 5, false);
  EXPECT_EQ(report->menus, 0);
  Mouse(wxEVT_LEFT_DOWN, 50, 5, true);
  Mouse(wxEVT_LEFT_UP, 50, 5, false);
  Mouse(wxEVT_RIGHT_DOWN, 50, 5, false);
  EXPECT_EQ(report->menus, 1);
  // The count of the menu without a selection is kept, since the later counts are compared with
  // it.
  const size_t plain = report->OptionsMenu().GetMenuItemCount();
  EXPECT_EQ(plain, 9u);
  for (int id : selectionItems) EXPECT_FALSE(Has(id)) << id;
  report->SelectRange(1, 3);
  report->ShowOptionsMenu();
  for (int id : selectionItems) EXPECT_TRUE(Has(id)) << id;
  // The six items above and one entry more; GetMenuItemCount() counts separators too.
  EXPECT_EQ(report->OptionsMenu().GetMenuItemCount(), plain + 7);
  // Takes the selection back through the bus instead of the page, and the next filling of the menu
  // has to notice it.
  recorder->Post(std::make_unique<cCommand>(ch_Selection, "Selection=0"));
  report->ShowOptionsMenu();
  for (int id : selectionItems) EXPECT_FALSE(Has(id)) << id;
  EXPECT_EQ(report->OptionsMenu().GetMenuItemCount(), plain);
  // One popup from the right click and one from each of the two ShowOptionsMenu() calls.
  EXPECT_EQ(report->menus, 3);
}

TEST_F(ReportView, TheWheelStopsTwoSlotsBelowTheLastRow) {
  AddPulses(40);
  report->Update();
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  // 100 notches of 3 lines ask for 300 lines, far more than the 40 rows, so the limit decides
  // where the view stops. With 20 visible rows that is 40 + 2 - 20 = 22.
  wheel.m_wheelRotation = -120 * 100;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  report->Canvas().OnMouseWheel(wheel);
  EXPECT_EQ(report->FirstVisibleRow(), 40 + 2 - report->visibleRows);
  wheel.m_wheelRotation = 120 * 100;
  report->Canvas().OnMouseWheel(wheel);
  EXPECT_EQ(report->FirstVisibleRow(), 0);
}

// A context made from a cairo one does not know the size of its surface; the printout scales by it.
struct cContextSize : wxGraphicsContext {
  static void Set(wxGraphicsContext& context, double width, double height) {
    // A protected member may be named through the derived class, yet the pointer obtained belongs
    // to the base. It therefore works on any context, without casting it to a type it does not
    // have.
    context.*(&cContextSize::m_width) = width;
    context.*(&cContextSize::m_height) = height;
  }
};

// The pages that the printing object lays out, drawn onto a PDF surface of the cairo library that the
// window system has loaded.
bool PrintIntoPdf(wxHtmlPrintout& printout, const std::string& path) {
  using tSurfaceCreate = void* (*)(const char*, double, double);
  using tCreate = void* (*)(void*);
  using tShowPage = void (*)(void*);
  using tDestroy = void (*)(void*);
  // RTLD_DEFAULT searches the libraries already loaded, so the test itself need not link to cairo.
  // If a function is missing, nothing is drawn and the result is false.
  auto surfaceCreate = reinterpret_cast<tSurfaceCreate>(dlsym(RTLD_DEFAULT, "cairo_pdf_surface_create"));
  auto create = reinterpret_cast<tCreate>(dlsym(RTLD_DEFAULT, "cairo_create"));
  auto showPage = reinterpret_cast<tShowPage>(dlsym(RTLD_DEFAULT, "cairo_show_page"));
  auto destroy = reinterpret_cast<tDestroy>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
  auto surfaceDestroy = reinterpret_cast<tDestroy>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
  if (!surfaceCreate || !create || !showPage || !destroy || !surfaceDestroy) return false;
  const int width = 595, height = 842;  // A4 in points
  void* surface = surfaceCreate(path.c_str(), width, height);
  void* cairo = create(surface);
  {
    // The wxGCDC takes ownership of this context. The block makes both go before the cairo context
    // they draw on is destroyed.
    wxGraphicsContext* context = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo);
    cContextSize::Set(*context, width, height);
    wxGCDC dc(context);
    printout.SetDC(&dc);
    printout.SetPPIScreen(96, 96);
    // At 72 pixels an inch one pixel is one PDF point, so 595 by 842 pixels match the 210 by 297
    // mm given below.
    printout.SetPPIPrinter(72, 72);
    printout.SetPageSizePixels(width, height);
    printout.SetPageSizeMM(210, 297);
    printout.SetPaperRectPixels(wxRect(0, 0, width, height));
    // Preparation comes before GetPageInfo(), because the page count depends on the layout.
    printout.OnPreparePrinting();
    printout.OnBeginPrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    printout.OnBeginDocument(minPage, maxPage);
    for (int page = minPage; page <= maxPage; ++page) {
      printout.OnPrintPage(page);
      // Drawing still held back in the context has to reach the surface before the page is closed,
      // or it could land on the next one.
      dc.GetGraphicsContext()->Flush();
      showPage(cairo);
    }
    printout.OnEndDocument();
    printout.OnEndPrinting();
    // The printout belongs to the caller and outlives the DC, so it must not keep the pointer.
    printout.SetDC(nullptr);
  }
  // The cairo context holds a reference to the surface. Only when both are released is the PDF
  // complete for reading.
  destroy(cairo);
  surfaceDestroy(surface);
  return true;
}

TEST_F(ReportView, PrintedPagesCarryTheReportHeader) {
  AddPulses(120);
  report->Update();
  const std::string path = qvtest::TestHome() + "/report.pdf";
  bool printed = false;
  // Takes the place of the real printer and hands the outcome both to the report and to the test.
  report->Printer().printTo = [&](wxHtmlPrintout& printout) { return printed = PrintIntoPdf(printout, path); };
  report->PrintRows(0, report->GetRowCount(), false);
  ASSERT_TRUE(printed);
  const std::string textPath = qvtest::TestHome() + "/report.txt";
  ASSERT_EQ(std::system(("pdftotext -f 1 -l 1 '" + path + "' '" + textPath + "'").c_str()), 0)
      << "pdftotext (poppler-utils) is needed";
  std::ifstream file(textPath);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The text stops before the total number of pages, which depends on the layout.
  EXPECT_NE(text.find("Quorvantel Report: (1/"), std::string::npos) << text;
  EXPECT_NE(text.find("2023-11-14"), std::string::npos) << text;
}

// The Options menu's exports open the report's dialog over its rows and write the chosen file: all rows, then
// the selection, read back with python3's csv module.
TEST_F(ReportView, TheExportItemsWriteTheRowsThroughTheDialog) {
  // The pulses are rows 0 to 5, and the comment after them is row 6, the last row of the full
  // export. Its semicolon would split the cell if the export did not quote it.
  AddPulses(6);
  AddComment(datatest::kBaseTime + 6500, "the end; really");
  report->Update();
  const struct {
    const char* name;
    int item;
    int first, last;
  } cases[] = {{"all rows", cReport::id_ExportAll, 0, 6}, {"the selection", cReport::id_ExportSelected, 2, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ends are given in reverse, 4 then 2, and the file must still hold rows 2 to 4 in order.
    if (c.item == cReport::id_ExportSelected) report->SelectRange(c.last, c.first);
    report->ShowOptionsMenu();
    const std::string path = qvtest::TestHome() + "/export " + std::to_string(c.first) + ".csv";
    prompts.choosers.clear();
    prompts.choices = {{wxString::FromUTF8(path), 0}};
    cModalScript script;
    // The answer is prepared before the item is chosen, because Choose() does not return while the
    // modal dialog is open.
    script.Then([&](wxDialog& dialog) {
      EXPECT_EQ(dialog.GetTitle(), "Export Parameters");
      return wxID_OK;
    });
    Choose(c.item);
    ASSERT_EQ(prompts.choosers.size(), 1u);
    EXPECT_EQ(prompts.choosers[0].parent, frame) << "the chooser goes to the report's frame";
    const reporttest::cCsvReading csv = reporttest::ReadCsv(path);
    ASSERT_GE(csv.rows.size(), 2u);
    EXPECT_EQ(csv.rows[0].back(), "Quorvantel (rev1255) report file");
    EXPECT_EQ(csv.rows[1], (std::vector<std::string>{"Time (rel/ms)", "Type", "No."}));
    std::vector<std::vector<std::string>> expected;
    for (int r = c.first; r <= c.last; ++r) {
      if (r == 6) {
        expected.push_back({"the end; really"});
        continue;
      }
      // Times count from the first exported row: row 4 reads 4000 in the full export and 2000 in
      // the selection that starts at row 2.
      expected.push_back({std::to_string(1000 * (r - c.first))});
      for (const std::string& cell : CellsOfRow(r)) expected.back().push_back(cell);
    }
    EXPECT_EQ(std::vector<std::vector<std::string>>(csv.rows.begin() + 2, csv.rows.end()), expected);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

// Clear asks about the unsaved set, saves it through the chooser and empties the report; Load brings the file
// back into it; Save cancelled in its chooser changes nothing.
TEST_F(ReportView, TheButtonsSaveClearAndLoadTheDataSet) {
  loadDevices.Connect(1, 3);
  AddPulses(4);
  report->Update();
  const std::vector<std::string> before = CellsOfRow(3);
  // An uncached row would give an empty list and make the comparison after loading meaningless.
  ASSERT_FALSE(before.empty());
  const wxString path = wxString::FromUTF8(qvtest::TestHome() + "/set.tov");
  {
    cModalScript script;
    script.Answer(wxID_YES);
    // The chooser's answer has to be ready before the click, since Yes leads straight on to
    // saving.
    prompts.choices = {{path, 0}};
    Click(cReport::id_ClearAll);
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"Clear"});
  }
  EXPECT_TRUE(wxFileExists(path));
  EXPECT_EQ(report->GetRowCount(), 0);
  EXPECT_EQ(report->CacheSize(), 0);
  prompts.choices = {{path, 0}};
  Click(cReport::id_Load);
  Settle();
  report->Update();
  EXPECT_EQ(report->GetRowCount(), 4);
  EXPECT_EQ(CellsOfRow(3), before);
  prompts.choices = {{"", 0}};
  Click(cReport::id_Save);
  std::vector<std::string> titles;
  for (const auto& chooser : prompts.choosers) titles.push_back(chooser.title);
  // The choosers are not cleared in between, so the list shows the whole sequence: the save from
  // Clear, the load, the cancelled save.
  EXPECT_EQ(titles, (std::vector<std::string>{"Save Data File", "Open Data File", "Save Data File"}));
  EXPECT_EQ(report->GetRowCount(), 4);
  // front() is evaluated only when the check fails, and then there is at least one message.
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
}

// The two check items clicked in the menu: Follow Selection off leaves the view where it is when the charts
// select, on again it jumps to the selection; Show Mark follows its item.
TEST_F(ReportView, TheCheckItemsClickedInTheMenu) {
  AddPulses(60);
  report->Update();
  // Following is on at first, so this first choice turns it off.
  Choose(cReport::id_FollowSelection);
  EXPECT_FALSE(report->FollowSelection());
  data->SetSelection(30, 33);
  report->Update();
  EXPECT_EQ(report->FirstVisibleRow(), 0);
  Choose(cReport::id_FollowSelection);
  EXPECT_TRUE(report->FollowSelection());
  // No Update() comes between the choice and this check: turning the item on moves the view by
  // itself.
  EXPECT_EQ(report->FirstVisibleRow(), 30);
  for (const bool shown : {true, false}) {
    Choose(cReport::id_ShowMark);
    EXPECT_EQ(report->ShowMark(), shown);
  }
}

// The preview frame keeps its preview to itself.
struct cPreviewOf : wxPreviewFrame {
  // Reaches the protected member in the same way as cContextSize does.
  static wxPrintPreviewBase* Get(wxPreviewFrame& frame) { return frame.*(&cPreviewOf::m_printPreview); }
};

// Preview of all rows and of the selection: the preview window shows the HTML pages; Page Setup opens the
// page-setup dialog.
TEST_F(ReportView, PreviewAndPageSetupOpenTheirWindows) {
  AddPulses(120);
  report->Update();
  const auto previewPages = [this](int item) {
    report->ShowOptionsMenu();
    Choose(item);
    Settle();
    // Stays -1 if no preview window is found, which fails both checks on the page count.
    int pages = -1;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* preview = dynamic_cast<wxPreviewFrame*>(window)) {
        EXPECT_EQ(preview->GetTitle(), "Printing Report Preview");
        pages = cPreviewOf::Get(*preview)->GetMaxPage();
        // Closing only schedules the deletion, so the window list can still be walked. The
        // Settle() below removes the frame, and the next call does not find it again.
        preview->Close(true);
      }
    Settle();
    return pages;
  };
  const int all = previewPages(cReport::id_Preview);
  EXPECT_GT(all, 1);
  report->SelectRange(0, 2);
  // Three rows fit on one page, while all 120 need several.
  EXPECT_EQ(previewPages(cReport::id_PreviewSelected), 1);
  cModalScript script;
  script.Answer(wxID_CANCEL);
  Choose(cReport::id_PageSetup);
  EXPECT_EQ(script.Seen().size(), 1u);
}

// "Insert Settings" has the instruments deliver their settings as comment lines, which the report shows as
// its newest rows; without an instrument one empty line.
TEST_F(ReportView, InsertSettingsAddsTheSettingsLine) {
  cDevices devices;
  AddPulses(2);
  report->Update();
  Choose(cReport::id_InsertSettings);
  Settle();
  report->Update();
  // Two pulses and the one added line; the newest row is therefore row 2.
  ASSERT_EQ(report->GetRowCount(), 3);
  EXPECT_EQ(report->FirstRecordType(2), kSyncUserComment);
  ASSERT_NE(report->CachedLine(2), nullptr);
  EXPECT_EQ(report->CachedLine(2)->GetKind(), cReportLine::k_TextOnly);
}

}  // namespace reportview_guitest
