// The report page's layout, its controls and menu, the data actions behind them and printing.
#include "report/report.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "core/channels.h"
#include "core/devicecollection.h"
#include "core/valuetypes.h"
#include "data/windata.h"
#include "devices/device.h"
#include "devices/devices.h"
#include "report/exportdialog.h"
#include "ui/dataprompts_gui.h"
#include "ui/selectors.h"
#include "ui/sidebar.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"

namespace {

// Joins the window's controls to the report core and the data object. The constructor builds the
// bar, canvas and scroll bars, then the side panel, then the event bindings, and only then the
// columns, because these are read from the side panel's lists. Buttons and menu entries reach
// their action by id, and from there control goes to the data object, the printer or the core. The
// core calls back through the overrides here for widths, devices, channels and shown types, and
// several of these answer with zero or nothing while their control does not exist yet.
wxFont ReportFont(bool bold) {
  return wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
}

// The width and height of the text "0" in the report's font.
wxSize ZeroSize() {
  // A memory DC can measure text only with a bitmap selected; one pixel is enough because nothing
  // is drawn.
  wxBitmap one(1, 1);
  wxMemoryDC dc(one);
  dc.SetFont(ReportFont(false));
  return dc.GetTextExtent("0");
}

// The catalogue's group headings that the report's side bar leaves out.
const std::vector<int> kHiddenHeadings{0, 29, 26, 59, 62, 196, 91, 116};
// The types ticked at the start: F, Fm', PAR, Y(II), ETR and two more.
const std::vector<int> kStartTypes{6, 7, 8, 10, 11, 45, 46};

}  // namespace

// The core needs the size of a zero before any window exists, so ZeroSize measures with a DC of
// its own. ResetColumns must come before RebuildColumns, since it records the width of the fixed
// columns while no value column is there. The bus subscription waits until the controls and
// columns are in place.
cReport::cReport(wxWindow* parent, cWinData& data, cDataPrompts* prompts)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      cReportCore(data, prompts ? *prompts : GetControlPrompts(), ZeroSize().x, ZeroSize().y),
      winData(data) {
  measure.SetFont(ReportFont(false));
  backBuffer = wxBitmap(1, 1);
  // TextWidth works from here on; the one-pixel bitmap merely makes the context usable.
  measure.SelectObject(backBuffer);
  BuildLayout(ZeroSize().y);
  BuildSidePanel();
  BindActions();
  ResetColumns();
  RebuildColumns();
  SubscribeToBus();
  Layout();
}

// The timer stops and the subscription ends while the controls they act on still exist. The bitmap
// is deselected because backBuffer, declared after measure, is destroyed first, and a bitmap must
// not go while a DC holds it.
cReport::~cReport() {
  autoScroll.Stop();
  Unsubscribe();
  measure.SelectObject(wxNullBitmap);
}

