// Global, Batch, Monitoring, Plugin and InternalTestingOnly: values shared between engines, run flags, the monitoring service.
#include "engine/commands/commandtable.h"

std::span<const cCommandRow> ProgramCommandRows() { return {}; }
