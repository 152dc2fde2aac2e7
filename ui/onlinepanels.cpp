/*
 * Builds two views of live values; the code here makes the fields but never writes a value into
 * them. The online panel throws its grid away and makes a new one when it is told of a current
 * channel or a rebuilt value list, so its columns follow the device's ids. The multi-device table
 * instead gains a row per added channel and keeps it: a device that goes away only has its row
 * greyed, and its return brings back the remembered colours. Both rely on adding cells in the
 * order in which a flex grid fills, row by row.
 */
#include "ui/onlinepanels.h"

#include <algorithm>
#include <iterator>

#include "core/commands.h"
#include "core/guitexts.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "devices/device.h"
#include "devices/devices.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/onlinegrid.h"
#include "ui/resultpagekind.h"
#include "ui/viewfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/fitsize.h"
#include "ui/widgets/statictext.h"

namespace {

const wxColour kLiveWhite(255, 255, 255);
const wxColour kGoneGrey(192, 192, 192);
const wxColour kExternalParOrange(250, 160, 20);

// Keeps a window frozen for the life of the guard, so every way out of a rebuild thaws it.
class cFreezeGuard {
 public:
  // A null window is allowed and does nothing, so Rebuild can pass GetParent() unchecked.
  explicit cFreezeGuard(wxWindow* window) : window(window) {
    if (window) window->Freeze();
  }
  ~cFreezeGuard() {
    if (window) window->Thaw();
  }
  cFreezeGuard(const cFreezeGuard&) = delete;
  cFreezeGuard& operator=(const cFreezeGuard&) = delete;

 private:
  wxWindow* window;
};

// A negative number, a missing device list and an unknown device all give an empty list, which
// Rebuild still turns into one group of blank cells.
std::vector<int> OnlineIdsOf(int deviceNumber) {
  if (deviceNumber < 0 || !cDevices::Instance) return {};
  const cDevice* device = cDevices::Instance->FindDevice(deviceNumber);
  return device ? device->GetOnlineValueIds() : std::vector<int>();
}

// The online PAR is the one value the user can switch from the page: to the external sensor, "EPAR".
wxWindow* OnlineLabel(wxWindow* parent, int id) {
  if (id == vt_cPar) return new cStatusCheckbox("EPAR", parent, "PAR*");
  return new cStaticText(parent, wxID_ANY, GetValueTypes().GetLabel(id));
}

wxWindow* OnlineField(wxWindow* parent, int id) {
  // Both halves of the PAR cell carry the name "EPAR": the check box in OnlineLabel and this
  // field, which also gets the orange.
  if (id == vt_cPar) return new cValueViewFieldWithStatusColourChange(parent, id, "EPAR", kExternalParOrange);
  return new cValueViewField(id, parent);
}

const char* const kGroupHeaders[] = {
    "Ch", "Id", "Comment", "Ft", "PAR*", "Temp*", "F",   "Fm'",     "PAR",    "Y (II)", "ETR",   "Fo'",
    "Fo", "Fm", "Fv/Fm",   "qP", "qL",   "qN",    "NPQ", "Y (NPQ)", "Y (NO)", "UBat",   "PM-I*", "Depth*",
};

// Entry i stands under header i + 3, after "Ch", "Id" and "Comment", so a change to one list needs
// the same change in the other.
const int kGroupValueTypes[cMultiValuesPanel::kValueCells] = {
    vt_cFt, vt_cPar, vt_cTemp, vt_F,  vt_FmPrime, vt_PAR,  vt_YII, vt_ETR,   vt_FoPrime, vt_Fo,     vt_Fm,
    vt_Fv,  vt_qP,   vt_qL,    vt_qN, vt_NPQ,     vt_YNPQ, vt_YNO, vt_cUbat, vt_cPMI,    vt_cDepth,
};

// Three leading columns and 21 values make 24; AddRow must add exactly that many items or the rows
// after it shift sideways.
constexpr int kGroupColumns = int(std::size(kGroupHeaders));

}  // namespace

// Without a box, the box pointer stays null and Rebuild sets no title. The grid is null too until
// the first Rebuild.
cOnlineValuesPanel2::cOnlineValuesPanel2(wxWindow* parent, bool withBox)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  if (withBox) {
    box = new cStaticBox(this, wxID_ANY, *GetGuiText(103));
    pageSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    pageSizer->Add(1, 5);
  } else {
    pageSizer = new wxBoxSizer(wxVERTICAL);
  }
  SetSizer(pageSizer);
  Fit();
  Subscribe({ch_CCProcess, ch_ValList}, cc_None, true);
}

void cOnlineValuesPanel2::OnCurrentChannel(cCurrentChannelCommand* command) {
  command->handled = true;
  deviceNumber = command->device;
  Rebuild();
}

void cOnlineValuesPanel2::OnPlain(cCommand* command) {
  if (command->text == "ValueListRebuilt") Rebuild();
}

