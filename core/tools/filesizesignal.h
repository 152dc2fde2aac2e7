// The file-size limit ("ulimit -f") raises SIGXFSZ at the write past it, and the signal's default ends the
// program: the unsaved data lost, a hidden copy left behind. Ignored, the write fails with EFBIG instead, and
// every writer's own error handling (the old file kept, the save's message) takes over.
#pragma once

// Ignores the signal for the whole process where it still has its default (a handler someone installed is
// left). Both programs call it at start, and every save and append calls it again before it writes, so that
// no writer of any thread, nor a library writing the file for one (the workbook's), can end the program.
void IgnoreFileSizeSignal();
