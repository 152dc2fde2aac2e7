#include "engine/interactiondialogs.h"

// Until the dialogs are built every interaction keeps the answer it came with.
void ShowBatchInteraction(wxWindow*, cBatchInteraction&) {}