// The plain pointers made here are not deleted by the page: the windows belong to their parent
// window and the sizers to the window or sizer that takes them.
void cReport::BuildLayout(int zeroHeight) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  const struct {
    int id;
    const char* tip;
    wxArtID art;
  } buttons[] = {{id_ClearAll, "Clear All Data", wxART_NEW},
                 {id_Load, "Load", wxART_FILE_OPEN},
                 {id_Save, "Save", wxART_FILE_SAVE},
                 {id_Print, "Print Report", wxART_PRINT}};
  for (const auto& b : buttons) {
    auto* button = new wxBitmapButton(this, b.id, wxArtProvider::GetBitmap(b.art, wxART_BUTTON, wxSize(16, 16)));
    button->SetToolTip(b.tip);
    bar->Add(button);
  }
  // The spacer's proportion of 1 takes the spare width and so pushes the Options button and the
  // checkbox to the right edge.
  bar->Add(5, 5, 1);
  bar->Add(new cButton(this, id_Options, "Options"));
  viewSidebar = new cCheckbox(this, id_ViewSidebar, "View Sidebar");
  viewSidebar->SetValue(true);
  bar->Add(viewSidebar, 0, wxALIGN_CENTER_VERTICAL);
  outer->Add(bar, 0, wxEXPAND);

  // The grid fills row by row, two cells each, so the order of the Add calls decides the places.
  // The 5 by 5 spacers fill the cells beside the headline and beside the horizontal bar; without
  // the first one the canvas would land next to the headline. Column 0 and row 1 grow, which gives
  // the spare room to the canvas.
  auto* grid = new wxFlexGridSizer(2);
  grid->AddGrowableCol(0);
  grid->AddGrowableRow(1);
  // The same height as the core's rowHeight, which is also the zero's height plus 3.
  headline = new cHeadlinePanel(this, *this, zeroHeight + 3);
  grid->Add(headline, 0, wxEXPAND);
  grid->Add(5, 5);
  canvas = new cReportCanvas(this, *this, zeroHeight);
  grid->Add(canvas, 1, wxEXPAND);
  vertical = new cScrollBar(this, id_VerticalBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  grid->Add(vertical, 0, wxEXPAND);
  horizontal = new cScrollBar(this, id_HorizontalBar);
  grid->Add(horizontal, 0, wxEXPAND);
  grid->Add(5, 5);

  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(grid, 1, wxEXPAND | wxRIGHT, 5);
  sidePanel = new wxPanel(this, wxID_ANY);
  middle->Add(sidePanel, 0, wxEXPAND);
  outer->Add(middle, 1, wxEXPAND);
  SetSizer(outer);

  options = std::make_unique<wxMenu>();
  options->AppendCheckItem(id_FollowSelection, "Follow Selection",
                           "The report will always jump to the beginning of a selection made in an other window");
  options->Check(id_FollowSelection, true);
  options->AppendCheckItem(id_ShowMark, "Show Mark");
  options->Append(id_InsertSettings, "Insert Settings");
  options->AppendSeparator();
  options->Append(id_ExportAll, "Export All Rows");
  options->Append(id_ClearAll, "Delete All Measure Data");
  options->Append(id_PageSetup, "Page Setup for Printing");
  options->Append(id_Preview, "Preview Printing");
  options->Append(id_Print, "Print Report");

  printer = std::make_unique<cReportPrinting>("Printing Report", this);
  printer->SetHeader("Quorvantel Report: (@PAGENUM@/@PAGESCNT@)<hr>", wxPAGE_ALL);
}

void cReport::BuildSidePanel() {
  sideNotebook = new wxNotebook(sidePanel, id_SideNotebook, wxDefaultPosition, wxDefaultSize, wxNB_MULTILINE,
                                "notebook");
  const cValueTypes& types = GetValueTypes();
  const std::vector<int> headings = types.ListGroups(kHiddenHeadings);
  std::vector<std::vector<int>> members;
  // Runs parallel to headings: entry i holds the types of heading i.
  for (int heading : headings) members.push_back(types.ListGroupMembers(heading));
  sideBar = new cSideBarPanel(sideNotebook, headings, members, this, kStartTypes);
  sideNotebook->AddPage(sideBar, "Values", false);
  channels = new cChannelListBox(sideNotebook, this);
  sideNotebook->AddPage(channels, "Chan.", false);
  // The width the notebook asks for; the value list scrolls, so the page's height does not bound the window's.
  sideNotebook->SetMinSize(wxSize(sideNotebook->GetBestSize().x, 20));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(sideNotebook, 1, wxEXPAND);
  sidePanel->SetSizer(sizer);
}

