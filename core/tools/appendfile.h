// Appending to a file that is opened and closed for each write.
#pragma once
#include <string>

// Appends bytes to the file at path, creating it when missing. With ownerOnly a created file is readable and
// writable by its owner only, whatever the umask; an existing file keeps its mode. False when the file could
// not be opened or not all bytes were written.
bool AppendToFile(const std::string& path, const std::string& bytes, bool ownerOnly);
