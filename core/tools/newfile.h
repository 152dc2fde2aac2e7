// Files whose name the program makes up (a time stamp, a counter) in a folder that others may write to: such
// a name is only ever made new, never taken over from whatever another user put there first.
#pragma once
#include <string>
#include <sys/types.h>

#include "core/tools/appendfile.h"

// Tried names after the wished one: "-2" to "-<this>" before the extension.
constexpr int kNewFileNames = 1000;

// The counter-th name for wished: wished itself for 1, else "-<counter>" before the extension of its last part
// ("a/b.tov" gives "a/b-2.tov", "a/b" gives "a/b-2").
std::string NumberedName(const std::string& wished, int counter);

// Creates an empty file at the first free name for wished with mode (less the umask), never through a link and
// never opening a FIFO or device that stands at a name: anything there makes the name taken. The descriptor
// (write-only) with chosen naming the file, or -1 when no name was free or the folder takes no file.
int CreateNewFile(const std::string& wished, mode_t mode, std::string& chosen);

// Gives back a name that a file was made at, when the file there is still the one identity names: whatever
// someone put there since is left as it is. True when it was removed.
bool RemoveIfSameFile(const std::string& path, const cFileIdentity& identity);
