// Reading a whole file that must be a regular one.
#pragma once
#include <string>

// The bytes of the regular file at path. False for anything else (a directory, a FIFO or a device, which are
// never waited for, a dangling link) and for a file that cannot be opened for reading or read to its end.
bool ReadRegularFile(const std::string& path, std::string& bytes);

// The bytes from an open descriptor to its end; false when a read fails.
bool ReadOpenFile(int fd, std::string& bytes);
