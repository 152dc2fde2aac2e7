// The notebooks of the main window. cUpdateablesNotebook lets only its selected page redraw; cMainNotebook
// keeps the main window's pages in fixed slots, shows and hides them without destroying them, and keeps
// the tabs in slot order.
#pragma once
#include <array>
#include <wx/notebook.h>

#include "ui/notebooklogic.h"

class cUpdateablesNotebook : public wxNotebook {
 public:
  cUpdateablesNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxNotebookNameStr);

  // Makes the newly selected page's throttle active and every other page's inactive; pages without a
  // throttle are left alone. The event goes on.
  virtual void OnPageChanged(wxBookCtrlEvent& event);
};

class cMainNotebook : public cUpdateablesNotebook {
 public:
  cMainNotebook(wxWindow* parent, wxWindowID id);

  // Registers the page of an empty slot (false for a used one); the window must be a child of the notebook.
  // With show the page becomes a tab at once (the library's insert result); the first tab is selected.
  bool SetPage(int slot, wxWindow* page, const wxString& title, bool show);
  // Makes a registered page a tab or takes its tab away, keeping the window. True when it already is in the
  // state asked for; false for an empty slot or when the tabs do not stand as the slots say.
  bool ShowPage(int slot, bool show);
  // Selects the tab of the first slot with exactly this title; false when no such page is a tab.
  bool SelectPage(const wxString& title);

  void OnPageChanged(wxBookCtrlEvent& event) override;

  wxWindow* SlotPage(int slot) const { return IsSlot(slot) ? pages[size_t(slot)] : nullptr; }
  bool IsInNotebook(int slot) const { return IsSlot(slot) && inNotebook[size_t(slot)]; }

 protected:
  // The rows of tabs as the library lays them out now; a seam for tests, since tabs never wrap on GTK.
  virtual int TabRowCount() const;

 private:
  static bool IsSlot(int slot) { return slot >= 0 && slot < kMainNotebookSlotCount; }
  bool InsertTab(int slot);
  // Lays out the page of the tab if it became a tab while another page showed.
  void LayOutShownPage(int tab);
  // Runs after the page change has settled: taking a tab away inside the handler can re-enter it or shift
  // the selection.
  void HideLeftSlot();
  // A change of the number of tab rows moves the page area: the selected page is drawn again.
  void OnSize(wxSizeEvent& event);

  std::array<wxWindow*, kMainNotebookSlotCount> pages{};  // not owned: children of the notebook
  std::array<wxString, kMainNotebookSlotCount> titles;
  cSlotFlags inNotebook{};
  cSlotFlags unlaid{};  // a tab whose page was not laid out since
  int tabRows = 0;
};
