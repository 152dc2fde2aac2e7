// Entry of the main program.
#include <wx/app.h>

#include "fit/regressionfactories.h"

class cApp : public wxApp {
public:
  bool OnInit() override {
    RegisterRegressionFactories();
    return true;
  }
  // The start-up sequence and the main window arrive with the application shell; until then the program
  // has nothing to run and ends at once.
  int OnRun() override { return 0; }
};

wxIMPLEMENT_APP(cApp);
