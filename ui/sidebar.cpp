/*
 * Offers measured value types as check boxes and reports the ticked ones to the view beside it.
 * The scrolling bar lives in two phases: until its groups are made, their ticks, enabling and
 * availability are kept in pending; afterwards the panels in groups hold them. Outside MakeGroups
 * one of the two lists is empty, so several methods simply walk both. Update stores the current
 * choice and asks the owner to redraw. A rebuilt value list arrives in OnPlainCommand, which
 * refreshes the groups and lays out the surroundings when boxes came or went. The teaching bar has
 * a fixed column and needs none of these phases.
 */
#include "ui/sidebar.h"

#include <algorithm>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "devices/devices.h"
#include "ui/valuecheckbox.h"
#include "ui/widgets/fitsize.h"
#include "ui/widgets/statictext.h"

namespace {

// The size of a bar as created; what its groups need beyond it is scrolled.
const wxSize kSideBarSize(200, 400);

// Returns a reference, hence the static empty list for the time when there is no device object.
const std::vector<int>& CollectionValueList() {
  static const std::vector<int> none;
  return cDevices::Instance ? cDevices::Instance->ValueTypes() : none;
}

// A value type and the tick its box starts with; eight of the ten rows below start ticked.
struct cTeachingBox {
  int valueType;
  bool ticked;
};
// The teaching chart's boxes, top to bottom.
constexpr cTeachingBox kTeachingBoxes[] = {
    {vt_Fo, true},    {vt_Fm, true},   {vt_F, true},   {vt_FmPrime, true}, {vt_YII, true},
    {vt_YNPQ, false}, {vt_YNO, false}, {vt_PAR, true}, {vt_ETR, true},     {vt_cFt, true},
};

}  // namespace

// types, boxes, available and enabled run in parallel by index. The two flag lists take their
// length from types, which therefore has to stay declared before them. They start all true because
// new boxes are visible and enabled.
cValueTypePanel::cValueTypePanel(wxWindow* parent, int heading, const std::vector<int>& members, cUpdateable* throttle)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL),
      types(GroupValueTypes(heading, members)),
      available(types.size(), true),
      enabled(types.size(), true),
      throttle(throttle) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
  // The heading's label is shown without its first character.
  title = new cStaticText(this, wxID_ANY, GetValueTypes().GetLabel(heading).Mid(1));
  title->Bind(wxEVT_LEFT_DCLICK, &cValueTypePanel::OnTitleDoubleClick, this);
  titleRow->Add(title, 0, wxEXPAND | wxALL, 3);
  column->Add(titleRow);
  // Rows take their own height, the two columns one width.
  grid = new wxFlexGridSizer(2, 0, 0);
  grid->SetFlexibleDirection(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND);
  column->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(10, 2), wxLI_HORIZONTAL), 0, wxEXPAND | wxALL,
              2);
  for (int type : types) boxes.push_back(new cValueCheckbox(this, throttle, type));
  // Boxes are handed out in order while gaps take none: for the cells type, gap, type the grid
  // gets boxes[0], a spacer and boxes[1]. GridCells must therefore name as many types as there are
  // boxes, in the same order.
  size_t next = 0;
  for (int cell : GridCells(types)) {
    if (cell == kEmptyGridCell)
      grid->Add(0, 0);
    else
      grid->Add(boxes[next++], 0, wxEXPAND | wxALL, 2);
  }
  SetSizerAndFit(column);
}

bool cValueTypePanel::RefreshAvailability(const std::vector<int>& valueList) {
  std::vector<bool> offered(types.size());
  for (size_t i = 0; i < types.size(); ++i) offered[i] = IsValueTypeOffered(types[i], valueList);
  return ShowOffered(offered);
}

// Needs one entry per type. Only boxes whose offer differs from the last one are touched, so an
// unchanged list costs no layout.
bool cValueTypePanel::ShowOffered(const std::vector<bool>& offered) {
  bool changed = false;
  for (size_t i = 0; i < types.size(); ++i) {
    if (offered[i] == available[i]) continue;
    available[i] = offered[i];
    grid->Show(boxes[i], offered[i]);
    changed = true;
  }
  if (changed) {
    Layout();
    // The constructor's fit fixed a minimum for all boxes; without a new one the group would keep
    // the room of hidden boxes.
    SetMinSize(GetBestSize());
  }
  return changed;
}

// False for a group without types too, which keeps such a group hidden.
bool cValueTypePanel::AnyAvailable() const {
  return std::find(available.begin(), available.end(), true) != available.end();
}

