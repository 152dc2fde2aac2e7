// Entry of the firmware update program.
#include <wx/app.h>

#include "updater/shippedimages.h"

class cUpdateApp : public wxApp {
 public:
  bool OnInit() override {
    fwupdate::InstallShippedImages();
    return true;
  }
  // The device scan and its windows arrive with the update program's own code; until then it ends at once.
  int OnRun() override { return 0; }
};

wxIMPLEMENT_APP(cUpdateApp);
