/*
 * Holds the one process-wide recording flag, which starts out false.
 */
#include "core/macrorecording.h"

bool MacroRecordingActive = false;
