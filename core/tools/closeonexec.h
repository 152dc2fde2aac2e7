// Descriptors that a program started from this process must not inherit.
#pragma once

// Marks the descriptor to close when this process, or a child of it, starts another program. Only fcntl, so
// that a child may call it between its fork and its exec; a descriptor that is not open is left alone.
void CloseOnExec(int fd);
