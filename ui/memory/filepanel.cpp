/*
 * Shows a device's stored files page by page and starts creating, downloading and clearing them.
 * Requests leave as commands on ch_MemDev addressed to the shown device; the answer arrives as a
 * "MemoryList" string array, which refills the list and sets the paging state. A download runs
 * from the selected rows through the shared start steps to StartMemDownload, and
 * "DownloadFinished" ends it. The flags downloadRunning and restartClock link those two ends.
 */
#include "ui/memory/filepanel.h"

#include <memory>
#include <wx/bmpbuttn.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "core/channels.h"
#include "core/commands.h"
#include "core/varcommand.h"
#include "ui/dataprompts_gui.h"
#include "ui/memory/downloadsteps.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

// An inclusive range of columns to be filled in one row of the bitmap.
struct cArrowRow {
  int first;
  int last;
};

// The left arrow's set columns, top row first; the right arrow is its mirror image.
// clang-format off
constexpr cArrowRow kLeftArrow[] = {
    {6, 6}, {5, 7}, {4, 7}, {3, 7}, {2, 7}, {1, 7}, {0, 7}, {0, 7},
    {0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 6},
};
// clang-format on
constexpr int kArrowWidth = 8;
// Follows from the table, so adding a row there makes the bitmap taller without a change here.
constexpr int kArrowHeight = int(std::size(kLeftArrow));
const wxColour kArrowGrey(161, 161, 146);

}  // namespace

wxBitmap PageArrowBitmap(bool left, bool disabled) {
  wxImage image(kArrowWidth, kArrowHeight);
  image.InitAlpha();
  const wxColour colour = disabled ? kArrowGrey : *wxBLACK;
  for (int y = 0; y < kArrowHeight; ++y) {
    for (int x = 0; x < kArrowWidth; ++x) {
      // The right arrow reads the table backwards: its x of 0 looks up column 7, so the single
      // pixel of the top row, column 6, lands at x = 1.
      const int column = left ? x : kArrowWidth - 1 - x;
      const bool set = column >= kLeftArrow[y].first && column <= kLeftArrow[y].last;
      image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
      // Every pixel gets the arrow's colour and the alpha alone draws the shape, so the button's
      // background shows around it.
      image.SetAlpha(x, y, set ? wxIMAGE_ALPHA_OPAQUE : wxIMAGE_ALPHA_TRANSPARENT);
    }
  }
  return wxBitmap(image);
}

