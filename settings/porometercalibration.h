// The porometer head's pressure calibration: the reference pressure and the button that starts it.
#pragma once
#include <wx/dialog.h>

#include "core/commandprocessor.h"

class cPorometerCalibrationDialog : public wxDialog, public cCommandProcessor {
 public:
  explicit cPorometerCalibrationDialog(wxWindow* parent);
  wxString GetProcessorName() const override { return "cPorometerCalibrationDialog"; }
};