void cReport::BindActions() {
  Bind(wxEVT_SIZE, &cReport::OnSize, this);
  // Both handlers use nothing but the event's position, so one handler per bar can serve these
  // nine kinds of scroll event.
  const wxEventTypeTag<wxScrollEvent> scrollEvents[] = {
      wxEVT_SCROLL_TOP,    wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
      wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
  for (const auto& type : scrollEvents) {
    Bind(type, &cReport::OnScrollVertical, this, id_VerticalBar);
    Bind(type, &cReport::OnScrollHorizontal, this, id_HorizontalBar);
  }
  // Binds an action to an id for buttons and menu entries alike. The page can catch both itself,
  // because command events travel from a child up to its parents. The action is copied into each
  // handler, so it may outlive this function but must capture no local by reference.
  auto on = [this](int id, auto action) {
    Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); }, id);
    Bind(wxEVT_MENU, [action](wxCommandEvent&) { action(); }, id);
  };
  // A selection may run backwards, with its first row below its last. Rows 9 to 4 give low 4 and
  // high 9: PrintRows gets 4 and 10 because its end is exclusive, ExportRows gets 4 and 9 because
  // its last row is included.
  auto low = [this] { return std::min(selectionFirst, selectionLast); };
  auto high = [this] { return std::max(selectionFirst, selectionLast); };
  on(id_ClearAll, [this] {
    if (!ClearAll()) return;
    SetScrollBars(true, true, true);
    RedrawAll(true);
    canvas->Refresh();
  });
  on(id_Load, [this] {
    Load();
    FocusCanvas();
  });
  on(id_Save, [this] { Save(); });
  on(id_Print, [this] { PrintRows(0, GetRowCount(), false); });
  on(id_Preview, [this] { PrintRows(0, GetRowCount(), true); });
  on(id_PrintSelected, [this, low, high] { PrintRows(low(), high() + 1, false); });
  on(id_PreviewSelected, [this, low, high] { PrintRows(low(), high() + 1, true); });
  on(id_PageSetup, [this] { printer->PageSetup(); });
  on(id_Options, [this] { ShowOptionsMenu(); });
  on(id_ExportAll, [this] { ExportRows(0, GetRowCount() - 1); });
  on(id_ExportSelected, [this, low, high] { ExportRows(low(), high()); });
  // wxWidgets toggles a check item before it sends the event, so IsChecked already gives the new
  // state. Ticking it with a selection present jumps there at once.
  on(id_FollowSelection, [this, low] {
    SetFollowSelection(options->IsChecked(id_FollowSelection));
    if (FollowSelection() && hasSelection) ScrollTo(low(), true);
  });
  on(id_JumpToSelection, [this, low] {
    if (hasSelection) ScrollTo(low(), true);
  });
  on(id_ShowMark, [this] {
    SetShowMark(options->IsChecked(id_ShowMark));
    RequestUpdate();
  });
  on(id_DeleteSelected, [this] { DeleteSelected(); });
  on(id_InsertSettings, [] {
    if (cDevices::Instance) cDevices::Instance->DeliverVariableNames();
  });
  on(id_MarkLightCurve, [this] { MarkAsLightCurve(); });
  // The checkbox already shows its new state, hence false for updateCheckbox.
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { ShowSidebar(event.IsChecked(), false); }, id_ViewSidebar);
}

int cReport::TextWidth(const wxString& text) const { return text.empty() ? 0 : measure.GetTextExtent(text).x; }
int cReport::CanvasHeight() const { return canvas ? canvas->GetClientSize().y : 0; }
int cReport::CanvasWidth() const { return canvas ? canvas->GetClientSize().x : 0; }

// The device number serves as the channel by which the core groups columns. Entries that are not a
// cDevice are left out, and without a collection the list is empty.
std::vector<cReportDevice> cReport::ReportDevices() const {
  std::vector<cReportDevice> list;
  const cDeviceCollection* collection = GetDeviceCollection();
  for (int i = 0; collection && i < collection->DeviceCount(); ++i) {
    const auto* device = dynamic_cast<const cDevice*>(collection->DeviceAt(i));
    if (device) list.push_back({device->deviceNumber, device->ValueTypes()});
  }
  return list;
}

bool cReport::IsChannelShown(int channel) const { return channels && channels->IsChannelSelected(channel); }

std::vector<int> cReport::ShownValueTypes() const { return sideBar ? sideBar->GetShownValueTypes() : std::vector<int>(); }

cSideBarInterface* cReport::SideBar() const { return sideBar; }

// A call through wxWindow lands here too, so it runs the core's update and not the immediate
// repaint of wxWindow::Update.
void cReport::Update() { cReportCore::Update(); }

void cReport::LayoutPage() { Layout(); }

void cReport::Beep() { wxBell(); }

void cReport::ShowMessage(const wxString& caption, const wxString& text) { prompts.ShowMessage(this, caption, text); }

void cReport::ExportRows(int first, int last) { ShowExportDialog(*this, first, last, this, prompts, *wxConfigBase::Get()); }

// Carries the core's flags back into the menu. Check sends no menu event, so the bound actions do
// not run again.
void cReport::OptionsChanged() {
  options->Check(id_ShowMark, ShowMark());
  options->Check(id_FollowSelection, FollowSelection());
}

void cReport::FocusCanvas() {
  if (IsActive()) canvas->SetFocus();
}

// Layout has to come before CanvasWidth, since the canvas gets its new width only there; the
// horizontal bar is set after viewWidth has been renewed.
void cReport::ShowSidebar(bool show, bool updateCheckbox) {
  if (updateCheckbox) viewSidebar->SetValue(show);
  sidePanel->Show(show);
  Layout();
  viewWidth = CanvasWidth();
  SetScrollBars(false, true, false);
  EnsureCaretVisible();
  RedrawAll(true);
}

