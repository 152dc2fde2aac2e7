/*
 * Builds the "MN" command from the current "S": reached 7 goes out as 8 while "S" is 1, otherwise
 * as 7.
 */
#include "data/measurenumber.h"

#include "core/channels.h"
#include "core/variablestore.h"

std::unique_ptr<cVarCommand> MeasureNumberAnnouncement(int reached) {
  const bool pulseOpen = GetVariableStore()->GetVariableValue("S", -1) == 1;
  return std::make_unique<cVarCommand>(ch_Devices, "MN", pulseOpen ? reached + 1 : reached, -1);
}