// Disabling keeps the tick, but GetShownValueTypes leaves the type out until it is enabled again.
void cValueTypePanel::SetTypeEnabled(size_t i, bool enable) {
  enabled[i] = enable;
  boxes[i]->Enable(enable);
}

// Of three usable boxes with two ticked, the first double click ticks the third and the next one
// clears all three. Disabled and hidden boxes neither count nor change. The redraw is asked for
// once for the whole group.
void cValueTypePanel::OnTitleDoubleClick(wxMouseEvent&) {
  bool allTicked = true;
  for (size_t i = 0; i < types.size(); ++i)
    if (enabled[i] && available[i] && !boxes[i]->GetValue()) allTicked = false;
  for (size_t i = 0; i < types.size(); ++i)
    if (enabled[i] && available[i]) boxes[i]->SetValue(!allTicked);
  if (throttle) throttle->RequestUpdate(true);
}

cSideBarPanel::cSideBarPanel(wxWindow* parent, const std::vector<int>& headings,
                             const std::vector<std::vector<int>>& members, cUpdateable* owner,
                             const std::vector<int>& initiallyTicked, bool whenShown)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, kSideBarSize, wxHSCROLL | wxVSCROLL),
      cUpdateable(true),
      headings(headings),
      members(members),
      owner(owner) {
  // Headings without a member list get an empty one, so that members[g] is valid for every
  // heading; surplus lists are dropped.
  this->members.resize(headings.size());
  for (size_t g = 0; g < headings.size(); ++g) pending.emplace_back(headings[g], this->members[g], initiallyTicked);
  const std::vector<int>& valueList = CollectionValueList();
  // Done before any box exists, so that a bar still waiting for its first paint already answers by
  // the current offer.
  for (cValueTypeGroupState& group : pending) group.RefreshAvailability(valueList);
  Subscribe({ch_ValList}, cc_None, true);
  if (whenShown) {
    // What a bar of no groups would ask for; the groups' own sizes come with them.
    SetSize(wxSize(kSideBarSize.x, kScrollBarRoom));
    // Tells MakeGroups that the surrounding windows were laid out without the groups and need
    // fitting again.
    shownLater = true;
    Bind(wxEVT_PAINT, &cSideBarPanel::OnFirstPaint, this);
    return;
  }
  MakeGroups();
}

// Several paints can come before the queued call runs; makeQueued keeps them from queuing it
// again. Skip lets the normal painting go on.
void cSideBarPanel::OnFirstPaint(wxPaintEvent& event) {
  event.Skip();
  if (groupsMade || makeQueued) return;
  // Windows are not made inside a paint: the groups come right after it, and draw themselves.
  makeQueued = true;
  CallAfter(&cSideBarPanel::MakeGroups);
}

void cSideBarPanel::MakeGroups() {
  if (groupsMade) return;
  groupsMade = true;
  // The states leave pending before the panels are built, so that no type is counted in both
  // lists. The clear makes sure that the moved-from vector is empty.
  const std::vector<cValueTypeGroupState> states = std::move(pending);
  pending.clear();
  Unbind(wxEVT_PAINT, &cSideBarPanel::OnFirstPaint, this);
  BuildGroups(states);
  // When called from the constructor it ends here, as the owner is still building the windows
  // around the bar.
  if (!shownLater) return;
  // Made after construction: the windows around the bar learn of its size as after a change of its groups.
  if (refitOwner) refitOwner();
  // Catches up on a value-list change that came while there were no boxes to lay out.
  if (relayoutDue) Relayout();
  TellLeastSizeGrew(*this);
}

