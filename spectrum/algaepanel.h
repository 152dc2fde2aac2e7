// The "Algae Analysis" page: starts a spectral fluorescence measurement, shows its progress with the field
// of the current wavelength blinking, and the instrument's result as values, normalised reference spectra, a
// chlorophyll bar and the measured spectrum split into the groups. It talks to the rest only through the bus.
#pragma once
#include <wx/scrolwin.h>

#include "core/commandprocessor.h"
#include "spectrum/model/algaeproviders.h"

class cBlinkingViewField;
class cChartPanel;
class cViewField;

class cAlgaeAnalysisPanel : public wxScrolledWindow, public cCommandProcessor {
 public:
  explicit cAlgaeAnalysisPanel(wxWindow* parent);
  ~cAlgaeAnalysisPanel() override;

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cAlgaeAnalysisPanel"; }

  // Cyano 450..660, green, brown, each group normalised to its own peak.
  void ShowReferences(const int32_t (&values)[12]);

  cBlinkingViewField* m_measuredFields[4];
  cViewField* m_referenceFields[3][4];
  // The charts borrow them; the page destroys its children first.
  cAlgaeAnalysisSpectrumStackedBarChartDataProvider m_spectrumProvider;
  cAlgaeAnalysisChlorophyllChartDataProvider m_chlorophyllProvider;
  cChartPanel* m_spectrumChart;
  cChartPanel* m_chlorophyllChart;

  // The measuring state last shown, one for the pages of this class: only a change switches the blinking.
  static int s_lastMeasuringState;
};
