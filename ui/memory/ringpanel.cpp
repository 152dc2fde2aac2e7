/*
 * Builds the clock and memory groups for one device and turns the buttons into posted commands.
 * The constructor binds the fields to the first device without a request; a later SetDevice with
 * another number rebinds them and posts "SendMemParameters". The start and end fields are also the
 * input of a download: their shown text goes through RingDownloadRange, and RunRingDownloadStart
 * asks its questions before the range is posted.
 */
#include "ui/memory/ringpanel.h"

#include <memory>
#include <wx/sizer.h>

#include "core/channels.h"
#include "core/varcommand.h"
#include "ui/dataprompts_gui.h"
#include "ui/memory/downloadsteps.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

wxBEGIN_EVENT_TABLE(cRBPanel, cDownloadPanel)
  EVT_SIZE(cRBPanel::OnSize)
wxEND_EVENT_TABLE()

cRBPanel::cRBPanel(wxWindow* parent, int number) : cDownloadPanel(parent), cUpdateable(false) {
  device = number;
  auto* outer = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);

  // The clock group is the one every clock of the program shows.
  auto* clock = new cSyncDeviceTimePanel(this, number);
  // Both fields belong to the clock group; the pointers are kept so that SetFieldDevice can rebind
  // them together with the memory fields.
  date = clock->DateField();
  time = clock->TimeField();
  row->Add(clock, 1, wxEXPAND | wxALL, 3);

  auto* memoryBox = new cStaticBox(this, wxID_ANY, "Memory:");
  auto* memorySizer = new wxStaticBoxSizer(memoryBox, wxVERTICAL);
  auto* memoryGrid = new wxFlexGridSizer(2, 3, 3, 10);
  // The grid fills row by row with three columns, so the captions come first and the fields follow
  // in the same order.
  memoryGrid->Add(new cStaticText(memoryBox, wxID_ANY, "Datasets:"), 1, wxEXPAND);
  memoryGrid->Add(new cStaticText(memoryBox, wxID_ANY, "Start:"), 0, 0);
  memoryGrid->Add(new cStaticText(memoryBox, wxID_ANY, "End:"), 1, wxEXPAND);
  datasets = new cDeviceValueViewField("MemDatasets", ch_MemDev, memoryBox, number);
  start = new cDeviceValueViewField("MemStart", ch_MemDev, memoryBox, number);
  end = new cDeviceValueViewField("MemEnd", ch_MemDev, memoryBox, number);
  for (wxWindow* field : {static_cast<wxWindow*>(datasets), static_cast<wxWindow*>(start),
                          static_cast<wxWindow*>(end)})
    memoryGrid->Add(field, 1, wxEXPAND);
  memorySizer->Add(memoryGrid, 1, wxEXPAND | wxALL, 1);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  download = new cButton(memoryBox, wxID_ANY, "Download");
  clear = new cButton(memoryBox, wxID_ANY, "Clear Memory");
  buttons->Add(download, 0, wxALIGN_CENTER | wxALL, 1);
  buttons->Add(clear, 0, wxALIGN_CENTER | wxALL, 1);
  memorySizer->Add(buttons, 0);
  row->Add(memorySizer, 1, wxEXPAND | wxALL, 3);

  outer->Add(row, 0, wxALL, 3);
  download->Bind(wxEVT_BUTTON, &cRBPanel::OnDownload, this, download->GetId());
  clear->Bind(wxEVT_BUTTON, &cRBPanel::OnClearMemory, this, clear->GetId());
  SetFieldDevice(number, false);
  SetSizerAndFit(outer);
  SetUpdateDivider(10);
}

void cRBPanel::SetDevice(int number) {
  if (number == device) return;
  device = number;
  SetFieldDevice(number, true);
  if (GetSizer()) Layout();
}

void cRBPanel::SetFieldDevice(int number, bool send) {
  for (cDeviceValueViewField* field : {datasets, start, end, date, time}) field->SetDevice(number);
  if (send) PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "SendMemParameters", 1, number));
}

void cRBPanel::OnSize(wxSizeEvent&) {
  // The size event is not skipped, so the base class does not lay out the panel and this call has
  // to.
  Layout();
  RequestUpdate(false);
}

void cRBPanel::OnClearMemory(wxCommandEvent&) {
  // With a negative device number there is neither a question nor a command.
  if (device < 0) return;
  const wxString text = wxString::Format("Are you sure you want to clear the memory of device #%d?", device);
  if (!GetControlPrompts().AskOkCancel(this, "Clear", text)) return;
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 1, device));
}

void cRBPanel::OnDownload(wxCommandEvent&) {
  // Before the device has told its memory state the fields name no position: nothing to ask or clear for.
  if (!RingDownloadRange(start->GetText(), end->GetText())) return;
  cPanelDownloadSteps steps(*this, *this, "Clear existing data before Download", "Merge with existing data", [this] {
    // The fields are read again when the download starts, as their text may have changed while a
    // question was open. With 5 and 12 shown, the posted list is {4, 11}.
    const std::optional<std::vector<int>> range = RingDownloadRange(start->GetText(), end->GetText());
    if (range) PostCommand(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", *range, device));
  });
  RunRingDownloadStart(steps);
}