namespace {

// An arrow on a child panel of its own, as the page row holds it.
wxBitmapButton* AddArrow(wxWindow* parent, wxSizer& row, bool left) {
  auto* holder = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* button = new wxBitmapButton(holder, wxID_ANY, PageArrowBitmap(left, false), wxDefaultPosition,
                                    wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  button->SetBitmapDisabled(PageArrowBitmap(left, true));
  sizer->Add(button);
  holder->SetSizerAndFit(sizer);
  row.Add(holder, 0);
  return button;
}

}  // namespace

cFileDownloadPanel::cFileDownloadPanel(wxWindow* parent, int number) : cDownloadPanel(parent), cUpdateable(false) {
  device = number;
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  timePanel = new cSyncDeviceTimePanel(this, -1);
  top->Add(timePanel, 0, wxEXPAND | wxALL, 2);
  timePanel->SetDevice(number);

  auto* filesBox = new cStaticBox(this, wxID_ANY, "Files:");
  auto* filesSizer = new wxStaticBoxSizer(filesBox, wxVERTICAL);
  auto* grid = new wxGridBagSizer(2, 2);
  grid->Add(new cStaticText(filesBox, wxID_ANY, "Number of files: "), wxGBPosition(0, 0));
  fileCount = new cDeviceValueViewField("FileCount", ch_MemDev, filesBox, number);
  grid->Add(fileCount, wxGBPosition(0, 1));
  grid->Add(new cStaticText(filesBox, wxID_ANY, "Current filenumber: "), wxGBPosition(1, 0));
  fileNumber = new cDeviceValueViewField("ActFileNr", ch_MemDev, filesBox, number);
  grid->Add(fileNumber, wxGBPosition(1, 1));
  clear = new cButton(filesBox, wxID_ANY, "Clear Memory");
  grid->Add(clear, wxGBPosition(2, 0), wxGBSpan(1, 2));
  filesSizer->Add(grid, 1, wxEXPAND);
  top->Add(filesSizer, 0, wxEXPAND | wxALL, 2);
  main->Add(top, 0, wxALL, 3);

  auto* detailsBox = new cStaticBox(this, wxID_ANY, "Filedetails:");
  auto* details = new wxStaticBoxSizer(detailsBox, wxVERTICAL);
  auto* actions = new wxBoxSizer(wxHORIZONTAL);
  newFile = new cButton(detailsBox, wxID_ANY, "Create new file");
  actions->Add(newFile, 0, wxALL, 1);
  actions->AddStretchSpacer(1);
  download = new cButton(detailsBox, wxID_ANY, "Download selected files");
  // Nothing is selected yet; OnFileSelection enables the button once a row is.
  download->Disable();
  actions->Add(download, 0);
  details->Add(actions, 0, wxEXPAND | wxALL, 2);
  details->Add(new wxStaticLine(detailsBox, wxID_ANY, wxDefaultPosition, wxSize(10, 2), wxLI_HORIZONTAL, "staticLine"),
               0, wxEXPAND | wxALL, 2);
  auto* pageRow = new wxBoxSizer(wxHORIZONTAL);
  previous = AddArrow(detailsBox, *pageRow, true);
  pageRow->AddStretchSpacer(1);
  pageLine = new cStaticText(detailsBox, wxID_ANY, wxString());
  pageRow->Add(pageLine, 0, wxALL | wxALIGN_CENTER, 2);
  pageRow->AddStretchSpacer(1);
  next = AddArrow(detailsBox, *pageRow, false);
  details->Add(pageRow, 0, wxEXPAND | wxALL, 2);
  // Extended selection lets the user pick several files for one download.
  files = new wxListBox(detailsBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED,
                        wxDefaultValidator, "listBox");
  details->Add(files, 0, wxALL, 2);
  main->Add(details, 0, wxALL, 3);

  clear->Bind(wxEVT_BUTTON, &cFileDownloadPanel::OnClearMemory, this, clear->GetId());
  newFile->Bind(wxEVT_BUTTON, &cFileDownloadPanel::OnCreateNewFile, this, newFile->GetId());
  download->Bind(wxEVT_BUTTON, &cFileDownloadPanel::OnDownload, this, download->GetId());
  // The arrows sit on child panels; their clicks come up to this panel.
  Bind(wxEVT_BUTTON, &cFileDownloadPanel::OnPreviousPage, this, previous->GetId());
  Bind(wxEVT_BUTTON, &cFileDownloadPanel::OnNextPage, this, next->GetId());
  files->Bind(wxEVT_LISTBOX, &cFileDownloadPanel::OnFileSelection, this, files->GetId());

  // Needs the time panel and both value fields, which it passes the number to. The sizer is not
  // set yet, so its Layout call is skipped and the fitting below does that work.
  SetDevice(number);
  SetSizerAndFit(main);
  SetUpdateDivider(10);
  // Last, because the command handlers use the page line, the arrows and the list, which must
  // exist before a command can arrive.
  Subscribe({ch_MemDev, ch_StringArray, ch_OtherVars}, cc_None, true);
}

void cFileDownloadPanel::SetDevice(int number) {
  // Also the filter for incoming commands: from here on, lists and finish messages of other
  // devices are ignored.
  device = number;
  timePanel->SetDevice(number);
  fileCount->SetDevice(number);
  fileNumber->SetDevice(number);
  RequestUpdate(false);
  if (GetSizer()) Layout();
}

void cFileDownloadPanel::Update() {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "SendMemParameters", 1, device));
}

void cFileDownloadPanel::OnStringCommand(cStringCommand* command) {
  auto* list = dynamic_cast<cStringArrayCommand*>(command);
  // Tested before Freeze, so that no early return leaves the panel frozen without its Thaw.
  if (!list || list->device != device || list->text != "MemoryList") return;
  Freeze();
  auto* memoryList = dynamic_cast<cMemoryListCommand*>(list);
  // A string array without paging data is treated as page 0 with a count of 0.
  page = FilePageOf(memoryList ? memoryList->page : 0, memoryList ? memoryList->count : 0);
  pageLine->SetLabel(wxString::Format("Showing page %d out of %d pages", page.page, page.count));
  previous->Enable(page.previousEnabled);
  next->Enable(page.nextEnabled);
  // Refilling the list drops the selection, so the button has to go back to disabled with it.
  download->Disable();
  files->Clear();
  for (size_t i = list->lines.size(); i-- > 0;) files->Append(list->lines[i]);
  Layout();
  Thaw();
}

