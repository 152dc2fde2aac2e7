// Starts another program and tells whether it could be started, without waiting for it to end.
#pragma once
#include <optional>
#include <string>
#include <vector>

// Runs argv[0], looked up on PATH, with the arguments as they are (no shell reads them). nullopt once the
// program runs; else the system's reason why it could not start (no such file, not executable, ...), as the
// failed exec gave it. The program is no child of this process: its end is collected without it.
std::optional<std::string> StartProgram(const std::vector<std::string>& argv);