void cOnlineValuesPanel2::Rebuild() {
  cFreezeGuard frozen(this);
  cFreezeGuard parentFrozen(GetParent());
  if (box) box->SetLabel(DeviceBoxTitle("Online", deviceNumber));
  const std::vector<int> ids = OnlineIdsOf(deviceNumber);
  // Clear(true) destroys the labels and fields, which deleting a sizer would leave alive; Remove
  // then deletes the grid sizer itself, so the pointer is stale until the new grid is assigned.
  if (grid) {
    grid->Clear(true);
    pageSizer->Remove(grid);
  }
  const int count = int(ids.size());
  grid = new wxFlexGridSizer(OnlineGridColumns(count), 0, 0);
  for (int cell : OnlineGridCells(count)) {
    if (cell == kOnlineSeparator) {
      grid->Add(5, 5);
    } else if (cell == kOnlineEmpty) {
      grid->Add(1, 1);
      grid->Add(1, 1);
    } else {
      grid->Add(OnlineLabel(this, ids[cell]), 0, wxALIGN_CENTER_VERTICAL);
      grid->Add(OnlineField(this, ids[cell]), 1, wxALIGN_CENTER_VERTICAL);
    }
  }
  pageSizer->Add(grid, 1);
  SetMinSize(wxSize(std::max(70, GetBestSize().x), GetSize().y));
  Layout();
  Fit();
  // The parent is measured last, since its best size depends on the size this panel has just
  // taken.
  if (wxWindow* parent = GetParent()) {
    parent->SetMinSize(parent->GetBestSize());
    parent->Layout();
    parent->Fit();
  }
  TellLeastSizeGrew(*this);
}

cMultiValuesPanel::cMultiValuesPanel(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel") {
  SetScrollRate(3, 3);
  grid = new wxFlexGridSizer(kGroupColumns, 0, 0);
  SetSizer(grid);
  Fit();
  SetMinSize(wxSize(kScrollBarRoom, kScrollBarRoom));
  Subscribe({ch_ChannelList}, cc_None, true);
}

// The result points into the rows vector, so it must not be kept across AddRow, whose push_back
// can move the rows.
const cMultiValuesPanel::cRow* cMultiValuesPanel::FindRow(int device) const {
  for (const cRow& row : rows)
    if (row.device == device) return &row;
  return nullptr;
}

void cMultiValuesPanel::OnDevice(cDeviceCommand* command) {
  if (command->action == "AddChannel") {
    // A virtual channel gets no row; while it has none, the two branches below find null and
    // change nothing.
    if (!command->IsVirtual()) AddRow(*command);
  } else if (command->action == "DevirtualizeChannel") {
    // The device is back and its fields show its live values again.
    if (const cRow* row = FindRow(command->GetDeviceAddress())) PaintRow(*row, true);
  } else if (command->action == "VirtualizeChannel") {
    if (const cRow* row = FindRow(command->GetDeviceAddress())) PaintRow(*row, false);
  }
}

void cMultiValuesPanel::AddHeader() {
  for (int column = 0; column < kGroupColumns; ++column) {
    auto* header = new cStaticText(this, wxID_ANY, kGroupHeaders[column]);
    if (column == 0)
      grid->Add(header, 0, wxRIGHT, 5);
    else
      grid->Add(header);
  }
}

void cMultiValuesPanel::AddRow(cDeviceCommand& command) {
  if (rows.empty()) AddHeader();
  const int device = command.GetDeviceAddress();
  cRow row{device, nullptr, {}, nullptr, {}};
  row.label = new cStaticText(this, wxID_ANY, wxString::Format("%d) ", int(rows.size()) + 1));
  grid->Add(row.label, 0, wxALIGN_CENTER_VERTICAL);
  row.cells[0] = new cViewField(this, command.GetShortLabel(), wxDefaultPosition, wxSize(15, 0));
  grid->Add(row.cells[0]);
  row.comment = new cCommandTextCtrl("DeviceComment", this, wxDefaultPosition, wxDefaultSize, 20, ch_OtherVars, device);
  grid->Add(row.comment);
  for (int i = 0; i < kValueCells; ++i) {
    row.cells[i + 1] = new cDeviceValueViewField(kGroupValueTypes[i], this, device);
    grid->Add(row.cells[i + 1]);
  }
  row.cells[0]->SetBackgroundColour(kLiveWhite);
  // Read after the "Id" field has turned white, so that PaintRow later restores that white and not
  // the field's initial colour.
  for (int i = 0; i < kRowCells; ++i) row.liveColours[i] = row.cells[i]->GetBackgroundColour();
  rows.push_back(row);
  grid->Layout();
  Layout();
  FitInside();
  SetSizer(grid, false);
  Fit();
  SetScrollRate(10, 10);
}

void cMultiValuesPanel::PaintRow(const cRow& row, bool live) {
  row.comment->Enable(live);
  row.comment->SetBackgroundColour(live ? kLiveWhite : kGoneGrey);
  row.comment->Refresh();
  for (int i = 0; i < kRowCells; ++i) row.cells[i]->SetBackgroundColour(live ? row.liveColours[i] : kGoneGrey);
}
