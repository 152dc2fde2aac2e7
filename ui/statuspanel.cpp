/*
 * Builds the status check boxes from one table and later shows or hides them according to the
 * connected devices. The constructor walks the table in order, makes a box per row and puts it
 * either straight into the two-column grid or into a sizer that shares one cell. Names and
 * controls are stored in step, and UpdateVisibleItems walks both lists to set the visibility and
 * lay the panel out again.
 */
#include "ui/statuspanel.h"

#include <wx/sizer.h>

#include "core/guitexts.h"
#include "devices/devices.h"
#include "ui/checkboxes.h"
#include "ui/valuestatictext.h"

namespace {

// Where an item goes: a grid cell of its own, or a column or row that shares one cell.
enum eStatusPlace { sp_Cell, sp_PumpColumn, sp_DampingColumn, sp_ClockRow };

// Stands in rows whose disableCount is 0, so that each row has a valid pointer to pass on.
const char* const kNone[] = {nullptr};
const char* const kWhilePulse[] = {"S"};
const char* const kWhileLightCurve[] = {"LC", "LCR"};

// One table row describes one box. disableCount has to match the length of the array behind
// disableNames, since the pointer carries no length: "A" passes 2 for "LC" and "LCR".
struct cStatusItem {
  const char* name;
  int guiText;        // -1: the label below
  const char* label;  // used without a GUI text
  eStatusPlace place;
  bool hiddenAtStart;
  bool disableOnClick;
  int disableCount;
  const char* const* disableNames;
};

// clang-format off
const cStatusItem kStatusItems[] = {
    {"M",          80, "",            sp_Cell,          false, false, 0, kNone},
    {"MLF",        84, "",            sp_Cell,          false, false, 0, kNone},
    {"S",          81, "",            sp_Cell,          false, true,  1, kWhilePulse},
    {"PM",         -1, "PM active",   sp_Cell,          true,  false, 0, kNone},
    {"A",          82, "",            sp_Cell,          false, false, 2, kWhileLightCurve},
    {"PUMP",       -1, "Pump",        sp_PumpColumn,    true,  false, 1, kWhilePulse},
    {"MLB",        -1, "ML-Burst",    sp_PumpColumn,    true,  false, 0, kNone},
    {"AUTO64HZ",   -1, "Auto 64Hz",   sp_PumpColumn,    true,  false, 0, kNone},
    {"AUTO100KHZ", -1, "Auto 100kHz", sp_PumpColumn,    true,  false, 0, kNone},
    {"STIR",       85, "",            sp_PumpColumn,    true,  false, 0, kNone},
    {"FR",         83, "",            sp_Cell,          false, false, 0, kNone},
    {"FOM",        86, "",            sp_Cell,          false, false, 0, kNone},
    {"D",          -1, "Damping",     sp_DampingColumn, true,  false, 1, kWhilePulse},
    {"C",          87, "",            sp_ClockRow,      false, false, 0, kNone},
};
// clang-format on

bool DeviceKnowsStatus(const wxString& name) {
  // Without a device collection no status is known, so UpdateVisibleItems then hides every box.
  const cDevices* devices = cDevices::Instance;
  return devices && (devices->AnyDeviceHasVariable(name) || devices->IsReservedName(name));
}

}  // namespace

cStatusPanel::cStatusPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  // Two columns, 3 pixels between rows and 5 between columns. The table fills ten cells: M and
  // MLF, S and PM, A and the pump column, FR and FOM, damping and the clock row.
  auto* grid = new wxFlexGridSizer(2, 3, 5);
  wxBoxSizer* pumpColumn = nullptr;
  wxBoxSizer* dampingColumn = nullptr;
  wxBoxSizer* clockRow = nullptr;
  // A shared cell enters the grid with its first item, so the grid keeps the table's order.
  auto cellOf = [grid](wxBoxSizer*& sizer, int orientation, int flags) {
    // The sizer pointer comes in by reference, so the first item of a shared cell sets the
    // constructor's variable and later items find it filled.
    if (!sizer) {
      sizer = new wxBoxSizer(orientation);
      grid->Add(sizer, 0, flags);
    }
    return sizer;
  };
  for (const cStatusItem& item : kStatusItems) {
    const wxString label = item.guiText >= 0 ? *GetGuiText(item.guiText) : wxString(item.label);
    auto* box = new cStatusCheckbox(item.name, this, label, wxDefaultPosition, wxDefaultSize, item.disableOnClick,
                                    item.disableCount, item.disableNames);
    itemNames.push_back(item.name);
    itemControls.push_back(box);
    wxSizer* holder = grid;
    switch (item.place) {
      case sp_Cell: grid->Add(box); break;
      case sp_PumpColumn:
        holder = cellOf(pumpColumn, wxVERTICAL, 0);
        holder->Add(box);
        break;
      case sp_DampingColumn:
        holder = cellOf(dampingColumn, wxVERTICAL, 0);
        holder->Add(box);
        break;
      case sp_ClockRow:
        holder = cellOf(clockRow, wxHORIZONTAL, wxEXPAND);
        holder->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        break;
    }
    if (item.hiddenAtStart) holder->Hide(box, true);
  }
  clockText = new cValueStaticText("CC", "(", ")", this);
  // clockRow exists only because the table has an sp_ClockRow row; without one the pointer would
  // still be null here.
  clockRow->Add(clockText);
  // The two spacers fill a sixth grid row and leave a small margin below the boxes.
  grid->Add(5, 3);
  grid->Add(5, 3);
  // This also fixes the minimum size, measured while the boxes marked hiddenAtStart take no room.
  // UpdateVisibleItems compares against it.
  SetSizerAndFit(grid);
}

cStatusPanel::~cStatusPanel() {
  // Only the lists are emptied; the boxes are child windows, which wxWidgets destroys together
  // with the panel.
  itemNames.clear();
  itemControls.clear();
}

bool cStatusPanel::UpdateVisibleItems() {
  // The search is recursive, because boxes in the shared columns are not direct items of the grid.
  for (size_t i = 0; i < itemNames.size(); ++i)
    GetSizer()->Show(itemControls[i], DeviceKnowsStatus(itemNames[i]), true);
  Layout();
  return GetBestSize().y > GetMinSize().y;
}
