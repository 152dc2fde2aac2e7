// The main notebook on the display: register, show and select steps as one table with the tabs, the
// selection and the in-notebook flags after each, the settings tabs that leave when another is chosen, the
// throttles of the pages as tabs change, and the selected page drawn again when the tab rows change.
#include "ui/notebook.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "tests/ui/support/controltest.h"
#include "ui/updateable.h"

namespace notebook_guitest {

// A page that counts its redraws and its refreshes and says when it is gone.
class cViewPage : public wxPanel, public cUpdateable {
 public:
  cViewPage(wxWindow* parent, bool* destroyed = nullptr) : wxPanel(parent), cUpdateable(false), destroyed(destroyed) {}
  ~cViewPage() override {
    if (destroyed) *destroyed = true;
  }
  void Update() override { ++redraws; }
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
    ++refreshes;
    wxPanel::Refresh(eraseBackground, rect);
  }
  int redraws = 0;
  int refreshes = 0;

 private:
  bool* destroyed;
};

// The tab rows as a test sets them.
class cRowNotebook : public cMainNotebook {
 public:
  explicit cRowNotebook(wxWindow* parent) : cMainNotebook(parent, wxID_ANY) {}
  int rows = 1;

 protected:
  int TabRowCount() const override { return rows; }
};

class MainNotebookTest : public qvtest::cControlWindowTest {
 protected:
  MainNotebookTest() : book(new cRowNotebook(frame)) {
    for (int slot = 0; slot < kMainNotebookSlotCount; ++slot) titles.push_back("Slot " + std::to_string(slot));
  }

  // Lets calls queued by the handlers run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessPendingEvents();
  }
  // The slots of the tabs, in tab order; -1 for a tab that is no slot's page.
  std::vector<int> TabSlots() const {
    std::vector<int> slots;
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
      int found = -1;
      for (int slot = 0; slot < kMainNotebookSlotCount; ++slot)
        if (book->SlotPage(slot) == book->GetPage(i)) found = slot;
      slots.push_back(found);
    }
    return slots;
  }
  int SelectedSlot() const {
    const int tab = book->GetSelection();
    return tab == wxNOT_FOUND ? -1 : TabSlots()[size_t(tab)];
  }
  std::vector<int> FlaggedSlots() const {
    std::vector<int> slots;
    for (int slot = 0; slot < kMainNotebookSlotCount; ++slot)
      if (book->IsInNotebook(slot)) slots.push_back(slot);
    return slots;
  }
  // The user picks a tab: the library's selection with its events.
  void Pick(int slot) {
    const std::vector<int> tabs = TabSlots();
    for (size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i] == slot) book->SetSelection(i);
    Settle();
  }

  cRowNotebook* book;
  std::vector<std::string> titles;
};