void cFileDownloadPanel::OnVariableCommand(cVarCommand* command) {
  // Without a download started from this panel, a finish message is ignored, so it neither
  // switches the clock on nor drops the user's selection.
  if (command->device != device || command->channel != ch_OtherVars || !downloadRunning) return;
  if (command->name != "DownloadFinished") return;
  downloadRunning = false;
  if (restartClock) {
    // Cleared before posting, so one download switches the clock back on at most once.
    restartClock = false;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", 1, -1));
  }
  files->DeselectAll();
  // Deselecting from code sends no selection event, so OnFileSelection does not run and the button
  // is disabled by hand.
  download->Disable();
}

void cFileDownloadPanel::PostPageRequest(int pageIndex) {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "GetPageDetails", pageIndex, device));
}

void cFileDownloadPanel::OnPreviousPage(wxCommandEvent&) {
  // An empty result means there is no earlier page, and nothing is requested.
  if (const std::optional<int> index = PreviousPageIndex(page)) PostPageRequest(*index);
}

void cFileDownloadPanel::OnNextPage(wxCommandEvent&) { PostPageRequest(NextPageIndex(page)); }

std::vector<int> cFileDownloadPanel::SelectedRows() const {
  wxArrayInt selections;
  files->GetSelections(selections);
  std::vector<int> rows(selections.begin(), selections.end());
  // Ascending order, whatever order the list box reports the selection in.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void cFileDownloadPanel::OnFileSelection(wxCommandEvent&) { download->Enable(!SelectedRows().empty()); }

void cFileDownloadPanel::OnCreateNewFile(wxCommandEvent&) {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "CreateNewFile", 1, device));
}

void cFileDownloadPanel::OnClearMemory(wxCommandEvent&) {
  cDataPrompts& prompts = GetControlPrompts();
  // Two questions guard the erasure, and their answers point opposite ways: OK continues here,
  // while the next one asks about aborting, so only No continues there. The preselected buttons,
  // Cancel and then Yes, both keep the memory.
  if (prompts.AskTwoButtons(this, "Clear Memory", "Are you sure that you\nwant to clear the complete\ndevice memory?",
                            cDataPrompts::b_OkCancel, cDataPrompts::a_Cancel) != cDataPrompts::a_Yes)
    return;
  if (prompts.AskTwoButtons(this, "Clear Memory",
                            "Deleting the device's internal\nmemory can not be undone and thus all\ndata will be "
                            "lost. Do you want to\nabort the operation now?",
                            cDataPrompts::b_YesNo, cDataPrompts::a_Yes) != cDataPrompts::a_No)
    return;
  // Addressed to the shown device: the plain form would erase the current device's memory, which need not be
  // the one the user confirmed.
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "ClearDeviceMemory", 1, device));
}

void cFileDownloadPanel::OnDownload(wxCommandEvent&) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Worked out before any question is shown and copied into the callback. A list that arrives
  // while a dialog is open can refill the rows without changing which files are downloaded. The
  // row count goes along because the rows stand in reverse order.
  const std::vector<int> positions = RowsToPositions(rows, int(files->GetCount()));
  // The panel serves both as parent window for the questions and as sender of the commands. The
  // steps object is local, so it lasts only for the call below.
  cPanelDownloadSteps steps(*this, *this, "Clear existing data in Quorvantel before Download",
                            "Merge with current data in Quorvantel", [this, positions] { StartMemDownload(positions); });
  // The member flag is passed in because it is needed after this call, when the finish message
  // decides whether to start the clock again.
  RunFileDownloadStart(steps, restartClock);
}

void cFileDownloadPanel::StartMemDownload(const std::vector<int>& positions) {
  // Set before posting, since OnVariableCommand drops a finish message that arrives while this is
  // false.
  downloadRunning = true;
  PostCommand(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", positions, device));
}
