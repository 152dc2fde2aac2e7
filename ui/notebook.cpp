#include "ui/notebook.h"

#include "ui/updateable.h"

cUpdateablesNotebook::cUpdateablesNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name) {
  // By identifier: the page-changed events of notebooks inside the pages travel up through this one.
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &cUpdateablesNotebook::OnPageChanged, this, GetId());
}

void cUpdateablesNotebook::OnPageChanged(wxBookCtrlEvent& event) {
  for (size_t i = 0; i < GetPageCount(); ++i)
    if (auto* view = dynamic_cast<cUpdateable*>(GetPage(i))) view->SetUpdateActive(int(i) == event.GetSelection());
  event.Skip();
}

cMainNotebook::cMainNotebook(wxWindow* parent, wxWindowID id)
    : cUpdateablesNotebook(parent, id, wxDefaultPosition, wxDefaultSize, wxNB_MULTILINE | wxNB_TOP, wxString()) {
  SetFont(GetFont().Bold());
  Bind(wxEVT_SIZE, &cMainNotebook::OnSize, this);
}

int cMainNotebook::TabRowCount() const { return GetRowCount(); }

bool cMainNotebook::InsertTab(int slot) {
  wxWindow* page = pages[size_t(slot)];
  const int index = SlotTabIndex(inNotebook, slot);
  // The notebook shows only its selected page, but refuses to switch to a hidden one.
  page->Show();
  const bool inserted = index == int(GetPageCount()) ? AddPage(page, titles[size_t(slot)], false)
                                                     : InsertPage(size_t(index), page, titles[size_t(slot)], false);
  if (!inserted) {
    page->Hide();
    return false;
  }
  // A page that is not selected keeps the size it was made with (often none) until it is; GTK still
  // allocates its controls, and a notebook on it narrower than its tabs makes GTK complain. It takes the
  // size of the pages beside it, or its own least size.
  wxWindow* current = GetCurrentPage();
  wxSize size = current && current != page ? current->GetSize() : page->GetSize();
  size.IncTo(page->GetEffectiveMinSize());
  if (size != page->GetSize()) page->SetSize(size);
  // A hidden window hears of its new size only when shown, and a page that does not show now is laid out
  // when it first does: laying out every page a data file brings costs a good part of opening the file.
  unlaid[size_t(slot)] = GetCurrentPage() != page;
  if (!unlaid[size_t(slot)]) page->Layout();
  return true;
}

bool cMainNotebook::SetPage(int slot, wxWindow* page, const wxString& title, bool show) {
  if (!IsSlot(slot) || !page || pages[size_t(slot)]) return false;
  page->Hide();
  pages[size_t(slot)] = page;
  titles[size_t(slot)] = title;
  if (!show) return true;
  const bool inserted = InsertTab(slot);
  inNotebook[size_t(slot)] = inserted;
  if (inserted && GetPageCount() == 1) SetSelection(0);
  return inserted;
}

bool cMainNotebook::ShowPage(int slot, bool show) {
  if (!IsSlot(slot) || !pages[size_t(slot)]) return false;
  if (inNotebook[size_t(slot)] == show) return true;
  wxWindow* page = pages[size_t(slot)];
  const int index = SlotTabIndex(inNotebook, slot);
  const bool tabIsPage = index < int(GetPageCount()) && GetPage(size_t(index)) == page;
  if (show) {
    if (tabIsPage || !InsertTab(slot)) return false;
  } else {
    if (!tabIsPage || !RemovePage(size_t(index))) return false;
    page->Hide();
    // Taking the selected tab away shows another page without a page change of the user's.
    LayOutShownPage(GetSelection());
  }
  inNotebook[size_t(slot)] = show;
  return true;
}

bool cMainNotebook::SelectPage(const wxString& title) {
  for (int slot = 0; slot < kMainNotebookSlotCount; ++slot)
    if (pages[size_t(slot)] && inNotebook[size_t(slot)] && titles[size_t(slot)] == title) {
      SetSelection(size_t(SlotTabIndex(inNotebook, slot)));
      return true;
    }
  return false;
}

void cMainNotebook::OnPageChanged(wxBookCtrlEvent& event) {
  // Before the page's own handlers and its first paint see it.
  LayOutShownPage(event.GetSelection());
  cUpdateablesNotebook::OnPageChanged(event);
  if (SlotLeftBehind(inNotebook, event.GetSelection()) >= 0) CallAfter(&cMainNotebook::HideLeftSlot);
}

void cMainNotebook::LayOutShownPage(int tab) {
  if (tab < 0 || tab >= int(GetPageCount())) return;
  wxWindow* shown = GetPage(size_t(tab));
  for (int slot = 0; slot < kMainNotebookSlotCount; ++slot)
    if (pages[size_t(slot)] == shown && unlaid[size_t(slot)]) {
      unlaid[size_t(slot)] = false;
      shown->Layout();
    }
}

void cMainNotebook::HideLeftSlot() {
  const int slot = SlotLeftBehind(inNotebook, GetSelection());
  if (slot >= 0) ShowPage(slot, false);
}

void cMainNotebook::OnSize(wxSizeEvent& event) {
  const int rows = TabRowCount();
  if (rows != tabRows) {
    tabRows = rows;
    if (GetSelection() != wxNOT_FOUND) GetPage(size_t(GetSelection()))->Refresh(true);
  }
  event.Skip();
}