TEST_F(MainNotebookTest, StartsBoldWithMultiLineTabsAndNoPages) {
  EXPECT_EQ(book->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_TRUE(book->HasFlag(wxNB_MULTILINE));
  EXPECT_EQ(book->GetPageCount(), 0u);
  EXPECT_TRUE(FlaggedSlots().empty());
  EXPECT_FALSE(book->ShowPage(-1, true));
  EXPECT_FALSE(book->ShowPage(kMainNotebookSlotCount, true));
  EXPECT_FALSE(book->SetPage(kMainNotebookSlotCount, new wxPanel(book), "x", true));
}

TEST_F(MainNotebookTest, RegisterShowAndSelectSteps) {
  enum eOp { op_Set, op_Show, op_Select, op_Pick };
  struct cStep {
    const char* what;
    eOp op;
    int slot;  // the slot, or for op_Select the slot whose title is asked for
    bool show;
    bool result;
    std::vector<int> tabs;
    int selected;  // slot of the selected tab
  };
  const cStep steps[] = {
      {"the first page is selected", op_Set, 7, true, true, {7}, 7},
      {"a lower slot goes before it", op_Set, 2, true, true, {2, 7}, 7},
      {"a higher slot after it", op_Set, 13, true, true, {2, 7, 13}, 7},
      {"a used slot keeps its page", op_Set, 7, true, false, {2, 7, 13}, 7},
      {"a tab already", op_Show, 7, true, true, {2, 7, 13}, 7},
      {"an empty slot", op_Show, 9, true, false, {2, 7, 13}, 7},
      {"registered but hidden", op_Set, 21, false, true, {2, 7, 13}, 7},
      {"a hidden page has no tab to select", op_Select, 21, true, false, {2, 7, 13}, 7},
      {"hidden already", op_Show, 21, false, true, {2, 7, 13}, 7},
      {"shown last", op_Show, 21, true, true, {2, 7, 13, 21}, 7},
      {"selected by title", op_Select, 21, true, true, {2, 7, 13, 21}, 21},
      {"leaving it takes its tab away", op_Pick, 2, true, true, {2, 7, 13}, 2},
      {"it needs showing again", op_Select, 21, true, false, {2, 7, 13}, 2},
      {"a middle slot between its neighbours", op_Set, 5, true, true, {2, 5, 7, 13}, 2},
      {"the other settings slot", op_Select, 5, true, true, {2, 5, 7, 13}, 5},
      {"the selection stays on the page after the removed tab", op_Pick, 13, true, true, {2, 7, 13}, 13},
      {"hiding a plain tab", op_Show, 7, false, true, {2, 13}, 13},
      {"and back in its place", op_Show, 7, true, true, {2, 7, 13}, 13},
  };
  std::vector<wxWindow*> firstPages(kMainNotebookSlotCount, nullptr);
  for (const cStep& s : steps) {
    SCOPED_TRACE(s.what);
    bool result = true;
    switch (s.op) {
      case op_Set: {
        auto* page = new wxPanel(book);
        result = book->SetPage(s.slot, page, titles[size_t(s.slot)], s.show);
        if (!firstPages[size_t(s.slot)]) firstPages[size_t(s.slot)] = page;
        break;
      }
      case op_Show: result = book->ShowPage(s.slot, s.show); break;
      case op_Select: result = book->SelectPage(titles[size_t(s.slot)]); break;
      case op_Pick: Pick(s.slot); break;
    }
    Settle();
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(TabSlots(), s.tabs);
    EXPECT_EQ(SelectedSlot(), s.selected);
    EXPECT_EQ(FlaggedSlots(), s.tabs) << "in-notebook flags";
  }
  for (int slot = 0; slot < kMainNotebookSlotCount; ++slot)
    EXPECT_EQ(book->SlotPage(slot), firstPages[size_t(slot)]) << "slot " << slot;
}

TEST_F(MainNotebookTest, ASettingsTabLeavesWhenAnotherIsChosenAndItsPageLives) {
  bool destroyed = false;
  auto* settings = new cViewPage(book, &destroyed);
  ASSERT_TRUE(book->SetPage(0, new wxPanel(book), "Chart", true));
  ASSERT_TRUE(book->SetPage(21, settings, "System Sett.", true));
  ASSERT_TRUE(book->SelectPage("System Sett."));
  Settle();
  EXPECT_EQ(TabSlots(), (std::vector<int>{0, 21}));
  EXPECT_TRUE(settings->IsShown());

  Pick(0);
  EXPECT_EQ(TabSlots(), std::vector<int>{0});
  EXPECT_EQ(SelectedSlot(), 0);
  EXPECT_FALSE(book->IsInNotebook(21));
  EXPECT_FALSE(destroyed) << "the page is only hidden";
  EXPECT_FALSE(settings->IsShown());
  EXPECT_EQ(settings->GetParent(), book);
  EXPECT_EQ(book->SlotPage(21), settings);

  ASSERT_TRUE(book->ShowPage(21, true));
  ASSERT_TRUE(book->SelectPage("System Sett."));
  Settle();
  EXPECT_EQ(SelectedSlot(), 21);
  frame->DestroyChildren();
  EXPECT_TRUE(destroyed) << "a page goes with its notebook";
}

TEST_F(MainNotebookTest, OnlyTheSelectedViewPageIsActive) {
  auto* first = new cViewPage(book);
  auto* plain = new wxPanel(book);
  auto* insidePlain = new cViewPage(plain);  // a view inside a page is not a page
  insidePlain->SetUpdateActive(true);
  auto* second = new cViewPage(book);
  ASSERT_TRUE(book->SetPage(0, first, "A", true));
  ASSERT_TRUE(book->SetPage(7, plain, "B", true));
  ASSERT_TRUE(book->SetPage(13, second, "C", true));

  struct cStep {
    int slot;
    bool firstActive, secondActive;
  };
  const cStep steps[] = {{13, false, true}, {7, false, false}, {0, true, false}, {13, false, true}};
  for (const cStep& s : steps) {
    SCOPED_TRACE("slot " + std::to_string(s.slot));
    Pick(s.slot);
    EXPECT_EQ(first->IsUpdateActive(), s.firstActive);
    EXPECT_EQ(second->IsUpdateActive(), s.secondActive);
    EXPECT_TRUE(insidePlain->IsUpdateActive()) << "left alone";
  }

  // A notebook inside a page reports its own changes; they reach the outer one but are not its own.
  auto* inner = new wxNotebook(plain, wxID_ANY);
  inner->AddPage(new wxPanel(inner), "x");
  inner->AddPage(new wxPanel(inner), "y");
  inner->SetSelection(1);
  Settle();
  EXPECT_FALSE(first->IsUpdateActive());
  EXPECT_TRUE(second->IsUpdateActive());
}

TEST_F(MainNotebookTest, AHiddenViewThatChangedDrawsOnceWhenChosen) {
  auto* first = new cViewPage(book);
  auto* second = new cViewPage(book);
  ASSERT_TRUE(book->SetPage(0, first, "A", true));
  ASSERT_TRUE(book->SetPage(1, second, "B", true));
  Pick(1);
  Pick(0);
  const int before = second->redraws;
  second->RequestUpdate(true);
  second->RequestUpdate(true);
  EXPECT_EQ(second->redraws, before) << "not the selected page";
  Pick(1);
  EXPECT_EQ(second->redraws, before + 1);
}

TEST_F(MainNotebookTest, AChangeOfTabRowsRedrawsTheSelectedPage) {
  auto* page = new cViewPage(book);
  auto size = [&] {
    wxSizeEvent event(book->GetSize(), book->GetId());
    event.SetEventObject(book);
    book->ProcessWindowEvent(event);
  };
  size();  // no page selected yet: the row count is only noted
  ASSERT_TRUE(book->SetPage(0, page, "A", true));
  Settle();
  struct cStep {
    const char* what;
    int rows;
    int refreshes;
  };
  const cStep steps[] = {
      {"same rows", 1, 0},
      {"a narrower window wraps the tabs", 2, 1},
      {"still two rows", 2, 0},
      {"a wider window takes them back to one", 1, 1},
  };
  for (const cStep& s : steps) {
    book->rows = s.rows;
    const int before = page->refreshes;
    size();
    EXPECT_EQ(page->refreshes - before, s.refreshes) << s.what;
  }
}

// A page of a sizer with a label, a field that takes the width left, a button and a notebook of its own.
wxPanel* MakeLaidOutPage(wxWindow* parent, const wxSize& size = wxDefaultSize) {
  auto* page = new wxPanel(parent, wxID_ANY, wxDefaultPosition, size);
  auto* rows = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(page, wxID_ANY, "Actinic light"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  row->Add(new wxTextCtrl(page, wxID_ANY, "250"), 1, wxALL, 4);
  row->Add(new wxButton(page, wxID_ANY, "Apply"), 0, wxALL, 4);
  rows->Add(row, 0, wxEXPAND);
  auto* inner = new wxNotebook(page, wxID_ANY);
  inner->AddPage(new wxPanel(inner), "Values");
  inner->AddPage(new wxPanel(inner), "Rec.");
  rows->Add(inner, 1, wxEXPAND | wxALL, 2);
  page->SetSizer(rows);
  return page;
}

std::vector<wxRect> ChildRects(const wxWindow& page) {
  std::vector<wxRect> rects;
  for (const wxWindow* child : page.GetChildren()) rects.push_back(child->GetRect());
  return rects;
}

TEST_F(MainNotebookTest, APageThatBecameATabBehindAnotherIsLaidOutWhenFirstShown) {
  frame->SetSize(wxSize(640, 480));
  book->SetSize(frame->GetClientSize());
  ASSERT_TRUE(book->SetPage(0, MakeLaidOutPage(book), "Shown", true));
  Settle();
  struct cWay {
    const char* what;
    int slot;
    bool registeredHidden;  // a tab only through ShowPage afterwards
    bool bySelectPage;
  } ways[] = {
      {"a tab at once, picked", 1, false, false},
      {"a tab later, picked", 2, true, false},
      {"a tab at once, selected by title", 3, false, true},
  };
  // The reference: the same page laid out at once, at the size the notebook gives it.
  wxPanel* reference = MakeLaidOutPage(book);
  ASSERT_TRUE(book->SetPage(4, reference, "Reference", true));
  reference->Layout();
  const std::vector<wxRect> expected = ChildRects(*reference);
  for (const cWay& way : ways) {
    SCOPED_TRACE(way.what);
    // Made at the size the notebook gives it, it hears of no new size when it shows.
    wxPanel* page = MakeLaidOutPage(book, reference->GetSize());
    const wxString title = titles[size_t(way.slot)];
    ASSERT_TRUE(book->SetPage(way.slot, page, title, !way.registeredHidden));
    if (way.registeredHidden) ASSERT_TRUE(book->ShowPage(way.slot, true));
    EXPECT_EQ(page->GetSize(), reference->GetSize());
    if (way.bySelectPage) {
      ASSERT_TRUE(book->SelectPage(title));
      Settle();
    } else {
      Pick(way.slot);
    }
    EXPECT_EQ(ChildRects(*page), expected);
    Pick(0);
    Pick(way.slot);
    EXPECT_EQ(ChildRects(*page), expected) << "shown again";
  }
  Pick(4);
  EXPECT_EQ(ChildRects(*reference), expected);
}

}  // namespace notebook_guitest
