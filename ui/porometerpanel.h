// The manual controls of a porometer on a fluorometer: the pump with its flow set point, flushing and
// storing a reading. Its controls bind themselves to the bus.
#pragma once
#include <wx/panel.h>

class cPorometerPanel : public wxPanel {
 public:
  explicit cPorometerPanel(wxWindow* parent);
};
