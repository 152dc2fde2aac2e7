// The announcement "MN" of the measure number that the data set has reached, after a load, a merge or a
// download: the next pulse counts on from it.
#pragma once
#include <memory>

#include "core/varcommand.h"

// "MN" for every device. A pulse that the devices counted before the announcement and whose record is still
// to come (the group's pulse state "S" is on) would take the announced number, which a record of the data set
// already carries: it is given the next one.
std::unique_ptr<cVarCommand> MeasureNumberAnnouncement(int reached);
