// Window.*: the windows a program builds. The window side carries them out through the engine's window host.
#include "engine/commands/commandtable.h"

namespace {

// A command that namespace Window does not have is refused at once, without asking the plug-in aliases.
int32_t RejectUnknown(const cCommandCall& call) { return call.Fail("Unknown command " + call.Name()); }

const cCommandRow rows[] = {
    {"Window", "*", RejectUnknown, nullptr},
};

}  // namespace

std::span<const cCommandRow> WindowCommandRows() { return rows; }
