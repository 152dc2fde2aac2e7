// card, Chart, LightCurve, InductionCurve, Report, Log, File, Data, MainWin and Settings: fixed bus texts to the views, the data and the settings.
#include "engine/commands/commandtable.h"

std::span<const cCommandRow> ViewCommandRows() { return {}; }