// Carries the kept states over by index, which relies on state and panel listing the same types in
// the same order. New boxes are unticked and enabled, so only departures from that are set.
void cSideBarPanel::BuildGroups(const std::vector<cValueTypeGroupState>& states) {
  // GTK moves every window straight in a scrolled window at each scroll step, hidden ones too, and prints a
  // critical line for each hidden one: the groups, shown or not, sit on one panel that scrolls as a whole.
  groupColumn = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (size_t g = 0; g < headings.size(); ++g) {
    auto* group = new cValueTypePanel(groupColumn, headings[g], members[g], this);
    groups.push_back(group);
    column->Add(group, 0, wxEXPAND | wxALL, 2);
    const cValueTypeGroupState& state = states[g];
    for (size_t i = 0; i < group->Count(); ++i) {
      if (state.ticked[i]) group->BoxAt(i).SetValue(true);
      if (!state.enabled[i]) group->SetTypeEnabled(i, false);
    }
  }
  groupColumn->SetSizer(column);
  auto* whole = new wxBoxSizer(wxVERTICAL);
  whole->Add(groupColumn, 0, wxEXPAND);
  SetSizer(whole);
  FitInside();
  // As wide as its groups; its height is its notebook's, and the groups scroll. GTK's notebook asks for the
  // height of its tallest page, also while it shows another, which keeps the size it was made with: a bar
  // as tall as all its groups would ask for more than the window has.
  Fit();
  // Keeps the fitted width but caps the height at kScrollBarRoom.
  SetSize(wxSize(GetSize().x, std::min(GetSize().y, kScrollBarRoom)));
  // Comes after Fit: once a scroll step is set, the best size is the minimum plus scroll bars and
  // no longer measures the groups.
  SetScrollRate(10, 10);
  // Boxes are hidden only now, after the fit, so the width already has room for types that a
  // device may bring later.
  for (size_t g = 0; g < groups.size(); ++g) {
    groups[g]->ShowOffered(states[g].available);
    groups[g]->Show(groups[g]->AnyAvailable());
  }
  groupColumn->Layout();
  AdjustScrollbars();
  SetMinSize(BarBestSize());
}

// With scroll bars of 15 pixels, say, each call gives 215 by 415; without the reset a second call
// would start from that and give 230 by 430. It changes the minimum size on the way, so callers
// set the result as the new minimum.
wxSize cSideBarPanel::BarBestSize() {
  SetMinSize(kSideBarSize);
  return GetBestSize();
}

// Works in both phases, since the list that is not in use is empty. Group visibility is set even
// when no box changed.
bool cSideBarPanel::RefreshGroups() {
  const std::vector<int>& valueList = CollectionValueList();
  bool changed = false;
  for (cValueTypeGroupState& group : pending)
    if (group.RefreshAvailability(valueList)) changed = true;
  for (cValueTypePanel* group : groups) {
    if (group->RefreshAvailability(valueList)) changed = true;
    group->Show(group->AnyAvailable());
  }
  return changed;
}

// All headings are searched before any member list, so an id that is both heading and member
// reaches its whole group. Before the groups are made the flag goes into pending, from where
// BuildGroups applies it. An unknown id changes nothing.
void cSideBarPanel::EnableValueType(int valueType, bool enable) {
  // One group: the heading's, else the first whose member list holds the type.
  const auto setEnabled = [&](size_t g, bool whole) {
    if (!groupsMade) {
      cValueTypeGroupState& state = pending[g];
      for (size_t i = 0; i < state.types.size(); ++i)
        if (whole || state.types[i] == valueType) state.enabled[i] = enable;
      return;
    }
    for (size_t i = 0; i < groups[g]->Count(); ++i)
      if (whole || groups[g]->TypeAt(i) == valueType) groups[g]->SetTypeEnabled(i, enable);
  };
  for (size_t g = 0; g < headings.size(); ++g)
    if (headings[g] == valueType) {
      setEnabled(g, true);
      return;
    }
  for (size_t g = 0; g < headings.size(); ++g)
    if (ListHolds(members[g], valueType)) {
      setEnabled(g, false);
      return;
    }
}

// Reaches disabled boxes too, as long as they are offered. It does not notify the owner; callers
// finish with one Update after all their changes.
void cSideBarPanel::SetAllOffered(bool tick) {
  for (cValueTypeGroupState& group : pending) group.TickOffered(tick);
  for (cValueTypePanel* group : groups)
    if (group->IsShown())
      for (size_t i = 0; i < group->Count(); ++i)
        if (group->IsAvailable(i)) group->BoxAt(i).SetValue(tick);
}

// Unlike EnableValueType it does not stop at the first group: a type offered in two shown groups
// is ticked in both.
void cSideBarPanel::TickOffered(int valueType, bool tick) {
  for (cValueTypeGroupState& group : pending) group.TickOffered(valueType, tick);
  for (cValueTypePanel* group : groups)
    if (group->IsShown())
      for (size_t i = 0; i < group->Count(); ++i)
        if (group->IsAvailable(i) && group->TypeAt(i) == valueType) group->BoxAt(i).SetValue(tick);
}

// The flag is inverted: false ticks every offered box.
void cSideBarPanel::UncheckAllValueTypes(bool uncheck) {
  SetAllOffered(!uncheck);
  Update();
}

void cSideBarPanel::CheckValueType(int valueType, bool check) {
  TickOffered(valueType, check);
  Update();
}

