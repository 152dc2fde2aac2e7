// Registry, Com, DDE and System: the configuration store, automation, IPC servers, programs and files.
#include "engine/commands/commandtable.h"

std::span<const cCommandRow> SystemCommandRows() { return {}; }
