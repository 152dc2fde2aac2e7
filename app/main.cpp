// Entry of the main program.
#include "app/app.h"

wxIMPLEMENT_APP(cApp);
