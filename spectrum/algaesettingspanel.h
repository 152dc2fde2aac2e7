// The "Algae Analysis Settings" page: the three reference spectra of the connected algae fluorometer with a
// chart of them and the latest measured spectrum; switching groups, editing descriptions and chlorophyll,
// resetting the references, assigning a measured spectrum to a group, keeping a group's reference in a ".prs"
// file, and recalculating every stored algae measurement with the program's own unmixing. The page keeps
// only copies of what the bus reports; every change goes out as a bus command to the device object.
//   construction, the bus handlers, the assignment    algaesettingspanel.cpp
//   saving and loading ".prs" files                   referencefiles.cpp
#pragma once
#include <wx/scrolwin.h>

#include "core/commandprocessor.h"
#include "spectrum/model/algaeproviders.h"
#include "spectrum/model/algaereferences.h"

class cBlinkingViewField;
class cChartPanel;
class cCommandTextCtrl;
class cSettingCheckbox;
class cValueViewField;

class cAlgaeAnalysisSettingsPanel : public wxScrolledWindow, public cCommandProcessor {
 public:
  explicit cAlgaeAnalysisSettingsPanel(wxWindow* parent);
  ~cAlgaeAnalysisSettingsPanel() override;

  // The reference settings and the measurement's progress.
  void OnVariableCommand(cVarCommand* command) override;
  // "ALGAE_REF_RECALC": recalculates the data set's algae measurements, then posts "Update".
  void OnPlainCommand(cCommand* command) override;
  wxString GetProcessorName() const override { return "cAlgaeAnalysisSettingsPanel"; }

  // Makes the measured spectrum the reference of the group ("CYANO", "GREEN", "BROWN"), asking for its
  // description first and offering to save it afterwards.
  void AssignReference(const wxString& groupName);
  // Groups 0 cyano, 1 green, 2 brown. Both ask for the file; a file that cannot be written or read is named
  // in a message.
  void SaveReference(int group);
  void LoadReference(int group);

  int32_t m_measuredF[4] = {0, 0, 0, 0};  // from "AlgaeAnalysisF"
  int32_t m_measuredGain = 0;
  cAlgaeReferenceCopies m_references;  // the reference settings as last received
  cBlinkingViewField* m_measuredFields[4];
  cValueViewField* m_gainField;
  cSettingCheckbox* m_activeCheckbox[3];
  cCommandTextCtrl* m_commentCtrl[3];
  cAlgaeAnalysisSpectrumWithMeasurementChartDataProvider m_provider;  // lent to m_chart
  cChartPanel* m_chart;

  // The measuring state last shown, one for the pages of this class: only a change switches the blinking.
  static int s_lastMeasuringState;
};
