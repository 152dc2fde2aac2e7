// The modal dialogs of a program's interactions: a message, a yes-or-no question and a number input. The
// answer goes back into the interaction; the engine has stopped its timer meanwhile.
#pragma once
#include "batch/batchevents.h"

class wxWindow;

void ShowBatchInteraction(wxWindow* parent, cBatchInteraction& interaction);
