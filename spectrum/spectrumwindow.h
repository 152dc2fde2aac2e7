// The "Spectrum" page: the spectrometer's settings and commands as bound controls, the list of the spectra of
// the open data set, and the plot of the selected one. Item k of the list stands for the k-th spectrum of the
// data object in time order; the page reads the records through cData::First() and never calls a device.
#pragma once
#include <wx/panel.h>

#include "core/commandprocessor.h"
#include "spectrum/spectrumpanel.h"

class wxListBox;

class cSpectrumWindow : public wxPanel, public cCommandProcessor, public cSpectrumPlotOwner {
 public:
  explicit cSpectrumWindow(wxWindow* parent);
  ~cSpectrumWindow() override;

  // Loads the selected spectrum into the plot.
  void Update() override;
  // Every plain command of channels 0 and 4 brings the list up to the data set's spectra, selecting and
  // showing a new one; "DataCleared" empties the list, the texts and the plot.
  void OnPlainCommand(cCommand* command) override;
  wxString GetProcessorName() const override { return "cSpectrumWindow"; }

  void ShowSelectionTexts();
  // Stores the selected spectrum's comment and tells the other views with "SyncChanged 8 k".
  void SetSelectedComment(const wxString& text) override;
  // "Export all": every listed spectrum on one wavelength list, into a file the user chooses.
  void ExportSpectrumList() override;

  cSpectrumPanel* plot = nullptr;
  cSpectrumChartDataProvider* provider = nullptr;  // owned by plot
  wxListBox* spectrumList = nullptr;

 private:
  // The record of the selected item, or null.
  const cSpectrum* SelectedSpectrum() const;
  void OnListSelect(wxCommandEvent& event);
};
