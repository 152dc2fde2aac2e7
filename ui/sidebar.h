// The value-type side bars beside the views that draw measured parameters: cSideBarPanel groups its check
// boxes under the catalogue's headings and offers only the types that connected devices deliver;
// cTeachingSideBarPanel is the teaching window's fixed column of ten boxes.
#pragma once
#include <functional>
#include <vector>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "core/commandprocessor.h"
#include "ui/sidebarlogic.h"
#include "ui/updateable.h"

class wxFlexGridSizer;
class cStaticText;
class cValueCheckbox;

// One group of a side bar: its title and its boxes in a two-column grid.
class cValueTypePanel : public wxPanel {
 public:
  // throttle is the side bar's own, which the boxes and the title ask for a redraw.
  cValueTypePanel(wxWindow* parent, int heading, const std::vector<int>& members, cUpdateable* throttle);

  // Shows the boxes of the types that the value list offers and hides the others; answers whether any
  // box came or went.
  bool RefreshAvailability(const std::vector<int>& valueList);
  // The same with the offer given per type, in group order.
  bool ShowOffered(const std::vector<bool>& offered);
  bool AnyAvailable() const;

  size_t Count() const { return types.size(); }
  int TypeAt(size_t i) const { return types[i]; }
  cValueCheckbox& BoxAt(size_t i) const { return *boxes[i]; }
  bool IsAvailable(size_t i) const { return available[i]; }
  bool IsTypeEnabled(size_t i) const { return enabled[i]; }
  void SetTypeEnabled(size_t i, bool enable);
  cStaticText& Title() const { return *title; }
  wxFlexGridSizer& Grid() const { return *grid; }

 private:
  // Ticks every box that the user can use, or unticks them when all are ticked.
  void OnTitleDoubleClick(wxMouseEvent& event);

  std::vector<int> types;              // catalogue order
  std::vector<cValueCheckbox*> boxes;  // children, one per type
  std::vector<bool> available;         // offered by the value list
  std::vector<bool> enabled;           // as the owner last set it
  cStaticText* title = nullptr;
  wxFlexGridSizer* grid = nullptr;  // owned by the panel's sizer
  cUpdateable* throttle;
};

class cSideBarPanel : public wxScrolledWindow, public cSideBarInterface, public cUpdateable, public cCommandProcessor {
 public:
  // One group per heading with the members the owner allows in it; the listed types start ticked. owner
  // redraws whenever the choice changes. whenShown leaves the groups' boxes unmade until the bar is first
  // painted or MakeGroups is called; until then the bar keeps their state and answers as they would.
  cSideBarPanel(wxWindow* parent, const std::vector<int>& headings, const std::vector<std::vector<int>>& members,
                cUpdateable* owner, const std::vector<int>& initiallyTicked, bool whenShown = false);

  // Makes the groups' boxes from the kept state, laid out as the bar would have been; once.
  void MakeGroups();
  bool GroupsMade() const { return groupsMade; }
  // What the owner fitted to the bar's size when it made the bar, fitted again when the groups come later
  // (before the windows around the bar are laid out as after a change of the value list).
  std::function<void()> refitOwner;

  // A heading's id reaches its whole group; any other id only the first group whose member list holds it.
  // The owner is not asked to redraw.
  void EnableValueType(int valueType, bool enable) override;
  // These three reach the boxes of shown groups that are offered; unavailable boxes keep their state.
  void UncheckAllValueTypes(bool uncheck) override;
  void CheckValueType(int valueType, bool check) override;
  // Ticked, enabled and offered boxes of shown groups; groups in heading order, types in group order.
  std::vector<int> GetShownValueTypes() const override;
  // Takes over what another side bar shows, as when a chart page is copied into a window of its own.
  void CopySelection(const cSideBarInterface& other);

  // Notes the choice and asks the owner to redraw.
  void Update() override;
  void OnPlainCommand(cCommand* command) override;

  // No groups until they are made.
  size_t GroupCount() const { return groups.size(); }
  cValueTypePanel& GroupAt(size_t i) const { return *groups[i]; }
  const std::vector<int>& ShownList() const { return shown; }

 private:
  // Answers whether any box came or went; shows the groups with an offered type and hides the others.
  bool RefreshGroups();
  void SetAllOffered(bool tick);
  void TickOffered(int valueType, bool tick);
  // Lays the bar and the windows around it out again after its groups changed.
  void Relayout();
  // A scrolled window's best size is its minimum size plus the scroll bars; taken from the bar's own size
  // each time, so that the bar does not grow by a scroll bar at every relayout.
  wxSize BarBestSize();

  // The groups' boxes from their states, laid out as at construction.
  void BuildGroups(const std::vector<cValueTypeGroupState>& states);
  void OnFirstPaint(wxPaintEvent& event);

  std::vector<int> headings;
  std::vector<std::vector<int>> members;  // one list per heading
  std::vector<cValueTypePanel*> groups;   // children of groupColumn, one per heading
  wxPanel* groupColumn = nullptr;         // the bar's one child, once the groups are made
  std::vector<int> shown;                 // as of the last Update
  cUpdateable* owner;                     // not owned
  // Until the groups are made: one state per heading (none once made), and whether a value-list change
  // called for the relayout of the windows around the bar meanwhile.
  std::vector<cValueTypeGroupState> pending;
  bool groupsMade = false;
  bool shownLater = false;
  bool relayoutDue = false;
  bool makeQueued = false;
};

class cTeachingSideBarPanel : public wxPanel, public cSideBarInterface, public cCommandProcessor {
 public:
  // The boxes tell owner themselves when the user clicks them.
  cTeachingSideBarPanel(wxWindow* parent, cUpdateable* owner);

  // None of these asks the owner to redraw.
  void EnableValueType(int valueType, bool enable) override;
  void UncheckAllValueTypes(bool uncheck) override;
  void CheckValueType(int valueType, bool check) override;
  // The ticked boxes in their fixed order, enabled or not.
  std::vector<int> GetShownValueTypes() const override;

  const std::vector<cValueCheckbox*>& Boxes() const { return boxes; }

 private:
  std::vector<cValueCheckbox*> boxes;  // children, in the fixed order
};
