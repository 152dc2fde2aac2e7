// Entry of the firmware update program, with the firmware images it was built with.
#include "core/tools/filesizesignal.h"
#include "updater/app.h"
#include "updater/shippedimages.h"

class cShippedUpdateApp : public fwupdate::cApp {
 public:
  bool OnInit() override {
    IgnoreFileSizeSignal();
    fwupdate::InstallShippedImages();
    return cApp::OnInit();
  }
};

wxIMPLEMENT_APP(cShippedUpdateApp);