// The core may call this before BuildLayout has made the bars, hence the null checks. Thumb and
// page are raised to at least 1, so a computed 0 is passed on as 1.
void cReport::SetScrollBars(bool verticalToo, bool horizontalToo, bool repaint) {
  if (verticalToo && vertical) {
    const cReportScroll bar = VerticalScroll();
    vertical->SetScrollbar(bar.position, std::max(1, bar.thumb), bar.range, std::max(1, bar.page), repaint);
  }
  if (horizontalToo && horizontal) {
    const cReportScroll bar = HorizontalScroll();
    horizontal->SetScrollbar(bar.position, std::max(1, bar.thumb), bar.range, std::max(1, bar.page), repaint);
  }
}

// Layout runs first so that Resized finds the canvas at its new size. Skip lets other handlers of
// the event run as well.
void cReport::OnSize(wxSizeEvent& event) {
  Layout();
  Resized();
  event.Skip();
}

void cReport::OnScrollVertical(wxScrollEvent& event) { ScrollTo(event.GetPosition(), true); }

// The bar's position is taken unscaled as the horizontal offset. The headline is refreshed with
// the canvas so that the titles stay above their columns.
void cReport::OnScrollHorizontal(wxScrollEvent& event) {
  hOffset = event.GetPosition();
  RedrawAll(true);
  headline->Refresh();
  canvas->Refresh();
}

bool cReport::ClearAll() { return winData.ClearWithQuestion(this, false); }

// Updates are switched off while the data is replaced, so none works on rows that are changing.
// They must be on again before the final Update. The reset and rebuild also follow a dialog that
// was cancelled.
void cReport::Load() {
  SetUpdateActive(false);
  winData.LoadWithDialog(this);
  Reset();
  needsRebuild = true;
  SetUpdateActive(true);
  Update();
}

void cReport::Save() { winData.SaveAs(this); }

// Prints rows first to end - 1. SetFonts expects exactly seven sizes, one for each HTML font size
// from 1 to 7.
void cReport::PrintRows(int first, int end, bool preview) {
  static const int kFontSizes[7] = {4, 6, 8, 10, 12, 20, 24};
  printer->SetFonts(wxString(), wxString(), kFontSizes);
  const wxString html = GetHtmlTable(first, end);
  if (preview)
    printer->PreviewText(html, wxString());
  else
    printer->PrintText(html, wxString());
}

void cReport::ShowOptionsMenu() {
  UpdateOptionsMenu();
  PopupOptions();
}

// Brings the menu in line with the selection and can be called repeatedly: id_ExportSelected
// stands for the whole group, so the group is not appended twice. The menu has 9 entries at the
// start, separators counted, and 16 with the group.
void cReport::UpdateOptionsMenu() {
  if (hasSelection && !options->FindItem(id_ExportSelected)) {
    options->AppendSeparator();
    options->Append(id_ExportSelected, "Export Selected Lines");
    options->Append(id_JumpToSelection, "Jump To Selection");
    options->Append(id_DeleteSelected, "Delete Selected Data");
    options->Append(id_PreviewSelected, "Preview Print Selection");
    options->Append(id_PrintSelected, "Print Selected Data");
    options->Append(id_MarkLightCurve, "Mark as LightCurve");
  } else if (!hasSelection) {
    for (int id : {id_ExportSelected, id_JumpToSelection, id_PrintSelected, id_PreviewSelected, id_DeleteSelected, id_MarkLightCurve})
      if (options->FindItem(id)) options->Destroy(id);
    // With the six entries gone, the group's separator is the last of 10 and is removed, which
    // leaves 9. If the group was never there, the last entry is Print Report and nothing is
    // removed.
    const size_t count = options->GetMenuItemCount();
    if (count > 0 && options->FindItemByPosition(count - 1)->IsSeparator())
      options->Destroy(options->FindItemByPosition(count - 1));
  }
}

// The direction is set before the timer starts, so the first tick already scrolls the right way.
void cReport::StartAutoScroll(bool towardsTop) {
  autoScroll.towardsTop = towardsTop;
  canvas->autoScrolling = true;
  autoScroll.Start(50);
}

void cReport::StopAutoScroll() {
  canvas->autoScrolling = false;
  autoScroll.Stop();
}