// Nothing removes duplicates, so a type ticked in two shown groups appears twice.
std::vector<int> cSideBarPanel::GetShownValueTypes() const {
  std::vector<int> list;
  for (const cValueTypeGroupState& group : pending) {
    const std::vector<int> types = group.ShownTypes();
    list.insert(list.end(), types.begin(), types.end());
  }
  for (const cValueTypePanel* group : groups)
    if (group->IsShown())
      for (size_t i = 0; i < group->Count(); ++i)
        if (group->IsAvailable(i) && group->IsTypeEnabled(i) && group->BoxAt(i).GetValue())
          list.push_back(group->TypeAt(i));
  return list;
}

// The other bar's choice is read before the ticks are cleared, so copying a bar onto itself loses
// nothing. If it shows two types and only one is offered here, only that one gets ticked.
void cSideBarPanel::CopySelection(const cSideBarInterface& other) {
  const std::vector<int> wanted = other.GetShownValueTypes();
  SetAllOffered(false);
  for (int valueType : wanted) TickOffered(valueType, true);
  Update();
}

// The snapshot is taken before the owner is asked, so ShownList is already current when it
// redraws. The owner may be null.
void cSideBarPanel::Update() {
  shown = GetShownValueTypes();
  if (owner) owner->RequestUpdate(true);
}

// Works from the inside out: first the groups, then the scrolled area, then the minimum sizes of
// the windows around the bar. The outermost window is laid out after those minimums are set, since
// its layout reads them.
void cSideBarPanel::Relayout() {
  if (groupColumn) groupColumn->Layout();
  FitInside();
  Layout();
  Refresh();
  const wxSize best = BarBestSize();
  SetMinSize(best);
  // Owners nest the bar at different depths: a missing ancestor is skipped.
  wxWindow* parent = GetParent();
  wxWindow* grandParent = parent ? parent->GetParent() : nullptr;
  wxWindow* greatGrandParent = grandParent ? grandParent->GetParent() : nullptr;
  // The surrounding windows get 8 pixels more width than the bar: 223 for a bar of 215.
  const wxSize outer(best.x + 8, best.y);
  if (parent) parent->SetMinSize(outer);
  if (grandParent) grandParent->SetMinSize(outer);
  if (greatGrandParent) greatGrandParent->Layout();
  if (parent) parent->Refresh();
  if (greatGrandParent) greatGrandParent->Refresh();
}

// RefreshGroups stands left of the || on purpose: with force first, a forced rebuild would skip
// the refresh. Before the groups exist the relayout is only noted for MakeGroups. Other texts are
// left unhandled.
void cSideBarPanel::OnPlainCommand(cCommand* command) {
  const bool force = command->text == "ValueListRebuiltForce";
  if (!force && command->text != "ValueListRebuilt") return;
  if (!groupsMade) {
    if (RefreshGroups() || force) relayoutDue = true;
  } else if (RefreshGroups() || force) {
    Relayout();
  }
  command->handled = true;
}

// The boxes get the owner directly as their throttle. The starting ticks are set before the column
// is fitted and without asking the owner to redraw.
cTeachingSideBarPanel::cTeachingSideBarPanel(wxWindow* parent, cUpdateable* owner)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (const cTeachingBox& row : kTeachingBoxes) {
    auto* box = new cValueCheckbox(this, owner, row.valueType);
    box->SetValue(row.ticked);
    boxes.push_back(box);
    column->Add(box, 0, wxEXPAND | wxALL, 2);
  }
  SetSizerAndFit(column);
}

// The tick stays, and with it the type's place in GetShownValueTypes, unlike in the scrolling bar.
void cTeachingSideBarPanel::EnableValueType(int valueType, bool enable) {
  for (cValueCheckbox* box : boxes)
    if (box->GetValueType() == valueType) box->Enable(enable);
}

// Reaches every box, disabled ones included; false ticks them all.
void cTeachingSideBarPanel::UncheckAllValueTypes(bool uncheck) {
  for (cValueCheckbox* box : boxes) box->SetValue(!uncheck);
}

// A type without a box in the fixed column is ignored.
void cTeachingSideBarPanel::CheckValueType(int valueType, bool check) {
  for (cValueCheckbox* box : boxes)
    if (box->GetValueType() == valueType) box->SetValue(check);
}

std::vector<int> cTeachingSideBarPanel::GetShownValueTypes() const {
  std::vector<int> list;
  for (const cValueCheckbox* box : boxes)
    if (box->GetValue()) list.push_back(box->GetValueType());
  return list;
}
